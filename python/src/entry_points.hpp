// The module's functions in registration blocks, in the order they are added.
#pragma once

#include <span>

#include "arg_binding.hpp"
#include "request_entry.hpp"

namespace zandrel::python {

std::span<const EntryPoint> native_core_entry_points();
std::span<const EntryPoint> native_media_entry_points();
std::span<const EntryPoint> native_shapes_entry_points();
std::span<const EntryPoint> native_text_boxes_entry_points();
// The module's own block: shapes in groups, connectors, groups, freeforms.
std::span<const EntryPoint> native_group_entry_points();

}  // namespace zandrel::python
