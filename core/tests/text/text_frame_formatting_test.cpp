/*
 * Tests set_text_frame_properties_in_slide, which edits the a:bodyPr of one shape's first text
 * body from a TextFramePropertiesPatch and returns the slide XML with a count of changes. Frame
 * and frame() let each case name only what it touches. An absent outer optional leaves a setting
 * alone, an empty inner optional removes it, and a value sets it. Each case wraps body() in
 * text_slide and text_shape for both input and expectation, so only the bodyPr differs. Further
 * tests cover which shape is chosen, a patch that sets nothing, malformed slides, and validation
 * of the patch before the slide is read.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text_frame_formatting.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;
using testing::text_shape;
using testing::text_slide;

const std::string paragraph = "<a:p><a:r><a:t>x</a:t></a:r></a:p>";

// Wraps the given body properties in a txBody with an empty list style and one paragraph; passing
// "" yields a body with no bodyPr at all.
std::string body(std::string_view properties) {
    return "<p:txBody>" + std::string(properties) + "<a:lstStyle/>" + paragraph + "</p:txBody>";
}

// Each wrap, anchor and auto-size field is a two-level optional, so one struct can say "leave",
// "remove" or "set".
struct Frame {
    std::map<std::string, std::int64_t, std::less<>> margins = {};
    std::optional<std::optional<std::string>> wrap = std::nullopt;
    std::optional<std::optional<std::string>> anchor = std::nullopt;
    std::optional<std::optional<std::string>> auto_size = std::nullopt;
};

// The outer optional's presence becomes the set_ flag and the inner value the patch value. For
// example, wrap = none gives set_word_wrap true with word_wrap nullopt (remove), while an unset
// wrap gives set_word_wrap false.
TextFramePropertiesPatch frame(Frame f) {
    TextFramePropertiesPatch patch;
    patch.margins = f.margins;
    patch.set_word_wrap = f.wrap.has_value();
    patch.word_wrap = f.wrap.value_or(std::nullopt);
    patch.set_vertical_anchor = f.anchor.has_value();
    patch.vertical_anchor = f.anchor.value_or(std::nullopt);
    patch.set_auto_size = f.auto_size.has_value();
    patch.auto_size = f.auto_size.value_or(std::nullopt);
    return patch;
}

// value() fills both levels (set to text); none fills only the outer level (remove).
std::optional<std::optional<std::string>> value(std::string text) { return std::optional<std::string>(text); }
const std::optional<std::optional<std::string>> none = std::optional<std::string>();

TEST(TextFrameProperties, AttributesAndAutoFit) {
    struct Case {
        std::string name;
        std::string properties;  // the body properties before, "" for none
        TextFramePropertiesPatch patch;
        std::string expected;
        // Reported number of changes. In these cases each margin, wrap and anchor counts one, and
        // an auto-size change counts one even when it removes two auto-fit elements.
        std::uint64_t count;
    };
    // New attributes follow any existing ones, and margins come in std::map key order, which is
    // byte order: bIns, lIns, rIns, tIns. Existing attributes are replaced where they stand or
    // removed.
    for (const Case& c : std::vector<Case>{
             {"a margin on a body without properties: new ones first", "", frame({.margins = {{"lIns", 91440}}}),
              "<a:bodyPr lIns=\"91440\"/>", 1},
             {"margins in byte order of their names, then wrap and anchor", "",
              frame({.margins = {{"tIns", 1}, {"lIns", 2}, {"rIns", -3}, {"bIns", 4}},
                     .wrap = value("square"),
                     .anchor = value("ctr")}),
              "<a:bodyPr bIns=\"4\" lIns=\"2\" rIns=\"-3\" tIns=\"1\" wrap=\"square\" anchor=\"ctr\"/>", 6},
             {"existing attributes replaced in place or removed", "<a:bodyPr anchor=\"t\" wrap=\"none\" rtlCol=\"0\"/>",
              frame({.margins = {{"lIns", 0}}, .wrap = none, .anchor = value("b")}),
              "<a:bodyPr anchor=\"b\" rtlCol=\"0\" lIns=\"0\"/>", 3},
             {"auto-fit on self-closing properties", "<a:bodyPr wrap=\"square\"/>", frame({.auto_size = value("normAutofit")}),
              "<a:bodyPr wrap=\"square\"><a:normAutofit/></a:bodyPr>", 1},
             {"an old auto-fit replaced in place",
             "<a:bodyPr><a:prstTxWarp prst=\"textNoShape\"/><a:spAutoFit/><a:scene3d/></a:bodyPr>",
              frame({.auto_size = value("noAutofit")}),
              "<a:bodyPr><a:prstTxWarp prst=\"textNoShape\"/><a:noAutofit/><a:scene3d/></a:bodyPr>", 1},
             {"a new auto-fit goes after the text warp", "<a:bodyPr>\n<a:prstTxWarp prst=\"textNoShape\"/>\n</a:bodyPr>",
              frame({.auto_size = value("spAutoFit")}),
              "<a:bodyPr>\n<a:prstTxWarp prst=\"textNoShape\"/><a:spAutoFit/>\n</a:bodyPr>", 1},
             {"auto-size none removes every auto-fit element",
              "<a:bodyPr><a:normAutofit fontScale=\"1\"/><a:spAutoFit/><a:extLst/></a:bodyPr>", frame({.auto_size = none}),
              "<a:bodyPr><a:extLst/></a:bodyPr>", 1},
             {"auto-size none on a body without properties", "", frame({.auto_size = none}), "<a:bodyPr/>", 1},
         }) {
        // The shape under test is the slide's only one, so index 0.
        const std::string slide = text_slide(text_shape("T", "", body(c.properties)));
        const SlideTextEdit result = edited(set_text_frame_properties_in_slide(slide, 0, c.patch));
        EXPECT_EQ(result.xml, text_slide(text_shape("T", "", body(c.expected)))) << c.name;
        EXPECT_EQ(result.count, c.count) << c.name;
    }
}

TEST(TextFrameProperties, OnlyTheChosenShapesFirstTextBody) {
    const std::string no_body = "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"L\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
    const std::string empty_body = text_shape("E", "", "<p:txBody/>");
    // The chosen shape has two bodies, and the expectation shows that only the first is edited.
    const std::string chosen = text_shape("T", "", body("<a:bodyPr/>") + body("<a:bodyPr/>"));
    // Shapes are indexed in document order whether or not they have a body, so "T" is index 2.
    const std::string slide = text_slide(no_body + empty_body + chosen);
    const TextFramePropertiesPatch wrap = frame({.wrap = value("none")});
    const SlideTextEdit result = edited(set_text_frame_properties_in_slide(slide, 2, wrap));
    EXPECT_EQ(result.xml, text_slide(no_body + empty_body +
                                     text_shape("T", "", body("<a:bodyPr wrap=\"none\"/>") + body("<a:bodyPr/>"))));
    EXPECT_EQ(result.count, 1u);
    // Index 0 has no txBody, 1 has a self-closing one and 3 is past the end. All three give the
    // slide unchanged with zero count, not an error.
    for (std::uint64_t shape : {0u, 1u, 3u}) {
        const SlideTextEdit none_changed = edited(set_text_frame_properties_in_slide(slide, shape, wrap));
        EXPECT_EQ(none_changed.xml, slide) << shape;
        EXPECT_EQ(none_changed.count, 0u) << shape;
    }
}

TEST(TextFrameProperties, PatchThatSetsNothingReturnsTheSlideAsItCame) {
    // an end tag with space before ">" would lose it in any rewrite
    const std::string slide = text_slide(text_shape("T", "", "<p:txBody><a:bodyPr/>" + paragraph + "</p:txBody >"));
    // frame({}) sets nothing, and the result must match the input byte for byte, end tag spacing
    // included.
    const SlideTextEdit result = edited(set_text_frame_properties_in_slide(slide, 0, frame({})));
    EXPECT_EQ(result.xml, slide);
    EXPECT_EQ(result.count, 0u);
}

TEST(TextFrameProperties, MalformedSlideIsAnError) {
    const TextFramePropertiesPatch patch = frame({.auto_size = value("normAutofit")});
    // Input ending inside bodyPr fails while an element is being skipped, and the error is
    // returned rather than partial output.
    EXPECT_EQ(error_text(set_text_frame_properties_in_slide("<p:sp><p:txBody><a:bodyPr><a:prstTxWarp>", 0, patch)),
              "xml text decode error: unexpected end of XML while skipping element");
    // The offset is the byte position of the bad end tag: "<p:sp>" is 6 bytes and "<p:txBody>" 10,
    // so </p:sp> starts at 16.
    EXPECT_EQ(error_text(set_text_frame_properties_in_slide("<p:sp><p:txBody></p:sp>", 0, patch)),
              "xml error: mismatched end tag: expected </p:txBody>, found </p:sp> at offset 16");
}

TEST(TextFrameProperties, RefusesUnsupportedValuesBeforeReading) {
    struct Refusal {
        std::string name;
        TextFramePropertiesPatch patch;
        std::string expected;
    };
    // Margins are checked first, in key order, then wrap, anchor and auto-size, and the first
    // failure is returned. For {"top","bottom","lIns"} the sorted order is bottom, lIns, top, so
    // "bottom" is named. Values match case-sensitively, so "Square" and "spAutofit" are refused.
    for (const Refusal& r : std::vector<Refusal>{
             {"margin name", frame({.margins = {{"left", 1}}}), "invalid input: unsupported text frame margin attribute: left"},
             {"the first bad margin in name order", frame({.margins = {{"top", 1}, {"bottom", 1}, {"lIns", 1}}}),
              "invalid input: unsupported text frame margin attribute: bottom"},
             {"margins before wrap", frame({.margins = {{"x", 1}}, .wrap = value("y")}),
              "invalid input: unsupported text frame margin attribute: x"},
             {"wrap, case included", frame({.wrap = value("Square")}),
             "invalid input: unsupported text frame word wrap value: Square"},
             {"wrap before anchor", frame({.wrap = value("w"), .anchor = value("a")}),
              "invalid input: unsupported text frame word wrap value: w"},
             {"anchor", frame({.anchor = value("middle")}),
             "invalid input: unsupported text frame vertical anchor value: middle"},
             {"anchor before auto-size", frame({.anchor = value("a"), .auto_size = value("s")}),
              "invalid input: unsupported text frame vertical anchor value: a"},
             {"auto-size as the schema spells it", frame({.auto_size = value("spAutofit")}),
              "invalid input: unsupported text frame auto-size value: spAutofit"},
             {"a character XML does not allow", frame({.wrap = value("\x0b")}),
              "invalid input: text contains a character that XML does not allow: U+000B"},
             {"bytes that are not UTF-8", frame({.margins = {{"l\xc3", 1}}}), "invalid input: text is not valid UTF-8 at byte 1"},
         }) {
        // even where the slide cannot be read or has no such shape
        EXPECT_EQ(error_text(set_text_frame_properties_in_slide("<unclosed", 7, r.patch)), r.expected) << r.name;
    }
    // values that are not set are not checked
    TextFramePropertiesPatch unset;
    // With the set_ flags left at their defaults the bad values are never checked, and even a
    // slide with no shapes succeeds.
    unset.word_wrap = "bad";
    unset.vertical_anchor = "bad";
    unset.auto_size = "bad";
    EXPECT_TRUE(set_text_frame_properties_in_slide("<a/>", 0, unset).ok());
}

}  // namespace
}  // namespace zandrel
