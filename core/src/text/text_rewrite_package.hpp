// Text edits on a package: search and replace over all slides or one slide,
// and setting the text of a shape, a paragraph or one text piece of a slide.
// Each writes the whole output package in the re-encode mode: edited slides
// are written anew (same compression method), every other entry keeps its
// compressed bytes, and every file entry gets the 1980-01-01 timestamp. A
// slide whose edit changed nothing is not rewritten. A count of 0 is no
// error.
//
// Everything is checked and every slide edited before the output is written,
// and the output appears at its path only once complete, so a failure leaves
// the output path as it was. Errors, in the order they are checked:
//   InvalidInput "text contains a character that XML does not allow: U+...."
//     or "text is not valid UTF-8 at byte {offset}" for caller text;
//   Io or Zip when the input cannot be opened (see `open_package`);
//   with a slide index, the errors of `slide_parts` read strictly (a
//     presentation relationship part that cannot be opened or does not parse
//     fails rather than picking a slide from half of it);
//   InvalidInput "slide index {i} was not found";
//   Zip or Io when a slide cannot be read, Io when a UTF-16 slide is not
//     valid UTF-16 (UTF-16 slides are edited and written back as UTF-8);
//     the errors of the slide-level function (Xml for a malformed slide,
//     among others);
//   the writer's errors (see `write_package`), then `commit_output`'s.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <functional>
#include <vector>

#include "package_writer.hpp"
#include "request_fields.hpp"
#include "result.hpp"
#include "text_records.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

using SlideEdit = std::function<Result<SlideTextEdit>(std::string_view slide)>;

// A package written with edited slides, not yet at its output path.
struct PackageTextEdit {
    WrittenPackage written;
    std::uint64_t count = 0;  // what the edits counted, summed
};

// Runs `edit` on each named part that exists (a UTF-16 part is edited, and
// written back, as UTF-8) and writes the package in the re-encode mode with
// the parts whose edit counted something. Errors: Zip or Io reading a part,
// the edit's, the writer's.
Result<PackageTextEdit> edit_slide_parts(const ZipReader& archive, const std::string& output,
                                         const std::vector<std::string>& parts, const SlideEdit& edit);

// `replace_text_nodes` on every slide part of the package (each part named
// like a slide, whether the presentation lists it or not), or only on the
// slide at `slide_index` in presentation order. Notes, layouts, masters and
// other parts are never searched. An empty search replaces nothing.
Result<TextReplacementSummary> replace_slide_text_inner(const std::string& input,
                                                        const std::string& output,
                                                        std::optional<std::uint64_t> slide_index,
                                                        std::string_view search,
                                                        std::string_view replacement);

Result<TextReplacementSummary> replace_slide_text(const std::string& input,
                                                  const std::string& output,
                                                  std::string_view search,
                                                  std::string_view replacement);

Result<TextReplacementSummary> replace_slide_text_at_index(const std::string& input,
                                                           const std::string& output,
                                                           std::uint64_t slide_index,
                                                           std::string_view search,
                                                           std::string_view replacement);

// `replace_text_run_at_index_in_slide` on one slide.
Result<TextRunReplacementSummary> replace_slide_text_run_at_index(const std::string& input,
                                                                  const std::string& output,
                                                                  std::uint64_t slide_index,
                                                                  std::uint64_t run_index,
                                                                  std::string_view replacement);

// `set_shape_text_at_index_in_slide` on one slide.
Result<ShapeTextSetSummary> set_slide_shape_text_at_index(const std::string& input,
                                                          const std::string& output,
                                                          std::uint64_t slide_index,
                                                          std::uint64_t shape_index,
                                                          std::string_view replacement);

// `set_shape_paragraph_text_at_index_in_slide` on one slide.
Result<ParagraphTextSetSummary> set_slide_shape_paragraph_text_at_index(
    const std::string& input, const std::string& output, std::uint64_t slide_index,
    std::uint64_t shape_index, std::uint64_t paragraph_index, std::string_view replacement);

// The requests of the entry points, each served by the function above.

struct ReplaceSlideText {
    using core_request = ReplaceSlideText;
    Path input, output;
    std::optional<std::uint64_t> slide_index;  // none: every slide
    std::string search, replacement;
    static constexpr auto fields =
        field_table(field("input", &ReplaceSlideText::input), field("output", &ReplaceSlideText::output),
                    field("search", &ReplaceSlideText::search), field("replacement", &ReplaceSlideText::replacement));
};
struct ReplaceSlideTextAtIndex : ReplaceSlideText {
    static constexpr auto fields =
        field_table(field("input", &ReplaceSlideText::input), field("output", &ReplaceSlideText::output),
                    required_field("slide_index", &ReplaceSlideText::slide_index),
                    field("search", &ReplaceSlideText::search), field("replacement", &ReplaceSlideText::replacement));
};
inline Result<TextReplacementSummary> replace_slide_text_inner(const ReplaceSlideText& request) {
    return replace_slide_text_inner(request.input, request.output, request.slide_index, request.search,
                                    request.replacement);
}

struct ReplaceSlideTextRunAtIndex {
    Path input, output;
    std::uint64_t slide_index = 0, run_index = 0;
    std::string replacement;
    using R = ReplaceSlideTextRunAtIndex;
    static constexpr auto fields = field_table(field("input", &R::input), field("output", &R::output),
                                               field("slide_index", &R::slide_index), field("run_index", &R::run_index),
                                               field("replacement", &R::replacement));
};
inline Result<TextRunReplacementSummary> replace_slide_text_run_at_index(const ReplaceSlideTextRunAtIndex& request) {
    return replace_slide_text_run_at_index(request.input, request.output, request.slide_index, request.run_index,
                                           request.replacement);
}

struct SetSlideShapeTextAtIndex {
    Path input, output;
    std::uint64_t slide_index = 0, shape_index = 0;
    std::string replacement;
    using R = SetSlideShapeTextAtIndex;
    static constexpr auto fields = field_table(field("input", &R::input), field("output", &R::output),
                                               field("slide_index", &R::slide_index),
                                               field("shape_index", &R::shape_index), field("replacement", &R::replacement));
};
inline Result<ShapeTextSetSummary> set_slide_shape_text_at_index(const SetSlideShapeTextAtIndex& request) {
    return set_slide_shape_text_at_index(request.input, request.output, request.slide_index, request.shape_index,
                                         request.replacement);
}

struct SetSlideShapeParagraphTextAtIndex {
    Path input, output;
    std::uint64_t slide_index = 0, shape_index = 0, paragraph_index = 0;
    std::string replacement;
    using R = SetSlideShapeParagraphTextAtIndex;
    static constexpr auto fields =
        field_table(field("input", &R::input), field("output", &R::output), field("slide_index", &R::slide_index),
                    field("shape_index", &R::shape_index), field("paragraph_index", &R::paragraph_index),
                    field("replacement", &R::replacement));
};
inline Result<ParagraphTextSetSummary> set_slide_shape_paragraph_text_at_index(
    const SetSlideShapeParagraphTextAtIndex& request) {
    return set_slide_shape_paragraph_text_at_index(request.input, request.output, request.slide_index,
                                                   request.shape_index, request.paragraph_index, request.replacement);
}

}  // namespace zandrel
