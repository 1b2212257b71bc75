// Removing shapes from a slide: which shapes go, the references left without
// use, and every refusal.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shape_deletion.hpp"
#include "shape_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::rect_shape;
using testing::slide_xml;

using Ids = std::set<std::string>;

// A picture whose blip points at rel_id through r:embed. It is used to see which relationship ids
// stop being used once shapes are removed.
std::string picture_with_image(int id, std::string_view rel_id) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + std::string(rel_id) +
           "\"/></p:blipFill><p:spPr/></p:pic>";
}

// A text box whose run carries a hyperlink through r:id. rel_id goes into the attribute as given,
// so a caller passes it already escaped, such as "rId4&amp;".
std::string text_box_with_link(int id, std::string_view rel_id) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"T\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r>"
           "<a:rPr><a:hlinkClick r:id=\"" + std::string(rel_id) + "\"/></a:rPr><a:t>go</a:t></a:r></a:p></p:txBody></p:sp>";
}

// Indices count the top-level shapes of the slide as it was before any removal, so {0, 2} and {2,
// 0} both remove a and c. count is the number of shapes removed.
TEST(ShapeDeletion, IndicesMeanTheSlideAsItWasWhateverTheirOrder) {
    const std::string a = rect_shape(2), b = rect_shape(3), c = rect_shape(4), d = rect_shape(5);
    const std::string slide = slide_xml(a + b + c + d);
    for (const std::vector<std::uint64_t>& indices : {std::vector<std::uint64_t>{0, 2}, {2, 0}}) {
        auto deletion = delete_shapes_in_slide(slide, indices);
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        EXPECT_EQ(deletion->xml, slide_xml(b + d));
        EXPECT_EQ(deletion->count, 2u);
    }
}

TEST(ShapeDeletion, OnlyTopLevelShapeElementsAreCounted) {
    // the tree's own properties, an extension list and alternate content are
    // not shapes; a group counts once and goes whole
    const std::string alternate = "<mc:AlternateContent><mc:Choice Requires=\"x\">" + rect_shape(8) +
                                  "</mc:Choice></mc:AlternateContent>";
    const std::string group = group_shape(4, rect_shape(5) + rect_shape(6));
    const std::string slide = slide_xml(alternate + group + "<p:cxnSp/>" + rect_shape(7) + testing::extension_list);
    struct Case {
        std::uint64_t index;
        std::string left;
    };
    // Index 0 is the group, because alternate content is not counted; index 1 is the connector and
    // index 2 is rect 7. The alternate content stays in every result, even though it holds a
    // shape.
    for (const Case& c : {Case{0, alternate + "<p:cxnSp/>" + rect_shape(7)}, Case{1, alternate + group + rect_shape(7)},
                          Case{2, alternate + group + "<p:cxnSp/>"}}) {
        SCOPED_TRACE(c.index);
        auto deletion = delete_shapes_in_slide(slide, {c.index});
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        EXPECT_EQ(deletion->xml, slide_xml(c.left + testing::extension_list));
    }
    // Only three shapes are counted, so index 3 is refused even though the slide has more child
    // elements.
    auto past = delete_shapes_in_slide(slide, {3});
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error().display(), "invalid input: shape index 3 was not found");
}

// unreferenced_ids holds the relationship ids used by removed shapes that nothing left in the
// slide still uses. rId2 is listed only when both pictures that embed it go, whatever order their
// indices come in.
TEST(ShapeDeletion, ReportsReferencesNothingElseUses) {
    const std::string slide = slide_xml(picture_with_image(2, "rId2") + picture_with_image(3, "rId2") +
                                        picture_with_image(4, "rId3") + text_box_with_link(5, "rId4&amp;") +
                                        rect_shape(6));
    struct Case {
        const char* name;
        std::vector<std::uint64_t> indices;
        Ids unreferenced;
    };
    const std::vector<Case> cases = {
        {"image shared with another picture", {0}, {}},
        {"image of its own", {2}, {"rId3"}},
        {"both pictures of a shared image", {1, 0}, {"rId2"}},
        {"hyperlink in a text box, unescaped", {3}, {"rId4&"}},
        {"no references at all", {4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto deletion = delete_shapes_in_slide(slide, c.indices);
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        EXPECT_EQ(deletion->unreferenced_ids, c.unreferenced);
        EXPECT_EQ(deletion->count, c.indices.size());
    }
}

// A repeated index is refused wherever it stands in the list, an index past the last shape is
// refused, and input that ends inside a shape gives an XML decode error.
TEST(ShapeDeletion, RefusesRepeatsAndTruncatedShapes) {
    const std::string slide = slide_xml(rect_shape(2) + rect_shape(3));
    struct Case {
        std::string slide;
        std::vector<std::uint64_t> indices;
        std::string error;
    };
    const std::vector<Case> cases = {
        {slide, {1, 0, 1}, "invalid input: shape index 1 is deleted more than once"},
        {slide, {0, 2}, "invalid input: shape index 2 was not found"},
        {"<p:sld><p:cSld><p:spTree><p:grpSpPr/><p:sp><p:nvSpPr>", {0},
         "xml text decode error: unexpected EOF while deleting shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto deletion = delete_shapes_in_slide(c.slide, c.indices);
        ASSERT_FALSE(deletion.ok());
        EXPECT_EQ(deletion.error().display(), c.error);
    }
    // A mismatched end tag is only checked for its error kind, not its message.
    auto malformed = delete_shapes_in_slide("<p:sld><p:cSld><p:spTree><p:sp></p:spTree>", {0});
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error().kind, ErrorKind::Xml);
}

// Each pair is a group id and a child id, and the child must be a direct child of that group. A
// nested group can be removed whole, and its own children are reached through its id. Pairs are
// applied in list order, a group that still has children stays in place, and the removed picture's
// rId5 is reported as unreferenced.
TEST(GroupChildDeletion, RemovesTheDirectChildWithTheIdFromTheGroupWithTheId) {
    const std::string nested = group_shape(6, rect_shape(7) + rect_shape(8));
    const auto slide_with = [&](const std::string& outer_children) {
        return slide_xml(rect_shape(2) + group_shape(4, outer_children) + rect_shape(9));
    };
    // The "<p:sp/>" child has no id, so no pair can match it, and it survives every case.
    const std::string all = rect_shape(5) + nested + "<p:sp/>" + picture_with_image(10, "rId5");
    const std::string slide = slide_with(all);
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
        std::string expected;
        Ids unreferenced;
    };
    const std::vector<Case> cases = {
        {"a shape", {{4, 5}}, slide_with(nested + "<p:sp/>" + picture_with_image(10, "rId5")), {}},
        {"a nested group, whole", {{4, 6}}, slide_with(rect_shape(5) + "<p:sp/>" + picture_with_image(10, "rId5")), {}},
        {"a child of the nested group, found by the nested group's id", {{6, 8}},
         slide_with(rect_shape(5) + group_shape(6, rect_shape(7)) + "<p:sp/>" + picture_with_image(10, "rId5")), {}},
        {"two in list order, the group left in place",
         {{4, 10}, {4, 5}},
         slide_with(nested + "<p:sp/>"),
         {"rId5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto deletion = delete_group_shape_children_in_slide(slide, c.pairs);
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        EXPECT_EQ(deletion->xml, c.expected);
        EXPECT_EQ(deletion->count, c.pairs.size());
        EXPECT_EQ(deletion->unreferenced_ids, c.unreferenced);
    }
}

TEST(GroupChildDeletion, RefusesWhatItCannotFind) {
    const std::string slide = slide_xml(rect_shape(2) + group_shape(4, rect_shape(5) + group_shape(6, rect_shape(7))));
    struct Case {
        std::string slide;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
        std::string error;
    };
    // A shape that is not a group counts as a missing group. A grandchild is not found in its
    // grandparent, nor is the group's own id found among its children. Input that ends inside a
    // child shape gives an XML decode error.
    const std::vector<Case> cases = {
        {slide, {{4, 5}, {4, 5}}, "invalid input: group child shape id 5 in group 4 is deleted more than once"},
        {slide, {{3, 5}}, "invalid input: group shape id 3 was not found"},
        {slide, {{2, 5}}, "invalid input: group shape id 2 was not found"},  // a shape, not a group
        {slide, {{4, 7}}, "invalid input: group child shape id 7 was not found in group 4"},  // grandchild
        {slide, {{4, 4}}, "invalid input: group child shape id 4 was not found in group 4"},
        {"<p:sld><p:cSld><p:spTree><p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"4\"/></p:nvGrpSpPr><p:sp><p:nvSpPr>",
         {{4, 5}},
         "xml text decode error: unexpected EOF while reading group child shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto deletion = delete_group_shape_children_in_slide(c.slide, c.pairs);
        ASSERT_FALSE(deletion.ok());
        EXPECT_EQ(deletion.error().display(), c.error);
    }
}

TEST(GroupChildDeletion, GroupIdComesOnlyFromItsOwnNonVisualProperties) {
    // a group without cNvPr has no id: the cNvPr of its first child must not
    // make it the target, nor the cNvPr of a shape after an empty group
    const std::string no_id_group = "<p:grpSp><p:grpSpPr/>" + rect_shape(4) + rect_shape(5) + "</p:grpSp>";
    // The cNvPr inside this extension list comes after the empty group has closed, so it must not
    // be read as the group's id.
    const std::string empty_group = "<p:grpSp></p:grpSp><p:extLst><p:cNvPr id=\"4\"/></p:extLst>";
    for (const std::string& shapes : {no_id_group, empty_group + rect_shape(5)}) {
        auto deletion = delete_group_shape_children_in_slide(slide_xml(shapes), {{4, 5}});
        ASSERT_FALSE(deletion.ok());
        EXPECT_EQ(deletion.error().display(), "invalid input: group shape id 4 was not found");
    }
}

// Every attribute whose local name is embed, link or id is collected, but only when it has a
// prefix; an unprefixed id or embed, and r:ids, are ignored. Entities are unescaped, single-quoted
// values count, and the namespace declaration xmlns:id is not taken as an id. Ids found before a
// fault are kept: the trailing "<broken" does not discard the earlier ones, and the stray "</c>"
// stops the scan before rId3.
TEST(RelationshipIds, ArePrefixedEmbedLinkAndIdAttributesUpToTheFirstFault) {
    const std::string xml =
        "<r xmlns:r=\"ns\" xmlns:id=\"ns2\"><a:blip r:embed=\"rId1\" r:link=\"rId2\"/><p:cNvPr id=\"3\"/>"
        "<x r:id=\"rId&lt;4\" r:ids=\"no\" embed=\"no\"/><y o:id='rId5'/></r><broken";
    EXPECT_EQ(relationship_ids_in_xml(xml), (Ids{"rId1", "rId2", "rId<4", "rId5"}));
    EXPECT_EQ(relationship_ids_in_xml("<a r:id=\"rId1\"/><b r:id=\"rId2\"></c><d r:id=\"rId3\"/>"), (Ids{"rId1", "rId2"}));
}

}  // namespace
}  // namespace zandrel
