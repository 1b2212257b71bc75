// Slides whose comments, CDATA sections or processing instructions hold
// tag-like text: new shapes go where the markup really is, or are refused,
// never lost in the hidden text. Each case is the smallest form of an input
// the splice fuzz target found.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_splice.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::rect_shape;
using testing::slide_xml;

// The shape text added in every case. Its id 9 is not taken by any shape in these slides.
const std::string new_shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"new\"/></p:nvSpPr><p:spPr/></p:sp>";
// The generator ignores its argument and always returns new_shape.
const NewShapes one_shape{1, 0, [](std::uint64_t) -> Result<std::string> { return new_shape; }};

// The slide with "@" where the new shape goes; the tree ends in `after_tree`.
std::string marked_slide(std::string_view shapes, std::string_view after_tree) {
    return testing::xml_decl + "<p:sld " + testing::root_ns + "><p:cSld><p:spTree><p:grpSpPr/>" +
           std::string(shapes) + "</p:spTree></p:cSld>" + std::string(after_tree) + "</p:sld>";
}

// Each case hides tag-like text in a comment, CDATA or processing instruction. The new shape must
// land at the marker: after the last real shape and before the real trailing extension list.
TEST(ShapeHiddenMarkup, NewShapesGoLastInTheRealTree) {
    struct Case {
        std::string name;
        std::string marked;
    };
    const std::vector<Case> cases = {
        {"an extension list opening in a comment of the trailing one",
         marked_slide(rect_shape(2) + "@<p:extLst><!-- <p:extLst> --></p:extLst>", "")},
        {"an extension list end tag in CDATA of the trailing one",
         marked_slide(rect_shape(2) + "@<p:extLst><p:ext uri=\"x\"><x><![CDATA[</p:extLst>]]></x></p:ext></p:extLst>",
                      "")},
        {"a tree end tag in CDATA after the tree",
         marked_slide(rect_shape(2) + "@", "<p:extLst><p:ext uri=\"x\"><x><![CDATA[</p:spTree>]]></x></p:ext></p:extLst>")},
        {"a tree end tag in a processing instruction after the tree",
         marked_slide(rect_shape(2) + "@", "<?x </p:spTree>?>")},
    };
    for (const Case& c : cases) {
        std::string slide = c.marked;
        // The marker's offset is both where it is erased and where the expected text puts the new
        // shape.
        const std::size_t at = slide.find('@');
        slide.erase(at, 1);
        auto added = add_shapes_to_slide_xml(slide, {}, one_shape);
        ASSERT_TRUE(added.ok()) << c.name << ": " << added.error().display();
        EXPECT_EQ(added->xml, std::string(c.marked).replace(at, 1, new_shape)) << c.name;
    }
}

// The same refusal message is expected from both adding into a group and grouping its children.
TEST(ShapeHiddenMarkup, GroupsAndChildrenInHiddenTextAreRefused) {
    const std::string refusal =
        "invalid input: group markup lies inside a comment, CDATA section or processing instruction";
    const std::string real_group = group_shape(2, rect_shape(3) + rect_shape(4));
    struct Case {
        std::string name;
        std::string shapes;
        GroupAddress group;
        std::vector<std::uint64_t> children;
    };
    const std::vector<Case> cases = {
        {"a group in a comment", "<!-- " + real_group + " -->", {0, {}, {}}, {0}},
        {"a nested group in CDATA",
         group_shape(2, rect_shape(3) + "<![CDATA[" + group_shape(5, rect_shape(6)) + "]]>"), {0, 1, {}}, {0}},
        {"a group whose end tag is commented out", group_shape(2, rect_shape(3) + "<!-- </p:grpSp> -->" + rect_shape(4)),
         {0, {}, {}}, {0}},
    };
    for (const Case& c : cases) {
        const std::string slide = slide_xml(c.shapes);
        // Each tree is tried twice, by adding a shape into the addressed group and by grouping its
        // children, and both must refuse.
        const ShapeTarget target{ShapeTarget::Kind::Group, c.group};
        auto added = add_shapes_to_slide_xml(slide, target, one_shape);
        ASSERT_FALSE(added.ok()) << c.name;
        EXPECT_EQ(added.error().display(), refusal) << c.name;
        auto grouped = group_existing_children_in_slide_xml(slide, c.group, c.children);
        ASSERT_FALSE(grouped.ok()) << c.name;
        EXPECT_EQ(grouped.error().display(), refusal) << c.name;
    }

    // a child in a comment of a real group, and a child whose end tag is in one
    const std::string commented_child = group_shape(2, rect_shape(3) + "<!-- " + rect_shape(4) + " -->");
    std::string cut_child = rect_shape(4);
    // rfind puts the commented end tag just before the real one, so only the real end tag closes
    // the shape.
    cut_child.insert(cut_child.rfind("</p:sp>"), "<!-- </p:sp> -->");
    for (const std::string& group : {commented_child, group_shape(2, rect_shape(3) + cut_child)}) {
        // The group itself is real here; the refusal comes from the selected children's markup
        // reaching into a comment.
        auto grouped = group_existing_children_in_slide_xml(slide_xml(group), GroupAddress{}, std::vector<std::uint64_t>{0, 1});
        ASSERT_FALSE(grouped.ok()) << group;
        EXPECT_EQ(grouped.error().display(), refusal) << group;
    }
}

}  // namespace
}  // namespace zandrel
