/*
 * Tests apply_text_property_changes, which takes one kind of text properties element, its markup
 * and a TextPropertyChanges, and returns the edited markup. The changes hold attribute edits (a
 * value sets, nullopt removes), child elements to place by local name with their markup and
 * optional nested changes, and child names whose places are cleared. expect_edits compares exact
 * strings, so whitespace, prefixes and trailing text are part of each expectation. Cases cover the
 * child order of each element kind, alternatives that share one place (fills, auto-fits), dropping
 * of duplicates, nested edits of an existing child, and the errors for malformed markup and names
 * the element does not allow.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text_property_edit.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;
using Element = TextPropertyElement;

// One edit: the element kind, the markup, the changes, and the exact markup expected back.
struct Case {
    std::string name;
    Element element;
    std::string input;
    TextPropertyChanges changes;
    std::string expected;
};

// ASSERT returns from this function, so a failed call stops the remaining cases.
void expect_edits(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto result = apply_text_property_changes(c.element, c.input, c.changes);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().display();
        EXPECT_EQ(*result, c.expected) << c.name;
    }
}

const std::string red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
const std::string arial = "<a:latin typeface=\"Arial\"/>";

// Existing attributes are replaced where they stand and new ones go at the end, as sz after b
// shows. A new child lands after the child that precedes it in the element's order, with unknown
// children and comments left where they were.
TEST(TextPropertyEdit, AttributesAndChildrenGoInPlace) {
    expect_edits({
        {"attributes set, replaced and removed, children untouched", Element::RunProperties,
         "<a:rPr lang=\"en-US\" b=\"0\" i=\"1\"><a:latin typeface=\"X\"/></a:rPr>",
         {{{"b", "1"}, {"i", std::nullopt}, {"sz", "2400"}}, {}, {}},
         "<a:rPr lang=\"en-US\" b=\"1\" sz=\"2400\"><a:latin typeface=\"X\"/></a:rPr>"},
        {"self-closing element gains an end tag", Element::RunProperties, "<a:rPr lang=\"en-US\"/>",
         {{{"u", "sng"}}, {{"solidFill", red}}, {}}, "<a:rPr lang=\"en-US\" u=\"sng\">" + red + "</a:rPr>"},
        {"self-closing element without new children stays self-closing", Element::RunProperties,
         "<a:rPr b=\"1\"/>", {{{"b", std::nullopt}}, {}, {}}, "<a:rPr/>"},
        {"fill after the line, before the font", Element::RunProperties,
         "<a:rPr><a:ln w=\"1\"/><a:latin typeface=\"X\"/></a:rPr>", {{}, {{"solidFill", red}}, {}},
         "<a:rPr><a:ln w=\"1\"/>" + red + "<a:latin typeface=\"X\"/></a:rPr>"},
        {"a new fill takes another fill's place; a new child follows the one before it directly",
         Element::RunProperties,
         "<a:rPr>\n  <a:gradFill><a:gsLst/></a:gradFill>\n  <a:ea typeface=\"Y\"/>\n</a:rPr>",
         {{}, {{"solidFill", red}, {"latin", arial}}, {}},
         "<a:rPr>\n  " + red + arial + "\n  <a:ea typeface=\"Y\"/>\n</a:rPr>"},
        {"unknown children and comments keep their place", Element::RunProperties,
         "<a:defRPr><a:solidFill/><!-- c --><x:ext/></a:defRPr>", {{}, {{"latin", arial}}, {}},
         "<a:defRPr><a:solidFill/><!-- c --><x:ext/>" + arial + "</a:defRPr>"},
        {"another prefix and the text after the element are kept", Element::RunProperties,
         "<d:endParaRPr sz=\"1\"><d:latin/></d:endParaRPr>tail", {{}, {{"ln", "<d:ln/>"}}, {}},
         "<d:endParaRPr sz=\"1\"><d:ln/><d:latin/></d:endParaRPr>tail"},
    });
}

// Each element kind has its own child order: a new spcBef goes between lnSpc and spcAft, lnSpc
// before the bullet children, defRPr before extLst, and an auto-fit after prstTxWarp.
TEST(TextPropertyEdit, ParagraphAndBodyPropertiesFollowTheirOwnOrder) {
    expect_edits({
        {"spacing before goes between line spacing and space after", Element::ParagraphProperties,
         "<a:pPr><a:lnSpc/><a:spcAft/><a:buNone/></a:pPr>", {{}, {{"spcBef", "<a:spcBef/>"}}, {}},
         "<a:pPr><a:lnSpc/><a:spcBef/><a:spcAft/><a:buNone/></a:pPr>"},
        {"line spacing goes before the bullets", Element::ParagraphProperties,
         "<a:pPr algn=\"l\"><a:buFont typeface=\"+mj-lt\"/><a:buChar char=\"-\"/></a:pPr>",
         {{{"algn", "ctr"}}, {{"lnSpc", "<a:lnSpc/>"}}, {}},
         "<a:pPr algn=\"ctr\"><a:lnSpc/><a:buFont typeface=\"+mj-lt\"/><a:buChar char=\"-\"/></a:pPr>"},
        {"default run properties go before the extension list", Element::ParagraphProperties,
         "<a:pPr><a:tabLst/><a:extLst><a:ext uri=\"u\"/></a:extLst></a:pPr>",
         {{}, {{"defRPr", "<a:defRPr b=\"1\"/>"}}, {}},
         "<a:pPr><a:tabLst/><a:defRPr b=\"1\"/><a:extLst><a:ext uri=\"u\"/></a:extLst></a:pPr>"},
        {"auto-fit goes after the text warp", Element::BodyProperties,
         "<a:bodyPr wrap=\"square\"><a:prstTxWarp prst=\"textNoShape\"/><a:scene3d/></a:bodyPr>",
         {{}, {{"normAutofit", "<a:normAutofit/>"}}, {}},
         "<a:bodyPr wrap=\"square\"><a:prstTxWarp prst=\"textNoShape\"/><a:normAutofit/><a:scene3d/></a:bodyPr>"},
        {"another auto-fit is replaced in place", Element::BodyProperties,
         "<a:bodyPr><a:prstTxWarp/><a:spAutoFit/><a:scene3d/></a:bodyPr>",
         {{}, {{"noAutofit", "<a:noAutofit/>"}}, {}},
         "<a:bodyPr><a:prstTxWarp/><a:noAutofit/><a:scene3d/></a:bodyPr>"},
    });
}

// Clearing "solidFill" removes every fill kind in that place along with the whitespace before it.
// A child placed where several alternatives exist replaces the first and drops the rest. Clearing
// and setting the same place leaves only the new child.
TEST(TextPropertyEdit, ClearedPlacesAndDuplicatesAreDropped) {
    expect_edits({
        {"every fill dropped, whatever its kind, with the whitespace before it", Element::RunProperties,
         "<a:rPr>\n <a:ln/>\n <a:noFill/>\n <a:gradFill><a:gsLst/></a:gradFill>\n <a:latin/>\n</a:rPr>",
         {{}, {}, {"solidFill"}}, "<a:rPr>\n <a:ln/>\n <a:latin/>\n</a:rPr>"},
        {"every latin dropped; nothing else", Element::RunProperties,
         "<a:rPr><a:latin typeface=\"A\"/><a:ea/><a:latin typeface=\"B\"></a:latin></a:rPr>",
         {{}, {}, {"latin"}}, "<a:rPr><a:ea/></a:rPr>"},
        {"clearing what is not there changes nothing", Element::RunProperties, "<a:rPr b=\"1\"/>",
         {{}, {}, {"latin", "solidFill"}}, "<a:rPr b=\"1\"/>"},
        {"a start-tag element emptied keeps its end tag", Element::BodyProperties,
         "<a:bodyPr><a:normAutofit fontScale=\"90000\"/></a:bodyPr>", {{}, {}, {"spAutoFit"}},
         "<a:bodyPr></a:bodyPr>"},
        {"only the spacing of the cleared kind goes", Element::ParagraphProperties,
         "<a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef/></a:pPr>", {{}, {}, {"lnSpc"}},
         "<a:pPr><a:spcBef/></a:pPr>"},
        {"a new child replaces the first in its place and the others go", Element::RunProperties,
         "<a:rPr><a:noFill/><a:gradFill/><a:solidFill/><a:latin/></a:rPr>", {{}, {{"solidFill", red}}, {}},
         "<a:rPr>" + red + "<a:latin/></a:rPr>"},
        {"a cleared place that also gets a new child ends with the new child", Element::RunProperties,
         "<a:rPr><a:latin typeface=\"A\"/><a:cs/></a:rPr>", {{}, {{"latin", arial}}, {"latin"}},
         "<a:rPr>" + arial + "<a:cs/></a:rPr>"},
    });
}

TEST(TextPropertyEdit, ChildEditedInItsPlaceOrCreated) {
    // Nested changes for a placed child apply to the existing child when there is one, otherwise
    // to the given markup.
    const auto bold_arial = std::make_shared<const TextPropertyChanges>(
        TextPropertyChanges{{{"b", "1"}}, {{"latin", arial}}, {}});
    // For example, the existing defRPr sz="1200" gains b="1" after its attributes, and latin goes
    // between solidFill and ea; a second defRPr is dropped.
    expect_edits({
        {"existing default run properties edited, their children kept in order",
         Element::ParagraphProperties,
         "<a:pPr><a:defRPr sz=\"1200\"><a:solidFill/><a:ea/></a:defRPr><a:extLst/></a:pPr>",
         {{}, {{"defRPr", "<a:defRPr/>", bold_arial}}, {}},
         "<a:pPr><a:defRPr sz=\"1200\" b=\"1\"><a:solidFill/>" + arial + "<a:ea/></a:defRPr><a:extLst/></a:pPr>"},
        {"created from the given markup before the extension list", Element::ParagraphProperties,
         "<a:pPr algn=\"l\"><a:buNone/><a:extLst/></a:pPr>", {{}, {{"defRPr", "<a:defRPr/>", bold_arial}}, {}},
         "<a:pPr algn=\"l\"><a:buNone/><a:defRPr b=\"1\">" + arial + "</a:defRPr><a:extLst/></a:pPr>"},
        {"a second default run properties element goes", Element::ParagraphProperties,
         "<a:pPr><a:defRPr/><a:defRPr i=\"1\"/></a:pPr>", {{}, {{"defRPr", "<a:defRPr/>", bold_arial}}, {}},
         "<a:pPr><a:defRPr b=\"1\">" + arial + "</a:defRPr></a:pPr>"},
    });
}

TEST(TextPropertyEdit, RefusesMalformedMarkupAndUnknownChildren) {
    const auto run = Element::RunProperties;
    // The markup must open with an element at its first byte; leading text or even a space is
    // refused.
    EXPECT_EQ(error_text(apply_text_property_changes(run, "text", {})),
              "invalid input: text properties markup does not start with an element");
    EXPECT_EQ(error_text(apply_text_property_changes(run, " <a:rPr/>", {})),
              "invalid input: text properties markup does not start with an element");
    // A leading end tag fails in the reader with offset 0.
    EXPECT_EQ(error_text(apply_text_property_changes(run, "</a:rPr>", {})),
              "xml error: unmatched end tag </a:rPr> at offset 0");
    // Input that ends after the start tag or after a child fails as unexpected end of XML.
    for (const char* truncated : {"<a:rPr><a:ln>", "<a:rPr><a:ln/>"}) {
        EXPECT_EQ(error_text(apply_text_property_changes(run, truncated, {})),
                  "xml text decode error: unexpected end of XML in text properties")
            << truncated;
    }
    // Child names are checked against the element kind: lnSpc has no place in rPr and latin none
    // in bodyPr.
    EXPECT_EQ(error_text(apply_text_property_changes(run, "<a:rPr/>", {{}, {{"lnSpc", "<a:lnSpc/>"}}, {}})),
              "invalid input: a:rPr has no child named 'lnSpc'");
    EXPECT_EQ(error_text(apply_text_property_changes(Element::BodyProperties, "<a:bodyPr/>", {{}, {}, {"latin"}})),
              "invalid input: a:bodyPr has no child named 'latin'");
    // Nested changes are accepted only for children that are themselves properties elements, even
    // when the changes are empty.
    const auto nothing = std::make_shared<const TextPropertyChanges>();
    EXPECT_EQ(error_text(apply_text_property_changes(Element::ParagraphProperties, "<a:pPr/>",
                                                     {{}, {{"tabLst", "<a:tabLst/>", nothing}}, {}})),
              "invalid input: 'tabLst' is not a text properties element");
}

}  // namespace
}  // namespace zandrel
