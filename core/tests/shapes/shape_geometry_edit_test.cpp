// Moving and resizing a shape: which transform is rewritten, what is left
// alone, and the count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_geometry_edit.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::offset_extent;
using testing::picture_shape;
using testing::rect_shape;
using testing::slide_xml;
using testing::table_frame;

// Distinct values, including a negative y, so every attribute written by an edit is recognisable
// in the expected text.
const ShapeGeometry moved{.x = 7, .y = -8, .cx = 90, .cy = 100};

// The group of `group_shape` with its transform set to the given values.
std::string moved_group(int id, std::string_view children, const ShapeGeometry& g) {
    std::string group = group_shape(id, children);
    const std::string zero = offset_extent(0, 0, 0, 0);
    group.replace(group.find(zero), zero.size(), offset_extent(g.x, g.y, g.cx, g.cy));
    return group;
}

// One top-level edit. `index` counts only the shapes directly in the tree, and `shapes` is wrapped
// by slide_xml before the edit.
struct TopLevelCase {
    const char* name;
    std::string shapes;
    std::uint64_t index;
    std::string expected;  // shapes after the edit; empty when the slide stays as it is
};

// Each case edits the same shapes wrapped in a slide. It expects a count of 1 together with the
// expected shapes, or a count of 0 together with the unchanged slide.
TEST(ShapeGeometryEdit, RewritesTheTransformOfTheTopLevelShapeAtTheIndex) {
    const std::string a = rect_shape(2, 1, 2, 3, 4);
    const std::string b = rect_shape(3, 5, 6, 7, 8);
    const std::string inner = rect_shape(5, 11, 12, 13, 14);
    // The cases show these rules. Shapes inside a group are not counted. A group moves while its
    // children keep their coordinates. A graphic frame's p:xfrm is its transform. An ext placed
    // before off stays first. A missing x is appended after the attributes already present. An
    // absent off is not created. Only the first off and ext inside the first xfrm change. A
    // past-the-end index and a shape with no xfrm both leave the slide alone.
    const std::vector<TopLevelCase> cases = {
        {"second shape", a + b, 1, a + rect_shape(3, 7, -8, 90, 100)},
        {"group moves, children keep their coordinates", a + group_shape(4, inner), 1,
         a + moved_group(4, inner, moved)},
        {"shapes inside a group are not counted", group_shape(4, inner) + b, 1, group_shape(4, inner) + rect_shape(3, 7, -8, 90, 100)},
        {"graphic frame's own p:xfrm", table_frame(6, 1, 1, 1, 1) + a, 0, table_frame(6, 7, -8, 90, 100) + a},
        {"ext before off", "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"x\"/></p:nvSpPr><p:spPr><a:xfrm>"
                           "<a:ext cx=\"1\" cy=\"1\"/><a:off x=\"1\" y=\"1\"/></a:xfrm></p:spPr></p:sp>",
         0,
         "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"x\"/></p:nvSpPr><p:spPr><a:xfrm>"
         "<a:ext cx=\"90\" cy=\"100\"/><a:off x=\"7\" y=\"-8\"/></a:xfrm></p:spPr></p:sp>"},
        {"missing attributes are added at the end, others keep their place",
         "<p:sp><p:spPr><a:xfrm rot=\"5\"><a:off y=\"1\" q=\"z\"/><a:ext/></a:xfrm></p:spPr></p:sp>", 0,
         "<p:sp><p:spPr><a:xfrm rot=\"5\"><a:off y=\"-8\" q=\"z\" x=\"7\"/><a:ext cx=\"90\" cy=\"100\"/></a:xfrm>"
         "</p:spPr></p:sp>"},
        {"only ext present: rewritten, off not created",
         "<p:sp><p:spPr><a:xfrm><a:ext cx=\"1\" cy=\"1\"/></a:xfrm></p:spPr></p:sp>", 0,
         "<p:sp><p:spPr><a:xfrm><a:ext cx=\"90\" cy=\"100\"/></a:xfrm></p:spPr></p:sp>"},
        {"only the first off and ext of the transform",
         "<p:sp><p:spPr><a:xfrm><a:off x=\"1\" y=\"1\"/><a:ext cx=\"1\" cy=\"1\"/><a:off x=\"2\" y=\"2\"/>"
         "</a:xfrm><a:off x=\"3\" y=\"3\"/></p:spPr></p:sp>",
         0,
         "<p:sp><p:spPr><a:xfrm><a:off x=\"7\" y=\"-8\"/><a:ext cx=\"90\" cy=\"100\"/><a:off x=\"2\" y=\"2\"/>"
         "</a:xfrm><a:off x=\"3\" y=\"3\"/></p:spPr></p:sp>"},
        {"index past the last shape", a + b, 2, ""},
        {"shape without transform", picture_shape(2) + a, 0, ""},
        {"off outside any xfrm is not a transform", "<p:sp><p:spPr><a:off x=\"1\" y=\"1\"/></p:spPr></p:sp>", 0, ""},
    };
    for (const TopLevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slide = slide_xml(c.shapes);
        auto edit = set_shape_geometry_at_index_in_slide(slide, c.index, moved);
        ASSERT_TRUE(edit.ok()) << edit.error().display();
        EXPECT_EQ(edit->count, c.expected.empty() ? 0u : 1u);
        // Expected shapes are wrapped by the same slide_xml, so the comparison also covers every
        // byte around the shapes.
        EXPECT_EQ(edit->xml, c.expected.empty() ? slide : slide_xml(c.expected));
    }
}

// Checks that a declaration, a comment, whitespace, other prefixes, single-quoted attributes, an
// entity and flipH all survive. Only the off and ext tags are rewritten, and the rewritten tags
// use double quotes.
TEST(ShapeGeometryEdit, KeepsEveryOtherByteIncludingOtherPrefixes) {
    const std::string slide =
        "<?xml version=\"1.0\"?>\n<x:sld xmlns:x=\"p\" xmlns:d=\"a\"><!-- c --><x:cSld><x:spTree>\n  "
        "<x:sp><x:spPr><d:xfrm flipH='1'>\n<d:off x='1' y='2'/><d:ext cx='3' cy='4'/></d:xfrm></x:spPr>"
        "<x:txBody><d:p><d:r><d:t>a &amp; b</d:t></d:r></d:p></x:txBody></x:sp>\n</x:spTree></x:cSld></x:sld>";
    auto edit = set_shape_geometry_at_index_in_slide(slide, 0, moved);
    ASSERT_TRUE(edit.ok()) << edit.error().display();
    EXPECT_EQ(edit->count, 1u);
    std::string expected = slide;
    // 20 is the length of "<d:off x='1' y='2'/>", and 22 on the next line is the length of the ext
    // tag.
    expected.replace(expected.find("<d:off x='1' y='2'/>"), 20, "<d:off x=\"7\" y=\"-8\"/>");
    expected.replace(expected.find("<d:ext cx='3' cy='4'/>"), 22, "<d:ext cx=\"90\" cy=\"100\"/>");
    EXPECT_EQ(edit->xml, expected);
}

// An unclosed p:sp inside a group and a stray group end tag are both reported as ErrorKind::Xml by
// both entry points, not as a count of 0.
TEST(ShapeGeometryEdit, MalformedSlideIsAnXmlError) {
    for (const std::string slide : {"<p:sld><p:grpSp><p:sp></p:grpSp></p:sld>", "<p:sld></p:grpSp>"}) {
        SCOPED_TRACE(slide);
        auto top = set_shape_geometry_at_index_in_slide(slide, 0, moved);
        ASSERT_FALSE(top.ok());
        EXPECT_EQ(top.error().kind, ErrorKind::Xml);
        auto child = set_group_shape_child_geometry_in_slide(slide, 0, 0, moved);
        ASSERT_FALSE(child.ok());
        EXPECT_EQ(child.error().kind, ErrorKind::Xml);
    }
}

// One edit to a group child. Groups are counted in document order, nested ones included, and
// `child_index` counts the non-group children directly inside the selected group.
struct GroupChildCase {
    const char* name;
    std::uint64_t group_index;
    std::uint64_t child_index;
    std::string expected;  // empty when the slide stays as it is
};

TEST(ShapeGeometryEdit, RewritesTheChildOfTheGroupCountedInDocumentOrder) {
    // group 0 holds a shape, group 1 (nested: its shape is not a child of
    // group 0) and a picture frame; group 2 comes after.
    const auto nested = [](const std::string& shape) { return group_shape(5, shape); };
    const auto outer = [&](const std::string& first, const std::string& nested_group, const std::string& last) {
        return group_shape(4, first + nested_group + last);
    };
    const std::string first = rect_shape(2, 1, 1, 1, 1);
    const std::string in_nested = rect_shape(6, 2, 2, 2, 2);
    const std::string last = table_frame(3, 3, 3, 3, 3);
    const std::string after = group_shape(8, rect_shape(9, 4, 4, 4, 4));
    const std::string moved_rect_2 = rect_shape(2, 7, -8, 90, 100);
    // Groups are numbered by start tag: id 4 is 0, the nested id 5 is 1, and id 8 is 2. Group 0
    // has two counted children, rect 2 and table frame 3, so child index 2 and group index 3 are
    // both past the end.
    const std::vector<GroupChildCase> cases = {
        {"first child", 0, 0, outer(moved_rect_2, nested(in_nested), last) + after},
        {"nested groups are not children", 0, 1, outer(first, nested(in_nested), table_frame(3, 7, -8, 90, 100)) + after},
        {"group 1 is the nested one", 1, 0, outer(first, nested(rect_shape(6, 7, -8, 90, 100)), last) + after},
        {"group after a nested one", 2, 0, outer(first, nested(in_nested), last) + group_shape(8, rect_shape(9, 7, -8, 90, 100))},
        {"child index past the last", 0, 2, ""},
        {"group index past the last", 3, 0, ""},
    };
    for (const GroupChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case edits this same slide. The expected text rebuilds it with a single shape
        // changed.
        const std::string slide = slide_xml(outer(first, nested(in_nested), last) + after);
        auto edit = set_group_shape_child_geometry_in_slide(slide, c.group_index, c.child_index, moved);
        ASSERT_TRUE(edit.ok()) << edit.error().display();
        EXPECT_EQ(edit->count, c.expected.empty() ? 0u : 1u);
        EXPECT_EQ(edit->xml, c.expected.empty() ? slide : slide_xml(c.expected));
    }
}

TEST(ShapeGeometryEdit, ShapesNestedInAChildAreNeitherChildrenNorItsTransform) {
    // an OLE frame whose fallback holds a picture with a transform of its own
    const std::string ole_frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"3\" name=\"O\"/></p:nvGraphicFramePr>"
        "<a:graphic><a:graphicData><p:oleObj><p:pic><p:spPr><a:xfrm><a:off x=\"1\" y=\"1\"/>"
        "<a:ext cx=\"1\" cy=\"1\"/></a:xfrm></p:spPr></p:pic></p:oleObj></a:graphicData></a:graphic>"
        "<p:xfrm>" + offset_extent(2, 2, 2, 2) + "</p:xfrm></p:graphicFrame>";
    const std::string frame_transform = offset_extent(2, 2, 2, 2);
    std::string expected_frame = ole_frame;
    // find returns the frame's own transform, because the picture inside the OLE object uses 1s
    // rather than 2s. The picture's xfrm stays as it is.
    expected_frame.replace(expected_frame.find(frame_transform), frame_transform.size(), offset_extent(7, -8, 90, 100));
    const std::string after = rect_shape(4, 5, 5, 5, 5);

    const std::string slide = slide_xml(group_shape(9, ole_frame + after));
    auto frame = set_group_shape_child_geometry_in_slide(slide, 0, 0, moved);
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(frame->xml, slide_xml(group_shape(9, expected_frame + after)));
    // Child 1 is the rectangle after the frame, which shows that the picture inside the frame was
    // not counted as a child.
    auto second = set_group_shape_child_geometry_in_slide(slide, 0, 1, moved);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->xml, slide_xml(group_shape(9, ole_frame + rect_shape(4, 7, -8, 90, 100))));

    const std::string top = slide_xml(ole_frame + after);
    // The same rule holds for a top-level graphic frame: its p:xfrm changes and the nested
    // picture's does not.
    auto top_frame = set_shape_geometry_at_index_in_slide(top, 0, moved);
    ASSERT_TRUE(top_frame.ok());
    EXPECT_EQ(top_frame->xml, slide_xml(expected_frame + after));
}

}  // namespace
}  // namespace zandrel
