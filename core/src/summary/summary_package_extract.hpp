// Read-only descriptions of a presentation and of single slides: for each
// slide, in presentation order, its texts, top-level shapes, tables, notes
// text, relationships (all, and filtered by kind) and whether it has a
// transition and timing. Nothing is written.
//
// Errors (the first one ends the whole operation):
//   Io when the file cannot be opened or a part cannot be read, or a UTF-16
//     part is not valid UTF-16 (UTF-16 parts are read transcoded);
//   Zip when the file is no archive, an entry cannot be opened, or a slide
//     part named by the slide order is missing ("file not found: {name}");
//   the errors of `slide_parts` (slide order) and `read_relationships`;
//   Xml "shape tree nested deeper than 256 groups" for a slide whose groups
//     nest deeper than `max_group_depth`;
//   InvalidInput "slide index {index} was not found" (single slide only).
// Malformed slide or notes XML is no error: the affected lists stop where the
// parser stopped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "request_fields.hpp"
#include "result.hpp"
#include "summary_records.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// Slides are summarised on worker threads where the deck is large enough.
Result<PresentationSummary> summarize_presentation(const std::string& path);
// The same as JSON text, each slide's record written by the thread that
// summarised it; equal to `to_json_text` of `summarize_presentation`.
Result<JsonText> summarize_presentation_json(const std::string& path);

Result<SlideSummary> summarize_slide_at_index(const std::string& path, std::uint64_t slide_index);

struct SummarizePresentation {
    Path path;
    static constexpr auto fields = field_table(field("path", &SummarizePresentation::path));
};
inline Result<JsonText> summarize_presentation_json(const SummarizePresentation& request) {
    return summarize_presentation_json(request.path);
}

struct SummarizeSlideAtIndex {
    Path path;
    std::uint64_t slide_index = 0;
    static constexpr auto fields = field_table(field("path", &SummarizeSlideAtIndex::path),
                                               field("slide_index", &SummarizeSlideAtIndex::slide_index));
};
inline Result<SlideSummary> summarize_slide_at_index(const SummarizeSlideAtIndex& request) {
    return summarize_slide_at_index(request.path, request.slide_index);
}

// One slide of an open package, by its part name.
Result<SlideSummary> summarize_slide(const ZipReader& archive, const std::string& slide_part);

// The trimmed texts of the notes page of the first relationship (in the
// order given) whose type is longer than 10 characters and ends in
// "/notesSlide"; empty without one or when its part is missing. Io when the
// notes part cannot be read or is not valid UTF-16.
Result<std::vector<std::string>> read_notes(const ZipReader& archive, std::string_view slide_part,
                                            std::span<const RelationshipSummary> relationships);

}  // namespace zandrel
