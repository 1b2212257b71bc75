// Adding shapes to slide text: ids, placement, the new-group wrapper, the
// slide's own prefixes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_builders.hpp"
#include "shape_splice.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::rect_shape;
using testing::slide_xml;

// A stand-in for a builder: a bare shape with the id it is given.
std::string marker_shape(std::uint64_t id) {
    // The transform is written with prefix a, so the prefix test below can find that element and
    // swap in the spelling each slide expects; the id is written into cNvPr as given.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"new\"/></p:nvSpPr><p:spPr><a:xfrm/>"
           "</p:spPr></p:sp>";
}

// One shape, reporting index 0, with a builder that never fails; the first test shows the builder
// receives the id chosen for the first new shape.
const NewShapes one_marker{1, 0, [](std::uint64_t id) -> Result<std::string> { return marker_shape(id); }};

TEST(ShapeSplice, NewShapesTakeTheNextIdsAndGoLast) {
    // Existing ids are 2, 4, 3 and a nested 1, out of order; the new shape still gets 5, one past
    // the highest.
    const std::string slide = slide_xml(rect_shape(2) + rect_shape(4) + group_shape(3, rect_shape(1)));
    auto first = add_shapes_to_slide_xml(slide, {}, one_marker);
    ASSERT_TRUE(first.ok()) << first.error().display();
    EXPECT_EQ(first->shape_id, 5u);
    // Run on the first result, where 5 is now taken, so the next shape gets 6.
    auto second = add_shapes_to_slide_xml(first->xml, {}, one_marker);
    ASSERT_TRUE(second.ok()) << second.error().display();
    EXPECT_EQ(second->shape_id, 6u);
    // With an empty target each new shape is appended at the end of the top-level tree, after the
    // existing group, in the order added.
    EXPECT_EQ(second->xml, slide_xml(rect_shape(2) + rect_shape(4) + group_shape(3, rect_shape(1)) +
                                     marker_shape(5) + marker_shape(6)));

    // three shapes reporting the last; wrapped in a new group, they take the ids after the group's
    const NewShapes three{3, 2, [](std::uint64_t id) -> Result<std::string> {
                              return marker_shape(id) + marker_shape(id + 1) + marker_shape(id + 2);
                          }};
    // Three shapes starting at 5 take 5, 6 and 7, and index 2 reports 7.
    auto joined = add_shapes_to_slide_xml(slide, {}, three);
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(joined->shape_id, 7u);
    // With this address the new group lands inside group 3, after its existing child rect 1, as
    // the expected XML shows.
    const ShapeTarget new_group{ShapeTarget::Kind::NewGroupInGroup, GroupAddress{0, {}, {}}};
    auto wrapped = add_shapes_to_slide_xml(slide, new_group, three);
    ASSERT_TRUE(wrapped.ok()) << wrapped.error().display();
    // The wrapper takes 5 and its three children 6, 7 and 8; index 2 counts among the children, so
    // 8 is reported, not the group's id.
    EXPECT_EQ(wrapped->shape_id, 8u);
    EXPECT_EQ(wrapped->xml,
              slide_xml(rect_shape(2) + rect_shape(4) +
                        group_shape(3, rect_shape(1) + group_shape_with_child_xml(
                                                           5, marker_shape(6) + marker_shape(7) + marker_shape(8)))));
}

TEST(ShapeSplice, MissingTreeWinsOverTheBuilder) {
    const NewShapes failing{1, 0, [](std::uint64_t) -> Result<std::string> {
                                return ZandrelError::invalid_input("builder refused");
                            }};
    // The tree check runs before the builder: with no spTree the error names the tree, not the
    // builder's refusal.
    auto missing = add_shapes_to_slide_xml("<p:sld><p:cSld/></p:sld>", {}, failing);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "invalid input: slide XML is missing </p:spTree>");
    // With a tree present, the builder's own error comes back unchanged.
    auto built = add_shapes_to_slide_xml(slide_xml(), {}, failing);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().display(), "invalid input: builder refused");
}

TEST(ShapeSplice, MarkupTakesTheSlidesDrawingMlPrefix) {
    const std::string pml = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const std::string dml = "\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    struct Case {
        std::string root_attributes;
        std::string xfrm;
    };
    // Each case declares DrawingML differently: under prefix d, as the default namespace, or not
    // at all, in which case the new markup declares prefix a on the element itself.
    const std::vector<Case> cases = {
        {"xmlns:d=" + dml + " " + pml, "<d:xfrm/>"},
        {"xmlns=" + dml + " " + pml, "<xfrm/>"},
        {pml, "<a:xfrm xmlns:a=" + dml + "/>"},
    };
    for (const Case& c : cases) {
        const auto slide = [&](std::string_view shapes) {
            return "<p:sld " + c.root_attributes + "><p:cSld><p:spTree><p:nvGrpSpPr/><p:grpSpPr/>" +
                   std::string(shapes) + "</p:spTree></p:cSld></p:sld>";
        };
        // The tree holds no shape ids yet, so the marker gets id 1.
        auto added = add_shapes_to_slide_xml(slide(""), {}, one_marker);
        ASSERT_TRUE(added.ok()) << added.error().display();
        std::string expected = marker_shape(1);
        // 9 is the length of the a:xfrm element as marker_shape writes it.
        expected.replace(expected.find("<a:xfrm/>"), 9, c.xfrm);
        EXPECT_EQ(added->xml, slide(expected)) << c.root_attributes;
    }

    // PresentationML bound as the default namespace rather than to prefix p is refused, even
    // though the slide is otherwise well formed.
    auto refused = add_shapes_to_slide_xml(
        "<sld xmlns=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><cSld><spTree/></cSld></sld>", {},
        one_marker);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().display(),
              "invalid input: shapes can only be added where the slide names PresentationML with the prefix p");
}

}  // namespace
}  // namespace zandrel
