// Adding pictures, movies and OLE objects to a slide (or a group of it), and
// replacing the image behind a relationship id. The caller's files are
// checked and opened before the package is; media parts are streamed from
// them into the output, never held whole when large. New parts come last.
// Additions copy every input entry they do not change raw; a replacement
// gives every entry a new timestamp, its compressed bytes kept and checked
// (the writer's re-encode mode).
//
// Errors: InvalidInput for bad values and for a slide, group or child that
// is not there (messages of the splice); Io for a caller's file that cannot
// be read or is not a regular file; Io, Zip and Xml from the package, also
// for a slide relationship part that exists but cannot be read.
#pragma once

#include "media_records.hpp"
#include "media_requests.hpp"
#include "result.hpp"

namespace zandrel {

Result<ImageAddSummary> add_slide_image(const AddImage& request);
Result<ImageReplacementSummary> replace_slide_image_inner(const ReplaceImage& request);
Result<MovieAddSummary> add_slide_movie(const AddMovie& request);
Result<OleObjectAddSummary> add_slide_ole_object_with_target(const AddOleObject& request);

}  // namespace zandrel
