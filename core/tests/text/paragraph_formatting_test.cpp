/*
 * Tests the paragraph-level edits on slide XML: alignment, level and spacing written into a
 * paragraph's a:pPr, and default run properties written into the a:defRPr inside it. Small
 * builders turn patch values into edit functions of the slide text, which expect_edits applies to
 * each case's input, checking both the resulting XML and the count it reports. Shapes and
 * paragraphs are chosen by index, and the tests fix which elements take an index. Caller text and
 * values are checked before the slide is read, so refusals show up even on input that cannot be
 * parsed.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paragraph_formatting.hpp"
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

// Builders for the three kinds of spacing value: an EMU length written as a:spcPts in hundredths
// of a point, a line multiple written as a:spcPct scaled by 100000 (1.5 gives 150000), and clear,
// which removes the element.
ParagraphSpacingValue emu(std::int64_t value) { return {SpacingEmu{value}}; }
ParagraphSpacingValue multiple(double value) { return {SpacingMultiple{value}}; }
const ParagraphSpacingValue clear{SpacingClear{}};

struct Properties {
    // The outer optional decides whether alignment is touched at all. An inner empty optional
    // removes algn, and a string sets it.
    std::optional<std::optional<std::string>> alignment = std::nullopt;
    // Passed on as a has-value flag plus the value, with 0 when empty. Level 0 removes lvl rather
    // than writing lvl="0".
    std::optional<std::uint64_t> level = std::nullopt;
    ParagraphSpacingPatch spacing = {};
    // Paragraph index within the chosen shape. The shape is always index 0 in the properties edit.
    std::uint64_t paragraph = 0;
};

using OptionalSpacing = std::optional<ParagraphSpacingValue>;

// An empty position leaves that spacing element as it is, so spacing({}, emu(190)) changes only
// the space before.
ParagraphSpacingPatch spacing(OptionalSpacing line, OptionalSpacing before = {}, OptionalSpacing after = {}) {
    ParagraphSpacingPatch patch;
    patch.line_spacing = line;
    patch.space_before = before;
    patch.space_after = after;
    return patch;
}

// Captures the whole Properties by value, so the returned edit does not depend on the caller's
// argument staying alive.
Edit properties(Properties p) {
    return [=](std::string_view slide) {
        return set_shape_paragraph_properties_in_slide(slide, 0, p.paragraph, p.alignment, p.level.has_value(),
                                                       p.level.value_or(0), p.spacing);
    };
}

// Font edits also target shape 0. The patch is copied into the lambda.
Edit font(ParagraphFontPatch patch, std::uint64_t paragraph = 0) {
    return [=](std::string_view slide) {
        return set_shape_paragraph_font_properties_in_slide(slide, 0, paragraph, patch);
    };
}

const std::string text_run = "<a:r><a:t>x</a:t></a:r>";

// The count is the number of members the patch sets: alignment plus level counts 2. An empty patch
// still inserts an empty a:pPr but counts 0. New properties go first in the paragraph, before runs
// or a:endParaRPr, and an existing lvl is replaced where it stands.
TEST(ParagraphProperties, AlignmentAndLevel) {
    expect_edits({
        {"alignment on a paragraph without properties: first child", "<a:p>" + text_run + "</a:p>",
         properties({.alignment = std::optional<std::string>("ctr")}),
         "<a:p><a:pPr algn=\"ctr\"/>" + text_run + "</a:p>", 1},
        {"an empty paragraph gets them before its end tag", "<a:p></a:p>",
         properties({.alignment = std::optional<std::string>("r"), .level = 2}), "<a:p><a:pPr algn=\"r\" lvl=\"2\"/></a:p>", 2},
        {"before the end-of-paragraph properties", "<a:p><a:endParaRPr lang=\"en\"/></a:p>",
         properties({.level = 1}), "<a:p><a:pPr lvl=\"1\"/><a:endParaRPr lang=\"en\"/></a:p>", 1},
        {"level 0 removes lvl", "<a:p><a:pPr lvl=\"3\" algn=\"l\"/>" + text_run + "</a:p>", properties({.level = 0}),
         "<a:p><a:pPr algn=\"l\"/>" + text_run + "</a:p>", 1},
        {"level 2 replaces lvl in place", "<a:p><a:pPr lvl=\"3\" algn=\"l\"/>" + text_run + "</a:p>",
         properties({.level = 2}), "<a:p><a:pPr lvl=\"2\" algn=\"l\"/>" + text_run + "</a:p>", 1},
        {"alignment none removes algn", "<a:p><a:pPr algn=\"l\" marL=\"0\"><a:buNone/></a:pPr>" + text_run + "</a:p>",
         properties({.alignment = std::optional<std::string>()}),
         "<a:p><a:pPr marL=\"0\"><a:buNone/></a:pPr>" + text_run + "</a:p>", 1},
        {"alignment is written as given, escaped", "<a:p>" + text_run + "</a:p>",
         properties({.alignment = std::optional<std::string>("a&b")}),
         "<a:p><a:pPr algn=\"a&amp;b\"/>" + text_run + "</a:p>", 1},
        {"a patch that sets nothing still gives empty properties, counting 0", "<a:p>" + text_run + "</a:p>",
         properties({}), "<a:p><a:pPr/>" + text_run + "</a:p>", 0},
    });
}

// Lengths divide by 127 EMU per hundredth of a point and round half away from zero: 76200 gives
// 600, 190 (1.496) gives 1, 191 (1.504) gives 2, and -191 gives -2. Children keep the order lnSpc,
// spcBef, spcAft, and they come before the bullet elements.
TEST(ParagraphProperties, SpacingValuesAndPlaces) {
    expect_edits({
        {"a multiple of 1.5 lines", "<a:p>" + text_run + "</a:p>",
         properties({.spacing = spacing(multiple(1.5))}),
         "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc></a:pPr>" + text_run + "</a:p>", 1},
        {"points, rounded half away from zero",
         "<a:p>" + text_run + "</a:p><a:p>" + text_run + "</a:p>",
         properties({.spacing = spacing({}, emu(190), emu(76200)), .paragraph = 1}),
         "<a:p>" + text_run + "</a:p><a:p><a:pPr><a:spcBef><a:spcPts val=\"1\"/></a:spcBef>"
         "<a:spcAft><a:spcPts val=\"600\"/></a:spcAft></a:pPr>" + text_run + "</a:p>", 2},
        {"191 EMU rounds up, negative values round away from zero", "<a:p>" + text_run + "</a:p>",
         properties({.spacing = spacing(multiple(-0.8), emu(191), emu(-191))}),
         "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"-80000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"2\"/></a:spcBef>"
         "<a:spcAft><a:spcPts val=\"-2\"/></a:spcAft></a:pPr>" + text_run + "</a:p>", 3},
        {"clear removes the line spacing, writes nothing and counts",
         "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"0\"/></a:spcBef></a:pPr></a:p>",
         properties({.spacing = spacing(clear)}),
         "<a:p><a:pPr><a:spcBef><a:spcPts val=\"0\"/></a:spcBef></a:pPr></a:p>", 1},
        {"all three on self-closing properties, in order", "<a:p><a:pPr algn=\"l\"/></a:p>",
         properties({.spacing = spacing(emu(127), emu(254), emu(381))}),
         "<a:p><a:pPr algn=\"l\"><a:lnSpc><a:spcPts val=\"1\"/></a:lnSpc><a:spcBef><a:spcPts val=\"2\"/></a:spcBef>"
         "<a:spcAft><a:spcPts val=\"3\"/></a:spcAft></a:pPr></a:p>", 3},
        {"spacing goes before the bullets already there",
         "<a:p><a:pPr><a:buFont typeface=\"Wingdings\"/><a:buChar char=\"x\"/></a:pPr></a:p>",
         properties({.spacing = spacing({}, emu(1270))}),
         "<a:p><a:pPr><a:spcBef><a:spcPts val=\"10\"/></a:spcBef><a:buFont typeface=\"Wingdings\"/>"
         "<a:buChar char=\"x\"/></a:pPr></a:p>", 1},
        {"space before goes between line spacing and space after; an old one is replaced in place",
         "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"1\"/></a:lnSpc><a:spcAft><a:spcPts val=\"5\"/></a:spcAft></a:pPr></a:p>",
         properties({.spacing = spacing(multiple(2), emu(127))}),
         "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"200000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"1\"/></a:spcBef>"
         "<a:spcAft><a:spcPts val=\"5\"/></a:spcAft></a:pPr></a:p>", 2},
    });
}

// Shape A is index 0, the picture takes no index, and B is index 1. Inside B the self-closing
// paragraph is skipped, so paragraph 1 is the empty third one.
TEST(ParagraphProperties, ShapesAndParagraphsAreNumberedAsByTheTextEdits) {
    const std::string first = text_shape("A", "<a:p>" + text_run + "</a:p>");
    // a self-closing paragraph is neither counted nor changed
    const std::string second = text_shape("B", "<a:p/><a:p>" + text_run + "</a:p><a:p></a:p>");
    const std::string slide = text_slide(first + testing::picture_shape("P") + second);
    const std::optional<std::optional<std::string>> centre = std::optional<std::string>("ctr");
    // Alignment only: the level flag is false and the spacing patch is empty, so the count is 1.
    const SlideTextEdit result = edited(set_shape_paragraph_properties_in_slide(slide, 1, 1, centre, false, 0, {}));
    EXPECT_EQ(result.xml, text_slide(first + testing::picture_shape("P") +
                                     text_shape("B", "<a:p/><a:p>" + text_run + "</a:p><a:p><a:pPr algn=\"ctr\"/></a:p>")));
    EXPECT_EQ(result.count, 1u);
    // Shape 1 has only two counted paragraphs, and shape 2 does not exist. Both edits must return
    // the slide byte for byte unchanged with a count of 0 rather than an error.
    for (const auto& [shape, paragraph] : {std::pair{1u, 2u}, std::pair{2u, 0u}}) {
        const SlideTextEdit none = edited(set_shape_paragraph_properties_in_slide(slide, shape, paragraph, centre, false, 0, {}));
        EXPECT_EQ(none.xml, slide) << shape << " " << paragraph;
        EXPECT_EQ(none.count, 0u);
        const SlideTextEdit no_font = edited(set_shape_paragraph_font_properties_in_slide(slide, shape, paragraph, {}));
        EXPECT_EQ(no_font.xml, slide);
        EXPECT_EQ(no_font.count, 0u);
    }
}

// "<unclosed" would fail as XML, so getting the input error proves the values are checked before
// parsing. The expected text uses std::to_string's formatting of the number.
TEST(ParagraphProperties, RefusesBadCallerValuesBeforeReading) {
    EXPECT_EQ(error_text(properties({.alignment = std::optional<std::string>("c\x02")})("<unclosed")),
              "invalid input: text contains a character that XML does not allow: U+0002");
    EXPECT_EQ(error_text(properties({.spacing = spacing(multiple(1e300))})("<unclosed")),
              "invalid input: paragraph spacing multiple out of range: " + std::to_string(1e300));
}

// The input ends inside a:lnSpc, within the properties being rewritten. Both edits report the same
// decode error instead of writing partial output.
TEST(ParagraphProperties, SlideEndingInsideTheEditedPropertiesIsAnError) {
    const std::string cut = "<p:sp><p:txBody><a:p><a:pPr><a:lnSpc>";
    EXPECT_EQ(error_text(properties({.level = 1})(cut)),
              "xml text decode error: unexpected end of XML while skipping element");
    EXPECT_EQ(error_text(font({})(cut)), "xml text decode error: unexpected end of XML while skipping element");
}

// Starts from a default patch, where every member is unset, and lets the lambda set only the
// members a case needs.
ParagraphFontPatch font_patch(std::function<void(ParagraphFontPatch&)> set) {
    ParagraphFontPatch patch;
    set(patch);
    return patch;
}

// Size is in EMU and is written as hundredths of a point: 2400 * 127 gives sz="2400", and 100
// truncates to sz="0". Attributes come out in the order b, i, u, sz, lang whatever order they were
// set in. Setting a member to an empty optional removes that attribute and still counts. New
// a:defRPr goes before a:extLst, and a new fill goes after a:ln and before a:latin.
TEST(ParagraphFontProperties, DefaultRunPropertiesCreatedOrEdited) {
    const ParagraphFontPatch bold_24 = font_patch([](auto& p) {
        p.bold = true;
        p.size = 2400 * 127;
    });
    EXPECT_EQ(bold_24.set_count(), 2u);
    expect_edits({
        {"a patch that sets nothing still writes properties with empty defaults, counting 0",
         "<a:p>" + text_run + "</a:p>", font({}), "<a:p><a:pPr><a:defRPr/></a:pPr>" + text_run + "</a:p>", 0},
        {"self-closing paragraph properties gain the defaults", "<a:p><a:pPr algn=\"l\"/>" + text_run + "</a:p>",
         font(bold_24), "<a:p><a:pPr algn=\"l\"><a:defRPr b=\"1\" sz=\"2400\"/></a:pPr>" + text_run + "</a:p>", 2},
        {"attributes in the order b, i, u, sz, lang", "<a:p></a:p>",
         font(font_patch([](auto& p) {
             p.language_id = "de-DE";
             p.underline = false;
             p.italic = true;
             p.size = 100;
         })),
         "<a:p><a:pPr><a:defRPr i=\"1\" u=\"none\" sz=\"0\" lang=\"de-DE\"/></a:pPr></a:p>", 4},
        {"existing defaults edited, their attributes kept or removed",
         "<a:p><a:pPr><a:defRPr lang=\"en\" b=\"1\" u=\"sng\"/></a:pPr></a:p>",
         font(font_patch([](auto& p) {
             p.bold = std::optional<bool>();
             p.underline = std::optional<bool>();
             p.language_id = std::optional<std::string>();
         })),
         "<a:p><a:pPr><a:defRPr/></a:pPr></a:p>", 3},
        {"new defaults go before the extension list of existing properties",
         "<a:p><a:pPr marL=\"1\"><a:buNone/><a:extLst><a:ext uri=\"{x}\"/></a:extLst></a:pPr>" + text_run + "</a:p>",
         font(font_patch([](auto& p) { p.name = "Arial"; })),
         "<a:p><a:pPr marL=\"1\"><a:buNone/><a:defRPr><a:latin typeface=\"Arial\"/></a:defRPr>"
         "<a:extLst><a:ext uri=\"{x}\"/></a:extLst></a:pPr>" + text_run + "</a:p>", 1},
        {"a colour goes between the outline and the font of existing defaults",
         "<a:p><a:pPr><a:defRPr><a:ln/><a:latin typeface=\"X\"/></a:defRPr></a:pPr></a:p>",
         font(font_patch([](auto& p) { p.color = "0000FF"; })),
         "<a:p><a:pPr><a:defRPr><a:ln/><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
         "<a:latin typeface=\"X\"/></a:defRPr></a:pPr></a:p>", 1},
    });
}

// A colour replaces any fill with a solidFill around an srgbClr and takes priority over the fill
// type. "background" writes a:noFill, and "solid" writes an empty a:solidFill. Any other type only
// removes the existing fills. Each set member counts, so colour plus fill type counts 2.
TEST(ParagraphFontProperties, FillTypeAndColour) {
    const std::string solid_defaults =
        "<a:p><a:pPr><a:defRPr sz=\"1\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin/></a:defRPr></a:pPr></a:p>";
    expect_edits({
        {"background replaces the solid fill by no fill", solid_defaults,
         font(font_patch([](auto& p) { p.fill_type = "background"; })),
         "<a:p><a:pPr><a:defRPr sz=\"1\"><a:noFill/><a:latin/></a:defRPr></a:pPr></a:p>", 1},
        {"a colour wins over the fill type", solid_defaults, font(font_patch([](auto& p) {
             p.fill_type = "background";
             p.color = "ABCDEF";
         })),
         "<a:p><a:pPr><a:defRPr sz=\"1\"><a:solidFill><a:srgbClr val=\"ABCDEF\"/></a:solidFill><a:latin/>"
         "</a:defRPr></a:pPr></a:p>", 2},
        {"solid gives an empty solid fill", "<a:p><a:pPr><a:defRPr><a:gradFill/></a:defRPr></a:pPr></a:p>",
         font(font_patch([](auto& p) { p.fill_type = "solid"; })),
         "<a:p><a:pPr><a:defRPr><a:solidFill/></a:defRPr></a:pPr></a:p>", 1},
        {"colour none and solid: the fill type decides", solid_defaults, font(font_patch([](auto& p) {
             p.color = std::optional<std::string>();
             p.fill_type = "solid";
         })),
         "<a:p><a:pPr><a:defRPr sz=\"1\"><a:solidFill/><a:latin/></a:defRPr></a:pPr></a:p>", 2},
        {"another fill type only removes fills", solid_defaults,
         font(font_patch([](auto& p) { p.fill_type = "pattern"; })),
         "<a:p><a:pPr><a:defRPr sz=\"1\"><a:latin/></a:defRPr></a:pPr></a:p>", 1},
        {"name none removes the font", solid_defaults, font(font_patch([](auto& p) { p.name = std::optional<std::string>(); })),
         "<a:p><a:pPr><a:defRPr sz=\"1\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill></a:defRPr></a:pPr></a:p>", 1},
    });
}

// Each text member of the font patch is checked on its own. Here each one carries U+001F.
TEST(ParagraphFontProperties, RefusesForbiddenCallerText) {
    struct Refusal {
        std::string name;
        ParagraphFontPatch patch;
    };
    for (const Refusal& r : std::vector<Refusal>{
             {"name", font_patch([](auto& p) { p.name = "\x1f"; })},
             {"colour", font_patch([](auto& p) { p.color = "\x1f"; })},
             {"fill type", font_patch([](auto& p) { p.fill_type = "\x1f"; })},
             {"language", font_patch([](auto& p) { p.language_id = "\x1f"; })},
         }) {
        // Applied to unparseable input, so the error can only come from the check done before
        // reading.
        EXPECT_EQ(error_text(font(r.patch)("<unclosed")),
                  "invalid input: text contains a character that XML does not allow: U+001F")
            << r.name;
    }
}

}  // namespace
}  // namespace zandrel
