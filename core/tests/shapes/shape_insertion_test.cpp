// Where new shapes go (the tree, groups at three depths, before a trailing
// extension list) and which ids they take.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_ids.hpp"
#include "shape_insertion.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

using testing::extension_list;
using testing::group_shape;
using testing::picture_shape;
using testing::rect_shape;
using testing::slide_xml;

// A value-initialized target; the cases below use it to place shapes at the end of the slide's
// shape tree itself.
ShapeTarget tree() { return {}; }

// `group_index` counts only the groups at the top of the tree, and other shapes between them are
// skipped. `nested` counts every child of that group, and `deeper` every child of the nested one;
// each counted child must itself be a group. An empty `nested` or `deeper` ends the address at the
// depth before it.
ShapeTarget group_at(std::uint64_t group_index, std::optional<std::uint64_t> nested = std::nullopt,
                     std::optional<std::uint64_t> deeper = std::nullopt) {
    return {ShapeTarget::Kind::Group, GroupAddress{group_index, nested, deeper}};
}

// "@" marks where the shapes go; the slide is the text without it.
struct Placement {
    // Printed with each failure so the case can be found.
    std::string name;
    // The single `'@'` is taken out before the slide is handed to `shape_insertion_offset`.
    std::string marked_slide;
    ShapeTarget target;
};

TEST(ShapeInsertion, LastChildOfTheTreeOrGroupBeforeATrailingExtensionList) {
    // The inner `extLst` elements, one of them self-closing, sit inside an `ext`. Only the outer
    // list is the tree's trailing one, so the shapes must still go before it.
    const std::string nested_extension_list =
        "<p:extLst><p:ext uri=\"a\"><p:extLst><p:ext uri=\"b\"/></p:extLst><p:extLst/></p:ext></p:extLst>";
    // This extension list is inside the shape's `nvPr`, so it is no child of the tree; the offset
    // must stay after the whole shape.
    const std::string shape_with_own_extensions =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"X\"/><p:cNvSpPr/><p:nvPr>" + extension_list +
        "</p:nvPr></p:nvSpPr><p:spPr/></p:sp>";
    // a text box, group A, a picture and group B; both groups hold a group
    const auto top_level = [](std::string_view end_of_a, std::string_view end_of_b) {
        // Group A is the second shape and group B the fourth. `end_of_a` and `end_of_b` land after
        // the last child of each group, so one marker chooses which group is the target.
        return slide_xml(rect_shape(2) + group_shape(3, group_shape(10, rect_shape(11)) + std::string(end_of_a)) +
                         picture_shape(5) +
                         group_shape(6, rect_shape(7) + group_shape(8, rect_shape(9)) + std::string(end_of_b)));
    };
    const std::vector<Placement> cases = {
        {"end of the tree", slide_xml(rect_shape(2) + "@"), tree()},
        {"an end tag in an earlier comment is not the tree's",
         slide_xml("<!-- old </p:spTree> -->" + rect_shape(2) + "@"), tree()},
        {"an end tag in a later comment is not the tree's either",
         testing::xml_decl + "<p:sld " + testing::root_ns + "><p:cSld><p:spTree><p:grpSpPr/>" + rect_shape(2) +
             "@</p:spTree><!-- </p:spTree> --></p:cSld></p:sld>",
         tree()},
        {"before the tree's extension list", slide_xml(rect_shape(2) + "@" + extension_list), tree()},
        {"whitespace between extension list and end tag",
         slide_xml(rect_shape(2) + "@" + extension_list + "\n  \t"), tree()},
        {"self-closing extension list", slide_xml(rect_shape(2) + "@<p:extLst />"), tree()},
        {"an extension list nesting others", slide_xml(rect_shape(2) + "@" + nested_extension_list), tree()},
        {"a shape's own extension list is no trailing one", slide_xml(shape_with_own_extensions + "@"), tree()},
        {"first top-level group", top_level("@", ""), group_at(0)},
        {"groups inside groups are not counted at depth 1", top_level("", "@"), group_at(1)},
        {"depth 2", slide_xml(group_shape(2, rect_shape(3) + group_shape(4, rect_shape(5) + "@"))), group_at(0, 1)},
        {"depth 3", slide_xml(group_shape(2, group_shape(3, picture_shape(4) + group_shape(5, "@")))),
         group_at(0, 0, 1)},
        {"before a group's extension list", slide_xml(group_shape(2, rect_shape(3) + "@", extension_list)),
         group_at(0)},
        {"a new group goes into the depth-1 group",
         slide_xml(group_shape(2, rect_shape(3) + "@")),
         ShapeTarget{ShapeTarget::Kind::NewGroupInGroup, GroupAddress{.group_index = 0}}},
    };
    // For each case the expected offset is the byte index the `'@'` had in the marked text.
    // Erasing it leaves every byte before the marker where it was.
    for (const Placement& c : cases) {
        std::string slide = c.marked_slide;
        const std::size_t expected = slide.find('@');
        ASSERT_NE(expected, std::string::npos) << c.name;
        slide.erase(expected, 1);
        // Makes sure the case has exactly one marker, so the expected offset is unambiguous.
        ASSERT_EQ(slide.find('@'), std::string::npos) << c.name;
        auto offset = shape_insertion_offset(slide, c.target);
        ASSERT_TRUE(offset.ok()) << c.name << ": " << offset.error().display();
        EXPECT_EQ(*offset, expected) << c.name;
    }
}

// Each failure names the level of the address that broke, checked on a slide whose group 3 holds a
// shape, a picture and group 6.
TEST(ShapeInsertion, MissingTreeOrGroupsNameWhatIsMissing) {
    const std::string slide =
        slide_xml(rect_shape(2) + group_shape(3, rect_shape(4) + picture_shape(5) + group_shape(6, picture_shape(7))));
    struct Case {
        std::string slide;
        ShapeTarget target;
        std::string message;
    };
    // Here the only `</p:spTree>` is inside a comment, which does not count, so the tree has no
    // end. In group 3, child index 3 is past its three children, and index 1 is the picture. Group
    // 6 has one child, so index 1 is missing and index 0 is a picture. A slide with no group at
    // all has no group 0.
    const std::vector<Case> cases = {
        {"<p:sld><p:cSld><!-- </p:spTree> --></p:cSld></p:sld>", tree(), "slide XML is missing </p:spTree>"},
        {slide, group_at(1), "group shape index 1 was not found"},
        {slide, group_at(0, 3), "nested group child index 3 was not found"},
        {slide, group_at(0, 1), "nested group child index 1 is not a group shape"},
        {slide, group_at(0, 2, 1), "deeper nested group child index 1 was not found"},
        {slide, group_at(0, 2, 0), "deeper nested group child index 0 is not a group shape"},
        {slide_xml(rect_shape(2)), group_at(0), "group shape index 0 was not found"},
    };
    for (const Case& c : cases) {
        auto offset = shape_insertion_offset(c.slide, c.target);
        ASSERT_FALSE(offset.ok()) << c.message;
        // Every error's display puts `"invalid input: "` before the message.
        EXPECT_EQ(offset.error().display(), "invalid input: " + c.message);
    }
}

// The first new id is the largest id on the slide plus one, and all `count` ids must fit in 0 to
// 4294967295. From `"4294967294"` with count 2, the ids would be 4294967295 and 4294967296. The
// message names 4294967296, the first id of the run that falls outside. When the largest id is
// `UINT64_MAX`, adding one would wrap, so no id is left at all.
TEST(ShapeIds, NextFreeIdsWithinTheSchemasUnsignedInt) {
    struct Case {
        std::string largest_id;
        std::uint64_t count;
        std::optional<std::uint64_t> first;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"4", 1, 5, ""},
        {"10", 3, 11, ""},
        {"4294967293", 2, 4294967294, ""},
        {"4294967294", 1, 4294967295, ""},
        {"4294967294", 2, std::nullopt, "new shape id 4294967296 is outside the range 0 to 4294967295"},
        {"4294967295", 1, std::nullopt, "new shape id 4294967296 is outside the range 0 to 4294967295"},
        {"18446744073709551614", 3, std::nullopt, "new shape id 18446744073709551615 is outside the range 0 to 4294967295"},
        {"18446744073709551615", 1, std::nullopt, "no shape id is left after 18446744073709551615"},
    };
    for (const Case& c : cases) {
        // The `rect_shape(2)` is smaller than every tested id, so the second shape always holds
        // the largest one.
        const std::string slide = slide_xml(rect_shape(2) + "<p:sp><p:nvSpPr><p:cNvPr id=\"" + c.largest_id +
                                            "\" name=\"x\"/></p:nvSpPr></p:sp>");
        auto first = first_new_shape_id(slide, c.count);
        if (c.first) {
            ASSERT_TRUE(first.ok()) << c.largest_id << ": " << first.error().display();
            EXPECT_EQ(*first, *c.first);
        } else {
            ASSERT_FALSE(first.ok()) << c.largest_id;
            EXPECT_EQ(first.error().display(), "invalid input: " + c.message);
        }
    }
    // The same 32-bit check, applied to a named field, accepts the top of the range and refuses
    // one more, naming the field in the message.
    EXPECT_TRUE(check_unsigned_int("begin_shape_id", 4294967295).ok());
    auto too_large = check_unsigned_int("begin_shape_id", 4294967296);
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.error().display(), "invalid input: begin_shape_id 4294967296 is outside the range 0 to 4294967295");
}

}  // namespace
}  // namespace zandrel
