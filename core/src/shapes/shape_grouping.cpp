/*
 * Plans moving chosen direct children of a group into a new group placed inside it.
 * `plan_child_grouping` checks the indices, finds the target group and its direct children by
 * text, reads each chosen child's transform, and derives the new group's box with `enclosing_box`.
 * The plan keeps the children's text in request order, their slide ranges in document order, and
 * an insertion offset at the end of the target group, with those offsets checked to lie outside
 * comments, CDATA sections and processing instructions.
 */
#include "shape_grouping.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include "shape_insertion.hpp"
#include "shape_transform.hpp"

namespace zandrel {
namespace {

// Builds every message about a single child, such as "group child index 3 was not found".
ZandrelError child_error(std::uint64_t index, std::string_view problem) {
    return ZandrelError::invalid_input("group child index " + std::to_string(index) + " " + std::string(problem));
}

// `bounds` holds offsets into the slide, not into the group's text.
struct SelectedChild {
    std::uint64_t index = 0;
    ShapeBounds bounds;  // in the slide
    TransformSummary transform;
};

// The smallest box holding every child's offset and far corner.
Result<SignedRect> enclosing_box(std::span<const SelectedChild> children) {
    // Needs at least one child, which the checks in `plan_child_grouping` ensure. Example:
    // children at x 10 cx 20 and x 5 cx 10 give left 5 and right max(30, 15) = 30, so cx 25.
    std::int64_t left = children.front().transform.x;
    std::int64_t top = children.front().transform.y;
    std::int64_t right = left;
    std::int64_t bottom = top;
    for (const SelectedChild& child : children) {
        std::int64_t child_right = 0;
        std::int64_t child_bottom = 0;
        if (__builtin_add_overflow(child.transform.x, child.transform.cx, &child_right) ||
            __builtin_add_overflow(child.transform.y, child.transform.cy, &child_bottom))
            return child_error(child.index, "ends beyond the signed 64-bit range");
        left = std::min(left, child.transform.x);
        top = std::min(top, child.transform.y);
        right = std::max(right, child_right);
        bottom = std::max(bottom, child_bottom);
    }
    SignedRect box{left, top, 0, 0};
    // The extent can overflow even when every far corner fits, for example a box reaching from a
    // very negative offset to a very positive one.
    if (__builtin_sub_overflow(right, left, &box.cx_emu))
        return ZandrelError::invalid_input("new group cx_emu exceeds the signed 64-bit range");
    if (__builtin_sub_overflow(bottom, top, &box.cy_emu))
        return ZandrelError::invalid_input("new group cy_emu exceeds the signed 64-bit range");
    ZANDREL_CHECK(check_rect(box, "new group "));
    return box;
}

}  // namespace

Status check_child_indices(std::span<const std::uint64_t> child_indices) {
    if (child_indices.empty()) return ZandrelError::invalid_input("at least one group child is required");
    std::set<std::uint64_t> seen;
    for (std::uint64_t index : child_indices)
        if (!seen.insert(index).second) return child_error(index, "is repeated");
    return {};
}

Result<ChildGrouping> plan_child_grouping(std::string_view slide, const GroupAddress& group,
                                          std::span<const std::uint64_t> child_indices) {
    ZANDREL_CHECK(check_child_indices(child_indices));
    ZANDREL_TRY(ShapeBounds target, target_group_bounds(slide, group));
    // Child bounds are relative to the group's text, so every later slice adds `target.start`.
    const std::vector<ShapeBounds> children =
        direct_group_children(slide.substr(target.start, target.end - target.start));

    std::vector<SelectedChild> selected;
    for (std::uint64_t index : child_indices) {
        if (index >= children.size()) return child_error(index, "was not found");
        const ShapeBounds& child = children[index];
        auto transform = extract_transform(slide.substr(target.start + child.start, child.end - child.start));
        if (!transform) return ZandrelError::invalid_input("selected group child is missing transform");
        selected.push_back({index, {target.start + child.start, target.start + child.end, child.name}, *transform});
    }
    ChildGrouping grouping;
    ZANDREL_TRY(grouping.box, enclosing_box(selected));
    for (const SelectedChild& child : selected)
        grouping.children_xml += slide.substr(child.bounds.start, child.bounds.end - child.bounds.start);
    for (const SelectedChild& child : selected) grouping.moved.push_back({child.bounds.start, child.bounds.end});
    // Sorting puts the child that ends last at `moved.back()`, and the insertion check below
    // relies on that.
    std::sort(grouping.moved.begin(), grouping.moved.end(),
              [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });

    const XmlHiddenSections sections(slide);
    // `target.end` lies just past the group's end tag.
    const std::size_t closing_tag = target.end - group_closing_tag.size();
    grouping.insertion = last_child_offset(slide, closing_tag, sections);
    // a shape inside the group's extension list is counted as a child by the
    // text walk; never put the new group before text that moves into it
    if (grouping.insertion < grouping.moved.back().end) grouping.insertion = closing_tag;
    // a range with both ends outside every hidden section cuts none in two
    std::vector<std::size_t> checked = {target.start, grouping.insertion};
    // `end` is exclusive, so `end - 1` checks each child's own last byte.
    for (const ByteRange& moved : grouping.moved) checked.insert(checked.end(), {moved.start, moved.end - 1});
    ZANDREL_CHECK(check_group_markup_outside_hidden_sections(sections, checked));
    return grouping;
}

}  // namespace zandrel
