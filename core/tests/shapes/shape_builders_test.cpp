/*
 * Tests the XML builders for new shapes: auto shapes, text boxes, connectors, freeforms and
 * groups. The first test pins each builder's complete output, and the rest isolate single rules:
 * how the name number follows from the id, how text becomes paragraphs, which text is refused and
 * which error is reported first, plus adjustment guides, connector transform and glue, freeform
 * paths and size limits. Builders that return a Result are unwrapped through built, which records
 * a failure and hands back an empty string so the later comparisons fail visibly. Every expected
 * string uses the p: and a: prefixes.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_builders.hpp"
#include "text_test_support.hpp"
#include "xml_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;
using testing::expect_well_formed;

constexpr std::uint64_t max_unsigned = std::numeric_limits<std::uint64_t>::max();
// Style block written for auto shapes and freeforms. The connector block below differs in its
// line, fill and effect indices and in using tx1 instead of lt1 for the font colour.
const std::string filled_style =
    "<p:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"3\"><a:schemeClr "
    "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef "
    "idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>";
const std::string connector_style =
    "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"0\"><a:schemeClr "
    "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef "
    "idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef></p:style>";
// centred_empty is the body paragraph that auto shapes and freeforms get when no text is given.
// two_lines is what the text "a\nb" produces.
const std::string centred_empty = "<a:p><a:pPr algn=\"ctr\"/></a:p>";
const std::string two_lines = "<a:p><a:r><a:t>a</a:t></a:r></a:p><a:p><a:r><a:t>b</a:t></a:r></a:p>";
// A single close operation is the smallest path accepted. It is used wherever the path itself does
// not matter.
const std::vector<FreeformPathOperation> one_close = {{FreeformPathOperation::Type::Close, 0, 0}};

// A failed Result records its error message and yields an empty string, so the test keeps running
// and the following equality checks report the difference.
std::string built(const Result<std::string>& xml) {
    EXPECT_TRUE(xml.ok()) << xml.error().display();
    return xml.ok() ? *xml : std::string();
}

TEST(ShapeBuilders, TemplatesWithoutTextOrGuides) {
    // The name is the given base followed by id minus one, giving "Rectangle 2" for id 3. An empty
    // guide list still writes avLst with separate open and close tags, while the text box writes
    // the self-closing form.
    const std::string auto_shape = built(auto_shape_xml(3, "Rectangle", "rect", Rect{0, 0, 100, 200}, std::nullopt, {}));
    EXPECT_EQ(auto_shape,
              "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Rectangle 2\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
              "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100\" cy=\"200\"/></a:xfrm>"
              "<a:prstGeom prst=\"rect\"><a:avLst></a:avLst></a:prstGeom></p:spPr>" +
                  filled_style +
                  "<p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/></a:p>"
                  "</p:txBody></p:sp>");

    const std::string text_box = built(text_box_shape_xml(5, Rect{1, 2, 3, 4}, std::nullopt));
    EXPECT_EQ(text_box,
              "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"TextBox 4\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
              "<p:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></a:xfrm><a:prstGeom "
              "prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>"
              "<p:txBody><a:bodyPr wrap=\"none\"><a:spAutoFit/></a:bodyPr><a:lstStyle/><a:p/></p:txBody></p:sp>");

    // The connector runs from (100,200) to (50,50). The offset is the smaller corner (50,50), the
    // extent is the distance on each axis (50,150), and both flips are set because the end lies
    // left of and above the begin. Connection{2, 1} becomes stCxn id 2 idx 1.
    const std::string connector = built(connector_shape_xml(
        7, "bentConnector3", ConnectorEnds{{100, 200}, {50, 50}}, Connection{2, 1}, Connection{3, 4}));
    EXPECT_EQ(connector,
              "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"7\" name=\"Connector 6\"/><p:cNvCxnSpPr><a:stCxn id=\"2\" "
              "idx=\"1\"/><a:endCxn id=\"3\" idx=\"4\"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr>"
              "<p:spPr><a:xfrm flipH=\"1\" flipV=\"1\"><a:off x=\"50\" y=\"50\"/><a:ext cx=\"50\" cy=\"150\"/>"
              "</a:xfrm><a:prstGeom prst=\"bentConnector3\"><a:avLst/></a:prstGeom></p:spPr>" +
                  connector_style + "</p:cxnSp>");

    const std::vector<FreeformPathOperation> triangle = {{FreeformPathOperation::Type::MoveTo, 0, 0},
                                                         {FreeformPathOperation::Type::LineTo, 100, 0},
                                                         {FreeformPathOperation::Type::LineTo, 50, 100},
                                                         {FreeformPathOperation::Type::Close, 0, 0}};
    // The offset may be negative. The path's own size of 100 by 100 is written independently of
    // the 300 by 400 extent, and each operation is written in the order given inside a custGeom
    // with empty guide lists.
    const std::string freeform =
        built(freeform_shape_xml(9, SignedRect{-10, 20, 300, 400}, 100, 100, triangle, std::nullopt));
    EXPECT_EQ(freeform,
              "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"Freeform 8\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
              "<p:spPr><a:xfrm><a:off x=\"-10\" y=\"20\"/><a:ext cx=\"300\" cy=\"400\"/></a:xfrm>"
              "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/>"
              "<a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt "
              "x=\"100\" y=\"0\"/></a:lnTo><a:lnTo><a:pt x=\"50\" y=\"100\"/></a:lnTo><a:close/></a:path>"
              "</a:pathLst></a:custGeom></p:spPr>" +
                  filled_style +
                  "<p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/></a:p>"
                  "</p:txBody></p:sp>");

    // The group builders return a plain string rather than a Result, and the group's transform is
    // always all zeros.
    const std::string empty_group = empty_group_shape_xml(4);
    EXPECT_EQ(empty_group,
              "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"4\" name=\"Group 3\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
              "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
              "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr></p:grpSp>");

    // The child string is placed verbatim right after grpSpPr and before the group's closing tag.
    const std::string group = group_shape_with_child_xml(9, text_box);
    EXPECT_EQ(group,
              "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"Group 8\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
              "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
              "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>" +
                  text_box + "</p:grpSp>");

    // Each full output must also parse as well-formed XML.
    for (const std::string& xml : {auto_shape, text_box, connector, freeform, empty_group, group})
        expect_well_formed(xml);
}

// Every builder uses the same numbering rule: id minus one, except that id 0 gives 0 instead of
// wrapping. The highest id therefore gives 18446744073709551614.
TEST(ShapeBuilders, NameNumberIsTheIdMinusOneAndZeroForZero) {
    struct Case {
        std::uint64_t id;
        std::string number;
    };
    for (const Case& c : {Case{0, "0"}, Case{1, "0"}, Case{2, "1"}, Case{5, "4"},
                          Case{max_unsigned, "18446744073709551614"}}) {
        const std::string id = std::to_string(c.id);
        // The cNvPr element expected for a given base name and this case's id.
        const auto properties = [&](const std::string& prefix) {
            return "<p:cNvPr id=\"" + id + "\" name=\"" + prefix + " " + c.number + "\"/>";
        };
        const std::vector<std::pair<std::string, std::string>> shapes = {
            {"Oval", built(auto_shape_xml(c.id, "Oval", "ellipse", Rect{}, std::nullopt, {}))},
            {"TextBox", built(text_box_shape_xml(c.id, Rect{}, std::nullopt))},
            {"Connector", built(connector_shape_xml(c.id, "line", ConnectorEnds{}, std::nullopt, std::nullopt))},
            {"Freeform", built(freeform_shape_xml(c.id, SignedRect{}, 0, 0, one_close, std::nullopt))},
            {"Group", empty_group_shape_xml(c.id)},
            {"Group", group_shape_with_child_xml(c.id, "<p:sp/>")},
        };
        for (const auto& [prefix, xml] : shapes)
            EXPECT_NE(xml.find(properties(prefix)), std::string::npos) << c.id << " " << xml;
    }
}

// No text gives the default body: the centred empty paragraph for filled shapes, and a bare <a:p/>
// for the text box. An empty string differs from no text and gives one paragraph holding an empty
// run. Each "\n" starts a new paragraph, and '<' and '&' are escaped.
TEST(ShapeBuilders, TextGivesOneParagraphPerLineElseTheDefaultBody) {
    struct Case {
        std::optional<std::string> text;
        std::string filled_shape_paragraphs;  // auto shapes and freeform shapes
        std::string text_box_paragraphs;
    };
    for (const Case& c : {
             Case{std::nullopt, centred_empty, "<a:p/>"},
             Case{"", "<a:p><a:r><a:t></a:t></a:r></a:p>", "<a:p><a:r><a:t></a:t></a:r></a:p>"},
             Case{"a\nb", two_lines, two_lines},
             Case{"x<&", "<a:p><a:r><a:t>x&lt;&amp;</a:t></a:r></a:p>", "<a:p><a:r><a:t>x&lt;&amp;</a:t></a:r></a:p>"},
         }) {
        const std::string label = c.text ? "\"" + *c.text + "\"" : "no text";
        const std::string auto_shape = built(auto_shape_xml(2, "Rectangle", "rect", Rect{}, c.text, {}));
        const std::string freeform = built(freeform_shape_xml(2, SignedRect{}, 1, 1, one_close, c.text));
        const std::string text_box = built(text_box_shape_xml(2, Rect{}, c.text));
        // Only the end of each shape is compared, from lstStyle through the closing tags, so the
        // body properties that differ per builder do not matter here.
        const std::string filled_body = "<a:lstStyle/>" + c.filled_shape_paragraphs + "</p:txBody></p:sp>";
        EXPECT_TRUE(auto_shape.ends_with(filled_body)) << label << "\n" << auto_shape;
        EXPECT_TRUE(freeform.ends_with(filled_body)) << label << "\n" << freeform;
        EXPECT_TRUE(text_box.ends_with("<a:lstStyle/>" + c.text_box_paragraphs + "</p:txBody></p:sp>"))
            << label << "\n"
            << text_box;
    }
}

TEST(ShapeBuilders, TextThatXmlCannotHoldIsRefused) {
    struct Case {
        std::string text;
        std::string expected;
    };
    for (const Case& c : {
             // the paragraph builder's error comes back unchanged
             Case{"bad \xC0\xAF", "xml text decode error: paragraph text is not valid UTF-8"},
             // valid UTF-8, but no XML parser would read the slide back
             Case{"a\x01", "invalid input: text contains a character that XML does not allow: U+0001"},
             Case{"\xEF\xBF\xBF", "invalid input: text contains a character that XML does not allow: U+FFFF"},
         }) {
        // All three builders that take text must refuse it with the same message.
        const std::optional<std::string> text = c.text;
        EXPECT_EQ(error_text(auto_shape_xml(2, "Rectangle", "rect", Rect{}, text, {})), c.expected);
        EXPECT_EQ(error_text(freeform_shape_xml(2, SignedRect{}, 1, 1, one_close, text)), c.expected);
        EXPECT_EQ(error_text(text_box_shape_xml(2, Rect{}, text)), c.expected);
    }
    // tab, line feed and carriage return are text like any other
    EXPECT_TRUE(text_box_shape_xml(2, Rect{}, std::string("\t\r\n")).ok());
}

// The order of the checks is fixed by which message wins. For auto shapes it is preset geometry,
// then text, then guides. For freeforms it is an empty operation list, then the extent (cy here,
// since cx is 0), then the path size, then text. The connector preset straightConnector1 is
// refused, while "rect" is an accepted auto shape preset and "rectangle" is not.
TEST(ShapeBuilders, FirstErrorWins) {
    const std::optional<std::string> bad_text = std::string("\x01");
    const std::vector<AdjustmentGuide> bad_guides = {{"1adj", 0}};
    EXPECT_EQ(error_text(auto_shape_xml(2, "Rectangle", "rectangle", Rect{}, bad_text, bad_guides)),
              "invalid input: unsupported auto shape preset geometry: rectangle");
    EXPECT_EQ(error_text(auto_shape_xml(2, "Rectangle", "rect", Rect{}, bad_text, bad_guides)),
              "invalid input: text contains a character that XML does not allow: U+0001");
    EXPECT_EQ(error_text(auto_shape_xml(2, "Rectangle", "rect", Rect{}, std::nullopt, bad_guides)),
              "invalid input: adjustment guide name is not valid: 1adj");
    EXPECT_EQ(error_text(freeform_shape_xml(2, SignedRect{0, 0, -1, -1}, -1, -1, {}, bad_text)),
              "invalid input: freeform shape requires at least one path operation");
    EXPECT_EQ(error_text(freeform_shape_xml(2, SignedRect{0, 0, 0, -1}, -1, -1, one_close, bad_text)),
              "invalid input: cy_emu -1 is outside the range 0 to 27273042316900");
    EXPECT_EQ(error_text(freeform_shape_xml(2, SignedRect{}, 0, -1, one_close, bad_text)),
              "invalid input: path_h -1 is outside the range 0 to 27273042316900");
    EXPECT_EQ(error_text(connector_shape_xml(2, "straightConnector1", ConnectorEnds{}, Connection{}, Connection{})),
              "invalid input: unsupported connector preset geometry: straightConnector1");
}

TEST(ShapeBuilders, GuidesInOrderWithXmlNames) {
    // Each guide becomes <a:gd name="..." fmla="val N"/> in list order. Names may contain a colon,
    // an underscore, a digit after the first character and a dot.
    const std::vector<AdjustmentGuide> guides = {{"adj1", 10000}, {"adj2", -5}, {"ns:x_1.b", 0}};
    const std::string elements =
        "<a:gd name=\"adj1\" fmla=\"val 10000\"/><a:gd name=\"adj2\" fmla=\"val -5\"/>"
        "<a:gd name=\"ns:x_1.b\" fmla=\"val 0\"/>";
    EXPECT_EQ(built(adjustment_guides_xml(guides)), elements);
    // An empty guide list produces an empty string rather than an error.
    EXPECT_EQ(built(adjustment_guides_xml({})), "");
    const std::string shape = built(auto_shape_xml(2, "Rounded Rectangle", "roundRect", Rect{}, std::nullopt, guides));
    EXPECT_NE(shape.find("<a:prstGeom prst=\"roundRect\"><a:avLst>" + elements + "</a:avLst></a:prstGeom>"),
              std::string::npos)
        << shape;
    // The int64 extremes are written in full, and the lowest value is not negated.
    const std::vector<AdjustmentGuide> extremes = {{"lo", std::numeric_limits<std::int64_t>::min()},
                                                   {"hi", std::numeric_limits<std::int64_t>::max()}};
    EXPECT_EQ(built(adjustment_guides_xml(extremes)),
              "<a:gd name=\"lo\" fmla=\"val -9223372036854775808\"/>"
              "<a:gd name=\"hi\" fmla=\"val 9223372036854775807\"/>");

    // Refused names: ones containing a quote, '<', a space or '&', one starting with a digit, and
    // the empty name.
    for (const std::string& name : {std::string("a\"b"), std::string("<x"), std::string("1adj"), std::string(""),
                                    std::string("a b"), std::string("a&b")}) {
        // the first bad name is reported, wherever it stands
        const std::vector<AdjustmentGuide> with_bad = {{"adj", 1}, {name, 2}, {"also bad", 3}};
        const std::string expected = "invalid input: adjustment guide name is not valid: " + name;
        // The same refusal must come from the standalone check, the guide builder and the auto
        // shape builder.
        EXPECT_EQ(error_text(check_adjustment_guides(with_bad)), expected);
        EXPECT_EQ(error_text(adjustment_guides_xml(with_bad)), expected);
        EXPECT_EQ(error_text(auto_shape_xml(2, "Rectangle", "rect", Rect{}, std::nullopt, with_bad)), expected);
    }
}

// The offset on each axis is the smaller of the two ends, and the extent is their distance. flipH
// is set only when the end's x is less than the begin's, and flipV only when the end's y is less
// than the begin's. Equal coordinates never flip, so (5,10) to (5,0) sets only flipV and has cx 0.
TEST(ShapeBuilders, ConnectorTransformFromItsEnds) {
    struct Case {
        Point begin, end;
        std::string xfrm;  // start tag, offset and extent
    };
    const std::string max = std::to_string(max_unsigned);
    for (const Case& c : {
             Case{{100, 200}, {50, 50},
                  "<a:xfrm flipH=\"1\" flipV=\"1\"><a:off x=\"50\" y=\"50\"/><a:ext cx=\"50\" cy=\"150\"/>"},
             Case{{50, 50}, {100, 200}, "<a:xfrm><a:off x=\"50\" y=\"50\"/><a:ext cx=\"50\" cy=\"150\"/>"},
             Case{{7, 9}, {7, 9}, "<a:xfrm><a:off x=\"7\" y=\"9\"/><a:ext cx=\"0\" cy=\"0\"/>"},
             Case{{10, 0}, {0, 10}, "<a:xfrm flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"10\"/>"},
             Case{{0, 10}, {10, 0}, "<a:xfrm flipV=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"10\"/>"},
             Case{{5, 10}, {5, 0}, "<a:xfrm flipV=\"1\"><a:off x=\"5\" y=\"0\"/><a:ext cx=\"0\" cy=\"10\"/>"},
             // values near 2^64: the distances do not wrap
             Case{{max_unsigned, 0}, {0, max_unsigned},
                  "<a:xfrm flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + max + "\" cy=\"" + max + "\"/>"},
             Case{{max_unsigned - 1, max_unsigned}, {max_unsigned, max_unsigned - 1},
                  "<a:xfrm flipV=\"1\"><a:off x=\"" + std::to_string(max_unsigned - 1) + "\" y=\"" +
                      std::to_string(max_unsigned - 1) + "\"/><a:ext cx=\"1\" cy=\"1\"/>"},
         }) {
        const std::string xml =
            built(connector_shape_xml(2, "curvedConnector3", ConnectorEnds{c.begin, c.end}, std::nullopt, std::nullopt));
        EXPECT_NE(xml.find("<p:spPr>" + c.xfrm + "</a:xfrm><a:prstGeom prst=\"curvedConnector3\">"), std::string::npos)
            << c.xfrm << "\n"
            << xml;
    }
}

// glue_connection turns an end's Glue into the optional Connection the builder takes. A shape id
// with no site gives idx 0, and with both ends unglued the properties element is self-closing.
TEST(ShapeBuilders, ConnectorGlue) {
    struct Case {
        Glue begin, end;
        std::string properties;
    };
    for (const Case& c : {
             Case{{}, {}, "<p:cNvCxnSpPr/>"},
             Case{{3, std::nullopt}, {}, "<p:cNvCxnSpPr><a:stCxn id=\"3\" idx=\"0\"/></p:cNvCxnSpPr>"},
             // a site without a shape is no glue
             Case{{3, std::nullopt}, {std::nullopt, 2}, "<p:cNvCxnSpPr><a:stCxn id=\"3\" idx=\"0\"/></p:cNvCxnSpPr>"},
             Case{{std::nullopt, 1}, {8, 2}, "<p:cNvCxnSpPr><a:endCxn id=\"8\" idx=\"2\"/></p:cNvCxnSpPr>"},
             Case{{0, 0}, {max_unsigned, max_unsigned},
                  "<p:cNvCxnSpPr><a:stCxn id=\"0\" idx=\"0\"/><a:endCxn id=\"18446744073709551615\" "
                  "idx=\"18446744073709551615\"/></p:cNvCxnSpPr>"},
         }) {
        // Id 5 gives the name "Connector 4", and the glue elements must sit between cNvPr and
        // nvPr.
        const std::string xml = built(
            connector_shape_xml(5, "line", ConnectorEnds{}, glue_connection(c.begin), glue_connection(c.end)));
        EXPECT_NE(xml.find("<p:cNvPr id=\"5\" name=\"Connector 4\"/>" + c.properties + "<p:nvPr/>"),
                  std::string::npos)
            << c.properties << "\n"
            << xml;
    }
}

// Each operation is written as given. MoveTo becomes moveTo with a point, LineTo becomes lnTo with
// a point, and Close becomes close, dropping its coordinates. The path element carries the width
// and height passed in, here 10 and 20.
TEST(ShapeBuilders, FreeformPathsAsGiven) {
    using Type = FreeformPathOperation::Type;
    struct Case {
        std::vector<FreeformPathOperation> operations;
        std::string path;
    };
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (const Case& c : {
             Case{{{Type::MoveTo, 1, 2}}, "<a:moveTo><a:pt x=\"1\" y=\"2\"/></a:moveTo>"},
             Case{{{Type::LineTo, -3, -4}}, "<a:lnTo><a:pt x=\"-3\" y=\"-4\"/></a:lnTo>"},
             Case{{{Type::Close, 5, 6}}, "<a:close/>"},
             // no order is imposed: close first, twice, a line without a start
             Case{{{Type::Close, 0, 0}, {Type::LineTo, lowest, 0}, {Type::Close, 0, 0}},
                  "<a:close/><a:lnTo><a:pt x=\"-9223372036854775808\" y=\"0\"/></a:lnTo><a:close/>"},
         }) {
        const std::string xml = built(freeform_shape_xml(2, SignedRect{}, 10, 20, c.operations, std::nullopt));
        EXPECT_NE(xml.find("<a:path w=\"10\" h=\"20\">" + c.path + "</a:path>"), std::string::npos) << c.path;
    }
    // The only check on the path itself is that the list is not empty.
    EXPECT_EQ(error_text(freeform_shape_xml(2, SignedRect{}, 10, 20, {}, std::nullopt)),
              "invalid input: freeform shape requires at least one path operation");
}

// Offsets are checked as coordinates and may be negative. The extents and both path sizes are
// checked as extents, from 0 to max_extent_emu. Each row breaks exactly one of these rules, so the
// message names that value.
TEST(ShapeBuilders, FreeformSizesMayNotBeNegative) {
    struct Case {
        SignedRect box;
        std::int64_t path_w, path_h;
        std::string expected;  // empty: built
    };
    const std::string extent_range = " is outside the range 0 to 27273042316900";
    for (const Case& c : {
             // A negative offset with a zero extent and a zero path size is still built.
             Case{{-5, -6, 0, 0}, 0, 0, ""},
             Case{{0, 0, 1, 1}, -1, 1, "invalid input: path_w -1" + extent_range},
             Case{{0, 0, 1, 1}, 1, -1, "invalid input: path_h -1" + extent_range},
             Case{{0, 0, -1, 1}, 1, 1, "invalid input: cx_emu -1" + extent_range},
             Case{{0, 0, 1, -1}, 1, 1, "invalid input: cy_emu -1" + extent_range},
             Case{{0, 0, 1, 1}, max_extent_emu + 1, 1, "invalid input: path_w 27273042316901" + extent_range},
             Case{{min_coordinate_emu - 1, 0, 1, 1}, 1, 1,
                  "invalid input: x_emu -27273042316901 is outside the range -27273042316900 to 27273042316900"},
         })
        EXPECT_EQ(error_text(freeform_shape_xml(2, c.box, c.path_w, c.path_h, one_close, std::nullopt)), c.expected)
            << c.expected;
}

}  // namespace
}  // namespace zandrel
