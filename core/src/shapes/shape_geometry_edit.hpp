// Moving and resizing one shape of a slide by rewriting the offset and
// extent of its transform while the slide streams through. Missing `off` or
// `ext` elements are not created; a shape or group that is not there, or
// has no transform, leaves the slide unchanged with count 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "result.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

struct ShapeGeometry {
    std::int64_t x = 0, y = 0, cx = 0, cy = 0;  // EMU
};

// The top-level shape `shape_index` of the tree (every shape element not
// inside another shape element, groups, pictures and frames included): the
// first `off` and `ext` of its own `xfrm`. Count 1 when one was rewritten.
// Errors: Xml for malformed XML.
Result<SlideTextEdit> set_shape_geometry_at_index_in_slide(std::string_view slide, std::uint64_t shape_index,
                                                           const ShapeGeometry& geometry);

// Child `child_index` (shape elements other than groups, at the group's own
// level) of group `group_index` (every `grpSp` start tag, nested included,
// in document order). The values are in the group's child coordinates; the
// group's own transform is left as it is.
Result<SlideTextEdit> set_group_shape_child_geometry_in_slide(std::string_view slide, std::uint64_t group_index,
                                                              std::uint64_t child_index,
                                                              const ShapeGeometry& geometry);

}  // namespace zandrel
