// Which parts a slide copy takes along: the decision, by relationship type
// and by who else refers to a part, for every relationship of the slide and
// of the parts copied with it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "package_relationship_graph.hpp"
#include "relationship_records.hpp"
#include "result.hpp"

namespace zandrel {

enum class CopyPolicy {
    Share,          // the copy points at the same part
    Copy,           // the part belongs to what refers to it: it is copied
    CopyIfPrivate,  // copied when nothing outside the copy refers to it, else shared
};

// By the relationship's type (its ending): layouts, masters, themes, slides
// (links between slides), internal hyperlinks, images, hdphoto, model3d,
// audio, video and media are shared; charts, chartEx, notes slides, OLE
// objects, packages, comments, the SmartArt parts, tags, vmlDrawing and
// ctrlProp are copied; a chart's (or chartEx's) other dependencies are copied
// with it; anything else is copied if private. External relationships are
// not asked about: they stay as they are.
CopyPolicy copy_policy(std::string_view relationship_type, bool from_chart);

// Folded part name -> entry name, for every entry of the package.
using EntryNames = std::map<std::string, std::string, std::less<>>;

// The entry names of the parts copied with `slide`, in the order found. The
// graph reads the relationship parts of the parts visited, and all of them
// when a part is copied only if nothing else refers to it.
// Relationships to the slide itself, to missing parts, to relationship parts
// and to the content-type map are never followed. Errors:
//   InvalidInput "chart part {} was not found", "notes slide part {} was not
//     found", "OLE part {} was not found", "comment part {} was not found"
//     when the slide's own relationship of that kind names no part (the
//     resolved name);
//   the Xml error of a relationship part that did not parse, for a part that
//     is copied; Zip / Io when a relationship part cannot be read.
Result<std::vector<std::string>> parts_copied_with_slide(RelationshipGraph& graph, const EntryNames& entries,
                                                         std::string_view slide);

}  // namespace zandrel
