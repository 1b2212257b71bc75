/*
 * Runs text edits over a whole package. Each entry point first checks the caller's text, then
 * opens the input archive and picks slide part names. It passes a per-slide callback to
 * `edit_slide_parts`, which reads each part, converts it to UTF-8, edits it and puts changed ones
 * in a `PackagePlan` before writing the package once. The summed count and the written package's
 * facts fill a summary record, and `commit_output` is reached only after every earlier step
 * succeeded. Search and replace covers all slide parts or one slide; the run, shape and paragraph
 * edits always resolve a single slide through `edit_slide_at_index`.
 */
#include "text_rewrite_package.hpp"

#include <functional>

#include "package_reader.hpp"
#include "package_writer.hpp"
#include "part_encoding.hpp"
#include "slide_order.hpp"
#include "text_rewrite_search.hpp"
#include "text_rewrite_shape.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// The first failing text stops the loop; this runs before the archive is opened, so bad text fails
// ahead of any Io or Zip error.
Status check_caller_texts(std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) ZANDREL_CHECK(check_xml_text(text));
    return {};
}

ZandrelError slide_not_found(std::uint64_t slide_index) {
    return ZandrelError::invalid_input("slide index " + std::to_string(slide_index) +
                                       " was not found");
}

// Used by the single-slide edits; the slide is looked up strictly, so a broken presentation
// relationship part fails rather than choosing a slide.
Result<PackageTextEdit> edit_slide_at_index(const std::string& input, const std::string& output,
                                            std::uint64_t slide_index, const SlideEdit& edit) {
    ZANDREL_TRY(ZipReader archive, open_package(input));
    ZANDREL_TRY(std::optional<std::string> slide, slide_part_at_index(archive, slide_index, PartReading::Strict));
    // No part at that index becomes InvalidInput instead of an edit of nothing.
    if (!slide) return slide_not_found(slide_index);
    return edit_slide_parts(archive, output, {*slide}, edit);
}

}  // namespace

Result<PackageTextEdit> edit_slide_parts(const ZipReader& archive, const std::string& output,
                                         const std::vector<std::string>& parts, const SlideEdit& edit) {
    PackagePlan plan;
    plan.mode = WriteMode::ReEncode;
    std::uint64_t count = 0;
    for (const std::string& name : parts) {
        // A part already in the plan is not edited over its first result. A repeated name whose
        // first edit counted nothing is read and edited again.
        if (plan.replaced.contains(name)) continue;
        ZANDREL_TRY(std::optional<std::string> bytes, read_archive_bytes(archive, name));
        // A named part absent from the archive is skipped without error.
        if (!bytes) continue;
        // a UTF-16 slide is edited, and written back, as UTF-8
        ZANDREL_TRY(std::string content, part_bytes_as_utf8(std::move(*bytes)));
        ZANDREL_TRY(SlideTextEdit edited, edit(content));
        count += edited.count;
        // Parts that counted 0 stay out of the plan, so the writer keeps their compressed bytes.
        if (edited.count > 0) plan.replaced.emplace(name, std::move(edited.xml));
    }
    // The package is written even when nothing counted, giving an output with the same content.
    ZANDREL_TRY(WrittenPackage written, write_package(archive, output, plan));
    return PackageTextEdit{std::move(written), count};
}

Result<TextReplacementSummary> replace_slide_text_inner(const std::string& input,
                                                        const std::string& output,
                                                        std::optional<std::uint64_t> slide_index,
                                                        std::string_view search,
                                                        std::string_view replacement) {
    ZANDREL_CHECK(check_caller_texts({search, replacement}));
    ZANDREL_TRY(ZipReader archive, open_package(input));
    std::vector<std::string> searched;
    if (slide_index) {
        ZANDREL_TRY(std::optional<std::string> slide, slide_part_at_index(archive, *slide_index, PartReading::Strict));
        if (!slide) return slide_not_found(*slide_index);
        searched.push_back(std::move(*slide));
    } else {
        // Slide-named entries are taken in the archive's entry order, whether the presentation
        // lists them or not.
        for (std::size_t i = 0; i < archive.entry_count(); ++i)
            if (is_slide_part(archive.entry(i).name)) searched.push_back(archive.entry(i).name);
    }
    // an empty search leaves every slide as it is, so none is even read
    if (search.empty()) searched.clear();
    // With an empty `searched` list the callback never runs, yet the package is still written and
    // the count is 0.
    ZANDREL_TRY(PackageTextEdit edited,
                edit_slide_parts(archive, output, searched, [&](std::string_view slide) {
                    return replace_text_nodes(slide, search, replacement);
                }));
    const PackageFacts& facts = edited.written.facts;
    // The summary holds the output path as given, and the part count and VBA flag of the package
    // just written.
    return commit_output(edited.written.output,
                         TextReplacementSummary{output, edited.count, facts.part_count, facts.has_vba});
}

Result<TextReplacementSummary> replace_slide_text(const std::string& input,
                                                  const std::string& output,
                                                  std::string_view search,
                                                  std::string_view replacement) {
    // No index: every slide part is searched.
    return replace_slide_text_inner(input, output, std::nullopt, search, replacement);
}

Result<TextReplacementSummary> replace_slide_text_at_index(const std::string& input,
                                                           const std::string& output,
                                                           std::uint64_t slide_index,
                                                           std::string_view search,
                                                           std::string_view replacement) {
    return replace_slide_text_inner(input, output, slide_index, search, replacement);
}

Result<TextRunReplacementSummary> replace_slide_text_run_at_index(const std::string& input,
                                                                  const std::string& output,
                                                                  std::uint64_t slide_index,
                                                                  std::uint64_t run_index,
                                                                  std::string_view replacement) {
    // Only the replacement text is checked up front; `run_index` goes unchanged to the slide-level
    // function.
    ZANDREL_CHECK(check_caller_texts({replacement}));
    ZANDREL_TRY(PackageTextEdit edited,
                edit_slide_at_index(input, output, slide_index, [&](std::string_view slide) {
                    // The count is whatever the slide-level function reports; 0 leaves the slide
                    // unrewritten.
                    return replace_text_run_at_index_in_slide(slide, run_index, replacement);
                }));
    const PackageFacts& facts = edited.written.facts;
    return commit_output(edited.written.output,
                         TextRunReplacementSummary{output, slide_index, run_index, edited.count,
                                                   facts.part_count, facts.has_vba});
}

Result<ShapeTextSetSummary> set_slide_shape_text_at_index(const std::string& input,
                                                          const std::string& output,
                                                          std::uint64_t slide_index,
                                                          std::uint64_t shape_index,
                                                          std::string_view replacement) {
    // Only the replacement is checked here; `shape_index` is resolved inside the slide.
    ZANDREL_CHECK(check_caller_texts({replacement}));
    ZANDREL_TRY(PackageTextEdit edited,
                edit_slide_at_index(input, output, slide_index, [&](std::string_view slide) {
                    return set_shape_text_at_index_in_slide(slide, shape_index, replacement);
                }));
    const PackageFacts& facts = edited.written.facts;
    return commit_output(edited.written.output,
                         ShapeTextSetSummary{output, slide_index, shape_index, edited.count,
                                             facts.part_count, facts.has_vba});
}

Result<ParagraphTextSetSummary> set_slide_shape_paragraph_text_at_index(
    const std::string& input, const std::string& output, std::uint64_t slide_index,
    std::uint64_t shape_index, std::uint64_t paragraph_index, std::string_view replacement) {
    ZANDREL_CHECK(check_caller_texts({replacement}));
    ZANDREL_TRY(PackageTextEdit edited,
                edit_slide_at_index(input, output, slide_index, [&](std::string_view slide) {
                    // Both indices pass through unchanged; the paragraph is found within the
                    // chosen shape by the slide-level function.
                    return set_shape_paragraph_text_at_index_in_slide(slide, shape_index,
                                                                      paragraph_index, replacement);
                }));
    const PackageFacts& facts = edited.written.facts;
    return commit_output(edited.written.output,
                         ParagraphTextSetSummary{output, slide_index, shape_index, paragraph_index,
                                                 edited.count, facts.part_count, facts.has_vba});
}

}  // namespace zandrel
