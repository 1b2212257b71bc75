/*
 * Tests apply_shape_by_shape against a reference that applies a slide's operations to the whole
 * slide, one pass after another, with pass_end and apply_pass. When the shape-by-shape path gives
 * a result, it must match the reference's XML byte for byte and give the same count. Whenever the
 * reference fails, the shape-by-shape path must give nothing. Fixed cases cover each kind of edit
 * on one sample slide, then cases the path must leave to the whole slide, then seeded random
 * batches on a tree of varied markup and on corpus slides.
 */
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_by_shape_edits.hpp"
#include "slide_edit_operations.hpp"
#include "table_test_support.hpp"
#include "test_support.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::picture_shape;
using testing::plain_paragraph;
using testing::text_shape;
using testing::text_slide;

std::vector<BatchedOperation> batched(const std::vector<EditOperation>& operations) {
    std::vector<BatchedOperation> list;
    for (std::size_t position = 0; position < operations.size(); ++position)
        list.push_back({position, &operations[position]});
    return list;
}

// The operations applied to the whole slide in turn, as a slide that cannot
// go shape by shape is edited.
Result<SlideTextEdit> edit_whole_slide(std::string slide, std::span<const BatchedOperation> operations) {
    std::uint64_t count = 0;
    for (std::size_t first = 0; first < operations.size();) {
        // pass_end marks where the group of operations applied in one pass ends. Each pass edits
        // the previous pass's output and the counts are summed.
        const std::size_t end = pass_end(operations, first);
        // The first pass that fails ends the reference with that error.
        ZANDREL_TRY(SlideTextEdit edited, apply_pass(slide, operations.subspan(first, end - first)));
        slide = std::move(edited.xml);
        count += edited.count;
        first = end;
    }
    return SlideTextEdit{std::move(slide), count};
}

// Shape by shape gives, byte for byte, what the whole slide gives, and
// declines where the whole slide fails; returns whether it went shape by shape.
bool expect_same_as_whole_slide(const std::string& slide, const std::vector<EditOperation>& operations,
                                const std::string& label) {
    const std::vector<BatchedOperation> list = batched(operations);
    const Result<SlideTextEdit> whole = edit_whole_slide(slide, list);
    const std::optional<SlideTextEdit> by_shape = apply_shape_by_shape(slide, list);
    // A reference failure makes any shape-by-shape result wrong, and the helper reports that no
    // shape-by-shape edit took place.
    if (!whole) {
        EXPECT_FALSE(by_shape) << label << ": the whole slide fails with " << whole.error().display();
        return false;
    }
    // The shape-by-shape path may decline even where the reference succeeds. Then nothing is
    // compared and false is returned, which the callers count or assert on.
    if (by_shape) {
        EXPECT_EQ(by_shape->xml, whole->xml) << label;
        EXPECT_EQ(by_shape->count, whole->count) << label;
    }
    return by_shape.has_value();
}

// An operation of kind `Edit` with the members `set` gives it, the others as default.
template <class Edit, class Set>
EditOperation with(Set set) {
    // The edit starts default-constructed, so every index the lambda leaves alone keeps its
    // default.
    Edit edit;
    set(edit);
    return {std::move(edit)};
}

EditOperation bold(std::uint64_t run) { return {edits::SetTextRunBold{.run_index = run, .bold = true}}; }
EditOperation font_size(std::uint64_t run) { return {edits::SetTextRunFontSize{.run_index = run, .size = 254000}}; }
EditOperation shape_text(std::uint64_t shape, std::string text) {
    return {edits::SetShapeText{.shape_index = shape, .replacement = std::move(text)}};
}
EditOperation centred(std::uint64_t shape, std::uint64_t paragraph) {
    return with<edits::SetParagraphProperties>([&](auto& edit) {
        edit.shape_index = shape;
        edit.paragraph_index = paragraph;
        edit.set_alignment = true;
        edit.alignment = "ctr";
    });
}
EditOperation geometry(std::uint64_t shape) {
    return {edits::SetShapeGeometry{.shape_index = shape, .x_emu = 914400, .y_emu = 457200, .cx_emu = 2743200,
                                    .cy_emu = 914400}};
}
EditOperation piece(std::uint64_t index, std::string text) {
    return {edits::ReplaceTextRun{.run_index = index, .replacement = std::move(text)}};
}
EditOperation formatting(std::uint64_t run, bool set_bold, bool set_size) {
    return with<edits::SetTextRunFormatting>([&](auto& edit) {
        edit.run_index = run;
        edit.set_bold = set_bold;
        edit.set_size = set_size;
        edit.bold = false;
        edit.size = 127000;
    });
}
EditOperation paragraph_size(std::uint64_t shape, std::uint64_t paragraph) {
    return with<edits::SetParagraphFontProperties>([&](auto& edit) {
        edit.shape_index = shape;
        edit.paragraph_index = paragraph;
        edit.set_size = true;
        edit.size = 127000;
    });
}
EditOperation appended_run(std::uint64_t shape, std::uint64_t paragraph) {
    return {edits::AppendTextRun{.shape_index = shape, .paragraph_index = paragraph, .text = "more"}};
}
EditOperation line_break(std::uint64_t shape, std::uint64_t paragraph, std::uint64_t slot) {
    return {edits::InsertParagraphLineBreak{.shape_index = shape, .paragraph_index = paragraph, .run_slot = slot}};
}

// Runs: 0 "one", 1 "two" (Title); 2 "six" (Inner, in the group); 3 "three",
// 4 "four", 5 "five" (Body). Shapes (`sp`): 0 Title, 1 Inner, 2 Body. Top
// level: 0 Title, 1 the picture, 2 the group, 3 Body.
const std::string group = group_shape(text_shape("Inner", plain_paragraph({"six"})) + picture_shape("P"));
// Run indices count across the whole slide, sp shapes count only text shapes, and the top-level
// count includes the picture and the group.
const std::string slide = text_slide(text_shape("Title", plain_paragraph({"one", "two"})) + picture_shape("Pic") +
                                     group +
                                     text_shape("Body", plain_paragraph({"three"}) + plain_paragraph({"four", "five"})));

TEST(ShapeByShapeEdits, GiveWhatTheWholeSlideGives) {
    const struct {
        const char* name;
        std::vector<EditOperation> operations;
    } cases[] = {
        {"one edit of each numbering", {bold(4), shape_text(0, "new"), geometry(3), piece(2, "SIX")}},
        {"two edits of one shape", {shape_text(2, "body"), centred(2, 0), bold(3), font_size(3)}},
        {"text set, then the runs after it counted anew",
         // Title loses a run: "three" becomes run 2, "six" run 1
         {shape_text(0, "single"), bold(2), font_size(1), bold(0)}},
        {"text set on more lines, then its runs formatted", {shape_text(2, "a\nb\nc"), bold(5), bold(4), centred(2, 2)}},
        {"a run appended, then the pieces after it counted anew", {appended_run(0, 0), piece(3, "X"), bold(2)}},
        {"a line break, then a run of the same paragraph", {line_break(2, 1, 1), bold(5), font_size(4)}},
        {"geometry, then the text of a shape in the group", {geometry(2), shape_text(1, "inner"), geometry(2)}},
        {"formatting of one run in several shapes, merged in list order",
         {formatting(4, true, false), formatting(0, true, true), formatting(4, false, true), formatting(2, true, false)}},
        {"formatting groups split by another edit", {formatting(1, true, false), shape_text(0, "t"), formatting(0, false, true)}},
        {"edits that reach nothing",
         {bold(3), with<edits::SetTextFrameProperties>([](auto&) {}), centred(0, 1), paragraph_size(2, 5)}},
        {"paragraph fonts and text frames",
         {paragraph_size(2, 1), with<edits::SetTextFrameProperties>([](auto& edit) {
              // Shape 1 is Inner. Its appended paragraph becomes paragraph 1, which the
              // SetParagraphText below then replaces, so the order of the two matters.
              edit.shape_index = 1;
              edit.properties.set_vertical_anchor = true;
              edit.properties.vertical_anchor = "ctr";
          }),
          {edits::AppendParagraphText{.shape_index = 1, .text = "last"}},
          {edits::SetParagraphText{.shape_index = 1, .paragraph_index = 1, .replacement = "LAST"}}}},
    };
    // Every fixed case here must go shape by shape and match the reference.
    for (const auto& c : cases) EXPECT_TRUE(expect_same_as_whole_slide(slide, c.operations, c.name)) << c.name;
}

TEST(ShapeByShapeEdits, LeaveToTheWholeSlideWhatTheyCannotPromise) {
    // The loose run stands outside any shape, so run 1 belongs to no shape even though the slide
    // holds it.
    const std::string between = text_slide(text_shape("Title", plain_paragraph({"one"})) +
                                           "<a:r><a:t>loose</a:t></a:r>" + picture_shape("Pic"));
    // 9 is the length of "</p:cSld>". The spaced end tag is written differently from how a rewrite
    // would write it.
    const std::string respaced = std::string(slide).replace(slide.find("</p:cSld>"), 9, "</p:cSld  >");
    const std::string with_table = text_slide(testing::table_frame(testing::table_xml({})));
    const struct {
        const char* name;
        std::string slide;
        std::vector<EditOperation> operations;
    } cases[] = {
        {"a run between shapes", between, {bold(0), bold(1)}},
        {"a run that is not there", slide, {bold(0), bold(6)}},
        {"a shape that is not there", slide, {centred(3, 0)}},
        {"an edit that fails", slide, {bold(0), line_break(0, 0, 7)}},
        {"a font name that is no XML text", slide,
         {formatting(0, false, false), {edits::SetTextRunFontName{.run_index = 1, .name = "a\x01"}}}},
        {"an end tag a rewrite re-spaces", respaced, {bold(0)}},
        {"an edit of another kind", with_table,
         {bold(0), {edits::ReplaceTableCellText{.table_index = 0, .row_index = 1, .col_index = 1, .replacement = "x"}}}},
    };
    // Each of these must either be declined or fail in the reference as well.
    for (const auto& c : cases) EXPECT_FALSE(expect_same_as_whole_slide(c.slide, c.operations, c.name)) << c.name;
}

// One operation of any kind that goes shape by shape, its target picked from
// a range a little wider than `slide` below holds.
EditOperation random_operation(std::mt19937& random) {
    // pick(count) draws from 0 to count - 1, so count must be at least 1.
    const auto pick = [&](std::uint64_t count) { return std::uniform_int_distribution<std::uint64_t>(0, count - 1)(random); };
    // These ranges reach past what the tree holds, so some operations reach nothing or fail, and
    // both outcomes get checked.
    const std::uint64_t run = pick(16), shape = pick(9), paragraph = pick(3);
    // Cases 0 to 12 each come up one time in 14, and paragraph_size takes the remaining value, 13.
    switch (pick(14)) {
        case 0: return shape_text(shape, pick(2) ? "x & y" : "two\nlines");
        case 1: return bold(run);
        case 2: return font_size(run);
        case 3: return {edits::SetTextRunItalic{.run_index = run, .italic = std::nullopt}};
        case 4: return {edits::SetTextRunUnderline{.run_index = run, .underline = true}};
        case 5: return {edits::SetTextRunFontName{.run_index = run, .name = "Georgia"}};
        case 6: return formatting(run, pick(2), pick(2));
        case 7: return centred(shape, paragraph);
        case 8: return geometry(pick(8));
        case 9: return piece(run, "piece");
        case 10: return appended_run(shape, paragraph);
        case 11: return line_break(shape, paragraph, pick(2));
        case 12: return {edits::SetParagraphText{.shape_index = shape, .paragraph_index = paragraph, .replacement = "p"}};
        default: return paragraph_size(shape, paragraph);
    }
}

std::vector<EditOperation> random_operations(std::mt19937& random, std::size_t count) {
    std::vector<EditOperation> operations;
    for (std::size_t i = 0; i < count; ++i) operations.push_back(random_operation(random));
    return operations;
}

TEST(ShapeByShapeEdits, RandomEditsOfATreeOfManyKindsGiveWhatTheWholeSlideGives) {
    // nested groups, alternate content, a picture and a table between text,
    // text in CDATA and references, and runs without text
    const std::string nested = group_shape(text_shape("N1", plain_paragraph({"n1"})) +
                                           group_shape(text_shape("N2", plain_paragraph({"n2", "n3"}))));
    const std::string alternate =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" Requires=\"p14\">" +
        text_shape("A", plain_paragraph({"alt"})) + "</mc:Choice><mc:Fallback>" +
        text_shape("B", plain_paragraph({"fallback"})) + "</mc:Fallback></mc:AlternateContent>";
    const std::string odd_text = text_shape(
        "Odd", "<a:p><a:r><a:t><![CDATA[<cdata>]]></a:t></a:r><a:r><a:t>a&amp;b&#65;</a:t></a:r><a:r><a:t/></a:r>"
               "<a:br/><a:endParaRPr lang=\"en-US\"/></a:p><a:p/>");
    const std::string tree = text_slide(text_shape("Title", plain_paragraph({"one", "two"})) + nested +
                                        picture_shape("Pic") + alternate + testing::table_frame(testing::table_xml({})) + odd_text);
    // A fixed seed makes each labelled trial repeat exactly when rerun.
    std::mt19937 random(20261213);
    int shape_by_shape = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // 1 + trial % 6 gives batches of 1 to 6 operations, each size used about equally.
        const std::vector<EditOperation> operations = random_operations(random, 1 + trial % 6);
        // The bool adds 1 for each trial that went shape by shape.
        shape_by_shape += expect_same_as_whole_slide(tree, operations, "trial " + std::to_string(trial));
    }
    EXPECT_GT(shape_by_shape, 100);  // the comparison is worth little if every trial went the whole way
}

TEST(ShapeByShapeEdits, RandomEditsOfCorpusSlidesGiveWhatTheWholeSlideGives) {
    ZANDREL_REQUIRE_CORPUS();
    std::mt19937 random(7);
    int shape_by_shape = 0;
    testing::for_each_corpus_slide([&](const auto& deck, const std::string& part, const std::string& text) {
        // Three trials of four random operations per slide, each labelled by the deck's file name
        // and the part. The ranges come from random_operation, so on large slides most targets lie
        // early in the slide.
        for (int trial = 0; trial < 3; ++trial)
            shape_by_shape += expect_same_as_whole_slide(text, random_operations(random, 4),
                                                         deck.filename().string() + " " + part);
    });
    // As above, the comparison must have run shape by shape often enough to mean something.
    EXPECT_GT(shape_by_shape, 100);
}

}  // namespace
}  // namespace zandrel
