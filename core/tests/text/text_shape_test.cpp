/*
 * Tests the shape-level text edits over a slide's shape tree: setting a shape's whole text or one
 * paragraph's text, appending paragraphs and runs, inserting line breaks, the group-child
 * variants, and the run-index replacement from the search header. Slides are built with the shared
 * builders. Most expectations are the input with one substring swapped by replaced, so any
 * unintended byte change fails. Sections cover how each index scheme counts shapes, the count each
 * edit reports, the group nesting limit, writing new DrawingML under whatever prefix is in scope,
 * and the errors for bad caller text and malformed slides.
 */
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "shape_tree.hpp"
#include "text_rewrite_search.hpp"
#include "text_rewrite_shape.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;
using testing::group_shape;
using testing::picture_shape;
using testing::plain_paragraph;
using testing::text_shape;
using testing::text_slide;

// Swaps only the first occurrence of from. A missing substring is recorded as a test failure and
// the xml is returned unchanged, so the comparison that follows fails as well.
std::string replaced(std::string xml, std::string_view from, std::string_view to) {
    const std::size_t at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
}

// ---- index schemes ----------------------------------------------------------

// Top level: S0, a picture, group G0 { S1, group G1 { S2 }, S3 }, S4. The shape
// index counts every sp (S0..S4), the group index every grpSp (G0, G1), the
// child index the direct sp children of a group, and the run index every text
// piece; the summary's index counts top-level shapes of every kind.
const std::string scheme_slide = text_slide(
    text_shape("S0", plain_paragraph({"s0"})) + picture_shape("P") +
    group_shape(text_shape("S1", plain_paragraph({"s1"})) + group_shape(text_shape("S2", plain_paragraph({"s2"}))) +
                text_shape("S3", plain_paragraph({"s3"}))) +
    text_shape("S4", plain_paragraph({"s4 &amp; more"})));

// The name of the shape whose text became "NEW".
std::string shape_named_new(const std::string& slide) {
    // Finds the first text set to NEW and searches back for the nearest preceding name="S
    // attribute. The offset 6 skips name=" and two characters are taken, so this reads
    // two-character names beginning with S, such as S1. It returns "" when no text became NEW.
    const std::size_t text = slide.find("<a:t>NEW");
    if (text == std::string::npos) return "";
    const std::size_t name = slide.rfind("name=\"S", text);
    return slide.substr(name + 6, 2);
}

// Every edit runs on the same slide and must report one change; the shape whose text became NEW
// shows which element each index reached. Shape index 4 lands on S4 because only sp elements are
// counted. Group 0 child 1 is S3 because the nested group, and the S2 inside it, are not direct sp
// children. Run pieces are s0 to s3 (0 to 3), then "s4 " (4) and " more" (5).
TEST(TextIndexSchemes, ShapeGroupChildAndRunIndicesSideBySide) {
    struct Case {
        const char* label;
        Result<SlideTextEdit> edit;
        std::string shape;
    };
    const Case cases[] = {
        {"shape index 1 is the first sp inside the group", set_shape_text_at_index_in_slide(scheme_slide, 1, "NEW"), "S1"},
        {"shape index 2 reaches into the nested group", set_shape_text_at_index_in_slide(scheme_slide, 2, "NEW"), "S2"},
        {"shape index 4 skips picture and groups", set_shape_text_at_index_in_slide(scheme_slide, 4, "NEW"), "S4"},
        {"group 0 child 1 skips the nested group and its shape",
         set_group_shape_child_text_in_slide(scheme_slide, 0, 1, "NEW"), "S3"},
        {"group 1 is the nested group", set_group_shape_child_text_in_slide(scheme_slide, 1, 0, "NEW"), "S2"},
        {"run index 3 is the fourth text piece", replace_text_run_at_index_in_slide(scheme_slide, 3, "NEW"), "S3"},
        {"run index 4 is the piece before the reference", replace_text_run_at_index_in_slide(scheme_slide, 4, "NEW"), "S4"},
    };
    // ASSERT_TRUE stops at the first failed edit, so its xml is never read; the label says which
    // scheme failed.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.edit.ok()) << c.label << ": " << c.edit.error().display();
        EXPECT_EQ(shape_named_new(c.edit->xml), c.shape) << c.label;
        EXPECT_EQ(c.edit->count, 1u) << c.label;
    }
    // the summary's shape index 1 is the picture, its index 2 the whole group
    const auto blocks = extract_shape_blocks(scheme_slide);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_TRUE(blocks[1].starts_with("<p:pic>"));
    EXPECT_TRUE(blocks[2].starts_with("<p:grpSp>"));

    // Each index is one past its scheme's end: shape 5, child 2 of group 0 (only S1 and S3 are
    // direct children), group 2, and piece 6 after the six pieces. An index out of range is not an
    // error: the slide comes back unchanged with count 0.
    for (const auto& missing : {set_shape_text_at_index_in_slide(scheme_slide, 5, "NEW"),
                                set_group_shape_child_text_in_slide(scheme_slide, 0, 2, "NEW"),
                                set_group_shape_child_text_in_slide(scheme_slide, 2, 0, "NEW"),
                                replace_text_run_at_index_in_slide(scheme_slide, 6, "NEW")}) {
        EXPECT_EQ(edited(missing).xml, scheme_slide);
        EXPECT_EQ(edited(missing).count, 0u);
    }
}

// ---- shape text -----------------------------------------------------------

TEST(TextShapeText, LinesBecomeParagraphsAndBodyPropertiesStay) {
    const std::string slide = text_slide(
        text_shape("S0", "<a:p><a:pPr algn=\"ctr\"/><a:r><a:t>old</a:t></a:r></a:p><a:p/>"));
    // Each line of the caller text becomes a paragraph with one plain run. The old paragraphs are
    // replaced, including the a:pPr that carried the alignment and the empty a:p, and & in the new
    // text is escaped. The count is 2 for the two lines written.
    const SlideTextEdit edit = edited(set_shape_text_at_index_in_slide(slide, 0, "one\ntwo & three"));
    EXPECT_EQ(edit.count, 2u);
    EXPECT_EQ(edit.xml, replaced(slide,
                                 "<a:p><a:pPr algn=\"ctr\"/><a:r><a:t>old</a:t></a:r></a:p><a:p/>",
                                 "<a:p><a:r><a:t>one</a:t></a:r></a:p><a:p><a:r><a:t>two &amp; three</a:t></a:r></a:p>"));
}

// A missing paragraph list is still filled, and empty text writes one paragraph with an empty run.
// Only "\n" splits lines: a trailing one yields an empty last paragraph, while "\r" stays in the
// text. The count stays 1 for "x\n" even though two paragraphs are written, so it is not simply
// the paragraph count. Without a txBody, or with a self-closing one, nothing is written and the
// count is 0.
TEST(TextShapeText, CountsAndLeavesAsTheBodyIs) {
    struct Case {
        const char* label;
        std::string shape;
        std::string text;
        std::string expected_shape;  // empty: unchanged
        std::uint64_t count;
    };
    const Case cases[] = {
        {"no paragraphs still counts 1", text_shape("S", "", "<p:txBody><a:bodyPr/></p:txBody>"), "",
         text_shape("S", "", "<p:txBody><a:bodyPr/><a:p><a:r><a:t></a:t></a:r></a:p></p:txBody>"), 1},
        {"empty text leaves one empty run", text_shape("S", plain_paragraph({"a"})), "",
         text_shape("S", "<a:p><a:r><a:t></a:t></a:r></a:p>"), 1},
        {"trailing line feed gives an empty last paragraph", text_shape("S", plain_paragraph({"a"})), "x\n",
         text_shape("S", "<a:p><a:r><a:t>x</a:t></a:r></a:p><a:p><a:r><a:t></a:t></a:r></a:p>"), 1},
        {"carriage return is no line break", text_shape("S", plain_paragraph({"a"})), "x\r",
         text_shape("S", "<a:p><a:r><a:t>x\r</a:t></a:r></a:p>"), 1},
        {"no text body", "<p:sp><p:nvSpPr/><p:spPr/></p:sp>", "x", "", 0},
        {"self-closing text body", "<p:sp><p:nvSpPr/><p:txBody/></p:sp>", "x", "", 0},
    };
    // A blank expected_shape means the slide must come back byte for byte unchanged.
    for (const Case& c : cases) {
        const std::string slide = text_slide(c.shape);
        const SlideTextEdit edit = edited(set_shape_text_at_index_in_slide(slide, 0, c.text));
        EXPECT_EQ(edit.xml, c.expected_shape.empty() ? slide : text_slide(c.expected_shape)) << c.label;
        EXPECT_EQ(edit.count, c.count) << c.label;
    }
}

TEST(TextShapeText, TruncatedBodiesFailWithTheirOwnMessages) {
    // head is the built slide cut just before "</p:spTree>", so each input ends inside an open
    // shape with no closing tags.
    const std::string head = text_slide("").substr(0, text_slide("").find("</p:spTree>"));
    // The message says where the input ran out: inside the body being rewritten, or while skipping
    // an unfinished paragraph. A body closed by </p:sp> gives a mismatched end tag instead,
    // checked only by its start because the rest holds an offset.
    EXPECT_EQ(error_text(set_shape_text_at_index_in_slide(head + "<p:sp><p:txBody><a:bodyPr/>", 0, "x")),
              "xml text decode error: unexpected end of XML while rewriting text body");
    EXPECT_EQ(error_text(set_shape_text_at_index_in_slide(head + "<p:sp><p:txBody><a:p><a:r>", 0, "x")),
              "xml text decode error: unexpected end of XML while skipping element");
    EXPECT_EQ(error_text(set_shape_text_at_index_in_slide(head + "<p:sp><p:txBody></p:sp>", 0, "x")).substr(0, 32),
              "xml error: mismatched end tag: e");
}

// ---- paragraph text ---------------------------------------------------------

TEST(TextParagraphText, ReplacementLandsInTheFirstTextAndTheRestEmpties) {
    struct Case {
        const char* label;
        std::string paragraphs;
        std::uint64_t paragraph_index;
        std::string expected;  // empty: unchanged
        std::uint64_t count;
    };
    // The new text goes into the first text piece of the numbered paragraph, with its newline kept
    // as text, and every later piece in that paragraph is emptied; runs, breaks and properties
    // stay. Self-closing paragraphs are not numbered, so index 1 skips <a:p/> and reaches "one". A
    // paragraph with no text piece, or an index past the last, is left unchanged with count 0. The
    // counts differ by content: two runs give 2, the CDATA case 3, and text made only of a
    // reference 1.
    const Case cases[] = {
        {"runs and a break", "<a:p><a:pPr/><a:r><a:rPr b=\"1\"/><a:t>one</a:t></a:r><a:br/><a:r><a:t>two</a:t></a:r></a:p>", 0,
         "<a:p><a:pPr/><a:r><a:rPr b=\"1\"/><a:t>N\nE&amp;W</a:t></a:r><a:br/><a:r><a:t></a:t></a:r></a:p>", 2},
        {"self-closing paragraphs are not numbered", "<a:p/>" + plain_paragraph({"zero"}) + plain_paragraph({"one"}), 1,
         "<a:p/>" + plain_paragraph({"zero"}) + plain_paragraph({"N\nE&amp;W"}), 1},
        {"a reference goes with the old text", "<a:p><a:r><a:t>A &amp; B</a:t></a:r></a:p>", 0,
         "<a:p><a:r><a:t>N\nE&amp;W</a:t></a:r></a:p>", 2},
        {"text made only of a reference keeps the replacement", "<a:p><a:r><a:t>&amp;</a:t></a:r></a:p>", 0,
         "<a:p><a:r><a:t>N\nE&amp;W</a:t></a:r></a:p>", 1},
        {"CDATA sections are text pieces",
         "<a:p><a:r><a:t><![CDATA[old <b>]]></a:t></a:r><a:r><a:t>x<![CDATA[y]]></a:t></a:r></a:p>", 0,
         "<a:p><a:r><a:t>N\nE&amp;W</a:t></a:r><a:r><a:t></a:t></a:r></a:p>", 3},
        {"no text piece", "<a:p><a:r><a:t></a:t></a:r><a:endParaRPr/></a:p>", 0, "", 0},
        {"no such paragraph", plain_paragraph({"a"}), 1, "", 0},
    };
    for (const Case& c : cases) {
        const std::string slide = text_slide(text_shape("S", c.paragraphs));
        // Every case writes the same "N\nE&W" to shape 0, so the expected strings show its escaped
        // form "N\nE&amp;W".
        const SlideTextEdit edit = edited(set_shape_paragraph_text_at_index_in_slide(slide, 0, c.paragraph_index, "N\nE&W"));
        EXPECT_EQ(edit.xml, c.expected.empty() ? slide : text_slide(text_shape("S", c.expected))) << c.label;
        EXPECT_EQ(edit.count, c.count) << c.label;
    }
}

// ---- appending ------------------------------------------------------------

TEST(TextAppend, ParagraphGoesLastInTheBody) {
    const std::string slide = text_slide(text_shape("S", plain_paragraph({"a"})) + "<p:sp><p:spPr/></p:sp>");
    // The new paragraph goes after the last existing one, with its newline kept inside a single
    // run, and the count is 1. Shape 1 has no txBody, so appending to it changes nothing and
    // reports 0 rather than failing.
    const SlideTextEdit edit = edited(append_shape_paragraph_text_in_slide(slide, 0, "b\nc"));
    EXPECT_EQ(edit.count, 1u);
    EXPECT_EQ(edit.xml, text_slide(text_shape("S", plain_paragraph({"a"}) + "<a:p><a:r><a:t>b\nc</a:t></a:r></a:p>") +
                                   "<p:sp><p:spPr/></p:sp>"));
    const SlideTextEdit no_body = edited(append_shape_paragraph_text_in_slide(slide, 1, "b"));
    EXPECT_EQ(no_body.xml, slide);
    EXPECT_EQ(no_body.count, 0u);
}

TEST(TextAppend, RunGoesBeforeATrailingEndParagraphProperties) {
    struct Case {
        const char* label;
        std::string paragraph;
        std::string expected;
    };
    const std::string run = "<a:r><a:t>new</a:t></a:r>";
    // The new run goes before an a:endParaRPr only when that element is the paragraph's last
    // child, ignoring surrounding whitespace and a spaced end tag. The whitespace before it stays
    // ahead of the new run. When the end properties come earlier, or are absent, the run goes at
    // the end of the paragraph.
    const Case cases[] = {
        {"self-closing end properties", "<a:p><a:r><a:t>a</a:t></a:r><a:endParaRPr lang=\"en\"/></a:p>",
         "<a:p><a:r><a:t>a</a:t></a:r>" + run + "<a:endParaRPr lang=\"en\"/></a:p>"},
        {"end properties with children and spacing",
         "<a:p><a:r><a:t>a</a:t></a:r>\n <a:endParaRPr><a:latin typeface=\"X\"/></a:endParaRPr >\n</a:p>",
         "<a:p><a:r><a:t>a</a:t></a:r>\n " + run + "<a:endParaRPr><a:latin typeface=\"X\"/></a:endParaRPr >\n</a:p>"},
        {"end properties that are not last", "<a:p><a:endParaRPr/><a:r><a:t>a</a:t></a:r></a:p>",
         "<a:p><a:endParaRPr/><a:r><a:t>a</a:t></a:r>" + run + "</a:p>"},
        {"no end properties", "<a:p><a:r><a:t>a</a:t></a:r></a:p>", "<a:p><a:r><a:t>a</a:t></a:r>" + run + "</a:p>"},
    };
    for (const Case& c : cases) {
        const std::string slide = text_slide(text_shape("S", c.paragraph));
        const SlideTextEdit edit = edited(append_shape_text_run_in_slide(slide, 0, 0, "new"));
        EXPECT_EQ(edit.xml, text_slide(text_shape("S", c.expected))) << c.label;
        EXPECT_EQ(edit.count, 1u) << c.label;
    }
    // a self-closing paragraph is neither numbered nor extended
    const std::string slide = text_slide(text_shape("S", "<a:p/>" + plain_paragraph({"a"})));
    // Paragraph 0 is the first non-self-closing paragraph, so the run follows the existing one.
    // The expected text shows the run that plain_paragraph builds, with its a:rPr.
    EXPECT_EQ(edited(append_shape_text_run_in_slide(slide, 0, 0, "new")).xml,
              text_slide(text_shape("S", "<a:p/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>a</a:t></a:r>" + run + "</a:p>")));
    // Only one paragraph is numbered, so index 1 finds nothing and reports 0.
    EXPECT_EQ(edited(append_shape_text_run_in_slide(slide, 0, 1, "new")).count, 0u);
}

// ---- line breaks -------------------------------------------------------------

TEST(TextLineBreak, RunSlotsAndSelfClosingParagraphs) {
    const std::string two_runs = "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r><a:endParaRPr/></a:p>";
    struct Case {
        const char* label;
        std::string paragraphs;
        std::uint64_t paragraph_index;
        std::uint64_t run_slot;
        std::string expected;  // empty: the error
    };
    // Slot k is the position after the k-th run, so slot 0 is before the first run and a slot
    // equal to the run count sits before a trailing endParaRPr. A slot past the run count is an
    // error, unlike a missing paragraph. Unlike the paragraph-text and append-run edits, this edit
    // numbers self-closing paragraphs. One that is expanded keeps its own qualified name and
    // attributes, while the break uses a:, which the built slide binds.
    const Case cases[] = {
        {"slot 0 before the first run", two_runs, 0, 0,
         "<a:p><a:br/><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r><a:endParaRPr/></a:p>"},
        {"slot 1 between the runs", two_runs, 0, 1,
         "<a:p><a:r><a:t>a</a:t></a:r><a:br/><a:r><a:t>b</a:t></a:r><a:endParaRPr/></a:p>"},
        {"slot at the run count goes before the end properties", two_runs, 0, 2,
         "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r><a:br/><a:endParaRPr/></a:p>"},
        {"one past the run count", two_runs, 0, 3, ""},
        {"self-closing paragraphs are numbered", "<a:p/>" + two_runs, 1, 0,
         "<a:p/><a:p><a:br/><a:r><a:t>a</a:t></a:r><a:r><a:t>b</a:t></a:r><a:endParaRPr/></a:p>"},
        {"self-closing paragraph expands under its own name",
         "<d:p xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\" dir=\"x\"/>", 0, 0,
         "<d:p xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\" dir=\"x\"><a:br/></d:p>"},
        {"self-closing paragraph with slot 1", "<a:p/>", 0, 1, ""},
    };
    for (const Case& c : cases) {
        const std::string slide = text_slide(text_shape("S", c.paragraphs));
        const auto result = insert_shape_paragraph_line_break_in_slide(slide, 0, c.paragraph_index, c.run_slot);
        // A blank expected marks an out-of-range slot, so the error text is checked instead of the
        // xml.
        if (c.expected.empty()) {
            EXPECT_EQ(error_text(result), "invalid input: run slot out of range") << c.label;
            continue;
        }
        EXPECT_EQ(edited(result).xml, text_slide(text_shape("S", c.expected))) << c.label;
        EXPECT_EQ(edited(result).count, 1u) << c.label;
    }
    // a paragraph that does not exist is no error
    const std::string slide = text_slide(text_shape("S", two_runs));
    // Neither paragraph 1 of shape 0 nor shape 1 exists, so even slot 9 goes unchecked and the
    // call reports count 0.
    EXPECT_EQ(edited(insert_shape_paragraph_line_break_in_slide(slide, 0, 1, 9)).count, 0u);
    EXPECT_EQ(edited(insert_shape_paragraph_line_break_in_slide(slide, 1, 0, 9)).count, 0u);
}

// ---- group children ---------------------------------------------------------

TEST(TextGroupChild, ParagraphIndexOnePastTheLastAppends) {
    const std::string child = text_shape("C", plain_paragraph({"a"}) + "<a:p><a:r><a:t></a:t></a:r></a:p>");
    const std::string slide = text_slide(group_shape(child));
    struct Case {
        std::uint64_t paragraph_index;
        std::string expected_paragraphs;  // empty: unchanged
        std::uint64_t count;
    };
    // Paragraph 0 has its text replaced. Paragraph 1's empty a:t receives the text. Index 2, equal
    // to the paragraph count, appends a new paragraph. Index 3 changes nothing and reports 0.
    const Case cases[] = {
        {0, plain_paragraph({"X"}) + "<a:p><a:r><a:t></a:t></a:r></a:p>", 1},
        // an empty text element receives the text
        {1, plain_paragraph({"a"}) + "<a:p><a:r><a:t>X</a:t></a:r></a:p>", 1},
        {2, plain_paragraph({"a"}) + "<a:p><a:r><a:t></a:t></a:r></a:p><a:p><a:r><a:t>X</a:t></a:r></a:p>", 1},
        {3, "", 0},
    };
    for (const Case& c : cases) {
        // The address is group 0, its child 0 (shape C), then a paragraph index within C.
        const SlideTextEdit edit = edited(set_group_shape_child_paragraph_text_in_slide(slide, 0, 0, c.paragraph_index, "X"));
        EXPECT_EQ(edit.xml, c.expected_paragraphs.empty() ? slide
                                                          : text_slide(group_shape(text_shape("C", c.expected_paragraphs))))
            << c.paragraph_index;
        EXPECT_EQ(edit.count, c.count) << c.paragraph_index;
    }
}

TEST(TextGroupChild, RunIndexOnePastTheLastAppendsBeforeEndProperties) {
    const std::string paragraph =
        "<a:p><a:r><a:t>A &amp; B</a:t></a:r><a:r><a:t></a:t></a:r><a:endParaRPr/></a:p>";
    // Run 0 holds the pieces "A " and " B" around a reference, and run 1 an empty a:t that can
    // still take text. Run index 2 equals the run count and appends a run before endParaRPr; index
    // 3 changes nothing.
    const std::string slide = text_slide(group_shape(text_shape("C", paragraph)));
    struct Case {
        std::uint64_t run_index;
        std::string expected;  // empty: unchanged
        std::uint64_t count;
    };
    const Case cases[] = {
        // the piece, the dropped reference and the dropped piece count 1 each
        {0, "<a:p><a:r><a:t>X</a:t></a:r><a:r><a:t></a:t></a:r><a:endParaRPr/></a:p>", 3},
        {1, "<a:p><a:r><a:t>A &amp; B</a:t></a:r><a:r><a:t>X</a:t></a:r><a:endParaRPr/></a:p>", 1},
        {2, "<a:p><a:r><a:t>A &amp; B</a:t></a:r><a:r><a:t></a:t></a:r><a:r><a:t>X</a:t></a:r><a:endParaRPr/></a:p>", 1},
        {3, "", 0},
    };
    for (const Case& c : cases) {
        // The address is group 0, child 0, paragraph 0, then the run index from the table.
        const SlideTextEdit edit = edited(set_group_shape_child_run_text_in_slide(slide, 0, 0, 0, c.run_index, "X"));
        EXPECT_EQ(edit.xml, c.expected.empty() ? slide : text_slide(group_shape(text_shape("C", c.expected))))
            << c.run_index;
        EXPECT_EQ(edit.count, c.count) << c.run_index;
    }
}

// A run whose text is one CDATA section is written back as escaped character data, so "<X>" is
// stored as &lt;X&gt;. The other run's CDATA keeps its bytes.
TEST(TextGroupChild, RunHeldInCdataIsReplaced) {
    const std::string slide = text_slide(group_shape(text_shape(
        "C", "<a:p><a:r><a:t><![CDATA[A & B]]></a:t></a:r><a:r><a:t><![CDATA[C]]></a:t></a:r></a:p>")));
    const SlideTextEdit edit = edited(set_group_shape_child_run_text_in_slide(slide, 0, 0, 0, 1, "<X>"));
    EXPECT_EQ(edit.xml, text_slide(group_shape(text_shape(
                            "C", "<a:p><a:r><a:t><![CDATA[A & B]]></a:t></a:r><a:r><a:t>&lt;X&gt;</a:t></a:r></a:p>"))));
    EXPECT_EQ(edit.count, 1u);
}

// Groups are numbered by where their start tags appear: the outer group is 0, the group nested in
// it 1, and the later top-level group 2. Child 0 of group 0 is D, because the nested group is not
// an sp child.
TEST(TextGroupChild, NestedGroupIsNumberedAfterItsParent) {
    const std::string slide =
        text_slide(group_shape(group_shape(text_shape("C", plain_paragraph({"inner"}))) +
                               text_shape("D", plain_paragraph({"outer"}))) +
                   group_shape(text_shape("E", plain_paragraph({"last"}))));
    // Returns the text of the first a:t after the shape with the given name attribute; the + 5
    // skips "<a:t>".
    const auto text_of = [](const Result<SlideTextEdit>& edit, std::string_view name) {
        const std::string& xml = edited(edit).xml;
        const std::size_t shape = xml.find("name=\"" + std::string(name) + "\"");
        const std::size_t t = xml.find("<a:t>", shape) + 5;
        return xml.substr(t, xml.find("</a:t>", t) - t);
    };
    EXPECT_EQ(text_of(set_group_shape_child_text_in_slide(slide, 0, 0, "X"), "D"), "X");
    EXPECT_EQ(text_of(set_group_shape_child_text_in_slide(slide, 1, 0, "X"), "C"), "X");
    EXPECT_EQ(text_of(set_group_shape_child_text_in_slide(slide, 2, 0, "X"), "E"), "X");
    EXPECT_EQ(text_of(set_group_shape_child_paragraph_text_in_slide(slide, 1, 0, 0, "Y"), "C"), "Y");
    EXPECT_EQ(text_of(set_group_shape_child_run_text_in_slide(slide, 2, 0, 0, 0, "Z"), "E"), "Z");
}

// ---- nesting depth ------------------------------------------------------------

// `depth` groups around one text shape S holding "a".
std::string nested_group_slide(std::size_t depth) {
    std::string shapes = text_shape("S", plain_paragraph({"a"}));
    // Each pass wraps the whole tree built so far, so S ends up inside depth groups and the
    // innermost group has index depth - 1.
    for (std::size_t i = 0; i < depth; ++i) shapes = group_shape(shapes);
    return text_slide(shapes);
}

// Each edit is tried on S inside max_group_depth groups, addressing the innermost group as
// max_group_depth - 1 where it takes a group, and must succeed with count 1. One group deeper,
// every edit must fail with the depth error, including the shape edits that target shape 0, since
// each of them walks the shape tree.
TEST(TextShapeNesting, EveryShapeEditWorksAtTheLimitAndRefusesPastIt) {
    using Edit = Result<SlideTextEdit> (*)(const std::string& slide, std::uint64_t innermost_group);
    const struct {
        const char* name;
        Edit edit;
    } edits[] = {
        {"shape text", [](const std::string& s, std::uint64_t) { return set_shape_text_at_index_in_slide(s, 0, "N"); }},
        {"paragraph text",
         [](const std::string& s, std::uint64_t) { return set_shape_paragraph_text_at_index_in_slide(s, 0, 0, "N"); }},
        {"append paragraph",
         [](const std::string& s, std::uint64_t) { return append_shape_paragraph_text_in_slide(s, 0, "N"); }},
        {"append run", [](const std::string& s, std::uint64_t) { return append_shape_text_run_in_slide(s, 0, 0, "N"); }},
        {"line break",
         [](const std::string& s, std::uint64_t) { return insert_shape_paragraph_line_break_in_slide(s, 0, 0, 0); }},
        {"group child text",
         [](const std::string& s, std::uint64_t g) { return set_group_shape_child_text_in_slide(s, g, 0, "N"); }},
        {"group child paragraph",
         [](const std::string& s, std::uint64_t g) {
             return set_group_shape_child_paragraph_text_in_slide(s, g, 0, 0, "N");
         }},
        {"group child run",
         [](const std::string& s, std::uint64_t g) {
             return set_group_shape_child_run_text_in_slide(s, g, 0, 0, 0, "N");
         }},
    };
    const std::string at_limit = nested_group_slide(max_group_depth);
    const std::string past_limit = nested_group_slide(max_group_depth + 1);
    for (const auto& e : edits) {
        // SCOPED_TRACE adds the edit's name to every failure inside the loop body.
        SCOPED_TRACE(e.name);
        const SlideTextEdit edit = edited(e.edit(at_limit, max_group_depth - 1));
        EXPECT_EQ(edit.count, 1u);
        // The slide must actually change, so a count of 1 with an untouched slide would fail.
        EXPECT_NE(edit.xml, at_limit);
        EXPECT_EQ(error_text(e.edit(past_limit, max_group_depth)),
                  "xml error: shape tree nested deeper than 256 groups");
    }
    // the slide search does not walk shapes and keeps working
    EXPECT_EQ(edited(replace_text_run_at_index_in_slide(past_limit, 0, "N")).count, 1u);
}

// ---- the slide's own prefixes -----------------------------------------------

const std::string drawingml = "http://schemas.openxmlformats.org/drawingml/2006/main";

// After each replacement the search resumes past the inserted text, so text inside a replacement
// is not scanned again.
std::string replaced_all(std::string xml, std::string_view from, std::string_view to) {
    for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
        xml.replace(at, from.size(), to);
    return xml;
}

// The slide with DrawingML bound to `prefix` ("" for the default namespace)
// where it was bound to `a`, every `a:` element renamed.
std::string with_drawingml_prefix(std::string xml, const std::string& prefix) {
    // For prefix "d", elements become d: and the declaration becomes xmlns:d=. For "", elements
    // lose their prefix and the declaration becomes xmlns=. The bound namespace stays the same.
    const std::string qualified = prefix.empty() ? "" : prefix + ":";
    xml = replaced_all(std::move(xml), "<a:", "<" + qualified);
    xml = replaced_all(std::move(xml), "</a:", "</" + qualified);
    return replaced_all(std::move(xml), "xmlns:a=", prefix.empty() ? "xmlns=" : "xmlns:" + prefix + "=");
}

TEST(TextPrefixes, EveryEditWritesTheSlidesOwnPrefix) {
    // shape 0 (S) is the first sp; group 0 holds shape 1 (C)
    const std::string slide =
        text_slide(text_shape("S", plain_paragraph({"a"}) + "<a:p/>") +
                   group_shape(text_shape("C", plain_paragraph({"b"}))));
    using Edit = std::function<Result<SlideTextEdit>(std::string_view)>;
    const std::pair<const char*, Edit> edits[] = {
        {"shape text", [](auto s) { return set_shape_text_at_index_in_slide(s, 0, "one\ntwo"); }},
        {"paragraph text", [](auto s) { return set_shape_paragraph_text_at_index_in_slide(s, 0, 0, "x"); }},
        {"append paragraph", [](auto s) { return append_shape_paragraph_text_in_slide(s, 0, "new"); }},
        {"append run", [](auto s) { return append_shape_text_run_in_slide(s, 0, 0, "new"); }},
        {"break before a run", [](auto s) { return insert_shape_paragraph_line_break_in_slide(s, 0, 0, 0); }},
        {"break at the end", [](auto s) { return insert_shape_paragraph_line_break_in_slide(s, 0, 0, 1); }},
        {"break in a self-closing paragraph",
         [](auto s) { return insert_shape_paragraph_line_break_in_slide(s, 0, 1, 0); }},
        {"group child text", [](auto s) { return set_group_shape_child_text_in_slide(s, 0, 0, "one\ntwo"); }},
        {"group child paragraph appended",
         [](auto s) { return set_group_shape_child_paragraph_text_in_slide(s, 0, 0, 1, "new"); }},
        {"group child run appended",
         [](auto s) { return set_group_shape_child_run_text_in_slide(s, 0, 0, 0, 1, "new"); }},
        {"text piece", [](auto s) { return replace_text_run_at_index_in_slide(s, 0, "x"); }},
        {"search and replace", [](auto s) { return replace_text_nodes(s, "b", "x"); }},
    };
    // Each edit first runs on the slide as built, where DrawingML is bound to a, and must change
    // something. It then runs on the same slide rebound to d and to the default namespace, where
    // its output must equal the first output renamed the same way, with the same count. No edit
    // may write a: markup into a slide that binds DrawingML under another prefix.
    for (const auto& [label, edit] : edits) {
        const SlideTextEdit with_a = edited(edit(slide));
        ASSERT_GT(with_a.count, 0u) << label;
        for (const std::string prefix : {"d", ""}) {
            const SlideTextEdit own = edited(edit(with_drawingml_prefix(slide, prefix)));
            EXPECT_EQ(own.xml, with_drawingml_prefix(with_a.xml, prefix)) << label << " with '" << prefix << "'";
            EXPECT_EQ(own.count, with_a.count) << label;
        }
    }
}

TEST(TextPrefixes, DeclarationsInScopeWhereTheMarkupGoes) {
    const std::string bind_x = " xmlns:x=\"" + drawingml + "\"";
    // a slide whose root binds only p: DrawingML is declared further in, or nowhere
    const auto slide_without_a = [](const std::string& shapes) {
        // Removes the root's xmlns:a declaration and the space after it, leaving DrawingML bound
        // only where a case declares it.
        return replaced_all(text_slide(shapes), "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" ", "");
    };
    const auto body_shape = [](const std::string& body) { return text_shape("S", "", body); };
    // DrawingML the default namespace of the slide, undeclared on the body
    const std::string default_slide =
        with_drawingml_prefix(text_slide(body_shape("<p:txBody xmlns=\"\">@</p:txBody>")), "");
    struct Case {
        const char* label;
        std::string slide;
        std::function<Result<SlideTextEdit>(std::string_view)> edit;
        std::string expected;
    };
    // New markup uses a prefix bound to DrawingML at the point of insertion. Declarations on the
    // body or the paragraph count; a run's own declaration and a sibling shape's do not. With none
    // in scope, each new outermost element declares xmlns:a itself. a wins when another prefix
    // also names DrawingML, an a bound elsewhere is passed over, and the Strict namespace counts
    // as DrawingML.
    const Case cases[] = {
        {"declared on the text body",
         slide_without_a(body_shape("<p:txBody" + bind_x + "><x:bodyPr/><x:p><x:r><x:t>a</x:t></x:r></x:p></p:txBody>")),
         [](auto s) { return set_shape_text_at_index_in_slide(s, 0, "n"); },
         slide_without_a(body_shape("<p:txBody" + bind_x + "><x:bodyPr/><x:p><x:r><x:t>n</x:t></x:r></x:p></p:txBody>"))},
        {"declared on the paragraph",
         slide_without_a(body_shape("<p:txBody><x:p" + bind_x + "><x:r><x:t>a</x:t></x:r></x:p></p:txBody>")),
         [](auto s) { return append_shape_text_run_in_slide(s, 0, 0, "n"); },
         slide_without_a(body_shape("<p:txBody><x:p" + bind_x +
                                    "><x:r><x:t>a</x:t></x:r><x:r><x:t>n</x:t></x:r></x:p></p:txBody>"))},
        {"a run's own declaration does not reach the break before it",
         slide_without_a(body_shape("<p:txBody><x:p" + bind_x + "><y:r xmlns:y=\"" + drawingml +
                                    "\"><y:t>a</y:t></y:r></x:p></p:txBody>")),
         [](auto s) { return insert_shape_paragraph_line_break_in_slide(s, 0, 0, 0); },
         slide_without_a(body_shape("<p:txBody><x:p" + bind_x + "><x:br/><y:r xmlns:y=\"" + drawingml +
                                    "\"><y:t>a</y:t></y:r></x:p></p:txBody>"))},
        {"bound nowhere: declared on each new outermost element",
         slide_without_a(body_shape("<p:txBody></p:txBody>")),
         [](auto s) { return set_shape_text_at_index_in_slide(s, 0, "n\nm"); },
         slide_without_a(body_shape("<p:txBody><a:p xmlns:a=\"" + drawingml + "\"><a:r><a:t>n</a:t></a:r></a:p><a:p xmlns:a=\"" +
                                    drawingml + "\"><a:r><a:t>m</a:t></a:r></a:p></p:txBody>"))},
        {"a sibling's declaration is out of scope",
         slide_without_a(body_shape("<p:txBody" + bind_x + "></p:txBody>") + body_shape("<p:txBody></p:txBody>")),
         [](auto s) { return append_shape_paragraph_text_in_slide(s, 1, "n"); },
         slide_without_a(body_shape("<p:txBody" + bind_x + "></p:txBody>") +
                         body_shape("<p:txBody><a:p xmlns:a=\"" + drawingml + "\"><a:r><a:t>n</a:t></a:r></a:p></p:txBody>"))},
        {"the default namespace undeclared on the body",
         replaced_all(default_slide, "@", ""),
         [](auto s) { return append_shape_paragraph_text_in_slide(s, 0, "n"); },
         replaced_all(default_slide, "@", "<a:p xmlns:a=\"" + drawingml + "\"><a:r><a:t>n</a:t></a:r></a:p>")},
        {"a redeclared to another namespace",
         text_slide(body_shape("<p:txBody xmlns:a=\"urn:other\"" + bind_x + "></p:txBody>")),
         [](auto s) { return append_shape_paragraph_text_in_slide(s, 0, "n"); },
         text_slide(body_shape("<p:txBody xmlns:a=\"urn:other\"" + bind_x + "><x:p><x:r><x:t>n</x:t></x:r></x:p></p:txBody>"))},
        {"the Strict form of DrawingML",
         slide_without_a(body_shape("<p:txBody xmlns:x=\"http://purl.oclc.org/ooxml/drawingml/main\"></p:txBody>")),
         [](auto s) { return append_shape_paragraph_text_in_slide(s, 0, "n"); },
         slide_without_a(body_shape("<p:txBody xmlns:x=\"http://purl.oclc.org/ooxml/drawingml/main\">"
                                    "<x:p><x:r><x:t>n</x:t></x:r></x:p></p:txBody>"))},
        {"a preferred where both name DrawingML",
         text_slide(body_shape("<p:txBody" + bind_x + "></p:txBody>")),
         [](auto s) { return append_shape_paragraph_text_in_slide(s, 0, "n"); },
         text_slide(body_shape("<p:txBody" + bind_x + "><a:p><a:r><a:t>n</a:t></a:r></a:p></p:txBody>"))},
    };
    for (const Case& c : cases) {
        // Every case inserts or replaces exactly once, so each must report a count of 1.
        const SlideTextEdit edit = edited(c.edit(c.slide));
        EXPECT_EQ(edit.xml, c.expected) << c.label;
        EXPECT_EQ(edit.count, 1u) << c.label;
    }
}

// ---- caller text and malformed slides --------------------------------------

TEST(TextShapeErrors, CallerTextIsCheckedAndMalformedSlidesFail) {
    const std::string slide = text_slide(text_shape("S", plain_paragraph({"a"})));
    const std::string bad = "a\x0B";
    const std::string message = "invalid input: text contains a character that XML does not allow: U+000B";
    // Caller text is checked even when the target is absent: this slide has no group, yet the
    // group-child edits still fail with the character error rather than reporting 0.
    EXPECT_EQ(error_text(set_shape_text_at_index_in_slide(slide, 0, bad)), message);
    EXPECT_EQ(error_text(set_shape_paragraph_text_at_index_in_slide(slide, 0, 0, bad)), message);
    EXPECT_EQ(error_text(append_shape_paragraph_text_in_slide(slide, 0, bad)), message);
    EXPECT_EQ(error_text(append_shape_text_run_in_slide(slide, 0, 0, bad)), message);
    EXPECT_EQ(error_text(set_group_shape_child_text_in_slide(slide, 0, 0, bad)), message);
    EXPECT_EQ(error_text(set_group_shape_child_paragraph_text_in_slide(slide, 0, 0, 0, bad)), message);
    EXPECT_EQ(error_text(set_group_shape_child_run_text_in_slide(slide, 0, 0, 0, 0, bad)), message);
    EXPECT_EQ(error_text(replace_text_run_at_index_in_slide(slide, 0, bad)), message);

    // Replacing the first </a:t> with </a:r> leaves a:t unclosed. Both edits report the mismatched
    // end tag, compared only by its start because the rest holds an offset.
    const std::string broken = replaced(slide, "</a:t>", "</a:r>");
    EXPECT_EQ(error_text(set_shape_paragraph_text_at_index_in_slide(broken, 0, 0, "x")).substr(0, 45),
              "xml error: mismatched end tag: expected </a:t");
    EXPECT_EQ(error_text(insert_shape_paragraph_line_break_in_slide(broken, 0, 0, 0)).substr(0, 30),
              "xml error: mismatched end tag:");
}

}  // namespace
}  // namespace zandrel
