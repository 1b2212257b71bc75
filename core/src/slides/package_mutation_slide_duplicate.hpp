// Duplicating a slide: the copy goes to the end of the presentation, the parts
// that belong to the slide alone are copied with it, shared parts are shared.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "request_fields.hpp"
#include "result.hpp"
#include "slide_records.hpp"

namespace zandrel {

// Relationship id -> new Target.
using TargetMap = std::map<std::string, std::string, std::less<>>;

// The relationship part with the Target of every Relationship (any prefix)
// whose Id is in the map replaced; everything else passes through unchanged.
// Xml for malformed XML.
Result<std::string> rewrite_relationship_targets(std::string_view relationships, const TargetMap& targets);

// Appends a copy of `source_slide_part`: the slide part byte for byte, its
// relationship part with the same ids. Which parts come along is decided by
// `parts_copied_with_slide`; shared ones are pointed at as they are. A copied
// part gets the next free numbered name in its folder whose relationship part
// name is free too, its own relationship part (targets at other copied parts
// pointed at their copies, targets at the source slide at the new slide), and
// the content type of its original, Override or Default, never a guessed one.
// Every new part is declared through `ensure_part_content_type`. Errors, in
// the order met:
//   Io for the output's folder; Io / Zip for the input;
//   InvalidInput "source slide part {} was not found in the presentation";
//   Zip "file not found: {}" for a missing slide entry; its relationship
//     part read strictly: Zip when it cannot be opened, Io when it does not
//     decode (`decode_part_text`), Xml when it does not parse;
//   InvalidInput "source slide part {} has no slide layout relationship";
//   Zip / Io when a relationship part of the package cannot be read;
//   errors of `register_new_slide` and `parts_copied_with_slide`;
//   Io / Zip from reading a copied part or writing the output;
//   errors of `commit_output`.
Result<SlideAddSummary> duplicate_slide(const std::string& input_path, const std::string& output_path,
                                        const std::string& source_slide_part);

struct DuplicateSlide {
    Path input, output;
    std::string source_slide_part;
    static constexpr auto fields =
        field_table(field("input", &DuplicateSlide::input), field("output", &DuplicateSlide::output),
                    field("source_slide_part", &DuplicateSlide::source_slide_part));
};
inline Result<SlideAddSummary> duplicate_slide(const DuplicateSlide& request) {
    return duplicate_slide(request.input, request.output, request.source_slide_part);
}

}  // namespace zandrel
