/*
 * Checks find_shape_windows and count_shape_element against slides built by the test support
 * helpers. On success, find_shape_windows gives two lists. The first holds windows: half-open byte
 * ranges over the slide text, one per outermost shape, each with counts of what lies inside it and
 * of what lies between it and the previous window. The second holds contexts: the text that opens
 * and closes around windows, which each window names by index. A refused slide gives no result,
 * and a slide without shapes gives an empty window list.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "slide_shape_windows.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::picture_shape;
using testing::plain_paragraph;
using testing::text_shape;
using testing::text_slide;

// Slices by the window's half-open range, so the length is end minus start: start 40 and end 95
// give the 55 bytes from 40 through 94.
std::string_view window_text(std::string_view slide, const ShapeWindow& window) {
    return slide.substr(window.start, window.end - window.start);
}

// title holds one paragraph of two runs, and body two paragraphs of one and two runs, so the
// counts below expect 2 and 3 runs.
const std::string title = text_shape("Title", plain_paragraph({"one", "two"}));
const std::string body = text_shape("Body", plain_paragraph({"three"}) + plain_paragraph({"four", "five"}));

// The group holds a text shape and a picture but is itself one outermost shape, so it makes a
// single window and its children none.
TEST(SlideShapeWindows, CutsTheSlideAtItsOutermostShapes) {
    const std::string group = group_shape(text_shape("Inner", plain_paragraph({"six"})) + picture_shape("P"));
    const std::string slide = text_slide(title + picture_shape("Pic") + group + body);
    const auto found = find_shape_windows(slide);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->windows.size(), 4u);
    EXPECT_EQ(window_text(slide, found->windows[0]), title);
    EXPECT_EQ(window_text(slide, found->windows[1]), picture_shape("Pic"));
    EXPECT_EQ(window_text(slide, found->windows[2]), group);
    EXPECT_EQ(window_text(slide, found->windows[3]), body);
    // every shape lies directly in the tree, so all share one context
    ASSERT_EQ(found->contexts.size(), 1u);
    // The opening runs from the "<p:sld " start tag up to the first "<p:nvGrpSpPr>" in the slide,
    // its length being the difference of the two found positions.
    EXPECT_EQ(found->contexts[0].opening, slide.substr(slide.find("<p:sld "), slide.find("<p:nvGrpSpPr>") - slide.find("<p:sld ")));
    EXPECT_EQ(found->contexts[0].closing, "</p:spTree></p:cSld></p:sld>");
}

TEST(SlideShapeWindows, CountsWhatEachShapeAndGapNumbers) {
    const std::string group = group_shape(text_shape("Inner", plain_paragraph({"six"})) + picture_shape("P"));
    const std::string slide = text_slide(title + group + body);
    const auto found = find_shape_windows(slide);
    ASSERT_TRUE(found);
    struct Expected {
        std::uint64_t runs, shapes, pieces;
    };
    // Rows for title, group and body in order; the three shapes sit next to each other, so no run
    // lies before any of them.
    const std::vector<Expected> inside = {{2, 1, 2}, {1, 1, 1}, {3, 1, 3}};
    ASSERT_EQ(found->windows.size(), inside.size());
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const NumberedCounts& counts = found->windows[i].inside;
        EXPECT_EQ(counts.runs, inside[i].runs) << i;
        EXPECT_EQ(counts.shapes, inside[i].shapes) << i;
        EXPECT_EQ(counts.text_pieces, inside[i].pieces) << i;
        EXPECT_EQ(counts.outermost_shapes, 1u) << i;
        // Indexing the counts by a SlideNumbering value must give the same number as the named
        // field.
        EXPECT_EQ(counts[SlideNumbering::Runs], inside[i].runs) << i;
        EXPECT_EQ(found->windows[i].before.runs, 0u) << i;
    }
}

TEST(SlideShapeWindows, NumbersRunsAndPiecesBetweenShapesToo) {
    // text outside every shape: before the first, and a run between the two
    const std::string slide =
        text_slide("<a:t>before</a:t>" + title + "<a:r><a:t>odd</a:t><a:t>even</a:t></a:r>" + body);
    const auto found = find_shape_windows(slide);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->windows.size(), 2u);
    // The bare "<a:t>" before title is one piece but no run, as it lies in no "<a:r>"; the second
    // window's before counts only the text between title and body.
    EXPECT_EQ(found->windows[0].before.text_pieces, 1u);
    EXPECT_EQ(found->windows[0].before.runs, 0u);
    EXPECT_EQ(found->windows[1].before.text_pieces, 2u);
    EXPECT_EQ(found->windows[1].before.runs, 1u);
    EXPECT_EQ(found->windows[1].before.shapes, 0u);
}

TEST(SlideShapeWindows, ShapesInAlternateContentHaveTheirOwnContext) {
    const std::string choice =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice Requires=\"x\">" + text_shape("A", plain_paragraph({"a"})) + "</mc:Choice><mc:Fallback>" +
        picture_shape("B") + "</mc:Fallback></mc:AlternateContent>";
    const std::string slide = text_slide(title + choice + body);
    const auto found = find_shape_windows(slide);
    ASSERT_TRUE(found);
    // The choice shape and the fallback picture each get a window and a context of their own, so
    // four windows sit in contexts 0 to 3.
    ASSERT_EQ(found->windows.size(), 4u);
    std::vector<std::size_t> contexts;
    for (const ShapeWindow& window : found->windows) contexts.push_back(window.context);
    EXPECT_EQ(contexts, (std::vector<std::size_t>{0, 1, 2, 3}));
    const ShapeContext& inside_choice = found->contexts[1];
    EXPECT_TRUE(inside_choice.opening.ends_with("<mc:Choice Requires=\"x\">")) << inside_choice.opening;
    // Context 1 closes the Choice and AlternateContent before the slide's own end tags; body
    // starts context 3, which closes like context 0.
    EXPECT_EQ(inside_choice.closing, "</mc:Choice></mc:AlternateContent></p:spTree></p:cSld></p:sld>");
    EXPECT_EQ(found->contexts[3].closing, found->contexts[0].closing);
}

TEST(SlideShapeWindows, RefusesSlidesAWholePassWouldTreatOtherwise) {
    const std::string slide = text_slide(title + body);
    std::string deep_groups = text_shape("S", plain_paragraph({"x"}));
    // 257 groups around one shape; the two inserts below (replace with a count of 0) put every
    // shape inside a text element.
    for (int depth = 0; depth < 257; ++depth) deep_groups = group_shape(deep_groups);
    std::string inside_text = slide;
    inside_text.replace(inside_text.find("<p:sp>"), 0, "<a:t>");
    inside_text.replace(inside_text.find("</p:spTree>"), 0, "</a:t>");
    const struct {
        const char* name;
        std::string slide;
    } cases[] = {
        {"end tag with white space", std::string(slide).replace(slide.find("</p:cSld>"), 9, "</p:cSld >")},
        {"end tag with white space in a shape", std::string(slide).replace(slide.find("</a:p>"), 6, "</a:p\n>")},
        {"mismatched end tag", std::string(slide).replace(slide.find("</a:p>"), 6, "</a:q>")},
        {"unterminated start tag", slide.substr(0, slide.find("<a:rPr") + 4)},
        {"elements left open", slide.substr(0, slide.find("</p:spTree>"))},
        {"groups nested too deep", text_slide(deep_groups)},
        {"a shape inside a text element", inside_text},
    };
    for (const auto& c : cases) EXPECT_FALSE(find_shape_windows(c.slide)) << c.name;
}

TEST(SlideShapeWindows, ASlideWithoutShapesHasNoWindows) {
    // An empty tree succeeds with no windows, unlike a refusal, which gives no result at all.
    const auto found = find_shape_windows(text_slide(""));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->windows.empty());
}

// The text must be exactly one whole shape element; a second shape, any byte before or after it,
// another element, a cut-off or self-closing shape, or empty text is refused.
TEST(SlideShapeWindows, CountsOneShapeElementAndNothingElse) {
    const auto counts = count_shape_element(body);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->runs, 3u);
    EXPECT_EQ(counts->shapes, 1u);
    EXPECT_EQ(counts->outermost_shapes, 1u);
    EXPECT_EQ(counts->text_pieces, 3u);
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"two shapes", title + body},
        {"white space before", " " + title},
        {"text after", title + "x"},
        {"not a shape", plain_paragraph({"a"})},
        {"unclosed", title.substr(0, title.size() - 1)},
        {"self-closing shape", "<p:sp/>"},
        {"empty", ""},
    };
    for (const auto& c : refused) EXPECT_FALSE(count_shape_element(c.text)) << c.name;
}

}  // namespace
}  // namespace zandrel
