// Taking the animations of removed shapes out of a slide's timing, the way
// the slide's own editor does when a shape is deleted, so that no time node
// or build entry is left pointing at a shape that is gone.
//
// What goes:
//   - for each `spTgt` or `inkTgt` (in a behaviour's target or in a trigger
//     condition) whose `spid` names a removed shape: the effect around it,
//     that is the innermost time node whose `cTn` carries `presetClass`, or,
//     where there is none (a media node, a trigger sequence, a bare
//     behaviour), the innermost time node that holds the target;
//   - each build entry (`bldP`, `bldDgm`, `bldOleChart`, `bldGraphic`) whose
//     `spid` names a removed shape;
//   - then whatever that leaves empty, upwards: a time node whose
//     `childTnLst` lost all its nodes (a click group, a sequence, at last the
//     root), a `subTnLst`, `tnLst` or `bldLst` with no entries left, and the
//     `timing` element itself once it holds no element at all.
// Time node lists and build lists must not be empty, so this keeps the timing
// valid. Time node ids of the rest are not renumbered.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zandrel {

struct AnimationCleanup {
    std::string xml;
    std::uint64_t removed = 0;                 // elements taken out (outermost ones only)
    std::set<std::string> relationship_ids;    // references held by the removed markup
};

// `slide` without the animations of the shapes `removed_ids`; an id that a
// `cNvPr` of the slide still carries is kept (another shape has it). The
// slide comes back as it was, `removed` 0, when nothing targets them.
// Errors: Xml for malformed XML.
Result<AnimationCleanup> remove_animations_of_shapes(std::string_view slide, const std::set<std::uint64_t>& removed_ids);

}  // namespace zandrel
