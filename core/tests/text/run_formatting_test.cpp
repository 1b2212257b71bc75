/*
 * Tests the run-level edits on slide XML: one attribute, underline, the latin font name, and
 * batches of formatting patches addressed by run index across the whole slide. Each helper wraps
 * one library call as an edit of the slide text so that expect_edits can compare the output XML
 * and the reported count. The cases fix where a new a:rPr or child element goes, how runs are
 * numbered through shapes and groups, how patches for the same run merge, and which namespace
 * prefix new elements take. Caller text is checked before the slide is parsed.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_formatting.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;
using testing::text_shape;
using testing::text_slide;

using testing::expect_edits;
using testing::FormattingCase;
using Edit = testing::SlideEditFunction;

// An empty value removes the attribute. A run without properties still gains an empty a:rPr.
Edit attribute(std::uint64_t run, std::string_view name, std::optional<std::string_view> value) {
    return [=](std::string_view slide) {
        return set_text_run_optional_attribute_at_index_in_slide(slide, run, name, value);
    };
}

// true writes u="sng", false writes u="none", and an empty value removes u.
Edit underline(std::uint64_t run, std::optional<bool> value) {
    return [=](std::string_view slide) { return set_text_run_underline_at_index_in_slide(slide, run, value); };
}

// An empty name removes every a:latin. A name writes or replaces one a:latin typeface.
Edit font_name(std::uint64_t run, std::optional<std::string_view> name) {
    return [=](std::string_view slide) { return set_text_run_font_name_at_index_in_slide(slide, run, name); };
}

// Patches apply in list order, and several may target the same run index.
Edit batch(std::vector<std::pair<std::uint64_t, TextRunFormattingPatch>> patches) {
    return [=](std::string_view slide) { return set_text_run_formatting_batch_in_slide(slide, patches); };
}

// Each builder below returns a patch with exactly one member set, so its set_count is 1.
TextRunFormattingPatch bold(std::optional<bool> value) {
    TextRunFormattingPatch patch;
    patch.bold = value;
    return patch;
}

TextRunFormattingPatch italic(std::optional<bool> value) {
    TextRunFormattingPatch patch;
    patch.italic = value;
    return patch;
}

// Size is given in EMU. The output is hundredths of a point, truncated.
TextRunFormattingPatch size(std::optional<std::int64_t> emu) {
    TextRunFormattingPatch patch;
    patch.size = emu;
    return patch;
}

TextRunFormattingPatch color(std::optional<std::string> value) {
    TextRunFormattingPatch patch;
    patch.color = value;
    return patch;
}

const std::string red_fill = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";

// New a:rPr goes before a:t, or before the end tag of a run with no children. Existing attributes
// keep their order, and a new one is appended. Values are XML-escaped, and children of a start-tag
// a:rPr stay untouched.
TEST(RunFormatting, SingleAttributeEdits) {
    expect_edits({
        {"bold on a run without properties: new properties before the text",
         "<a:p><a:r><a:t>x</a:t></a:r></a:p>", attribute(0, "b", "1"),
         "<a:p><a:r><a:rPr b=\"1\"/><a:t>x</a:t></a:r></a:p>", 1},
        {"bold none removes it and keeps the other attributes in order",
         "<a:p><a:r><a:rPr lang=\"en-US\" b=\"1\" dirty=\"0\"/><a:t>x</a:t></a:r></a:p>", attribute(0, "b", std::nullopt),
         "<a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>x</a:t></a:r></a:p>", 1},
        {"none on a run without properties writes empty ones", "<a:p><a:r><a:t>x</a:t></a:r></a:p>",
         attribute(0, "i", std::nullopt), "<a:p><a:r><a:rPr/><a:t>x</a:t></a:r></a:p>", 1},
        {"a run with no children gets its properties before its end tag", "<a:p><a:r></a:r></a:p>",
         attribute(0, "sz", "1800"), "<a:p><a:r><a:rPr sz=\"1800\"/></a:r></a:p>", 1},
        {"attribute values are escaped", "<a:p><a:r><a:t>x</a:t></a:r></a:p>", attribute(0, "lang", "a\"&<"),
         "<a:p><a:r><a:rPr lang=\"a&quot;&amp;&lt;\"/><a:t>x</a:t></a:r></a:p>", 1},
        {"start-tag properties keep their children",
         "<a:p><a:r><a:rPr b=\"0\"><a:latin typeface=\"X\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         attribute(0, "b", "1"), "<a:p><a:r><a:rPr b=\"1\"><a:latin typeface=\"X\"/></a:rPr><a:t>x</a:t></a:r></a:p>", 1},
        {"underline true", "<a:p><a:r><a:t>x</a:t></a:r></a:p>", underline(0, true),
         "<a:p><a:r><a:rPr u=\"sng\"/><a:t>x</a:t></a:r></a:p>", 1},
        {"underline false", "<a:p><a:r><a:rPr u=\"sng\"/><a:t>x</a:t></a:r></a:p>", underline(0, false),
         "<a:p><a:r><a:rPr u=\"none\"/><a:t>x</a:t></a:r></a:p>", 1},
        {"underline none", "<a:p><a:r><a:rPr u=\"sng\" b=\"1\"/><a:t>x</a:t></a:r></a:p>", underline(0, std::nullopt),
         "<a:p><a:r><a:rPr b=\"1\"/><a:t>x</a:t></a:r></a:p>", 1},
    });
}

// Runs take indices across the whole slide, group shapes included. In A, the self-closing a:r is
// skipped, so "a" is 0 and "b" is 1. In B, the run holding only a:rPr is 2 and "c" is 3.
TEST(RunFormatting, RunsAreNumberedOverTheWholeSlide) {
    const std::string first = text_shape("A", "<a:p><a:r><a:t>a</a:t></a:r><a:r/><a:r><a:t>b</a:t></a:r></a:p>");
    // a run without text counts; a self-closing one does not
    const std::string second = text_shape("B", "<a:p><a:r><a:rPr/></a:r><a:r><a:t>c</a:t></a:r></a:p>");
    const std::string slide = text_slide(first + testing::group_shape(second));
    const SlideTextEdit result = edited(set_text_run_optional_attribute_at_index_in_slide(slide, 3, "b", "1"));
    EXPECT_EQ(result.xml, text_slide(first + testing::group_shape(text_shape(
                                                 "B", "<a:p><a:r><a:rPr/></a:r><a:r><a:rPr b=\"1\"/><a:t>c</a:t></a:r></a:p>"))));
    EXPECT_EQ(result.count, 1u);

    // Index 4 is one past the last run. Out-of-range indices leave the slide unchanged with a
    // count of 0 rather than failing.
    for (std::uint64_t missing : {4u, 100u}) {
        const SlideTextEdit unchanged = edited(set_text_run_optional_attribute_at_index_in_slide(slide, missing, "b", "1"));
        EXPECT_EQ(unchanged.xml, slide) << missing;
        EXPECT_EQ(unchanged.count, 0u) << missing;
    }
}

// a:latin replaces an existing one in place. Otherwise it goes after the fill and before a:ea. The
// colour fill goes after a:ln and before the fonts, and replaces any existing fill kind in its
// position. A colour is written as given, escaped, without checking that it is hex.
TEST(RunFormatting, FontNameAndColorTakeTheirPlaceInTheOrder) {
    expect_edits({
        {"a font name replaces the latin in its place",
         "<a:p><a:r><a:rPr><a:ln/><a:solidFill/><a:latin typeface=\"Old\"/><a:ea typeface=\"E\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         font_name(0, "New"),
         "<a:p><a:r><a:rPr><a:ln/><a:solidFill/><a:latin typeface=\"New\"/><a:ea typeface=\"E\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         1},
        {"a new latin goes after the fill and before the east-asian font",
         "<a:p><a:r><a:rPr><a:solidFill/><a:ea/><a:hlinkClick r:id=\"\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         font_name(0, "Arial"),
         "<a:p><a:r><a:rPr><a:solidFill/><a:latin typeface=\"Arial\"/><a:ea/><a:hlinkClick r:id=\"\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         1},
        {"font name none drops every latin",
         "<a:p><a:r><a:rPr><a:latin typeface=\"A\"/><a:latin typeface=\"B\"></a:latin><a:cs/></a:rPr><a:t>x</a:t></a:r></a:p>",
         font_name(0, std::nullopt), "<a:p><a:r><a:rPr><a:cs/></a:rPr><a:t>x</a:t></a:r></a:p>", 1},
        {"font name on a run without properties", "<a:p><a:r><a:t>x</a:t></a:r></a:p>", font_name(0, "A&B"),
         "<a:p><a:r><a:rPr><a:latin typeface=\"A&amp;B\"/></a:rPr><a:t>x</a:t></a:r></a:p>", 1},
        {"font name none on a run without properties", "<a:p><a:r><a:t>x</a:t></a:r></a:p>", font_name(0, std::nullopt),
         "<a:p><a:r><a:rPr/><a:t>x</a:t></a:r></a:p>", 1},
        {"a colour goes after the outline and before the font",
         "<a:p><a:r><a:rPr b=\"1\"><a:ln w=\"9525\"/><a:latin typeface=\"X\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         batch({{0, color("FF0000")}}),
         "<a:p><a:r><a:rPr b=\"1\"><a:ln w=\"9525\"/>" + red_fill +
             "<a:latin typeface=\"X\"/></a:rPr><a:t>x</a:t></a:r></a:p>",
         1},
        {"a colour replaces a gradient in its place",
         "<a:p><a:r><a:rPr><a:ln/><a:gradFill><a:gsLst/></a:gradFill><a:effectLst/></a:rPr><a:t>x</a:t></a:r></a:p>",
         batch({{0, color("FF0000")}}),
         "<a:p><a:r><a:rPr><a:ln/>" + red_fill + "<a:effectLst/></a:rPr><a:t>x</a:t></a:r></a:p>", 1},
        {"colour none drops every fill",
         "<a:p><a:r><a:rPr><a:noFill/><a:gradFill><a:gsLst/></a:gradFill><a:latin/></a:rPr><a:t>x</a:t></a:r></a:p>",
         batch({{0, color(std::nullopt)}}), "<a:p><a:r><a:rPr><a:latin/></a:rPr><a:t>x</a:t></a:r></a:p>", 1},
        {"colour text is written as given, escaped", "<a:p><a:r><a:t>x</a:t></a:r></a:p>", batch({{0, color("not<hex")}}),
         "<a:p><a:r><a:rPr><a:solidFill><a:srgbClr val=\"not&lt;hex\"/></a:solidFill></a:rPr><a:t>x</a:t></a:r></a:p>", 1},
    });
}

// set_count counts the members set, here all six. Patches for one run merge member by member, so
// bold then italic gives b and i with a count of 2. A later value for the same member wins, and
// the count is taken after merging: two bold patches count 1.
TEST(RunFormatting, BatchMergesPatchesAndCountsMembers) {
    TextRunFormattingPatch everything;
    everything.bold = true;
    everything.italic = false;
    everything.underline = true;
    everything.size = 2400 * 127;
    everything.name = "Arial";
    everything.color = "00FF00";
    EXPECT_EQ(everything.set_count(), 6u);
    EXPECT_EQ(TextRunFormattingPatch{}.set_count(), 0u);
    const std::string two_runs = "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\"/><a:t>b</a:t></a:r></a:p>";
    // 1800 * 127 gives 1800, 127 gives 1, and 100 (0.79 of a hundredth) truncates to 0.
    expect_edits({
        {"sizes are hundredths of a point, truncated", two_runs,
         batch({{0, size(1800 * 127)}, {1, size(127)}}),
         "<a:p><a:r><a:rPr sz=\"1800\"/><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\" sz=\"1\"/><a:t>b</a:t></a:r></a:p>", 2},
        {"a size under one hundredth gives 0", two_runs, batch({{1, size(100)}}),
         "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\" sz=\"0\"/><a:t>b</a:t></a:r></a:p>", 1},
        {"size none removes sz", "<a:p><a:r><a:rPr sz=\"1200\" b=\"1\"/><a:t>a</a:t></a:r></a:p>",
         batch({{0, size(std::nullopt)}}), "<a:p><a:r><a:rPr b=\"1\"/><a:t>a</a:t></a:r></a:p>", 1},
        {"bold then italic for one run both apply", two_runs, batch({{1, bold(true)}, {1, italic(true)}}),
         "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\" b=\"1\" i=\"1\"/><a:t>b</a:t></a:r></a:p>", 2},
        {"the later bold wins", two_runs, batch({{0, bold(true)}, {0, bold(false)}}),
         "<a:p><a:r><a:rPr b=\"0\"/><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\"/><a:t>b</a:t></a:r></a:p>", 1},
        {"every member, attributes in order, children in schema order", two_runs, batch({{0, everything}}),
         "<a:p><a:r><a:rPr b=\"1\" i=\"0\" u=\"sng\" sz=\"2400\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
         "<a:latin typeface=\"Arial\"/></a:rPr><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\"/><a:t>b</a:t></a:r></a:p>",
         6},
        {"runs that are not there count nothing", two_runs, batch({{7, bold(true)}, {1, bold(true)}}),
         "<a:p><a:r><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\" b=\"1\"/><a:t>b</a:t></a:r></a:p>", 1},
        {"a patch that sets nothing still gives the run properties, counting 0", two_runs,
         batch({{0, TextRunFormattingPatch{}}}),
         "<a:p><a:r><a:rPr/><a:t>a</a:t></a:r><a:r><a:rPr lang=\"de\"/><a:t>b</a:t></a:r></a:p>", 0},
    });
    // An empty batch, and a batch naming only run 2 when the slide has runs 0 and 1, both return
    // the slide unchanged.
    const std::string slide = text_slide(text_shape("T", two_runs));
    EXPECT_EQ(edited(set_text_run_formatting_batch_in_slide(slide, {})).xml, slide);
    EXPECT_EQ(edited(set_text_run_formatting_batch_in_slide(slide, {{2, bold(true)}})).xml, slide);
}

// A slide that binds no prefix to DrawingML at its root, around one text body.
std::string slide_around(std::string_view text_body) {
    return "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree><p:sp>" +
           std::string(text_body) + "</p:sp></p:spTree></p:cSld></p:sld>";
}

// New a:rPr, a:solidFill, a:srgbClr and a:latin take whatever prefix is bound to DrawingML at the
// run, or none when it is the default namespace. The prefix of an existing rPr is reused.
TEST(RunFormatting, NewElementsTakeTheSlidesPrefixForDrawingml) {
    const std::string drawingml = "http://schemas.openxmlformats.org/drawingml/2006/main";
    struct PrefixCase {
        std::string name;
        std::string body;      // the txBody
        std::string expected;  // after a colour and a font name
    };
    TextRunFormattingPatch patch;
    patch.color = "112233";
    patch.name = "F";
    for (const PrefixCase& c : std::vector<PrefixCase>{
             {"a prefix of its own",
              "<p:txBody xmlns:d=\"" + drawingml + "\"><d:bodyPr/><d:p><d:r><d:t>x</d:t></d:r></d:p></p:txBody>",
              "<p:txBody xmlns:d=\"" + drawingml + "\"><d:bodyPr/><d:p><d:r><d:rPr><d:solidFill><d:srgbClr val=\"112233\"/>"
              "</d:solidFill><d:latin typeface=\"F\"/></d:rPr><d:t>x</d:t></d:r></d:p></p:txBody>"},
             {"the default namespace",
              "<p:txBody xmlns=\"" + drawingml + "\"><bodyPr/><p><r><t>x</t></r></p></p:txBody>",
              "<p:txBody xmlns=\"" + drawingml + "\"><bodyPr/><p><r><rPr><solidFill><srgbClr val=\"112233\"/>"
              "</solidFill><latin typeface=\"F\"/></rPr><t>x</t></r></p></p:txBody>"},
             {"existing properties under another prefix",
              "<p:txBody xmlns:d=\"" + drawingml + "\"><d:bodyPr/><d:p><d:r><d:rPr b=\"1\"/><d:t>x</d:t></d:r></d:p></p:txBody>",
              "<p:txBody xmlns:d=\"" + drawingml + "\"><d:bodyPr/><d:p><d:r><d:rPr b=\"1\"><d:solidFill><d:srgbClr val=\"112233\"/>"
              "</d:solidFill><d:latin typeface=\"F\"/></d:rPr><d:t>x</d:t></d:r></d:p></p:txBody>"},
             {"a run that declares its own prefix",
              "<p:txBody><d:bodyPr xmlns:d=\"" + drawingml + "\"/><d:p xmlns:d=\"" + drawingml + "\"><e:r xmlns:e=\"" +
                  drawingml + "\"><e:t>x</e:t></e:r></d:p></p:txBody>",
              "<p:txBody><d:bodyPr xmlns:d=\"" + drawingml + "\"/><d:p xmlns:d=\"" + drawingml + "\"><e:r xmlns:e=\"" +
                  drawingml + "\"><e:rPr><e:solidFill><e:srgbClr val=\"112233\"/></e:solidFill><e:latin typeface=\"F\"/></e:rPr>"
                  "<e:t>x</e:t></e:r></d:p></p:txBody>"},
         }) {
        // Run 0 is the only run. The patch sets a colour and a font name.
        const SlideTextEdit result = edited(set_text_run_formatting_batch_in_slide(slide_around(c.body), {{0, patch}}));
        EXPECT_EQ(result.xml, slide_around(c.expected)) << c.name;
    }
    // `a` bound to something else where the run is, DrawingML nowhere: the new
    // element declares the namespace for itself and its children
    const std::string slide = slide_around("<p:txBody><a:p xmlns:a=\"urn:other\"><a:r><a:t>x</a:t></a:r></a:p></p:txBody>");
    // With a bound to another namespace at the run and DrawingML not in scope, the new a:rPr
    // carries its own xmlns:a, which its children inherit.
    EXPECT_EQ(edited(set_text_run_formatting_batch_in_slide(slide, {{0, patch}})).xml,
              slide_around("<p:txBody><a:p xmlns:a=\"urn:other\"><a:r><a:rPr xmlns:a=\"" + drawingml +
                           "\"><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill><a:latin typeface=\"F\"/></a:rPr>"
                           "<a:t>x</a:t></a:r></a:p></p:txBody>"));
}

TEST(RunFormatting, RefusesForbiddenCallerText) {
    const std::string slide = text_slide(text_shape("T", "<a:p><a:r><a:t>x</a:t></a:r></a:p>"));
    // The length is given explicitly, so the string holds the byte 0x01 after "a".
    const std::string control = std::string("a\x01", 2);
    // 0xFF can never appear in UTF-8, and the error reports it at byte 1.
    const std::string not_utf8 = "a\xff";
    TextRunFormattingPatch bad_name;
    bad_name.name = control;
    TextRunFormattingPatch bad_color;
    bad_color.color = not_utf8;
    struct Refusal {
        std::string name;
        Edit edit;
        std::string expected;
    };
    // In a batch, every patch is checked, even one for a missing run or one a later patch
    // overrides. Checking happens before merging or lookup.
    for (const Refusal& r : std::vector<Refusal>{
             {"attribute value", attribute(0, "lang", control),
              "invalid input: text contains a character that XML does not allow: U+0001"},
             {"font name", font_name(0, control), "invalid input: text contains a character that XML does not allow: U+0001"},
             {"batch name", batch({{0, bad_name}}), "invalid input: text contains a character that XML does not allow: U+0001"},
             {"batch colour, even for a run that is not there", batch({{0, bold(true)}, {9, bad_color}}),
              "invalid input: text is not valid UTF-8 at byte 1"},
             {"a colour a later patch overrides", batch({{0, bad_color}, {0, color("FF0000")}}),
              "invalid input: text is not valid UTF-8 at byte 1"},
         }) {
        // The same error comes from a readable slide and from "<unclosed", so the check runs
        // before the slide is parsed.
        EXPECT_EQ(error_text(r.edit(slide)), r.expected) << r.name;
        // checked before the slide is read
        EXPECT_EQ(error_text(r.edit("<unclosed")), r.expected) << r.name;
    }
}

// Offsets are byte positions in the input: `<a:r>` (5) plus `<a:rPr>` (7) puts `</a:r>` at 12, and
// in the last case `<b` starts at 11.
TEST(RunFormatting, MalformedSlideIsAnXmlError) {
    EXPECT_EQ(error_text(set_text_run_optional_attribute_at_index_in_slide("<a:r><a:rPr></a:r>", 0, "b", "1")),
              "xml error: mismatched end tag: expected </a:rPr>, found </a:r> at offset 12");
    // The input ends inside the a:rPr being rewritten, which gives a decode error instead of an
    // XML error.
    EXPECT_EQ(error_text(set_text_run_font_name_at_index_in_slide("<a:r><a:rPr><a:latin/>", 0, "F")),
              "xml text decode error: unexpected end of XML while skipping element");
    // a slide cut short past the edited run is still an error
    EXPECT_EQ(error_text(set_text_run_optional_attribute_at_index_in_slide("<a:r></a:r><b", 0, "b", "1")),
              "xml error: unexpected end of input inside start tag at offset 11");
}

}  // namespace
}  // namespace zandrel
