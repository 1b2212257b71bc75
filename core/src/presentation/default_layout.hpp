// The layout a new slide takes when the caller names none: the layout of the
// first slide that has one, or else the first layout of the first slide
// master, so decks and templates without slides take slides too.
#pragma once

#include <span>
#include <string>

#include "result.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// The layout Target for a new slide in ppt/slides/. In order:
//   1. the first slideLayout relationship (document order) of the first slide
//      (in `slides` order) whose target part exists, its Target as stored;
//   2. the first existing layout of the first slide master, relative from
//      ppt/slides/ ("../slideLayouts/slideLayout1.xml"). Masters are taken
//      in the order of the presentation's `sldMasterId` list, then any other
//      slideMaster relationships of the presentation in relationship order;
//      a master's layouts in the order of its `sldLayoutId` list, then its
//      other slideLayout relationships. List entries whose relationship is
//      missing or names an absent part are passed over.
// Every part is read strictly (`PartReading`): the choice is written into the
// new slide. Errors:
//   XmlText "no slide layout relationship found" when neither finds a layout;
//   Zip when one of the parts below cannot be opened;
//   Io when a slide's relationship part, the presentation, a master or a
//     master's relationship part cannot be read or is not UTF-8 ("stream did
//     not contain valid UTF-8");
//   Xml when a slide's relationship part is malformed, or the presentation, a
//     master it reaches or the relationship part of either.
Result<std::string> default_layout_target(const ZipReader& archive, std::span<const std::string> slides);

}  // namespace zandrel
