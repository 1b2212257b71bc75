// The relationships that tie pictures, movies and embedded objects to a
// slide, and the text edits of a slide's relationship part they need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zandrel {

inline constexpr std::string_view image_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view video_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/video";
// Office 2007's media relationship, which the p14:media extension points at.
inline constexpr std::string_view media_relationship_type =
    "http://schemas.microsoft.com/office/2007/relationships/media";
inline constexpr std::string_view ole_object_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";

// The Id of the first relationship, in document order, whose Type ends with
// "/image", whose Target equals `target` exactly and which has no
// TargetMode. None when there is none. Errors: Xml for a part that is not
// well-formed (it is about to be rewritten, so it is read strictly).
Result<std::optional<std::string>> existing_image_relationship_id(std::string_view relationships_xml,
                                                                  std::string_view target);

// `add_relationship` with the image relationship type. InvalidInput
// "relationships part is missing </Relationships>".
Result<std::string> add_image_relationship(std::string_view relationships_xml, std::string_view id,
                                           std::string_view target);

// The text with the Target of the relationship `id` set to `target` (escaped
// with `xml_attr`, and an apostrophe too where the old value stands between
// apostrophes), every other byte unchanged. A part that repeats the Id gets
// every one retargeted; one without a Target gets the attribute after its
// others. Errors: Xml for malformed XML, also "relationship part ends inside
// an element"; InvalidInput "relationship {id} was not found" when no
// relationship has that Id.
Result<std::string> retarget_relationship(std::string_view relationships_xml, std::string_view id,
                                          std::string_view target);

}  // namespace zandrel
