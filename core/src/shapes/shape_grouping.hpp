// Grouping existing children of a group: which of the slide's text moves,
// and the box of the new group that takes it. The children keep their own
// markup, ids and transforms; the new group's child space equals its box, so
// they stay where they are on the slide.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "shape_arguments.hpp"
#include "shape_tree.hpp"

namespace zandrel {

struct ChildGrouping {
    std::vector<ByteRange> moved;  // the children's text in the slide, in document order
    std::string children_xml;      // their text in the order they were asked for
    SignedRect box;                // encloses their own transforms
    std::size_t insertion = 0;     // where the new group goes: last in the target group
};

// InvalidInput "at least one group child is required" for no index, "group
// child index {i} is repeated" for the first index given twice.
Status check_child_indices(std::span<const std::uint64_t> child_indices);

// Children `child_indices` (direct children, all five shape kinds counted)
// of the group at `group`. InvalidInput, checked in this order:
//   those of `check_child_indices`
//   the errors of `target_group_bounds`
//   "group child index {i} was not found", "selected group child is missing
//     transform" (the child's own `xfrm` with offset and extent), for each
//     index in the order given
//   "group child index {i} ends beyond the signed 64-bit range" when x + cx
//     or y + cy does not fit, "new group cx_emu exceeds the signed 64-bit
//     range" (or cy_emu) when the box's extent does not
//   `check_rect` of the box, named "new group x_emu" and so on
//   those of `check_group_markup_outside_hidden_sections` for the group's
//     start, the insertion and both ends of every moved child
Result<ChildGrouping> plan_child_grouping(std::string_view slide, const GroupAddress& group,
                                          std::span<const std::uint64_t> child_indices);

}  // namespace zandrel
