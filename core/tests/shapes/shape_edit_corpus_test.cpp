// Deleting and moving the first shape of every corpus slide: the result
// reads, the rest of the slide is unchanged, and no animation is left
// pointing at a shape that is gone.
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_deletion.hpp"
#include "shape_geometry_edit.hpp"
#include "shape_tree.hpp"
#include "test_support.hpp"
#include "text_xml_helpers.hpp"
#include "xml_test_support.hpp"

namespace zandrel {
namespace {

// Holds the ids one slide uses, as read by read_ids; the deletion test reads a pair, before and
// after, and compares them to find animations that still name a removed shape.
struct SlideIds {
    std::set<std::uint64_t> shapes;      // cNvPr ids
    std::set<std::uint64_t> animated;    // spid values inside the timing
};

// Streams the slide once. timing_depth counts the elements open from the timing element inward, so
// a spid is collected only inside the timing. Shape ids are collected everywhere.
SlideIds read_ids(std::string_view slide) {
    SlideIds ids;
    XmlStreamReader reader(slide);
    std::size_t timing_depth = 0;
    for (;;) {
        auto event = reader.next();
        // A read error ends the scan just as end of input does, so a malformed slide yields
        // whatever sets were gathered so far rather than failing here.
        if (!event.ok() || event->kind == XmlEventKind::EndOfInput) return ids;
        // End tags are handled before the element-start check so that the closing timing tag
        // brings the depth back to zero. For example, `<p:timing><p:tnLst></p:tnLst></p:timing>`
        // goes 1, 2, 1, 0.
        if (event->kind == XmlEventKind::EndElement && timing_depth > 0) --timing_depth;
        if (!event->is_element_start()) continue;
        if (auto id = extract_shape_id_from_event(event->name, event->attribute_iterator())) ids.shapes.insert(*id);
        // The timing element itself is tested by name as well as by depth, so a spid on the timing
        // tag is counted too.
        if (timing_depth > 0 || event->local_name() == "timing")
            if (auto spid = extract_u64_attr(*event, "spid")) ids.animated.insert(*spid);
        // Only a StartElement raises the depth, because a self-closing element has no EndElement
        // to lower it again. Both kinds still pass is_element_start above and are searched for
        // ids.
        if (event->kind == XmlEventKind::StartElement && (timing_depth > 0 || event->local_name() == "timing"))
            ++timing_depth;
    }
}

// The text without its `p:timing` element.
std::string without_timing(std::string text) {
    // Cuts from the first "<p:timing" through the end of the first "</p:timing>", which is 11
    // characters long. Only the p prefix is matched. Text that lacks either tag is returned
    // unchanged.
    const std::size_t start = text.find("<p:timing");
    const std::size_t end = text.find("</p:timing>");
    if (start != std::string::npos && end != std::string::npos) text.erase(start, end + 11 - start);
    return text;
}

// For every corpus slide that has a shape, deletes index 0. It then checks that the result is well
// formed, that one shape is gone, that outside the timing exactly its bytes are gone, and that no
// remaining spid names a shape that existed before and is now missing.
TEST(ShapeEditCorpus, DeletingTheFirstShapeLeavesNoDanglingAnimation) {
    ZANDREL_REQUIRE_CORPUS();
    std::size_t deleted = 0, with_animation = 0;
    testing::for_each_corpus_slide([&](const auto& deck, const std::string& part, const std::string& slide) {
        const std::vector<ShapeBounds> shapes = extract_shape_bounds(slide);
        // Slides without shapes are skipped and are not counted in `deleted`.
        if (shapes.empty()) return;
        SCOPED_TRACE(deck.filename().string() + " " + part);
        // The comparison below erases shapes[0]'s byte range, so index 0 here must select the same
        // shape that extract_shape_bounds lists first.
        auto deletion = delete_shapes_in_slide(slide, {0});
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        ++deleted;
        testing::expect_well_formed(deletion->xml);
        EXPECT_EQ(deletion->count, 1u);
        EXPECT_EQ(extract_shape_bounds(deletion->xml).size(), shapes.size() - 1);

        // outside the timing, exactly the shape's bytes are gone
        std::string expected = slide;
        expected.erase(shapes[0].start, shapes[0].end - shapes[0].start);
        // Both sides drop their timing, because the deletion may rewrite animations that targeted
        // the removed shape.
        EXPECT_EQ(without_timing(deletion->xml), without_timing(expected));

        const SlideIds before = read_ids(slide), after = read_ids(deletion->xml);
        bool animated_removed_shape = false;
        for (std::uint64_t spid : before.animated)
            if (before.shapes.contains(spid) && !after.shapes.contains(spid)) animated_removed_shape = true;
        with_animation += animated_removed_shape ? 1 : 0;
        for (std::uint64_t spid : after.animated)
            EXPECT_TRUE(after.shapes.contains(spid) || !before.shapes.contains(spid)) << "spid " << spid << " dangles";
        // When no animation targeted the removed shape, the timing must be untouched as well, so
        // the whole output must equal `expected` byte for byte.
        if (!animated_removed_shape) {
            EXPECT_EQ(deletion->xml, expected);
        }
    });
    std::cout << "[ corpus   ] first shape deleted on " << deleted << " slides, " << with_animation
              << " of them with animations of it\n";
    // Fails if no corpus slide exercised the path where animations of the deleted shape had to be
    // dealt with.
    EXPECT_GT(with_animation, 0u);
}

// Pairs the events of two texts and returns the pairs whose bytes differ;
// fails the test when the two differ in anything but attribute text.
std::vector<std::pair<XmlEvent, XmlEvent>> differing_tags(std::string_view a, std::string_view b) {
    std::vector<std::pair<XmlEvent, XmlEvent>> differing;
    XmlStreamReader left(a), right(b);
    for (;;) {
        auto x = left.next();
        auto y = right.next();
        EXPECT_TRUE(x.ok() && y.ok());
        if (!x.ok() || !y.ok()) return differing;
        EXPECT_EQ(x->kind, y->kind);
        EXPECT_EQ(x->name, y->name);
        if (x->kind != y->kind || x->kind == XmlEventKind::EndOfInput) return differing;
        if (x->raw != y->raw) differing.push_back({*x, *y});
    }
}

TEST(ShapeEditCorpus, MovingTheFirstShapeChangesOnlyItsOffsetAndExtent) {
    ZANDREL_REQUIRE_CORPUS();
    // Distinct values, including a negative y, so each rewritten attribute can be told apart in
    // the output.
    const ShapeGeometry geometry{.x = 1234567, .y = -7654321, .cx = 3333333, .cy = 4444444};
    std::size_t moved = 0, unchanged = 0;
    testing::for_each_corpus_slide([&](const auto& deck, const std::string& part, const std::string& slide) {
        SCOPED_TRACE(deck.filename().string() + " " + part);
        auto edit = set_shape_geometry_at_index_in_slide(slide, 0, geometry);
        ASSERT_TRUE(edit.ok()) << edit.error().display();
        if (edit->count == 0) {
            EXPECT_EQ(edit->xml, slide);
            ++unchanged;
            return;
        }
        ++moved;
        // Events are paired one to one, so any change beyond attribute text fails inside
        // differing_tags.
        const auto differing = differing_tags(slide, edit->xml);
        EXPECT_GE(differing.size(), 1u);
        // At most two tags may change: the shape's off and its ext.
        EXPECT_LE(differing.size(), 2u);
        const std::vector<ShapeBounds> shapes = extract_shape_bounds(slide);
        for (const auto& [old_tag, new_tag] : differing) {
            const std::string_view name = old_tag.local_name();
            EXPECT_TRUE(name == "off" || name == "ext") << old_tag.raw;
            if (!shapes.empty()) {
                // Every changed tag must start before the end of the first shape's bytes.
                EXPECT_LT(old_tag.offset, shapes[0].end);
            }
            const bool off = name == "off";
            // For an off tag the checked attributes are x and y; for an ext tag they are cx and
            // cy.
            EXPECT_EQ(drawingml_attribute(new_tag, off ? "x" : "cx"), off ? "1234567" : "3333333");
            EXPECT_EQ(drawingml_attribute(new_tag, off ? "y" : "cy"), off ? "-7654321" : "4444444");
        }
    });
    std::cout << "[ corpus   ] first shape moved on " << moved << " slides, " << unchanged << " without a transform\n";
    EXPECT_GT(moved, 0u);
}

}  // namespace
}  // namespace zandrel
