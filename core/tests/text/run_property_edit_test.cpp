/*
 * Tests apply_run_property_changes, which takes markup starting with one run-properties element
 * (a:rPr, a:defRPr, a:endParaRPr or another prefix) and a set of attribute and child changes, and
 * returns the rewritten markup. Attributes are replaced in place, removed or appended. Children
 * are inserted in schema order, replacing an element of the same slot, while whitespace, comments,
 * unknown children and trailing text keep their place. Markup that does not start with an element,
 * cut-off markup and child names the element does not allow are refused.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_property_edit.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;

TEST(RunPropertyEdit, AttributesAndChildrenGoInPlace) {
    struct Case {
        std::string name;
        std::string input;
        // Written as two lists: attribute name with an optional value, where empty removes, and
        // child local name with the markup to insert.
        RunPropertyChanges changes;
        std::string expected;
    };
    const std::string red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
    const std::string arial = "<a:latin typeface=\"Arial\"/>";
    for (const Case& c : std::vector<Case>{
             {"attributes set, replaced and removed, children untouched",
              "<a:rPr lang=\"en-US\" b=\"0\" i=\"1\"><a:latin typeface=\"X\"/></a:rPr>",
              {{{"b", "1"}, {"i", std::nullopt}, {"sz", "2400"}}, {}},
              "<a:rPr lang=\"en-US\" b=\"1\" sz=\"2400\"><a:latin typeface=\"X\"/></a:rPr>"},
             {"self-closing element gains an end tag",
              "<a:rPr lang=\"en-US\"/>", {{{"u", "sng"}}, {{"solidFill", red}}},
              "<a:rPr lang=\"en-US\" u=\"sng\">" + red + "</a:rPr>"},
             {"self-closing element without new children stays self-closing",
              "<a:rPr b=\"1\"/>", {{{"b", std::nullopt}}, {}}, "<a:rPr/>"},
             {"fill after the line, before the font",
              "<a:rPr><a:ln w=\"1\"/><a:latin typeface=\"X\"/></a:rPr>", {{}, {{"solidFill", red}}},
              "<a:rPr><a:ln w=\"1\"/>" + red + "<a:latin typeface=\"X\"/></a:rPr>"},
             {"a new fill takes another fill's place; a new child follows the one before it directly",
              "<a:rPr>\n  <a:gradFill><a:gsLst/></a:gradFill>\n  <a:ea typeface=\"Y\"/>\n</a:rPr>",
              {{}, {{"solidFill", red}, {"latin", arial}}},
              "<a:rPr>\n  " + red + arial + "\n  <a:ea typeface=\"Y\"/>\n</a:rPr>"},
             {"unknown children and comments keep their place",
              "<a:defRPr><a:solidFill/><!-- c --><x:ext/></a:defRPr>", {{}, {{"latin", arial}}},
              "<a:defRPr><a:solidFill/><!-- c --><x:ext/>" + arial + "</a:defRPr>"},
             {"another prefix and the text after the element are kept",
              "<d:endParaRPr sz=\"1\"><d:latin/></d:endParaRPr>tail", {{}, {{"ln", "<d:ln/>"}}},
              "<d:endParaRPr sz=\"1\"><d:ln/><d:latin/></d:endParaRPr>tail"},
         }) {
        // The error is printed with the case name when the result is not ok.
        auto result = apply_run_property_changes(c.input, c.changes);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.error().display();
        EXPECT_EQ(*result, c.expected) << c.name;
    }
}

TEST(RunPropertyEdit, RefusesMalformedMarkupAndUnknownChildren) {
    EXPECT_EQ(error_text(apply_run_property_changes("text", {})),
              "invalid input: run properties markup does not start with an element");
    EXPECT_EQ(error_text(apply_run_property_changes(" <a:rPr/>", {})),
              "invalid input: run properties markup does not start with an element");
    EXPECT_EQ(error_text(apply_run_property_changes("</a:rPr>", {})),
              "xml error: unmatched end tag </a:rPr> at offset 0");
    // Both inputs lack the closing tag of the properties element, whether the inner a:ln is open
    // or self-closing.
    for (const char* truncated : {"<a:rPr><a:ln>", "<a:rPr><a:ln/>"}) {
        EXPECT_EQ(error_text(apply_run_property_changes(truncated, {})),
                  "xml text decode error: unexpected end of XML in run properties")
            << truncated;
    }
    // The child name is checked against what the element allows, and the message names the element
    // with its prefix.
    EXPECT_EQ(error_text(apply_run_property_changes("<a:rPr/>", {{}, {{"lnSpc", "<a:lnSpc/>"}}})),
              "invalid input: a:rPr has no child named 'lnSpc'");
}

}  // namespace
}  // namespace zandrel
