// Shape summaries: kinds, identity and placeholder data, relationship ids,
// the shape's own transform, group children in slide coordinates (nested,
// offsets and scales, depth up to the limit and refused past it), and the
// transform arithmetic at the edges of the 64-bit range.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "json_output.hpp"
#include "package_reader.hpp"
#include "paragraph_items_test_support.hpp"
#include "shape_tree.hpp"
#include "slide_order.hpp"
#include "summary_shape_extract.hpp"
#include "test_support.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

using Strings = std::vector<std::string>;
using Transform = std::optional<TransformSummary>;
// The 64-bit extremes used to drive the transform arithmetic into saturation.
constexpr auto i64_max = std::numeric_limits<std::int64_t>::max();
constexpr auto i64_min = std::numeric_limits<std::int64_t>::min();

// Builds an a:xfrm with an offset (x, y) and an extent (cx, cy).
std::string xfrm(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) {
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

// Splices child_space (a:chOff and a:chExt, if any) in before the closing tag. A group transform
// is a plain xfrm plus the child coordinate space.
std::string group_xfrm(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy, std::string child_space) {
    std::string plain = xfrm(x, y, cx, cy);
    return plain.insert(plain.size() - std::string("</a:xfrm>").size(), child_space);
}

// Any placeholder goes inside p:nvPr and any transform inside p:spPr. Both default to empty, so
// the shape then has neither.
std::string text_shape(int id, const std::string& text, const std::string& transform = "",
                       const std::string& placeholder = "") {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Shape " + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr>" + placeholder + "</p:nvPr></p:nvSpPr><p:spPr>" + transform +
           "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

// The image is referenced through r:embed on the blip. extra goes into p:nvPr, where a:videoFile
// turns the picture into a movie.
std::string picture(int id, const std::string& rel_id, const std::string& transform, const std::string& extra = "") {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture\"/><p:cNvPicPr/><p:nvPr>" +
           extra + "</p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rel_id +
           "\"/></p:blipFill><p:spPr>" + transform + "</p:spPr></p:pic>";
}

// properties sits between the non-visual part and the children. Passing "" leaves the group with
// no p:grpSpPr at all.
std::string group(int id, const std::string& properties, const std::string& children) {
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Group " + std::to_string(id) +
           "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>" + properties + children + "</p:grpSp>";
}

// Always one gridCol and a fixed p:xfrm of (10, 20, 30, 40), whatever the rows hold.
std::string table_frame(int id, const std::string& rows) {
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"Table\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>"
           "<p:xfrm><a:off x=\"10\" y=\"20\"/><a:ext cx=\"30\" cy=\"40\"/></p:xfrm><a:graphic>"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
           "<a:tblGrid><a:gridCol w=\"1\"/></a:tblGrid>" +
           rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// attributes needs its own leading space, for example " gridSpan=\"2\"".
std::string cell(const std::string& paragraphs, const std::string& attributes = "") {
    return "<a:tc" + attributes + "><a:txBody><a:bodyPr/>" + paragraphs + "</a:txBody><a:tcPr/></a:tc>";
}

std::string para(const std::string& text) { return "<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>"; }

// The value of a summary that must succeed, failing the test otherwise.
template <class T>
T succeeded(Result<T> result) {
    EXPECT_TRUE(result.ok()) << result.error().display();
    return result.ok() ? std::move(result).value() : T{};
}

ShapeSummary summary_of(std::string_view block, const std::optional<GroupContext>& context = std::nullopt) {
    return succeeded(summarize_shape_block(block, context));
}

std::vector<ShapeSummary> shapes_of(std::string_view slide_bytes) { return succeeded(extract_shapes(slide_bytes)); }

SlideShapesAndText shapes_and_text_of(std::string_view slide_bytes, const LossyUtf8Text& text, SlideIndex& index) {
    return succeeded(extract_shapes_and_text(slide_bytes, text, index));
}

// Each case pairs a block with the kind and picture and group flags it must produce.
TEST(SummaryShapeTest, KindFollowsTheElementAndItsContent) {
    struct Case {
        std::string block;
        std::string kind;
        bool has_picture;
        bool has_group;
    };
    const std::vector<Case> cases = {
        {text_shape(2, "x"), "shape", false, false},
        {picture(3, "rId2", xfrm(1, 2, 3, 4)), "picture", true, false},
        {picture(3, "rId2", xfrm(1, 2, 3, 4), "<a:videoFile r:link=\"rId3\"/>"), "movie", false, false},
        {table_frame(4, "<a:tr h=\"1\">" + cell(para("c")) + "</a:tr>"), "graphic_frame", false, false},
        {"<p:graphicFrame><a:graphicData><p:oleObj r:id=\"rId5\"/></a:graphicData></p:graphicFrame>",
         "ole_object", false, false},
        {group(5, "<p:grpSpPr/>", ""), "group", false, true},
        {"<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"6\" name=\"Line\"/></p:nvCxnSpPr></p:cxnSp>", "connector", false,
         false},
        {"<p:contentPart r:id=\"rId9\"/>", "unknown", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        ShapeSummary shape = summary_of(c.block);
        EXPECT_EQ(shape.kind, c.kind);
        EXPECT_EQ(shape.has_picture, c.has_picture);
        EXPECT_EQ(shape.has_group, c.has_group);
    }
}

TEST(SummaryShapeTest, IdentityAndPlaceholderAreRawValues) {
    // The name is kept raw, so "&amp;" is not decoded here, unlike shape text. The placeholder idx
    // stays the string "4294967295", not a number.
    ShapeSummary shape = summary_of(
        "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"Title &amp; more\"><a:hlinkClick r:id=\"rId4\"/></p:cNvPr>"
        "<p:cNvSpPr/><p:nvPr><p:ph type=\"title\" idx=\"4294967295\"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>");
    EXPECT_EQ(shape.id, "7");
    EXPECT_EQ(shape.name, "Title &amp; more");
    EXPECT_TRUE(shape.is_placeholder);
    EXPECT_EQ(shape.placeholder_type, "title");
    EXPECT_EQ(shape.placeholder_idx, "4294967295");

    // A bare p:ph still marks the shape as a placeholder, and every attribute it lacks stays
    // empty.
    ShapeSummary anonymous = summary_of("<p:sp><p:nvSpPr><p:nvPr><p:ph/></p:nvPr></p:nvSpPr></p:sp>");
    EXPECT_EQ(anonymous.id, std::nullopt);
    EXPECT_EQ(anonymous.name, std::nullopt);
    EXPECT_TRUE(anonymous.is_placeholder);
    EXPECT_EQ(anonymous.placeholder_type, std::nullopt);
    EXPECT_EQ(anonymous.placeholder_idx, std::nullopt);
}

TEST(SummaryShapeTest, GroupReportsTheFirstPlaceholderOfItsChildren) {
    // Only the second child is a placeholder, so the group reports the first placeholder found
    // among its children, type "body".
    std::string block = group(2, "<p:grpSpPr/>",
                              text_shape(3, "a") + text_shape(4, "b", "", "<p:ph type=\"body\" idx=\"1\"/>"));
    ShapeSummary shape = summary_of(block);
    EXPECT_TRUE(shape.is_placeholder);
    EXPECT_EQ(shape.placeholder_type, "body");
    ASSERT_EQ(shape.children.size(), 2u);
    EXPECT_FALSE(shape.children[0].is_placeholder);
    EXPECT_TRUE(shape.children[1].is_placeholder);
}

TEST(SummaryShapeTest, RelationshipIdsAreSortedAndUnique) {
    // Two pictures share rId10. A third child adds rId2 through a hyperlink and rId3 through an
    // a:blip r:link placed outside any blipFill.
    std::string block = group(2, "<p:grpSpPr/>",
                              picture(3, "rId10", "") + picture(4, "rId10", "") +
                                  "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"L\"><a:hlinkClick r:id=\"rId2\"/>"
                                  "</p:cNvPr></p:nvSpPr><a:blip r:link=\"rId3\"/></p:sp>");
    ShapeSummary shape = summary_of(block);
    // Duplicates collapse and the order is by string, so "rId10" precedes "rId2". A group's list
    // gathers ids from all its children.
    EXPECT_EQ(shape.relationship_ids, (Strings{"rId10", "rId2", "rId3"}));
    EXPECT_EQ(shape.children[0].relationship_ids, (Strings{"rId10"}));
    EXPECT_FALSE(shape.has_chart);
    // A c:chart element anywhere in the block sets has_chart.
    EXPECT_TRUE(summary_of("<p:graphicFrame><c:chart r:id=\"rId7\"/></p:graphicFrame>").has_chart);
}

TEST(SummaryShapeTest, TransformIsTheShapesOwn) {
    struct Case {
        std::string label;
        std::string block;
        Transform transform;
    };
    // The frame's own p:xfrm (100, 200, 300, 400) must win over the a:xfrm of the picture nested
    // in its OLE object.
    const std::string ole_frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Object\"/></p:nvGraphicFramePr>"
        "<p:xfrm><a:off x=\"100\" y=\"200\"/><a:ext cx=\"300\" cy=\"400\"/></p:xfrm><a:graphic><a:graphicData>"
        "<p:oleObj r:id=\"rId2\"><p:embed/>" +
        picture(5, "rId3", xfrm(1, 2, 3, 4)) + "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
    const std::vector<Case> cases = {
        {"text box", text_shape(2, "x", xfrm(1, -2, 3, 4)), TransformSummary{1, -2, 3, 4}},
        {"placeholder without transform", text_shape(2, "x", "", "<p:ph type=\"title\"/>"), std::nullopt},
        {"ole frame keeps its own p:xfrm", ole_frame, TransformSummary{100, 200, 300, 400}},
        {"group without transform borrows nothing",
         group(2, "<p:grpSpPr/>", text_shape(3, "x", xfrm(5, 6, 7, 8))), std::nullopt},
        {"group whose properties lack a:xfrm",
         group(2, "<p:grpSpPr><a:noFill/></p:grpSpPr>", text_shape(3, "x", xfrm(5, 6, 7, 8))), std::nullopt},
        {"group without properties element", group(2, "", text_shape(3, "x", xfrm(5, 6, 7, 8))), std::nullopt},
        {"self-closing a:xfrm", text_shape(2, "x", "<a:xfrm/>"), std::nullopt},
        {"missing a:ext", text_shape(2, "x", "<a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm>"), std::nullopt},
        {"bad values read as 0",
         text_shape(2, "x", "<a:xfrm><a:off x=\"1.5\" y=\"\"/><a:ext cx=\"99999999999999999999\" cy=\"-7\"/></a:xfrm>"),
         TransformSummary{0, 0, 0, -7}},
        {"picture", picture(3, "rId2", xfrm(9, 8, 7, 6)), TransformSummary{9, 8, 7, 6}},
    };
    // Outside any group the effective transform equals the shape's own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(extract_transform(c.block), c.transform);
        ShapeSummary shape = summary_of(c.block);
        EXPECT_EQ(shape.transform, c.transform);
        EXPECT_EQ(shape.effective_transform, c.transform);
    }
}

TEST(SummaryShapeTest, ChildrenAreMappedThroughOffsetsAndScales) {
    // The group maps child space (0, 0) 2000x1000 onto (1000, 2000) 4000x2000, a scale of 2 on
    // both axes.
    std::string block = group(2, "<p:grpSpPr>" + group_xfrm(1000, 2000, 4000, 2000,
                                                           "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2000\" cy=\"1000\"/>") +
                                     "</p:grpSpPr>",
                              text_shape(3, "child", xfrm(500, 500, 1000, 1000)));
    ShapeSummary shape = summary_of(block);
    EXPECT_EQ(shape.effective_transform, (TransformSummary{1000, 2000, 4000, 2000}));
    ASSERT_EQ(shape.children.size(), 1u);
    EXPECT_EQ(shape.children[0].transform, (TransformSummary{500, 500, 1000, 1000}));
    // Worked: x = 1000 + (500 - 0) * 2 = 2000 and y = 2000 + 500 * 2 = 3000. Both extents are 1000
    // * 2 = 2000.
    EXPECT_EQ(shape.children[0].effective_transform, (TransformSummary{2000, 3000, 2000, 2000}));
    // A group's text is its children's text.
    EXPECT_EQ(shape.text, "child");
}

TEST(SummaryShapeTest, NestedGroupsComposeTheirMappings) {
    // outer: child space (100,100) 1000x1000 onto (0,0) 2000x4000
    // inner, in outer space at (600,100) 200x200: child space (0,0) 100x100, no chExt below it
    std::string inner_leaf = text_shape(5, "leaf", xfrm(50, 25, 10, 10));
    std::string inner = group(4,
                              "<p:grpSpPr>" +
                                  group_xfrm(600, 100, 200, 200, "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"100\" cy=\"100\"/>") +
                                  "</p:grpSpPr>",
                              inner_leaf);
    std::string unscaled = group(6, "<p:grpSpPr>" + group_xfrm(100, 100, 50, 50, "<a:chOff x=\"90\" y=\"80\"/>") +
                                        "</p:grpSpPr>",
                                 text_shape(7, "flat", xfrm(95, 85, 5, 5)));
    std::string outer = group(2,
                              "<p:grpSpPr>" +
                                  group_xfrm(0, 0, 2000, 4000, "<a:chOff x=\"100\" y=\"100\"/><a:chExt cx=\"1000\" cy=\"1000\"/>") +
                                  "</p:grpSpPr>",
                              text_shape(3, "first", xfrm(100, 100, 10, 10)) + inner + unscaled);
    ShapeSummary shape = summary_of(outer);
    ASSERT_EQ(shape.children.size(), 3u);
    // Outer scale is 2000/1000 = 2 across and 4000/1000 = 4 down, from chOff (100, 100). The first
    // child is at (100 - 100) * 2 = 0 and (100 - 100) * 4 = 0, and its size is 10*2 by 10*4.
    EXPECT_EQ(shape.children[0].effective_transform, (TransformSummary{0, 0, 20, 40}));
    const ShapeSummary& inner_group = shape.children[1];
    EXPECT_EQ(inner_group.kind, "group");
    // Inner group: (600 - 100) * 2 = 1000, (100 - 100) * 4 = 0, and size 200*2 by 200*4.
    EXPECT_EQ(inner_group.effective_transform, (TransformSummary{1000, 0, 400, 800}));
    ASSERT_EQ(inner_group.children.size(), 1u);
    // leaf: 50,25 in a 100x100 space onto 400x800 at (1000,0)
    EXPECT_EQ(inner_group.children[0].transform, (TransformSummary{50, 25, 10, 10}));
    // Inner scale is 400/100 = 4 and 800/100 = 8. So 1000 + 50*4 = 1200, 0 + 25*8 = 200, and size
    // 10*4 by 10*8.
    EXPECT_EQ(inner_group.children[0].effective_transform, (TransformSummary{1200, 200, 40, 80}));
    // without a:chExt the child extent is the group's own: scale 1
    const ShapeSummary& flat_group = shape.children[2];
    // The unscaled group's own (100, 100, 50, 50) maps through the outer group to (0, 0, 100,
    // 200).
    EXPECT_EQ(flat_group.effective_transform, (TransformSummary{0, 0, 100, 200}));
    // At scale 1: 0 + (95 - 90) = 5 and 0 + (85 - 80) = 5, with the size unchanged at 5 by 5.
    EXPECT_EQ(flat_group.children[0].effective_transform, (TransformSummary{5, 5, 5, 5}));
    // A group's paragraphs cover all descendants in document order, at any depth.
    EXPECT_EQ(shape.paragraphs, (Strings{"first", "leaf", "flat"}));
    EXPECT_EQ(inner_group.paragraphs, (Strings{"leaf"}));
}

TEST(SummaryShapeTest, GroupWithoutTransformGivesChildrenNoContext) {
    // The group's p:grpSpPr is empty, so there is no context to map through.
    std::string block = group(2, "<p:grpSpPr/>", text_shape(3, "a", xfrm(5, 6, 7, 8)) + text_shape(4, "b"));
    ShapeSummary shape = summary_of(block);
    ASSERT_EQ(shape.children.size(), 2u);
    // The first child keeps its own transform. The second has none, so its effective transform is
    // empty too.
    EXPECT_EQ(shape.children[0].effective_transform, (TransformSummary{5, 6, 7, 8}));
    EXPECT_EQ(shape.children[1].effective_transform, std::nullopt);
}

TEST(SummaryShapeTest, GroupChildrenSkipAlternateContentAndStartAfterTheGroupsOwnProperties) {
    // the nested group's properties must not be taken for the outer group's
    std::string nested = group(4, "<p:grpSpPr><a:xfrm/></p:grpSpPr>", text_shape(5, "deep"));
    // Children are the nested group, then "after". The shapes inside mc:AlternateContent are not
    // listed as children.
    std::string block = group(2, "<p:grpSpPr/>",
                              nested + "<mc:AlternateContent><mc:Choice>" + text_shape(6, "choice") +
                                  "</mc:Choice><mc:Fallback>" + text_shape(7, "fallback") +
                                  "</mc:Fallback></mc:AlternateContent>" + text_shape(8, "after"));
    ShapeSummary shape = summary_of(block);
    ASSERT_EQ(shape.children.size(), 2u);
    // The nested group's self-closing a:xfrm gives it no transform. Its single child is still
    // found.
    EXPECT_EQ(shape.children[0].id, "4");
    ASSERT_EQ(shape.children[0].children.size(), 1u);
    EXPECT_EQ(shape.children[0].children[0].id, "5");
    EXPECT_EQ(shape.children[1].id, "8");
    // every paragraph of the block counts, alternate content included
    EXPECT_EQ(shape.paragraphs, (Strings{"deep", "choice", "fallback", "after"}));
}

TEST(SummaryShapeTest, GroupWithoutPropertiesHasNoChildren) {
    // Without p:grpSpPr no children are found. The text still comes from the whole block.
    ShapeSummary shape = summary_of(group(2, "", text_shape(3, "x")));
    EXPECT_TRUE(shape.children.empty());
    EXPECT_EQ(shape.text, "x");
}

TEST(SummaryShapeTest, RoundingGoesHalfAwayFromZero) {
    // The fields are offset, extent, child offset and child extent: group (0, 0) 3x3 over child
    // space (0, 0) 2x2, a scale of 1.5.
    GroupContext context{0, 0, 3, 3, 0, 0, 2, 2};
    // 1 * 1.5 = 1.5 rounds to 2 and -1 * 1.5 = -1.5 rounds to -2, away from zero on both sides.
    EXPECT_EQ(effective_transform(TransformSummary{1, -1, 1, -1}, context), (TransformSummary{2, -2, 2, -2}));
    EXPECT_EQ(effective_transform(TransformSummary{1, 1, 1, 1}, std::nullopt), (TransformSummary{1, 1, 1, 1}));
    // No transform stays no transform, even inside a group.
    EXPECT_EQ(effective_transform(std::nullopt, context), std::nullopt);
    // a zero child extent maps without scaling
    GroupContext flat{10, 20, 500, 500, 3, 4, 0, 0};
    EXPECT_EQ(effective_transform(TransformSummary{5, 5, 7, 8}, flat), (TransformSummary{12, 21, 7, 8}));
}

TEST(SummaryShapeTest, ArithmeticSaturatesInsteadOfOverflowing) {
    struct Case {
        std::string label;
        TransformSummary transform;
        GroupContext context;
        TransformSummary expected;
    };
    const std::vector<Case> cases = {
        {"difference below the range", {i64_min, i64_max, 1, 1}, {0, 0, 0, 0, 1, -1, 0, 0}, {i64_min, i64_max, 1, 1}},
        {"sum above the range", {i64_max, i64_min, 1, 1}, {1, -1, 0, 0, 0, 0, 0, 0}, {i64_max, i64_min, 1, 1}},
        {"scaled past the range", {i64_max, i64_min, i64_max, i64_max}, {0, 0, i64_max, i64_max, 0, 0, 1, 1},
         {i64_max, i64_min, i64_max, i64_max}},
        {"scaled below the range", {1, 1, i64_min, 1}, {0, 0, i64_max, i64_min, 0, 0, 1, 1},
         {i64_max, i64_min, i64_min, i64_min}},
        {"offset plus scaled value", {2, 0, 0, 0}, {i64_max - 1, 0, 4, 0, 0, 0, 2, 1}, {i64_max, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(effective_transform(c.transform, c.context), c.expected);
    }
}

TEST(SummaryShapeTest, TablesWithMergedCellsListEveryCell) {
    // Row one has a cell spanning two columns, then an empty hMerge cell. Row two has two
    // paragraphs, a line break, and an empty paragraph. Row three holds a single vMerge cell.
    std::string rows = "<a:tr h=\"1\">" + cell(para("Merged"), " gridSpan=\"2\"") + "<a:tc hMerge=\"1\"/>" +
                       cell(para("c")) + "</a:tr>" + "<a:tr h=\"1\">" + cell(para("one") + para("two"), " rowSpan=\"2\"") +
                       cell("<a:p><a:r><a:t>x</a:t></a:r><a:br/><a:r><a:t>y</a:t></a:r></a:p>") + cell("<a:p/>") +
                       "</a:tr>" + "<a:tr h=\"1\">" + cell(para(""), " vMerge=\"1\"") + "</a:tr>";
    ShapeSummary shape = summary_of(table_frame(4, rows));
    ASSERT_EQ(shape.tables.size(), 1u);
    const TableSummary& table = shape.tables[0];
    EXPECT_EQ(table.rows, (std::vector<Strings>{{"Merged", "", "c"}, {"one\ntwo", "x\vy", ""}, {""}}));
    EXPECT_EQ(table.row_count, 3u);
    // col_count is 3 though tblGrid declares one column, so it follows the cells in the rows.
    EXPECT_EQ(table.col_count, 3u);
    EXPECT_EQ(shape.transform, (TransformSummary{10, 20, 30, 40}));
}

TEST(SummaryShapeTest, TablesAreFoundAnywhereInDocumentOrder) {
    std::string first = table_frame(4, "<a:tr h=\"1\">" + cell(para("1")) + "</a:tr>");
    std::string second = table_frame(5, "<a:tr h=\"1\">" + cell(para("2")) + cell(para("3")) + "</a:tr>");
    // The second table sits inside a group, so tables are found at any depth in the slide.
    std::string slide = "<p:sld><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>" + first +
                        group(6, "<p:grpSpPr/>", second) + "</p:spTree></p:cSld></p:sld>";
    auto tables = extract_tables(slide);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].rows, (std::vector<Strings>{{"1"}}));
    EXPECT_EQ(tables[1].rows, (std::vector<Strings>{{"2", "3"}}));
    EXPECT_EQ(tables[1].col_count, 2u);

    auto shapes = shapes_of(slide);
    ASSERT_EQ(shapes.size(), 2u);
    // The group shape lists the table of its graphic-frame child as well.
    EXPECT_EQ(shapes[1].tables, (std::vector<TableSummary>{tables[1]}));
    EXPECT_EQ(shapes[1].children.at(0).tables, (std::vector<TableSummary>{tables[1]}));
    // a:tblPr is not taken for a:tbl, and an a:tbl with no end yields no table.
    EXPECT_TRUE(extract_tables("<p:sld><a:tblPr/><a:tbl>unterminated").empty());
}

TEST(SummaryShapeTest, TablesNestedInTablesCostNoSquareOfTheirDepth) {
    // only the outermost table is listed, so only its end is looked for;
    // looking for every nested one's end would take about 5e9 steps here
    constexpr int depth = 100000;
    // One real table whose cell holds "top", followed by 99999 more nested a:tbl opens and 100000
    // closes.
    std::string nested = "<a:tbl><a:tr><a:tc><a:txBody><a:p><a:r><a:t>top</a:t></a:r></a:p></a:txBody></a:tc></a:tr>";
    for (int i = 1; i < depth; ++i) nested += "<a:tbl>";
    for (int i = 0; i < depth; ++i) nested += "</a:tbl>";
    auto started = std::chrono::steady_clock::now();
    auto tables = extract_tables("<p:sld>" + nested + "</p:sld>");
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Only the outermost table is listed.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rows, (std::vector<Strings>{{"top"}}));
    // The time bound keeps the check against quadratic work from depending on machine speed by
    // much.
    EXPECT_LT(seconds, 5.0);
}

TEST(SummaryShapeTest, SlideShapesAreTheTopLevelBlocksOfTheShapeTree) {
    // The tree's own nvGrpSpPr (id 1) and grpSpPr are not shapes.
    std::string slide = "<p:sld><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/></p:nvGrpSpPr>"
                        "<p:grpSpPr/>" +
                        text_shape(2, "a") + "<mc:AlternateContent><mc:Choice>" + text_shape(3, "hidden") +
                        "</mc:Choice></mc:AlternateContent>" + picture(4, "rId2", xfrm(1, 2, 3, 4)) +
                        "</p:spTree></p:cSld></p:sld>";
    auto shapes = shapes_of(slide);
    // The shape inside top-level mc:AlternateContent is skipped. Only the text box and the picture
    // count.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].id, "2");
    EXPECT_EQ(shapes[1].kind, "picture");
    // A shape outside any p:spTree, or inside one that never closes, yields no shapes.
    EXPECT_TRUE(shapes_of("<p:sld><p:cSld>" + text_shape(2, "a") + "</p:cSld></p:sld>").empty());
    EXPECT_TRUE(shapes_of("<p:sld><p:spTree>" + text_shape(2, "a")).empty());
}

TEST(SummaryShapeTest, IllFormedUtf8IsReadWithReplacementCharacters) {
    std::string slide = "<p:sld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"A\xff\"/></p:nvSpPr>"
                        "<p:txBody><a:p><a:r><a:t>x\xfey</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:sld>";
    auto shapes = shapes_of(slide);
    ASSERT_EQ(shapes.size(), 1u);
    // Bytes 0xff and 0xfe are not valid UTF-8. Each becomes U+FFFD (EF BF BD) in the name and in
    // the text.
    EXPECT_EQ(shapes[0].name, "A\xEF\xBF\xBD");
    EXPECT_EQ(shapes[0].text, "x\xEF\xBF\xBDy");
}

TEST(SummaryShapeTest, MalformedBlockKeepsWhatWasReadBeforeTheFault) {
    // The second paragraph's a:t is closed by a:r.
    ShapeSummary shape = summary_of(
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"x\"/></p:nvSpPr><p:spPr>" + xfrm(1, 2, 3, 4) +
        "</p:spPr><p:txBody><a:p><a:r><a:t>ok</a:t></a:r></a:p><a:p><a:r><a:t>lost</a:r></a:p></p:txBody></p:sp>");
    // The first paragraph, the transform and the id were read before the fault and survive it.
    EXPECT_EQ(shape.paragraphs, (Strings{"ok"}));
    EXPECT_EQ(shape.transform, (TransformSummary{1, 2, 3, 4}));
    EXPECT_EQ(shape.id, "2");
}

// The one pass over a slide gives what a pass per shape and a text pass
// over the whole slide give.
void expect_one_pass_agrees(std::string_view bytes) {
    // The slide index is built over the lossily decoded view of the bytes, the same inputs the
    // one-pass extractor is given.
    LossyUtf8Text text(bytes);
    SlideIndex index(text.view());
    SlideShapesAndText both = shapes_and_text_of(bytes, text, index);
    SlideTextScan scan = scan_slide_text(bytes);
    // The shapes must match a separate pass per shape, and the text and both probes must match a
    // separate text scan.
    EXPECT_EQ(both.shapes, shapes_of(bytes));
    EXPECT_EQ(both.text.texts, scan.texts);
    EXPECT_EQ(both.text.has_transition, scan.has_transition);
    EXPECT_EQ(both.text.has_timing, scan.has_timing);
}

// Like a real slide, but with no namespace declarations and with a cNvPr in the tree's nvGrpSpPr.
std::string slide_with(const std::string& shapes, const std::string& after = "") {
    return "<p:sld><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/></p:nvGrpSpPr><p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld>" + after + "</p:sld>";
}

// `depth` groups, each the only child of the one around it, around `core`.
std::string nested_groups(std::size_t depth, const std::string& core) {
    std::string block;
    // Each level is (1, 1, 10, 10) with chOff (1, 1) and no chExt, so scale 1. A child at x maps
    // to 1 + (x - 1) = x, and every level maps identically.
    for (std::size_t i = 0; i < depth; ++i)
        block += "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(i + 2) +
                 "\" name=\"G\"/></p:nvGrpSpPr><p:grpSpPr>" +
                 group_xfrm(1, 1, 10, 10, "<a:chOff x=\"1\" y=\"1\"/>") + "</p:grpSpPr>";
    block += core;
    for (std::size_t i = 0; i < depth; ++i) block += "</p:grpSp>";
    return block;
}

TEST(SummaryShapeTest, GroupsNestUpToTheLimitWithoutDeepStack) {
    // Exactly max_group_depth levels are accepted.
    ShapeSummary shape = summary_of(nested_groups(max_group_depth, text_shape(1, "core", xfrm(1, 1, 2, 2))));
    const ShapeSummary* level = &shape;
    std::size_t groups = 0;
    while (level->kind == "group") {
        ASSERT_EQ(level->children.size(), 1u);
        // Each group's paragraphs include the core's text however deep it sits.
        EXPECT_EQ(level->paragraphs, (Strings{"core"}));
        level = &level->children[0];
        ++groups;
    }
    EXPECT_EQ(groups, max_group_depth);
    EXPECT_EQ(level->id, "1");
    // The identity mapping at each level leaves the core's effective transform equal to its own
    // (1, 1, 2, 2).
    EXPECT_EQ(level->effective_transform, (TransformSummary{1, 1, 2, 2}));

    Json json = Json::parse(to_json_text(shape).text);
    const Json* node = &json;
    // The JSON keeps the full nesting, reachable through children[0] at each level down to the
    // core.
    for (std::size_t i = 0; i < max_group_depth; ++i) node = &(*node)["children"][0];
    EXPECT_EQ((*node)["text"], "core");
}

TEST(SummaryShapeTest, GroupsNestedDeeperThanTheLimitAreRefused) {
    // The refusal message names 256 groups.
    const std::string refusal = "xml error: shape tree nested deeper than 256 groups";
    const std::string core = text_shape(1, "core");
    // beside a shallow group, so the walk meets the deep one after others
    const std::string deep_slide =
        slide_with(nested_groups(2, core) + nested_groups(max_group_depth + 1, core) + text_shape(3, "after"));
    // One level past the limit is an error, not a truncated tree.
    EXPECT_EQ(summarize_shape_block(nested_groups(max_group_depth + 1, core)).error().display(), refusal);
    // an empty group is a group too
    EXPECT_EQ(summarize_shape_block(nested_groups(max_group_depth + 1, "")).error().display(), refusal);
    // The deep group is refused even when it comes after a shallow one, and the whole slide fails
    // rather than dropping that shape.
    EXPECT_EQ(extract_shapes(deep_slide).error().display(), refusal);
    LossyUtf8Text text(deep_slide);
    SlideIndex index(text.view());
    EXPECT_EQ(extract_shapes_and_text(deep_slide, text, index).error().display(), refusal);

    // what a slide of the issue's kind asks: ten thousand levels, refused
    // after the limit's worth of work, not the square of the depth
    std::string compact;
    // Ten thousand groups with no non-visual part and an empty grpSpPr each, far past the limit.
    for (int i = 0; i < 10000; ++i) compact += "<p:grpSp><p:grpSpPr/>";
    for (int i = 0; i < 10000; ++i) compact += "</p:grpSp>";
    EXPECT_EQ(extract_shapes(slide_with(compact)).error().display(), refusal);
}

TEST(SummaryShapeTest, OnePassOverTheSlideAgreesWithAPassPerShape) {
    // Group (10, 20, 40, 20) with chOff (0, 0) and no chExt has scale 1.
    const std::string grouped = group(5, "<p:grpSpPr>" + group_xfrm(10, 20, 40, 20, "<a:chOff x=\"0\" y=\"0\"/>") +
                                             "</p:grpSpPr>",
                                      text_shape(6, "inner", xfrm(2, 2, 4, 4)) + text_shape(7, "two"));
    const std::string table = table_frame(8, "<a:tr h=\"1\">" + cell(para("c")) + "</a:tr>");
    const struct {
        const char* label;
        std::string slide;
    } cases[] = {
        {"shapes, a group, a table and the probes",
         slide_with(text_shape(2, " padded &amp; more ", xfrm(1, 2, 3, 4)) + grouped + table,
                    "<p:transition/><p:timing/>")},
        // the slide pass reads this shape as a comment; the shape scan does not
        {"a shape inside a comment", slide_with("<!-- " + text_shape(2, "hidden") + " -->" + text_shape(3, "seen"))},
        // the shape's end tag is found inside a CDATA section, which the
        // slide pass reads past the shape's end
        {"an end tag inside CDATA",
         slide_with("<p:sp><p:txBody><a:p><a:r><a:t>a<![CDATA[</p:sp>]]></a:t></a:r></a:p></p:txBody></p:sp>" +
                    text_shape(3, "after"))},
        // the self-closing start counts as an opening, so the block runs on
        // past the end of the element around it, where a pass over the
        // block alone stops
        {"a block closing an element opened before it",
         slide_with("<a:w><p:sp/></a:w>" + para("z") + "</p:sp>" + text_shape(3, "after"))},
        {"a parse error after the first shape",
         slide_with(text_shape(2, "before") + "<a:x></a:y>" + text_shape(3, "after"))},
        {"a parse error inside a shape",
         slide_with("<p:sp><p:txBody><a:p><a:r><a:t>ok</a:t></a:r></a:p><a:p><a:t>no</a:r></a:p></p:txBody></p:sp>" +
                    text_shape(3, "after"))},
        {"text that is not UTF-8", slide_with(text_shape(2, "bad\xff") + text_shape(3, "ok"))},
        {"no shape tree", "<p:sld><a:t>loose</a:t></p:sld>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_one_pass_agrees(c.slide);
    }
    // and the one pass is not trivially empty: children keep their place
    const std::string slide = cases[0].slide;
    LossyUtf8Text text(slide);
    SlideIndex index(text.view());
    auto both = shapes_and_text_of(slide, text, index);
    ASSERT_EQ(both.shapes.size(), 3u);
    ASSERT_EQ(both.shapes[1].children.size(), 2u);
    // The group's first child maps by scale 1: 10 + 2 = 12 and 20 + 2 = 22, with size 4 by 4.
    EXPECT_EQ(both.shapes[1].children[0].effective_transform, (TransformSummary{12, 22, 4, 4}));
    // Slide text is trimmed and entity-decoded, and includes group children and table cells in
    // document order.
    EXPECT_EQ(both.text.texts, (Strings{"padded & more", "inner", "two", "c"}));
}

// Every paragraph list of a shape as one plain pass over its whole block
// makes them: what a group's lists taken from its children must equal.
ParagraphLists plain_pass_lists(std::string_view block) {
    ParagraphListCollector collector;
    // Streams every XML event of the block into one collector. Nothing is split by shape, so this
    // is the reference for a group's merged lists.
    for_each_xml_event<XmlTextMode::Streaming>(block, [&](const XmlEvent& event) { collector.on_event(event); });
    return collector.take();
}

void expect_lists_equal(const ShapeSummary& shape, const ParagraphLists& lists) {
    EXPECT_EQ(shape.paragraphs, lists.paragraphs);
    EXPECT_EQ(shape.paragraph_runs, lists.runs);
    EXPECT_EQ(shape.paragraph_line_breaks, lists.line_breaks);
    EXPECT_EQ(shape.paragraph_run_formatting, lists.formatting);
    std::string joined;
    // The shape's text is its paragraphs joined with "\n". No paragraphs gives "".
    for (std::size_t i = 0; i < lists.paragraphs.size(); ++i) joined += (i ? "\n" : "") + lists.paragraphs[i];
    EXPECT_EQ(shape.text, joined);
}

// The shape's lists against a plain pass over `block`, and its children's
// against their blocks where the shape walk finds them between the group's
// properties and its end tag.
void expect_plain_pass_lists(const ShapeSummary& shape, std::string_view block) {
    // The first 60 bytes of the block name the failing case in the trace.
    SCOPED_TRACE(std::string(block.substr(0, 60)));
    expect_lists_equal(shape, plain_pass_lists(block));
    if (shape.kind != "group") return;
    // Children lie between the first "</p:grpSpPr>" and the last "</p:grpSp>". If this layout is
    // absent or the child counts differ, only the shape's own lists are checked.
    const std::size_t properties = block.find("</p:grpSpPr>");
    const std::size_t close = block.rfind("</p:grpSp>");
    if (properties == std::string_view::npos || close == std::string_view::npos || close < properties) return;
    const std::size_t inner = properties + std::string_view("</p:grpSpPr>").size();
    // Child blocks are found the way the shape walk finds them, then checked recursively against
    // their own plain passes.
    auto children = extract_shape_blocks(block.substr(inner, close - inner));
    if (children.size() != shape.children.size()) return;
    for (std::size_t i = 0; i < children.size(); ++i) expect_plain_pass_lists(shape.children[i], children[i]);
}

TEST(SummaryShapeTest, GroupListsAreWhatAPassOverTheWholeGroupReads) {
    // An identity group transform, (0, 0, 10, 10) with no child space.
    const std::string props = "<p:grpSpPr>" + group_xfrm(0, 0, 10, 10, "") + "</p:grpSpPr>";
    // One paragraph holding a formatted run, a break, a slide-number field and an italic run,
    // followed by two paragraphs without text.
    const std::string formatted =
        "<p:sp><p:txBody><a:p><a:r><a:rPr b=\"1\" i=\"0\" u=\"sng\" sz=\"1800\"/><a:latin typeface=\"Arial\"/>"
        "<a:t>bold</a:t></a:r><a:br/><a:fld id=\"{1}\" type=\"slidenum\"><a:t>7</a:t></a:fld>"
        "<a:r><a:rPr i=\"1\"/><a:t>it &amp; </a:t></a:r></a:p><a:p/><a:p><a:endParaRPr/></a:p></p:txBody></p:sp>";
    const std::string table = table_frame(9, "<a:tr h=\"1\">" + cell(para("c1") + para("c2")) + cell("") +
                                                 "<a:tc hMerge=\"1\"/></a:tr>");
    const std::string alternate = "<mc:AlternateContent><mc:Choice>" + text_shape(6, "choice") +
                                  "</mc:Choice><mc:Fallback>" + text_shape(7, "fallback") +
                                  "</mc:Fallback></mc:AlternateContent>";
    const struct {
        const char* label;
        std::string block;
    } cases[] = {
        {"nested groups with breaks, fields, formatting and empty paragraphs",
         group(2, props,
               text_shape(3, "a") + group(4, props, formatted + group(5, props, text_shape(6, "deep"))) +
                   text_shape(7, "b"))},
        {"a table inside a group", group(2, props, text_shape(3, "before") + table + text_shape(4, "after"))},
        {"a group of nothing but groups", group(2, props, group(3, props, "") + group(4, props, formatted))},
        {"alternate content with text between children",
         group(2, props, text_shape(3, "x") + alternate + text_shape(4, "y"))},
        {"a paragraph between children", group(2, props, text_shape(3, "x") + para("stray") + text_shape(4, "y"))},
        {"a paragraph in the group's own properties",
         group(2, "<p:grpSpPr>" + para("own") + "</p:grpSpPr>", text_shape(3, "x"))},
        {"a child with a parse error",
         group(2, props,
               "<p:sp><p:txBody>" + para("ok") + "<a:p><a:t>no</a:r></a:p></p:txBody></p:sp>" +
                   text_shape(4, "later"))},
        {"a child inside a comment", group(2, props, "<!-- " + text_shape(3, "hidden") + " -->" + text_shape(4, "seen"))},
        {"an end tag inside CDATA",
         group(2, props,
               "<p:sp><p:txBody><a:p><a:r><a:t>a<![CDATA[</p:sp>]]></a:t></a:r></a:p></p:txBody></p:sp>" +
                   text_shape(4, "after"))},
        {"a paragraph opened inside a run",
         group(2, props, "<p:sp><p:txBody><a:p><a:r><x:p></x:p><a:t>y</a:t></a:r></a:p></p:txBody></p:sp>" +
                             text_shape(4, "z"))},
        {"a child left open", group(2, props, "<p:sp><p:txBody><a:p><a:r><a:t>open" + text_shape(4, "z"))},
        {"properties after a child",
         "<p:grpSp><p:nvGrpSpPr/>" + text_shape(3, "first") + props + text_shape(4, "second") + "</p:grpSp>"},
        {"groups nested 40 deep", nested_groups(40, formatted)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // the group alone, and as a top-level shape read by the slide's pass
        expect_plain_pass_lists(summary_of(c.block), c.block);
        const std::string slide = slide_with(text_shape(20, "first") + c.block);
        LossyUtf8Text text(slide);
        SlideIndex index(text.view());
        SlideShapesAndText both = shapes_and_text_of(slide, text, index);
        ASSERT_EQ(both.shapes.size(), 2u);
        expect_plain_pass_lists(both.shapes[1], c.block);
    }
    // and the lists are not trivially empty
    ShapeSummary nested = summary_of(cases[0].block);
    // The break gives "\v", the field's "7" is included, and "it & " keeps its trailing space.
    // <a:p/> and the endParaRPr-only paragraph each add "".
    EXPECT_EQ(nested.paragraphs, (Strings{"a", "bold\v7it & ", "", "", "deep", "b"}));
    // Line breaks are recorded per paragraph. The second paragraph's entry holds one value, 1.
    EXPECT_EQ(testing::nested(nested.paragraph_line_breaks)[1], (std::vector<std::uint64_t>{1}));
    // The second paragraph's formatting lists two entries, led by the typeface "Arial" from
    // a:latin.
    EXPECT_EQ(testing::nested(nested.paragraph_run_formatting, &RunFormatting::font_name)[1],
              (std::vector<std::optional<std::string>>{"Arial", std::nullopt}));
    // Table cell paragraphs count among the group's paragraphs, in document order.
    EXPECT_EQ(summary_of(cases[1].block).paragraphs, (Strings{"before", "c1", "c2", "after"}));
}

// A pass over a whole slide counts element depth from the slide's root, a
// pass over a group from the group: past the reader's depth limit the slide
// pass stops where a pass over a nested group alone reads on.
TEST(SummaryShapeTest, GroupsReadByTheSlidePassStopAtItsDepthLimit) {
    // Inside the slide, eight elements (sld, cSld, spTree, two grpSp, sp, txBody, a:p) precede the
    // x:y chain, reaching max + 1. Read alone, the inner group opens four, so even a:t stays at
    // max - 1.
    const std::size_t levels = max_xml_element_depth - 7;
    std::string deep = "<a:p>";
    for (std::size_t i = 0; i < levels; ++i) deep += "<x:y>";
    deep += "<a:r><a:t>deepest</a:t></a:r>";
    for (std::size_t i = 0; i < levels; ++i) deep += "</x:y>";
    deep += "</a:p>";
    const std::string props = "<p:grpSpPr/>";
    const std::string inner = group(3, props, "<p:sp><p:txBody>" + deep + "</p:txBody></p:sp>" + text_shape(5, "z"));
    const std::string slide = slide_with(group(2, props, inner));
    LossyUtf8Text text(slide);
    SlideIndex index(text.view());
    SlideShapesAndText both = shapes_and_text_of(slide, text, index);
    ASSERT_EQ(both.shapes.size(), 1u);
    // The outer shape's lists come from the slide pass, which stopped inside the chain, so they
    // are empty.
    EXPECT_EQ(both.shapes[0].paragraphs, Strings{});
    ASSERT_EQ(both.shapes[0].children.size(), 1u);
    // The inner group read on its own gets past the chain and reads both texts.
    EXPECT_EQ(both.shapes[0].children[0].paragraphs, (Strings{"deepest", "z"}));
    // The slide-wide text stops at the same point as the outer shape's lists.
    EXPECT_EQ(both.text.texts, Strings{});
}

TEST(SummaryShapeTest, OnePassAgreesOnEveryCorpusSlide) {
    ZANDREL_REQUIRE_CORPUS();
    std::size_t slides = 0;
    for (const auto& deck : testing::valid_corpus_decks()) {
        auto archive = open_package(deck.string());
        ASSERT_TRUE(archive.ok()) << deck;
        // Slide parts are read leniently, and every listed part must have bytes.
        auto parts = slide_parts(*archive, PartReading::Lenient);
        ASSERT_TRUE(parts.ok()) << deck;
        for (const auto& part : *parts) {
            auto bytes = read_archive_bytes(*archive, part);
            ASSERT_TRUE(bytes.ok() && bytes->has_value()) << deck << " " << part;
            SCOPED_TRACE(deck.string() + " " + part);
            expect_one_pass_agrees(**bytes);
            ++slides;
        }
    }
    // More than 500 slides keeps this agreement check from passing on a handful of parts.
    EXPECT_GT(slides, 500u);
}

// What a scan of the slice alone gives, written out plainly.
std::vector<std::string> scanned_relationship_ids(std::string_view slice) {
    std::vector<std::string> ids;
    for (std::string_view pattern : {"r:embed=\"", "r:link=\"", "r:id=\""}) {
        for (auto at = slice.find(pattern); at != std::string_view::npos; at = slice.find(pattern, at + 1)) {
            auto value_end = slice.find('"', at + pattern.size());
            // A value with no closing quote ends the search for that prefix only.
            if (value_end == std::string_view::npos) break;
            ids.emplace_back(slice.substr(at + pattern.size(), value_end - at - pattern.size()));
        }
    }
    // Sorting and removing duplicates give the same shape as the shape summary's own id list.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A reference table finder over a slice: a self-closing a:tbl is a table of its own tag. Otherwise
// the table runs to its matching end.
std::vector<std::string_view> scanned_tables(std::string_view slice) {
    std::vector<std::string_view> tables;
    std::size_t position = 0;
    while (auto start = find_tag_start(slice, position, "a:tbl")) {
        auto tag_end = find_start_tag_end(slice, *start);
        // tag_end marks the start tag's closing '>', so the self-closing table ends one past it.
        auto end = tag_end && slice[*tag_end - 1] == '/' ? std::optional<std::size_t>(*tag_end + 1)
                                                         : find_element_end(slice, *start, "a:tbl");
        // A table with no end stops the search.
        if (!end) break;
        tables.push_back(slice.substr(*start, *end - *start));
        // The search resumes after each table's end, so nested tables are never listed separately.
        position = *end;
    }
    return tables;
}

TEST(SummaryShapeTest, SlideIndexAnswersEverySliceAsAScanOfTheSliceWould) {
    // Holds p:phx, which must not match p:ph, and a p:ph followed by a non-breaking space. It also
    // has nested and self-closing tables, a:tblPr, a duplicated rId1, and an "xr:id" value with no
    // closing quote.
    const std::string text =
        "<x r:id=\"rId2\"><p:phx/><p:ph type=\"a\"/><c:chart r:embed=\"rId1\" r:link=\"rId1\"/>"
        "<a:tbl><a:tr><a:tc><a:t>1</a:t></a:tc></a:tr><a:tbl/></a:tbl><a:tblPr/><a:tbl/>"
        "<p:ph idx=\"2\"><a:tbl><a:tr><a:tc/></a:tr></a:tbl><p:ph\xC2\xA0idx=\"3\"/>xr:id=\"open";
    SlideIndex index(text);
    std::string_view view(text);
    // Tries every non-empty slice, so prebuilt index answers must match scanning the slice from
    // scratch at any boundary, including ones that cut through tags.
    for (std::size_t start = 0; start < view.size(); ++start) {
        for (std::size_t end = start + 1; end <= view.size(); ++end) {
            std::string_view slice = view.substr(start, end - start);
            ASSERT_EQ(index.placeholder_tag(slice), element_start_tag(slice, "p:ph")) << start << ".." << end;
            // The chart probe is plain substring search for ":chart".
            ASSERT_EQ(index.has_chart(slice), slice.find(":chart") != std::string_view::npos) << start << ".." << end;
            ASSERT_EQ(index.relationship_ids(slice), scanned_relationship_ids(slice)) << start << ".." << end;
            std::vector<TableSummary> expected;
            for (auto table : scanned_tables(slice)) expected.push_back(summarize_table(table));
            // Each expected table is summarised from the slice the reference finder returns.
            ASSERT_EQ(index.tables().extract_tables(slice), expected) << start << ".." << end;
        }
    }
}

TEST(SummaryShapeTest, JsonKeepsTheRecordOrder) {
    Json json = Json::parse(to_json_text(summary_of(text_shape(2, "x", xfrm(1, 2, 3, 4)))).text);
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    // Keys follow the summary record's declared order. Formatting is written as one array per
    // property, from bold to font name.
    EXPECT_EQ(keys, (Strings{"id", "name", "kind", "is_placeholder", "placeholder_type", "placeholder_idx", "text",
                             "paragraphs", "paragraph_runs", "paragraph_line_breaks", "paragraph_run_bold",
                             "paragraph_run_italic", "paragraph_run_underline", "paragraph_run_font_size",
                             "paragraph_run_font_name", "tables", "relationship_ids", "has_chart", "has_picture",
                             "has_group", "transform", "effective_transform", "children"}));
    // The transform nests as an object in x, y, cx, cy order.
    EXPECT_EQ(json["transform"].dump(), R"({"x":1,"y":2,"cx":3,"cy":4})");
    // An absent placeholder type is written as null rather than omitted.
    EXPECT_EQ(json["placeholder_type"], nullptr);
    // One paragraph with one run that has no b attribute gives a bold list of [[null]].
    EXPECT_EQ(json["paragraph_run_bold"].dump(), "[[null]]");
}

}  // namespace
}  // namespace zandrel
