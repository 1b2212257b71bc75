// Where new shapes go in a slide: last in its shape tree, or last in one of
// its groups, one to three levels deep. Text scanning on `p:` names; offsets
// are byte offsets into the slide text.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "result.hpp"
#include "xml_hidden_sections.hpp"
#include "shape_arguments.hpp"
#include "shape_tree.hpp"

namespace zandrel {

// The end tag of a group, with which its bounds end.
inline constexpr std::string_view group_closing_tag = "</p:grpSp>";

// The group at `address`: top-level group `group_index` (`top_level_group_bounds`),
// then its child `nested_group_child_index`, then that one's child
// `deeper_group_child_index` (`direct_group_child_bounds`). InvalidInput:
//   "group shape index {i} was not found"
//   "nested group child index {i} was not found" / "... is not a group shape"
//   "deeper nested group child index {i} was not found" / "... is not a group shape"
Result<ShapeBounds> target_group_bounds(std::string_view slide, const GroupAddress& address);

// InvalidInput "group markup lies inside a comment, CDATA section or
// processing instruction" when one of `offsets` does (`XmlHiddenSections`):
// the text walks find groups and children there too, but they are no shapes
// of the slide, and markup spliced in there would be lost.
Status check_group_markup_outside_hidden_sections(const XmlHiddenSections& sections,
                                                  std::span<const std::size_t> offsets);

// Where a new last child of an element goes, `closing_tag` being the offset
// of the element's end tag: before the element's `p:extLst` when that is its
// last child (the schema puts extensions after every shape), else right
// before the end tag. Tags inside comments, CDATA sections and processing
// instructions are not counted.
// `sections` are those of `text`.
std::size_t last_child_offset(std::string_view text, std::size_t closing_tag, const XmlHiddenSections& sections);

// The offset new shapes for `target` are inserted at: the last child of the
// shape tree, whose end tag is the last "</p:spTree>" outside comments, CDATA
// sections and processing instructions (InvalidInput "slide XML is missing
// </p:spTree>" when there is none), or of the group of `target.group`
// (errors of `target_group_bounds`, then of
// `check_group_markup_outside_hidden_sections` for the group's start and the
// offset).
Result<std::size_t> shape_insertion_offset(std::string_view slide, const ShapeTarget& target);

}  // namespace zandrel
