// Grouping existing children of a group: which children move, the box of
// the group that takes them, and every refusal.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_splice.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

using testing::extension_list;
using testing::group_shape;
using testing::offset_extent;
using testing::picture_shape;
using testing::rect_shape;
using testing::slide_xml;
using testing::table_frame;

// Builds the group that grouping should produce. Its name is "Group " followed by one less than
// its id. chOff and chExt equal off and ext, so the enclosed children keep their coordinates. `d`
// is the DrawingML prefix used for the xfrm tags.
std::string new_group(int id, std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy,
                      std::string_view children, std::string_view d = "a") {
    const std::string off = "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
    const std::string ext = "cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"";
    const std::string p = std::string(d);
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Group " + std::to_string(id - 1) +
           "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><" + p + ":xfrm><" + p + ":off " + off + "/><" + p +
           ":ext " + ext + "/><" + p + ":chOff " + off + "/><" + p + ":chExt " + ext + "/></" + p +
           ":xfrm></p:grpSpPr>" + std::string(children) + "</p:grpSp>";
}

// With the default address the grouping targets the slide's first group, as group_shape(2, …) is
// in these tests.
Result<SplicedSlide> group_children(std::string_view slide, std::vector<std::uint64_t> indices,
                                    GroupAddress address = {}) {
    return group_existing_children_in_slide_xml(slide, address, indices);
}

// Indices {2, 0} enclose c and then a, in that order. Their box runs from x 100 and y 50 to x 400
// (300 + 100) and y 250 (50 + 200), giving 100, 50, 300, 200. The new group takes id 6, one above
// the highest id 5, and is placed after the remaining children; the "\n" that followed a stays in
// place.
TEST(ShapeGrouping, EnclosesTheChildrenInTheOrderAskedAndKeepsTheRest) {
    const std::string a = rect_shape(3, 100, 100, 50, 50);
    const std::string b = rect_shape(4, 0, 0, 10, 10);
    const std::string c = rect_shape(5, 300, 50, 100, 200);
    auto grouped = group_children(slide_xml(group_shape(2, a + "\n" + b + c)), {2, 0});
    ASSERT_TRUE(grouped.ok()) << grouped.error().display();
    EXPECT_EQ(grouped->shape_id, 6u);
    EXPECT_EQ(grouped->xml, slide_xml(group_shape(2, "\n" + b + new_group(6, 100, 50, 300, 200, c + a))));
}

TEST(ShapeGrouping, PlacementAtEachDepthAndBeforeAnExtensionList) {
    // The box of these two rectangles runs from (1, 2) to (6, 7), so each case expects a 5 by 5
    // group at 1, 2.
    const std::string two = rect_shape(4, 1, 2, 3, 4) + rect_shape(5, 5, 6, 1, 1);
    struct Case {
        std::string name;
        std::string slide;
        GroupAddress address;
        std::vector<std::uint64_t> indices;
        std::string expected;
    };
    // Each address field selects a group one level deeper. In the depth-3 case the new id is 10
    // because picture 9 is the highest id. A graphic frame's p:xfrm sets the box on its own.
    const std::vector<Case> cases = {
        {"trailing extension list stays last", slide_xml(group_shape(2, two, extension_list)), {0, {}, {}}, {0, 1},
         slide_xml(group_shape(2, new_group(6, 1, 2, 5, 5, two), extension_list))},
        {"depth 2", slide_xml(group_shape(2, group_shape(3, two))), {0, 0, {}}, {0, 1},
         slide_xml(group_shape(2, group_shape(3, new_group(6, 1, 2, 5, 5, two))))},
        {"depth 3", slide_xml(group_shape(2, group_shape(3, picture_shape(9) + group_shape(8, two)))), {0, 0, 1}, {0, 1},
         slide_xml(group_shape(2, group_shape(3, picture_shape(9) + group_shape(8, new_group(10, 1, 2, 5, 5, two)))))},
        {"graphic frame transform", slide_xml(group_shape(2, table_frame(3, -5, 7, 10, 20))), {0, {}, {}}, {0},
         slide_xml(group_shape(2, new_group(4, -5, 7, 10, 20, table_frame(3, -5, 7, 10, 20))))},
    };
    for (const Case& c : cases) {
        auto grouped = group_children(c.slide, c.indices, c.address);
        ASSERT_TRUE(grouped.ok()) << c.name << ": " << grouped.error().display();
        EXPECT_EQ(grouped->xml, c.expected) << c.name;
    }
}

// The slide binds DrawingML to d, so the new group's xfrm must use d and not a.
TEST(ShapeGrouping, SlideBindingDrawingMlToAnotherPrefix) {
    const std::string root = "xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const auto d_slide = [&](std::string_view tree) {
        std::string text = "<p:sld " + root + "><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>" + std::string(tree) +
                           "</p:spTree></p:cSld></p:sld>";
        std::string renamed;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // For "<a:" the characters before the a ("<") are kept and d is appended; for "</a:"
            // "</" is kept. The index then jumps to the colon, so the a is skipped.
            if (text.compare(i, 3, "<a:") == 0 || text.compare(i, 4, "</a:") == 0) {
                const std::size_t colon = text.find(':', i);
                renamed += text.substr(i, colon - i - 1) + "d";
                i = colon - 1;
            } else {
                renamed += text[i];
            }
        }
        return renamed;
    };
    const std::string child = rect_shape(3, 10, 20, 30, 40);
    auto grouped = group_children(d_slide(group_shape(2, child)), {0});
    ASSERT_TRUE(grouped.ok()) << grouped.error().display();
    EXPECT_EQ(grouped->xml, d_slide(group_shape(2, new_group(4, 10, 20, 30, 40, child))));
}

TEST(ShapeGrouping, RefusalsNameTheProblem) {
    const std::string three = group_shape(2, rect_shape(3) + rect_shape(4) + rect_shape(5));
    // x = INT64_MAX − 5 plus cx 10 cannot be held in 64 bits, which causes the "far corner"
    // refusal below.
    const std::string huge = std::to_string(INT64_MAX - 5);
    const std::string overflowing = "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"x\"/></p:nvSpPr><p:spPr><a:xfrm>"
                                    "<a:off x=\"" + huge + "\" y=\"0\"/><a:ext cx=\"10\" cy=\"1\"/></a:xfrm></p:spPr></p:sp>";
    struct Case {
        std::string name;
        std::string tree;
        std::vector<std::uint64_t> indices;
        std::string message;
    };
    // The repeated index is reported even though that slide has no group, so duplicates are
    // checked before the lookup. The last case spans −27273042316900 to 27273042316900 + 1, giving
    // cx 54546084633801.
    const std::vector<Case> cases = {
        {"none", three, {}, "at least one group child is required"},
        {"repeated before the group is looked up", rect_shape(2), {1, 0, 1}, "group child index 1 is repeated"},
        {"no such group", rect_shape(2), {0}, "group shape index 0 was not found"},
        {"no such child", three, {5}, "group child index 5 was not found"},
        {"picture without transform", group_shape(2, rect_shape(3) + picture_shape(4)), {0, 1},
         "selected group child is missing transform"},
        {"far corner past 64 bits", group_shape(2, overflowing), {0},
         "group child index 0 ends beyond the signed 64-bit range"},
        {"extent past 64 bits",
         group_shape(2, rect_shape(3, INT64_MIN, 0, 0, 0) + rect_shape(4, INT64_MAX, 0, 0, 0)), {0, 1},
         "new group cx_emu exceeds the signed 64-bit range"},
        {"offset out of the schema's range", group_shape(2, rect_shape(3, 0, -27273042316901, 1, 1)), {0},
         "new group y_emu -27273042316901 is outside the range -27273042316900 to 27273042316900"},
        {"extent out of the schema's range",
         group_shape(2, rect_shape(3, -27273042316900, 0, 1, 1) + rect_shape(4, 27273042316900, 0, 1, 1)), {0, 1},
         "new group cx_emu 54546084633801 is outside the range 0 to 27273042316900"},
    };
    for (const Case& c : cases) {
        auto grouped = group_children(slide_xml(c.tree), c.indices);
        ASSERT_FALSE(grouped.ok()) << c.name;
        // Every refusal is checked as the full displayed message, including the "invalid input: "
        // prefix.
        EXPECT_EQ(grouped.error().display(), "invalid input: " + c.message) << c.name;
    }
}

}  // namespace
}  // namespace zandrel
