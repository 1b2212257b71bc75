// The slide timing that lets a movie play: a video time node for the movie's
// picture in the slide's root time node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zandrel {

// The video node: volume 80 %, hidden when not playing, started on demand.
std::string video_time_node_xml(std::uint64_t time_node_id, std::uint64_t shape_id);

// The slide with a video node for shape `shape_id` added to its timing:
//   - no `p:timing` child of the root (nor one in a branch of alternate
//     content there): a new timing (root time node id 1, the video node id 2)
//     goes where the schema puts it, after everything but the root's
//     trailing `p:extLst`, which keeps its place last;
//   - a timing with a `p:tmRoot` time node: the video node is appended to
//     that node's own child list (found by depth, never an animation
//     effect's), which is added where the node has none (PowerPoint 2007
//     writes the root node empty);
//   - a timing without a time node list (some writers put an empty
//     `<p:timing/>` on every slide): a list is added first in it, its root
//     time node holding the video node;
//   - a timing whose time node list has no root time node: the slide
//     unchanged.
// New ids follow the largest `id` of any `p:cTn` in the slide (ids that do
// not parse as unsigned decimals are ignored): a new root time node takes the
// first and the video node the next, else the video node takes the first.
// Each branch of alternate content gets the node.
// Errors: InvalidInput "slide XML is missing </p:sld>" when there is no root
// end tag, "no time node id is left after {id}" when a new id would pass the
// schema's 4294967295; Xml when the slide is not well-formed.
Result<std::string> add_movie_timing(std::string_view slide, std::uint64_t shape_id);

}  // namespace zandrel
