// Deleting an animated shape takes its animations with it: the effect, the
// click group and sequence it leaves empty, its build entry, and at last the
// whole timing; everything else of the timing stays as it was.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation_cleanup.hpp"
#include "shape_deletion.hpp"
#include "shape_test_support.hpp"
#include "xml_test_support.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::rect_shape;
using testing::slide_xml;

// Inserts the timing before the last "</p:sld>", so it becomes the slide's final child.
std::string slide_with_timing(const std::string& shapes, const std::string& timing) {
    std::string slide = slide_xml(shapes);
    slide.insert(slide.rfind("</p:sld>"), timing);
    return slide;
}

std::string target(int spid) { return "<p:tgtEl><p:spTgt spid=\"" + std::to_string(spid) + "\"/></p:tgtEl>"; }

// A behaviour that makes shape `spid` visible.
std::string behaviour(int spid) {
    // The cTn id is 200 + spid (shape 3 gives 203), so behaviours of different shapes never share
    // an id.
    return "<p:set><p:cBhvr><p:cTn id=\"" + std::to_string(200 + spid) + "\" dur=\"1\" fill=\"hold\"/>" + target(spid) +
           "<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal "
           "val=\"visible\"/></p:to></p:set>";
}

// An appear effect made of `behaviours` (by default one on shape `spid`);
// `tail` goes after them (a sound).
std::string effect(int spid, std::string_view node_type = "clickEffect", std::string_view tail = {},
                   const std::string& behaviours = {}) {
    // The effect's cTn id is 100 + spid. A non-empty behaviours string replaces the default single
    // behaviour on spid.
    return "<p:par><p:cTn id=\"" + std::to_string(100 + spid) +
           "\" presetID=\"1\" presetClass=\"entr\" presetSubtype=\"0\" fill=\"hold\" grpId=\"0\" nodeType=\"" +
           std::string(node_type) + "\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>" +
           (behaviours.empty() ? behaviour(spid) : behaviours) + "</p:childTnLst>" + std::string(tail) +
           "</p:cTn></p:par>";
}

// The two pars of one click around its effects.
std::string click(int id, const std::string& effects) {
    // The outer par has an indefinite delay and id `id`, and the inner par has id + 1. So click(3,
    // …) uses ids 3 and 4 and click(5, …) uses 5 and 6, without clashing.
    return "<p:par><p:cTn id=\"" + std::to_string(id) +
           "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst><p:childTnLst><p:par><p:cTn "
           "id=\"" + std::to_string(id + 1) +
           "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>" + effects +
           "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
}

std::string main_sequence(const std::string& clicks) {
    // The main sequence cTn is id 2, under the tmRoot with id 1 built by timing.
    return "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" nodeType=\"mainSeq\">"
           "<p:childTnLst>" + clicks + "</p:childTnLst></p:cTn><p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\">"
           "<p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" "
           "delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst></p:seq>";
}

// A sequence that runs `effects` when shape `trigger` is clicked.
std::string trigger_sequence(int trigger, const std::string& effects) {
    // The sequence cTn is 300 + trigger, and its click uses 400 + trigger and 401 + trigger. The
    // trigger shape is targeted in both the start and the next condition, so deleting it must
    // remove the whole sequence.
    return "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"" + std::to_string(300 + trigger) +
           "\" restart=\"whenNotActive\" fill=\"hold\" evtFilter=\"cancelBubble\" nodeType=\"interactiveSeq\">"
           "<p:stCondLst><p:cond evt=\"onClick\" delay=\"0\">" + target(trigger) +
           "</p:cond></p:stCondLst><p:childTnLst>" + click(400 + trigger, effects) +
           "</p:childTnLst></p:cTn><p:nextCondLst><p:cond evt=\"onClick\" delay=\"0\">" + target(trigger) +
           "</p:cond></p:nextCondLst></p:seq>";
}

std::string video_node(int spid) {
    // The media cTn id is 500 + spid; the node targets spid directly, outside any effect.
    return "<p:video><p:cMediaNode vol=\"80000\"><p:cTn id=\"" + std::to_string(500 + spid) +
           "\" fill=\"hold\" display=\"0\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst></p:cTn>" +
           target(spid) + "</p:cMediaNode></p:video>";
}

// One bldP per shape, all in group 0, in the given order.
std::string builds(std::initializer_list<int> spids) {
    std::string list;
    for (int spid : spids) list += "<p:bldP spid=\"" + std::to_string(spid) + "\" grpId=\"0\"/>";
    return list;
}

std::string timing(const std::string& root_children, const std::string& build_list = {},
                   std::string_view after = {}) {
    // The bldLst element is written only when build_list is non-empty; `after` is trailing content
    // such as an extension list.
    return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
           "<p:childTnLst>" + root_children + "</p:childTnLst></p:cTn></p:par></p:tnLst>" +
           (build_list.empty() ? "" : "<p:bldLst>" + build_list + "</p:bldLst>") + std::string(after) + "</p:timing>";
}

// Top-level indices 0 to 3 are shapes 2, 3, 4 and group 5, and the group holds children 6 and 7.
const std::string shapes = rect_shape(2) + rect_shape(3) + rect_shape(4) + group_shape(5, rect_shape(6) + rect_shape(7));
// The shapes left after index 0 (shape 2) is deleted.
const std::string after_first = rect_shape(3) + rect_shape(4) + group_shape(5, rect_shape(6) + rect_shape(7));

struct CleanupCase {
    const char* name;
    std::string timing;
    std::vector<std::uint64_t> indices;  // top-level shapes deleted
    std::string shapes_left;
    std::string timing_left;
};

TEST(AnimationCleanup, DeletingShapesTakesTheirAnimationsAndWhatTheyLeaveEmpty) {
    // Click 3 holds shape 2's effect, and click 5 holds shape 3's effect with shape 4's effect run
    // together with it.
    const std::string seq_2_3_4 = main_sequence(click(3, effect(2)) + click(5, effect(3) + effect(4, "withEffect")));
    // Indices may come unordered ({2, 1, 0}). Index 3 is the group, so its child 7's effect goes
    // too. An inkTgt par for shape 2 and its bldGraphic, bldDgm and bldOleChart entries are
    // removed as well.
    const std::vector<CleanupCase> cases = {
        {"an effect in a click with another: only the effect goes, ids of the rest unchanged",
         timing(seq_2_3_4, builds({2, 3, 4})), {1},
         rect_shape(2) + rect_shape(4) + group_shape(5, rect_shape(6) + rect_shape(7)),
         timing(main_sequence(click(3, effect(2)) + click(5, effect(4, "withEffect"))), builds({2, 4}))},
        {"a click left without effects goes", timing(seq_2_3_4, builds({2, 3, 4})), {0}, after_first,
         timing(main_sequence(click(5, effect(3) + effect(4, "withEffect"))), builds({3, 4}))},
        {"nothing left: the whole timing goes", timing(seq_2_3_4, builds({2, 3, 4})), {0, 1, 2},
         group_shape(5, rect_shape(6) + rect_shape(7)), ""},
        {"an emptied sequence goes, a media node of another shape keeps the timing",
         timing(seq_2_3_4 + video_node(6), builds({2, 3, 4})), {2, 1, 0}, group_shape(5, rect_shape(6) + rect_shape(7)),
         timing(video_node(6))},
        {"an extension list keeps the timing", timing(main_sequence(click(3, effect(2))), builds({2}), testing::extension_list),
         {0}, after_first, "<p:timing>" + testing::extension_list + "</p:timing>"},
        {"children of a deleted group are animated", timing(main_sequence(click(3, effect(2) + effect(7))), builds({2, 7})),
         {3}, rect_shape(2) + rect_shape(3) + rect_shape(4), timing(main_sequence(click(3, effect(2))), builds({2}))},
        {"a media node of the shape goes", timing(main_sequence(click(3, effect(3))) + video_node(2)), {0}, after_first,
         timing(main_sequence(click(3, effect(3))))},
        {"a trigger sequence of the shape goes with effects on others",
         timing(main_sequence(click(3, effect(3))) + trigger_sequence(2, effect(4))), {0}, after_first,
         timing(main_sequence(click(3, effect(3))))},
        {"a trigger sequence left without effects goes",
         timing(main_sequence(click(3, effect(3))) + trigger_sequence(4, effect(2))), {0}, after_first,
         timing(main_sequence(click(3, effect(3))))},
        {"other build entries and ink targets",
         timing(main_sequence(click(3, effect(3))) +
                    "<p:par><p:cTn id=\"9\"><p:childTnLst><p:set><p:cBhvr><p:cTn id=\"10\"/><p:tgtEl><p:inkTgt spid=\"2\"/>"
                    "</p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par>",
                "<p:bldGraphic spid=\"2\" grpId=\"0\"><p:bldAsOne/></p:bldGraphic><p:bldDgm spid=\"2\" grpId=\"1\"/>"
                "<p:bldOleChart spid=\"2\" grpId=\"2\"/>" + builds({3})),
         {0}, after_first, timing(main_sequence(click(3, effect(3))), builds({3}))},
        {"the whole effect goes, also a behaviour of it on a shape that is kept",
         timing(main_sequence(click(3, effect(2, "clickEffect", {}, behaviour(2) + behaviour(3)) + effect(4)))), {0},
         after_first, timing(main_sequence(click(3, effect(4))))},
        {"an animation of a shape that is kept stays", timing(main_sequence(click(3, effect(3))), builds({3})), {0},
         after_first, timing(main_sequence(click(3, effect(3))), builds({3}))},
    };
    for (const CleanupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same slide with only the timing changed.
        auto deletion = delete_shapes_in_slide(slide_with_timing(shapes, c.timing), c.indices);
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        EXPECT_EQ(deletion->xml, slide_with_timing(c.shapes_left, c.timing_left));
        // count must equal the number of indices, which here are all distinct.
        EXPECT_EQ(deletion->count, c.indices.size());
        // The result must also parse as XML, beyond matching the expected string.
        testing::expect_well_formed(deletion->xml);
    }
}

TEST(AnimationCleanup, DeletingAGroupChildTakesItsAnimations) {
    const std::string slide =
        slide_with_timing(shapes, timing(main_sequence(click(3, effect(6)) + click(5, effect(7))), builds({6, 7})));
    // Removing child 6 of group 5, as the expected result shows, also drops click 3 (its only
    // effect was 6) and the build entry for 6.
    auto deletion = delete_group_shape_children_in_slide(slide, {{5, 6}});
    ASSERT_TRUE(deletion.ok()) << deletion.error().display();
    EXPECT_EQ(deletion->xml,
              slide_with_timing(rect_shape(2) + rect_shape(3) + rect_shape(4) + group_shape(5, rect_shape(7)),
                                timing(main_sequence(click(5, effect(7))), builds({7}))));
}

TEST(AnimationCleanup, ReferencesOfRemovedEffectsAreReportedWhenUnused) {
    // A sound attached to an effect, which references a relationship id through r:embed.
    const auto sound = [](std::string_view rel_id) {
        return "<p:subTnLst><p:audio><p:cMediaNode><p:cTn id=\"60\"/><p:tgtEl><p:sndTgt r:embed=\"" +
               std::string(rel_id) + "\" name=\"s\"/></p:tgtEl></p:cMediaNode></p:audio></p:subTnLst>";
    };
    struct Case {
        const char* name;
        std::string other_effect;
        std::set<std::string> unreferenced;
    };
    // rId9 is reported only when no effect that remains still plays it.
    for (const Case& c : {Case{"sound only the removed effect used", effect(3), {"rId9"}},
                          Case{"sound another effect plays too", effect(3, "clickEffect", sound("rId9")), {}}}) {
        SCOPED_TRACE(c.name);
        const std::string slide = slide_with_timing(
            shapes, timing(main_sequence(click(3, effect(2, "clickEffect", sound("rId9"))) + click(5, c.other_effect))));
        auto deletion = delete_shapes_in_slide(slide, {0});
        ASSERT_TRUE(deletion.ok()) << deletion.error().display();
        EXPECT_EQ(deletion->xml, slide_with_timing(after_first, timing(main_sequence(click(5, c.other_effect)))));
        EXPECT_EQ(deletion->unreferenced_ids, c.unreferenced);
    }
}

TEST(AnimationCleanup, KeepsTargetsOfIdsAnotherShapeStillCarries) {
    // two shapes with id 2 (a damaged deck): the animation may be the other's
    const std::string slide = slide_with_timing(rect_shape(2) + rect_shape(2),
                                                timing(main_sequence(click(3, effect(2))), builds({2})));
    // A second shape still has id 2, so deleting one of them leaves the timing untouched.
    auto deletion = delete_shapes_in_slide(slide, {0});
    ASSERT_TRUE(deletion.ok()) << deletion.error().display();
    EXPECT_EQ(deletion->xml, slide_with_timing(rect_shape(2), timing(main_sequence(click(3, effect(2))), builds({2}))));

    // Called directly for id 2, nothing is removed because a shape with that id is still on the
    // slide.
    auto direct = remove_animations_of_shapes(slide, {2});
    ASSERT_TRUE(direct.ok());
    EXPECT_EQ(direct->removed, 0u);
    EXPECT_EQ(direct->xml, slide);
    // Here no shape carries id 2, so its effect, the click, the sequence and then the whole timing
    // go.
    auto other = remove_animations_of_shapes(slide_with_timing(rect_shape(3), timing(main_sequence(click(3, effect(2))))), {2});
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other->removed, 1u);  // the timing, everything in it gone
    EXPECT_EQ(other->xml, slide_with_timing(rect_shape(3), ""));
}

TEST(AnimationCleanup, DeepTimingIsHandledWithoutRecursion) {
    // nine thousand nested time nodes around one effect: all of them go
    std::string nested_open, nested_close;
    // 3000 rounds of par, cTn and childTnLst give 9000 nested elements around the effect.
    for (int i = 0; i < 3000; ++i) {
        nested_open += "<p:par><p:cTn><p:childTnLst>";
        nested_close += "</p:childTnLst></p:cTn></p:par>";
    }
    const std::string slide =
        slide_with_timing(rect_shape(2) + rect_shape(3), timing(nested_open + effect(2) + nested_close + video_node(3)));
    auto deletion = delete_shapes_in_slide(slide, {0});
    ASSERT_TRUE(deletion.ok()) << deletion.error().display();
    EXPECT_EQ(deletion->xml, slide_with_timing(rect_shape(3), timing(video_node(3))));
}

TEST(AnimationCleanup, MalformedTimingIsAnXmlError) {
    // tnLst is never closed, so the cleanup must fail as an Xml error instead of returning changed
    // XML.
    auto cleanup = remove_animations_of_shapes("<p:sld><p:timing><p:tnLst></p:timing></p:sld>", {2});
    ASSERT_FALSE(cleanup.ok());
    EXPECT_EQ(cleanup.error().kind, ErrorKind::Xml);
}

}  // namespace
}  // namespace zandrel
