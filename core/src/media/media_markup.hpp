// The markup of pictures, movies and OLE objects, written with the prefixes
// `p`, `a` and `r` (the splice renames `a` where a slide needs it; see
// `relationships_prefix_declaration` for `r`). Values that come from callers
// or files are escaped with `xml_attr`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shape_arguments.hpp"

namespace zandrel {

inline constexpr std::string_view office_relationships_namespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A picture "Picture {id - 1}" (0 for id 0) showing the image of
// `relationship_id`, stretched over `box`, aspect ratio locked.
std::string picture_xml(std::uint64_t id, std::string_view relationship_id, const Rect& box);

struct MovieMarkup {
    std::uint64_t shape_id = 0;
    std::string_view shape_name;
    std::string_view video_relationship_id;
    std::string_view media_relationship_id;
    std::string_view poster_relationship_id;
    Rect box;
};

// The picture that shows a movie's poster and carries its video (a:videoFile)
// and media (p14:media) references, with a click action that plays it.
std::string movie_picture_xml(const MovieMarkup& movie);

struct OleObjectMarkup {
    std::uint64_t shape_id = 0;
    std::string_view ole_relationship_id;
    std::string_view icon_relationship_id;
    std::string_view prog_id;
    Rect box;
    std::uint64_t icon_cx_emu = 0;
    std::uint64_t icon_cy_emu = 0;
};

// A graphic frame "Object {id - 1}" (0 for id 0) holding an embedded OLE
// object shown as its icon picture, which repeats the frame's box.
std::string ole_object_shape_xml(const OleObjectMarkup& object);

// The attribute ` xmlns:r="{office_relationships_namespace}"` when the
// slide's root start tag does not bind `r` to the relationships namespace
// (either form; new markup uses `r:` for its relationship ids, and real
// slides bind it at the root), else "". The caller puts it into the start tag
// of each outermost element it inserts.
std::string_view relationships_prefix_declaration(std::string_view slide);

// `markup` with `declaration` added to its first start tag (before its ">"
// or "/>"); `markup` unchanged when `declaration` is empty.
std::string with_declaration_on_root(std::string markup, std::string_view declaration);

}  // namespace zandrel
