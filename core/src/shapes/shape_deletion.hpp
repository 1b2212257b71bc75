// Removing shapes from a slide, with everything inside them and every
// animation that targets them, and telling which relationships of the slide
// the removal left without any reference.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

struct SlideShapeDeletion {
    std::string xml;
    std::uint64_t count = 0;                  // shapes removed
    std::set<std::string> unreferenced_ids;   // relationship ids no longer used by the slide
};

// Each removal also takes out the animations of the removed shapes and of
// everything inside them (`remove_animations_of_shapes`); references that
// only the removed animations held are reported as unreferenced too.

// Removes the top-level shapes (children of `spTree` that are shapes) at the
// given positions, all counted in the slide as it was. Errors:
// InvalidInput "shape index {i} is deleted more than once",
// "shape index {i} was not found"; XmlText "unexpected EOF while deleting
// shape"; Xml for malformed XML.
Result<SlideShapeDeletion> delete_shapes_in_slide(std::string_view slide, const std::vector<std::uint64_t>& shape_indices);

// Removes direct children of groups, each named by (group shape id, child
// shape id), in list order. Errors: InvalidInput "group child shape id {c} in
// group {g} is deleted more than once", "group shape id {g} was not found",
// "group child shape id {c} was not found in group {g}"; XmlText
// "unexpected EOF while reading group child shape"; Xml.
Result<SlideShapeDeletion> delete_group_shape_children_in_slide(
    std::string_view slide, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& group_child_ids);

// Adds the relationship ids a start or empty tag refers to (attributes with
// a prefix whose local name is `embed`, `link` or `id`, unescaped) to `ids`.
void collect_relationship_ids(const XmlEvent& event, std::set<std::string>& ids);

// The relationship ids of every tag of the document, up to the first parse
// error.
std::set<std::string> relationship_ids_in_xml(std::string_view xml);

}  // namespace zandrel
