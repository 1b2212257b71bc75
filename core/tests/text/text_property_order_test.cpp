/*
 * Checks place_text_property_child, which decides where a new child goes among the existing
 * children of a run, paragraph or body properties element: insert before an index, append at the
 * end, or replace the child at an index. Each case gives the new child's name, the existing
 * children in file order, and the expected action and index, and expect_placements runs the table.
 * Further tests cover three more things. Names outside the element's order are refused with an
 * error naming the element. holds_text_property_place says whether an existing child occupies a
 * name's slot. text_property_element_named maps a local element name to its element kind.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "text_property_order.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;
using Action = TextPropertyPlacement::Action;
using Element = TextPropertyElement;

// One placement check: the element kind, the child to place, the existing children's local names
// in document order, and the action and index the function must return.
struct Case {
    Element element;
    std::string_view new_child;
    std::vector<std::string_view> existing;
    TextPropertyPlacement expected;
};

// Builds the label printed beside a failed expectation, such as "latin into [ln solidFill ]". Each
// existing name is followed by a space, so the list ends with one before the closing bracket.
std::string describe(const Case& c) {
    std::string text = std::string(c.new_child) + " into [";
    for (std::string_view name : c.existing) text += std::string(name) + " ";
    return text + "]";
}

// ASSERT_TRUE ends the test at the first failed placement, before action and index are read from a
// result that holds an error.
void expect_placements(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        auto placement = place_text_property_child(c.element, c.new_child, c.existing);
        ASSERT_TRUE(placement.ok()) << describe(c) << ": " << placement.error().display();
        // The action enum is compared as int so that gtest can print both sides when they differ.
        EXPECT_EQ(static_cast<int>(placement->action), static_cast<int>(c.expected.action)) << describe(c);
        EXPECT_EQ(placement->index, c.expected.index) << describe(c);
    }
}

// Short aliases keep each table row on one line.
constexpr auto run = Element::RunProperties;
constexpr auto paragraph = Element::ParagraphProperties;
constexpr auto body = Element::BodyProperties;

// InsertBefore gives the position of the first existing child that belongs after the new one;
// Append gives the count of existing children. For example, latin into [ln, solidFill, ea, cs]
// stops at ea, giving index 2. latin into [solidFill, effectLst, highlight, uLn, uFill] finds
// nothing that follows it and appends at 5.
TEST(TextPropertyOrder, EachSequenceInsertsBeforeTheFirstFollowingChild) {
    expect_placements({
        // run properties: the line first, then fill, effects, highlight, underline, fonts, links
        {run, "ln", {"solidFill", "latin"}, {Action::InsertBefore, 0}},
        {run, "solidFill", {"ln", "latin"}, {Action::InsertBefore, 1}},
        {run, "latin", {"ln", "solidFill", "ea", "cs"}, {Action::InsertBefore, 2}},
        {run, "latin", {"solidFill", "effectLst", "highlight", "uLn", "uFill"}, {Action::Append, 5}},
        {run, "highlight", {"effectDag", "uLnTx", "latin"}, {Action::InsertBefore, 1}},
        {run, "uFillTx", {"uLn", "latin"}, {Action::InsertBefore, 1}},
        {run, "sym", {"latin", "ea", "cs", "hlinkClick"}, {Action::InsertBefore, 3}},
        {run, "hlinkMouseOver", {"hlinkClick", "rtl", "extLst"}, {Action::InsertBefore, 1}},
        {run, "extLst", {"ln", "rtl"}, {Action::Append, 2}},
        // paragraph properties: spacing, bullets, tabs, default run properties
        {paragraph, "spcBef", {"lnSpc", "spcAft"}, {Action::InsertBefore, 1}},
        {paragraph, "lnSpc", {"spcBef", "spcAft"}, {Action::InsertBefore, 0}},
        {paragraph, "spcAft", {"lnSpc", "spcBef", "buClr"}, {Action::InsertBefore, 2}},
        {paragraph, "buSzPct", {"buClrTx", "buFont", "buChar"}, {Action::InsertBefore, 1}},
        {paragraph, "buAutoNum", {"buFontTx", "tabLst"}, {Action::InsertBefore, 1}},
        {paragraph, "defRPr", {"lnSpc", "tabLst", "extLst"}, {Action::InsertBefore, 2}},
        {paragraph, "tabLst", {"buNone", "defRPr"}, {Action::InsertBefore, 1}},
        // body properties: warp, autofit, 3-D scene, 3-D shape
        {body, "normAutofit", {"prstTxWarp", "scene3d"}, {Action::InsertBefore, 1}},
        {body, "prstTxWarp", {"spAutoFit"}, {Action::InsertBefore, 0}},
        {body, "scene3d", {"noAutofit", "flatTx", "extLst"}, {Action::InsertBefore, 1}},
        {body, "sp3d", {"prstTxWarp", "scene3d"}, {Action::Append, 2}},
    });
}

// Replace names the existing child to overwrite. A child of another name counts as the same place
// when both are alternatives for one slot: solidFill replaces gradFill, noFill replaces grpFill,
// and spAutoFit replaces noAutofit. The last row shows that when two children already share a
// slot, the first one is chosen.
TEST(TextPropertyOrder, SameNameOrSameChoiceIsReplaced) {
    expect_placements({
        {run, "solidFill", {"ln", "solidFill", "latin"}, {Action::Replace, 1}},
        {run, "solidFill", {"ln", "gradFill", "latin"}, {Action::Replace, 1}},
        {run, "noFill", {"grpFill"}, {Action::Replace, 0}},
        {run, "effectDag", {"ln", "effectLst"}, {Action::Replace, 1}},
        {run, "uLn", {"uLnTx", "uFillTx"}, {Action::Replace, 0}},
        {run, "uFill", {"uLnTx", "uFillTx"}, {Action::Replace, 1}},
        {run, "latin", {"ln", "latin", "ea"}, {Action::Replace, 1}},
        {paragraph, "buClr", {"buClrTx", "buSzTx"}, {Action::Replace, 0}},
        {paragraph, "buSzPts", {"lnSpc", "buSzPct"}, {Action::Replace, 1}},
        {paragraph, "buFont", {"buFontTx"}, {Action::Replace, 0}},
        {paragraph, "buNone", {"buFont", "buBlip", "tabLst"}, {Action::Replace, 1}},
        {paragraph, "defRPr", {"tabLst", "defRPr", "extLst"}, {Action::Replace, 1}},
        {body, "noAutofit", {"prstTxWarp", "normAutofit", "scene3d"}, {Action::Replace, 1}},
        {body, "spAutoFit", {"noAutofit"}, {Action::Replace, 0}},
        {body, "flatTx", {"scene3d", "sp3d"}, {Action::Replace, 1}},
        // the first of two in the same place, as a damaged file may have them
        {run, "solidFill", {"noFill", "gradFill"}, {Action::Replace, 0}},
    });
}

// With no existing children every element appends at index 0, whatever the new child's position in
// the order.
TEST(TextPropertyOrder, EmptyListAppends) {
    expect_placements({
        {run, "latin", {}, {Action::Append, 0}},
        {paragraph, "lnSpc", {}, {Action::Append, 0}},
        {body, "extLst", {}, {Action::Append, 0}},
    });
}

// Unknown names, prefixed ones and names from another element's order are never compared against
// the order. The new child only lands after the last known child that precedes it and before the
// first known child that follows it. In the body row, normAutofit follows prstTxWarp and goes
// before scene3d at 3, which leaves custom and other ahead of it.
TEST(TextPropertyOrder, UnknownChildrenKeepTheirPlace) {
    expect_placements({
        // never before an unknown child that comes after a preceding known one
        {run, "latin", {"solidFill", "x:custom", "ea"}, {Action::InsertBefore, 2}},
        {run, "latin", {"solidFill", "custom"}, {Action::Append, 2}},
        // an unknown child before a following known one stays before the new child
        {run, "ln", {"custom", "solidFill"}, {Action::InsertBefore, 1}},
        {run, "ln", {"custom"}, {Action::Append, 1}},
        {body, "normAutofit", {"prstTxWarp", "custom", "other", "scene3d"}, {Action::InsertBefore, 3}},
        // a name of another element's order is unknown here
        {run, "latin", {"lnSpc", "cs"}, {Action::InsertBefore, 1}},
    });
}

// When the existing children already break the order, the new child still goes after every child
// that should precede it, even one standing late in the file. ln at index 1 pushes the fill past
// it: with nothing after ln it appends at 2, and with ea present it goes before ea at 2.
TEST(TextPropertyOrder, OutOfOrderChildrenNeverEndUpAfterTheNewOne) {
    expect_placements({
        // latin stands before ln in the file: a new fill goes after both
        {run, "solidFill", {"latin", "ln"}, {Action::Append, 2}},
        {run, "solidFill", {"latin", "ln", "ea"}, {Action::InsertBefore, 2}},
        {paragraph, "spcBef", {"spcAft", "lnSpc", "custom", "tabLst"}, {Action::InsertBefore, 3}},
    });
}

// Names outside the element's order are refused rather than placed. This includes the empty name,
// two names joined by a space, a wrong-case spelling and a prefixed name. The message names the
// element by its qualified tag, such as a:rPr.
TEST(TextPropertyOrder, ChildOutsideTheOrderIsRefused) {
    struct Refusal {
        Element element;
        std::string_view new_child;
        std::string expected;
    };
    // A single existing child means a refusal cannot come from an empty list.
    const std::vector<std::string_view> existing{"ln"};
    for (const Refusal& r : {
             Refusal{run, "lnSpc", "invalid input: a:rPr has no child named 'lnSpc'"},
             Refusal{run, "", "invalid input: a:rPr has no child named ''"},
             Refusal{run, "noFill solidFill", "invalid input: a:rPr has no child named 'noFill solidFill'"},
             Refusal{paragraph, "latin", "invalid input: a:pPr has no child named 'latin'"},
             Refusal{body, "spAutofit", "invalid input: a:bodyPr has no child named 'spAutofit'"},
             Refusal{body, "a:scene3d", "invalid input: a:bodyPr has no child named 'a:scene3d'"},
         }) {
        EXPECT_EQ(error_text(place_text_property_child(r.element, r.new_child, existing)), r.expected);
    }
}

// holds_text_property_place(element, name, child) is true when child takes the slot that name
// would take, either by having the same name or by being another choice for that slot. Children of
// different slots give false even when the slots are adjacent, as with ln and solidFill.
TEST(TextPropertyOrder, PlaceHeldBySameNameOrSameChoice) {
    struct Held {
        Element element;
        std::string_view name;
        std::string_view child;
        bool expected;
    };
    for (const Held& h : {
             Held{run, "solidFill", "solidFill", true},
             Held{run, "solidFill", "grpFill", true},
             Held{run, "latin", "ea", false},
             Held{run, "ln", "solidFill", false},
             Held{paragraph, "lnSpc", "lnSpc", true},
             Held{paragraph, "lnSpc", "spcBef", false},
             Held{body, "normAutofit", "spAutoFit", true},
             Held{body, "noAutofit", "scene3d", false},
             // unknown names hold no place, not even their own
             Held{run, "custom", "custom", false},
             Held{body, "latin", "latin", false},
         }) {
        EXPECT_EQ(holds_text_property_place(h.element, h.name, h.child), h.expected) << h.name << " " << h.child;
    }
}

// Only unprefixed local names are recognised. rPr, defRPr and endParaRPr all share the run
// properties order, and a child name such as latin maps to no element.
TEST(TextPropertyOrder, ElementTypeByLocalName) {
    EXPECT_EQ(text_property_element_named("rPr"), run);
    EXPECT_EQ(text_property_element_named("defRPr"), run);
    EXPECT_EQ(text_property_element_named("endParaRPr"), run);
    EXPECT_EQ(text_property_element_named("pPr"), paragraph);
    EXPECT_EQ(text_property_element_named("bodyPr"), body);
    EXPECT_EQ(text_property_element_named("a:rPr"), std::nullopt);
    EXPECT_EQ(text_property_element_named("latin"), std::nullopt);
}

}  // namespace
}  // namespace zandrel
