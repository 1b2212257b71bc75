// The slide-text side of adding shapes: slide text in, new slide text out,
// every byte outside the inserted (or moved) markup unchanged. Ids come from
// the slide (`first_new_shape_id`), markup from the builders, and where it
// goes from `shape_insertion_offset`; the markup is named for its place
// (`MarkupNaming`).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"
#include "shape_arguments.hpp"

namespace zandrel {

// What an operation adds: `id_count` shapes taking consecutive ids from the
// one `markup` is given, and which of them the operation reports (0 for the
// first).
struct NewShapes {
    std::uint64_t id_count = 1;
    std::uint64_t reported = 0;
    std::function<Result<std::string>(std::uint64_t first_id)> markup;
};

struct SplicedSlide {
    std::string xml;
    std::uint64_t shape_id = 0;  // the id the operation reports
};

// The shapes added as the last children of `target`. For
// `NewGroupInGroup` they are wrapped in a new group (`group_shape_with_child_xml`)
// that takes the first id, the shapes the ids after it. Errors in order: the
// InvalidInput of `check_presentationml_prefix`; those of
// `shape_insertion_offset` (so a missing tree or group wins over anything
// the builder would say); those of `first_new_shape_id`; the builder's;
// those of `MarkupNaming`.
Result<SplicedSlide> add_shapes_to_slide_xml(std::string_view slide, const ShapeTarget& target,
                                             const NewShapes& shapes);

// Children `child_indices` of the group at `group` moved into a new group,
// the last child of that group, with the next free id. Errors: those of
// `plan_child_grouping`, `first_new_shape_id` and `MarkupNaming`.
Result<SplicedSlide> group_existing_children_in_slide_xml(std::string_view slide, const GroupAddress& group,
                                                          std::span<const std::uint64_t> child_indices);

}  // namespace zandrel
