/*
 * Checks the functions that locate shape elements in slide text in three ways: against fixed
 * markup, against slow reference walks and against a corpus. The builders at the top produce
 * complete sp, pic and grpSp elements, whole slides and AlternateContent wrappers, so each test
 * states its expectation as concatenated fragments. The plain namespace answers the same questions
 * by searching the remaining text again for each one. A seeded random test and the corpus test
 * require the fast block, scanner and group-child walks to agree with it. Group walks count shapes
 * inside AlternateContent where the top-level walk skips them, and group nesting past
 * max_group_depth is refused.
 */
#include <filesystem>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "package_reader.hpp"
#include "shape_tree.hpp"
#include "slide_order.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

// Shorthand so the plain helpers can return an empty optional of any type.
constexpr auto none = std::nullopt;

// The id is inserted verbatim, so tests can pass text that is not a number or that overflows.
std::string shape(std::string_view id, std::string_view name = "S") {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::string(id) + "\" name=\"" + std::string(name) +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
}

std::string picture(std::string_view id) {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::string(id) +
           "\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill/><p:spPr/></p:pic>";
}

// The properties argument replaces the default open and close grpSpPr pair, letting tests use a
// self-closing or attributed element; the children follow it directly.
std::string group(std::string_view id, std::string_view children, std::string_view properties = "<p:grpSpPr></p:grpSpPr>") {
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::string(id) +
           "\" name=\"G\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>" + std::string(properties) +
           std::string(children) + "</p:grpSp>";
}

// The spTree carries its own cNvPr with id 1, which is why an empty slide's largest id below is 1.
std::string slide(std::string_view tree_children) {
    return "<?xml version=\"1.0\"?><p:sld><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
           "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           std::string(tree_children) + "</p:spTree></p:cSld></p:sld>";
}

std::string alternate(std::string_view choice, std::string_view fallback) {
    return "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + std::string(choice) +
           "</mc:Choice><mc:Fallback>" + std::string(fallback) + "</mc:Fallback></mc:AlternateContent>";
}

// Copies the views into strings so gtest compares and prints their content.
std::vector<std::string> as_strings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

// ---- name predicates -------------------------------------------------------

TEST(ShapeTreeNames, ExactlyFiveShapeElements) {
    for (std::string_view name : {"sp", "pic", "graphicFrame", "grpSp", "cxnSp"}) {
        EXPECT_TRUE(is_shape_element_name(name)) << name;
        EXPECT_TRUE(is_shape_tree_shape(name)) << name;
    }
    // A prefixed name, a change of case, the empty string and names that only begin like a shape
    // name are all rejected, so the predicates behave as an exact match on the unprefixed name.
    for (std::string_view name : {"p:sp", "spTree", "contentPart", "AlternateContent", "SP", "", "grpSpPr"}) {
        EXPECT_FALSE(is_shape_element_name(name)) << name;
        EXPECT_FALSE(is_shape_tree_shape(name)) << name;
    }
}

// ---- find_next_shape_start -------------------------------------------------

TEST(ShapeTreeNextShapeStart, EarliestOfTheFiveNames) {
    // <p:spTree> (10 chars) and <p:spPr/> (9 chars) begin with "<p:sp" but go on with a letter, so
    // neither counts. The first hit is <p:cxnSp> at 19, and <p:graphicFrame is at 19+9+1+10 = 39,
    // counted although a newline follows its name.
    const std::string text = "<p:spTree><p:spPr/><p:cxnSp>x</p:cxnSp><p:graphicFrame\n/><p:sp>";
    auto first = find_next_shape_start(text, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->offset, 19u);
    EXPECT_EQ(first->name, "p:cxnSp");
    // Starting at 20, one past the cxnSp start, skips it; its end tag </p:cxnSp> is not a start.
    auto second = find_next_shape_start(text, 20);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->offset, 39u);
    EXPECT_EQ(second->name, "p:graphicFrame");
    auto third = find_next_shape_start(text, 40);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->name, "p:sp");
    // One past the last start finds nothing, and p:contentPart is not among the five names.
    EXPECT_FALSE(find_next_shape_start(text, third->offset + 1));
    EXPECT_FALSE(find_next_shape_start("<p:spTree><p:contentPart/>", 0));
}

// ---- extract_shape_blocks --------------------------------------------------

TEST(ShapeTreeBlocks, TopLevelShapesWithGroupsWhole) {
    const std::string text_box = shape("2", "TextBox 1");
    const std::string pic = picture("3");
    // The group's two child shapes stay inside the grpSp block instead of becoming blocks of their
    // own.
    const std::string grp = group("4", shape("5") + shape("6"));
    const std::string text = slide(text_box + pic + grp);
    EXPECT_EQ(as_strings(extract_shape_blocks(text)), (std::vector<std::string>{text_box, pic, grp}));
    auto bounds = extract_shape_bounds(text);
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[2].name, "p:grpSp");
    EXPECT_EQ(text.substr(bounds[2].start, bounds[2].end - bounds[2].start), grp);
}

// Both the Choice shape and the Fallback picture are passed over; only shapes outside the
// AlternateContent element are returned.
TEST(ShapeTreeBlocks, SkipsShapesInsideAlternateContent) {
    const std::string before = shape("2");
    const std::string after = picture("9");
    const std::string text = slide(before + alternate(shape("3"), picture("4")) + after);
    EXPECT_EQ(as_strings(extract_shape_blocks(text)), (std::vector<std::string>{before, after}));
}

TEST(ShapeTreeBlocks, ShapesAfterAClosedAlternateContentBlockCount) {
    // the block before the shape is closed, so the shape is not inside it
    const std::string after = shape("5");
    const std::string text = slide(alternate("<p14:x/>", "<p:x/>") + after);
    EXPECT_EQ(as_strings(extract_shape_blocks(text)), (std::vector<std::string>{after}));
}

TEST(ShapeTreeBlocks, UnterminatedAlternateContentDoesNotHideShapes) {
    const std::string inner = shape("3");
    // The AlternateContent is opened but never closed, so it cannot be skipped as a whole, and the
    // shapes inside it come back as ordinary top-level blocks.
    const std::string text = slide("<mc:AlternateContent><mc:Choice>" + inner + shape("4"));
    EXPECT_EQ(as_strings(extract_shape_blocks(text)), (std::vector<std::string>{inner, shape("4")}));
}

TEST(ShapeTreeBlocks, AShapeWithoutEndStopsTheWalk) {
    const std::string first = shape("2");
    // The picture has no </p:pic>, so its end cannot be found; the walk stops there and does not
    // go on to shape 4 written after it.
    const std::string text = slide(first + "<p:pic><p:nvPicPr/>" + shape("4"));
    EXPECT_EQ(as_strings(extract_shape_blocks(text)), (std::vector<std::string>{first}));
}

TEST(ShapeTreeBlocks, EmptyTreeAndNoTree) {
    EXPECT_TRUE(extract_shape_blocks(slide("")).empty());
    // Text with no spTree at all yields an empty list, not an error.
    EXPECT_TRUE(extract_shape_blocks("").empty());
}

// ---- max_cnvpr_id and next_shape_id ----------------------------------------

TEST(ShapeTreeMaxId, LargestParsableIdOfEveryCnvPr) {
    // Each pair is markup and its expected maximum. The bare slide gives 1 from the spTree's own
    // cNvPr, and text without cNvPr gives 0. Ids that are not digits are ignored, and a leading
    // '+' parses. 2^64 overflows and is skipped, so the other shape's 8 wins.
    const std::pair<std::string, std::uint64_t> cases[] = {
        {slide(""), 1},
        {"<p:sld/>", 0},
        {shape("2") + shape("10") + shape("x7"), 10},
        {group("3", group("4", shape("40"))), 40},  // nested groups count
        {shape("+5"), 5},
        {shape("18446744073709551616") + shape("8"), 8},  // overflow is not an id
        {"<p:cNvPr name=\"a>b\" id=\"12\"/>" + shape("3"), 12},  // ">" inside a value
        {"<p:cNvPr name='x>' id=\"12\"/>", 12},
        {"<p:cNvPr r:id=\"rId3\" id=\"4\"/>", 0},  // first `id="` wins, as for attribute_value
        {"<p:cNvPr name=\"broken id=\"9\"<p:cNvPr id=\"6\"/>", 6},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(max_cnvpr_id(text), expected) << text;
}

TEST(ShapeTreeMaxId, NextShapeIdIsCheckedForOverflow) {
    // The result is the largest id plus one. No cNvPr gives 0+1 = 1, and 18446744073709551614
    // gives UINT64_MAX. UINT64_MAX itself has no successor, so an error is returned.
    auto first = next_shape_id("<p:sld/>");
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, 1u);
    auto next = next_shape_id(shape("18446744073709551614"));
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(*next, UINT64_MAX);
    auto overflow = next_shape_id(shape("18446744073709551615"));
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(overflow.error().display(), "invalid input: no shape id is left after 18446744073709551615");
}

// ---- with_unique_shape_ids -------------------------------------------------

TEST(ShapeTreeUniqueIds, RepeatsAndNonIdsGetTheNextFreeId) {
    // Each pair is input and expected output. Three 0s become 2, 3 and 4 because 1 belongs to the
    // tree. 4294967296 is renumbered like the ids that are not numbers, while 4294967295 is kept.
    // For +3, 03 and 3, the first keeps its text, and the later equal values are renumbered to 2
    // and 4. An a:-prefixed cNvPr is renumbered too.
    const std::pair<std::string, std::string> cases[] = {
        {shape("0") + shape("0") + shape("0"), shape("2") + shape("3") + shape("4")},
        {shape("5") + shape("7") + shape("2"), shape("5") + shape("7") + shape("2")},  // unique ids stay
        // a later kept id is not handed out again; the tree's own id 1 never is
        {shape("3") + shape("3") + shape("1") + shape("2"), shape("3") + shape("4") + shape("5") + shape("2")},
        {shape("x") + shape("") + shape("4294967296") + shape("4294967295"),
         shape("2") + shape("3") + shape("4") + shape("4294967295")},
        {shape("+3") + shape("03") + shape("3"), shape("+3") + shape("2") + shape("4")},  // equal values repeat
        {group("2", shape("2") + picture("2")), group("2", shape("3") + picture("4"))},  // nested shapes count
        // only the id attribute itself, whatever comes first or quotes it
        {"<p:cNvPr r:id=\"rId3\" name='a id=\"0\"' id='0'/>" + shape("2"),
         "<p:cNvPr r:id=\"rId3\" name='a id=\"0\"' id='3'/>" + shape("2")},
        {"<a:cNvPr id=\"0\"/><p:cNvPr name=\"n\"/>", "<a:cNvPr id=\"2\"/><p:cNvPr name=\"n\"/>"},
        // from an XML fault on, ids stay as they are
        {shape("0") + "<p:sp></p:nvSpPr>" + shape("0"), shape("2") + "<p:sp></p:nvSpPr>" + shape("0")},
        {"", ""},
    };
    for (const auto& [shapes, expected] : cases) EXPECT_EQ(with_unique_shape_ids(shapes), expected) << shapes;
}

// ---- direct_group_child_bounds ---------------------------------------------

std::string child_text(std::string_view group_text, const std::optional<ShapeBounds>& child) {
    // A missing child is shown as <absent> so a failed comparison prints readable text and never
    // dereferences an empty optional.
    if (!child) return "<absent>";
    return std::string(group_text.substr(child->start, child->end - child->start));
}

TEST(ShapeTreeGroupChildren, CountsDirectChildrenOfAllKinds) {
    // The nested group counts as one child, so its shapes 4 and 5 get no index of their own. The
    // group, the picture and the connector are indices 0 to 2, and index 3 is absent.
    const std::string inner = group("3", shape("4") + shape("5"));
    const std::string pic = picture("6");
    const std::string connector = "<p:cxnSp><p:nvCxnSpPr/></p:cxnSp>";
    const std::string text = group("2", inner + pic + connector);
    EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 0)), inner);
    EXPECT_EQ(direct_group_child_bounds(text, 0)->name, "p:grpSp");
    EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 1)), pic);
    EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 2)), connector);
    EXPECT_EQ(direct_group_child_bounds(text, 2)->name, "p:cxnSp");
    EXPECT_FALSE(direct_group_child_bounds(text, 3));
    EXPECT_EQ(direct_group_children(text).size(), 3u);
}

TEST(ShapeTreeGroupChildren, SelfClosingGroupPropertiesStartTheChildren) {
    // The first "</p:grpSpPr>" belongs to the nested group; children still
    // start right after the outer group's own empty properties element.
    const std::string inner = group("3", shape("4"));
    const std::string pic = picture("5");
    for (std::string_view properties : {"<p:grpSpPr/>", "<p:grpSpPr bwMode=\"auto\"/>"}) {
        const std::string text = group("2", inner + pic, properties);
        EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 0)), inner) << properties;
        EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 1)), pic) << properties;
        EXPECT_FALSE(direct_group_child_bounds(text, 2)) << properties;
    }
}

TEST(ShapeTreeGroupChildren, AlternateContentChildrenAreCounted) {
    // Unlike extract_shape_blocks, the group child walk does not skip AlternateContent: the Choice
    // shape is child 0 and the Fallback picture child 1.
    const std::string text = group("2", alternate(shape("3"), picture("4")));
    EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 0)), shape("3"));
    EXPECT_EQ(child_text(text, direct_group_child_bounds(text, 1)), picture("4"));
}

TEST(ShapeTreeGroupChildren, MalformedGroupsHaveNoChildren) {
    // The cases are a group without a grpSpPr element, then one with no </p:grpSp>, then one whose
    // grpSpPr is never closed; none of them yields child 0.
    EXPECT_FALSE(direct_group_child_bounds("<p:grpSp><p:nvGrpSpPr/>" + shape("2") + "</p:grpSp>", 0));
    EXPECT_FALSE(direct_group_child_bounds("<p:grpSp><p:grpSpPr></p:grpSpPr>" + shape("2"), 0));
    EXPECT_FALSE(direct_group_child_bounds("<p:grpSp><p:grpSpPr>" + shape("2") + "</p:grpSp>", 0));
    // a child that runs past the group's last end tag
    EXPECT_FALSE(direct_group_child_bounds("<p:grpSp><p:grpSpPr/><p:sp></p:grpSp></p:sp>", 0));
}

// ---- group depth -------------------------------------------------------------

TEST(ShapeTreeGroupDepth, TheLimitIsTwoHundredFiftySixGroups) {
    const std::string refusal = "xml error: shape tree nested deeper than 256 groups";
    // max_group_depth itself (256, per the message) passes and one more is refused.
    EXPECT_TRUE(check_group_depth(0));
    EXPECT_TRUE(check_group_depth(max_group_depth));
    EXPECT_EQ(check_group_depth(max_group_depth + 1).error().display(), refusal);

    // The guard over the events of a stream: `open` start tags, `innermost`,
    // then the end tags; it counts group start tags of any prefix.
    const auto guard_over = [](std::size_t open, std::string_view start, std::string_view innermost) {
        // Builds `open` start tags, then innermost, then one end tag per start formed by dropping
        // the start's '<', so "<p:grpSp>" is closed by "</p:grpSp>".
        std::string text;
        for (std::size_t i = 0; i < open; ++i) text += start;
        text += innermost;
        for (std::size_t i = 0; i < open; ++i) text += "</" + std::string(start.substr(1));
        XmlStreamReader reader(text);
        GroupDepthGuard guard;
        // Reads until EndOfInput or a failed read and returns success then, or else the first
        // refusing status from the guard.
        for (;;) {
            Result<XmlEvent> event = reader.next();
            EXPECT_TRUE(event.ok());
            if (!event || event->kind == XmlEventKind::EndOfInput) return Status{};
            if (Status step = guard.step(*event); !step) return step;
        }
    };
    // Each case wraps `open` copies of `start` around `innermost`. 256 open groups plus a shape
    // pass, and 257 fail with or without a prefix. A self-closing group at depth 256 adds no
    // level. Two sibling groups at depth 255 each reach only 256. 257 grpSpPr elements are not
    // groups.
    const struct {
        const char* label;
        std::size_t open;
        std::string_view start;
        std::string_view innermost;
        bool refused;
    } cases[] = {
        {"at the limit", max_group_depth, "<p:grpSp>", "<p:sp></p:sp>", false},
        {"past the limit", max_group_depth + 1, "<p:grpSp>", "", true},
        {"past the limit with another prefix", max_group_depth + 1, "<grpSp>", "", true},
        {"a self-closing group opens nothing", max_group_depth, "<p:grpSp>", "<p:grpSp/>", false},
        {"closed groups make room again", max_group_depth - 1, "<p:grpSp>", "<p:grpSp></p:grpSp><p:grpSp></p:grpSp>",
         false},
        {"other elements do not count", max_group_depth + 1, "<p:grpSpPr>", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Status status = guard_over(c.open, c.start, c.innermost);
        // A passing status is shown as the empty string, so one comparison covers both outcomes.
        EXPECT_EQ(status ? "" : status.error().display(), c.refused ? refusal : "");
    }
}

// ---- nested_group_child_bounds ---------------------------------------------

TEST(ShapeTreeNestedGroup, FindsAGroupInsideATopLevelGroup) {
    const std::string nested = group("11", shape("12"));
    // Group indices count only top-level groups: shape 2 is skipped, group 3 is index 0 and group
    // 10 is index 1. Within group 10 the picture is child 0, so child 1 is the nested group 11.
    const std::string text = slide(shape("2") + group("3", shape("4")) + group("10", picture("13") + nested));
    auto bounds = nested_group_child_bounds(text, 1, 1);
    ASSERT_TRUE(bounds.ok()) << bounds.error().display();
    EXPECT_EQ(text.substr(bounds->start, bounds->end - bounds->start), nested);
}

TEST(ShapeTreeNestedGroup, ReportsEachMissingPiece) {
    // The slide has one top-level group whose children are a picture and a group. So group 1 is
    // missing, child 0 is not a group, and child 2 lies past the last child.
    const std::string text = slide(group("2", picture("3") + group("4", shape("5"))));
    const std::tuple<std::size_t, std::size_t, std::string> cases[] = {
        {1, 0, "invalid input: group shape index 1 was not found"},
        {0, 0, "invalid input: nested group child index 0 is not a group shape"},
        {0, 2, "invalid input: nested group child index 2 was not found"},
    };
    for (const auto& [group_index, child_index, message] : cases) {
        auto bounds = nested_group_child_bounds(text, group_index, child_index);
        ASSERT_FALSE(bounds.ok()) << message;
        EXPECT_EQ(bounds.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(bounds.error().display(), message);
    }
}

TEST(ShapeTreeNestedGroup, TheGroupWalkDoesNotSkipAlternateContent) {
    const std::string nested = group("5", shape("6"));
    // The top-level group sits inside the Choice branch yet is still group 0; here this walk
    // differs from extract_shape_blocks.
    const std::string text = slide(alternate(group("2", nested), picture("3")));
    auto bounds = nested_group_child_bounds(text, 0, 0);
    ASSERT_TRUE(bounds.ok()) << bounds.error().display();
    EXPECT_EQ(text.substr(bounds->start, bounds->end - bounds->start), nested);
}

// ---- the walks agree with plain re-searching --------------------------------

// Straightforward versions that search the whole remaining text for every
// question, as slow as they are obvious; the fast walks must agree.
namespace plain {

// Returns the offset of the first "<" + tag at or after from that is followed by whitespace, '/'
// or '>'. A hit that ends the text, or that goes on with another character as <p:spTree> does for
// p:sp, is passed over and the search resumes after it.
std::optional<std::size_t> tag_start(std::string_view text, std::size_t from, std::string_view tag) {
    std::string pattern = std::string("<").append(tag);
    while (true) {
        auto at = text.find(pattern, from);
        if (at == std::string_view::npos) return none;
        auto next = at + pattern.size();
        if (next < text.size() && std::string_view(" />\t\n\v\f\r").find(text[next]) != std::string_view::npos)
            return at;
        from = next;
    }
}

// Finds where the element at start ends by counting depth. Each later start tag of the same name
// adds one, and each exact "</tag>" removes one. The offset just past the closing tag that reaches
// zero is returned. The scan begins after "<" + tag so the element's own start is not counted
// again; with neither an end nor a start left, the element is unterminated.
std::optional<std::size_t> element_end(std::string_view text, std::size_t start, std::string_view tag) {
    std::string closing = "</" + std::string(tag) + ">";
    std::size_t position = start + 1 + tag.size();
    int depth = 1;
    while (true) {
        auto open = tag_start(text, position, tag);
        auto close = text.find(closing, position);
        if (close != std::string_view::npos && (!open || close < *open)) {
            position = close + closing.size();
            if (--depth == 0) return position;
        } else if (open) {
            ++depth;
            position = *open + 1 + tag.size();
        } else {
            return none;
        }
    }
}

// Tries each of the five prefixed names and keeps the lowest offset; names that begin alike cannot
// tie, because tag_start requires a delimiter after the name.
std::optional<ShapeStart> next_shape(std::string_view text, std::size_t from) {
    std::optional<ShapeStart> best;
    for (std::string_view name : {"p:sp", "p:pic", "p:graphicFrame", "p:grpSp", "p:cxnSp"}) {
        auto at = tag_start(text, from, name);
        if (at && (!best || *at < best->offset)) best = ShapeStart{*at, name};
    }
    return best;
}

// For each next shape start, checks whether the last <mc:AlternateContent before it is still open;
// if so and that element ends, the whole element is jumped over. Otherwise the shape is taken
// whole, and the first shape without an end stops the walk.
std::vector<std::string_view> blocks(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t position = 0;
    while (auto start = next_shape(text, position)) {
        auto before = text.substr(0, start->offset);
        auto open = before.rfind("<mc:AlternateContent");
        auto close = before.rfind("</mc:AlternateContent>");
        if (open != std::string_view::npos && (close == std::string_view::npos || close < open)) {
            if (auto end = element_end(text, open, "mc:AlternateContent")) {
                position = *end;
                continue;
            }
        }
        auto end = element_end(text, start->offset, start->name);
        if (!end) break;
        found.push_back(text.substr(start->offset, *end - start->offset));
        position = *end;
    }
    return found;
}

// Children start after the first "</p:grpSpPr>" (12 characters); each must start before, and end
// no later than, the last "</p:grpSp>". A self-closing grpSpPr supplies no such end tag, which is
// why the comparison below skips those groups.
std::optional<ShapeBounds> group_child(std::string_view group, std::size_t index) {
    auto first = group.find("</p:grpSpPr>");
    auto last = group.rfind("</p:grpSp>");
    if (first == std::string_view::npos || last == std::string_view::npos) return none;
    std::size_t position = first + 12;
    for (std::size_t count = 0;; ++count) {
        auto start = next_shape(group, position);
        if (!start || start->offset >= last) return none;
        auto end = element_end(group, start->offset, start->name);
        if (!end || *end > last) return none;
        if (count == index) return ShapeBounds{start->offset, *end, start->name};
        position = *end;
    }
}

}  // namespace plain

// Joins 0 to 40 random pieces. Besides real tags these include near misses such as <p:picture>, an
// unfinished "<p:sp", "</p:sp >" and <mc:AlternateContentX>, which exercise delimiter and exact
// end tag handling.
std::string random_markup(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "<p:sp>", "</p:sp>", "<p:sp/>", "<p:spPr/>", "<p:spTree>", "<p:pic>", "</p:pic>", "<p:grpSp>",
        "</p:grpSp>", "<p:grpSpPr>", "</p:grpSpPr>", "<p:cxnSp\n>", "</p:cxnSp>", "<p:graphicFrame ",
        "</p:graphicFrame>", "<mc:AlternateContent>", "</mc:AlternateContent>", "<mc:AlternateContentX>",
        "<p:cNvPr id=\"3\"/>", "x", "<p:sp", "<p:picture>", "</p:sp >",
    };
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += pieces[pick(random)];
    return text;
}

TEST(ShapeTreeWalks, AgreeWithPlainSearchesOnRandomMarkup) {
    // A fixed seed makes every round reproducible.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_markup(random);
        ASSERT_EQ(extract_shape_blocks(text), plain::blocks(text)) << text;
        // slices of one index, as a group's children are walked
        TagIndex index(text, shape_walk_tags);
        std::uniform_int_distribution<std::size_t> offset(0, text.size());
        for (int slice = 0; slice < 8; ++slice) {
            std::size_t start = offset(random);
            std::size_t end = offset(random);
            if (start > end) std::swap(start, end);
            std::string_view part = std::string_view(text).substr(start, end - start);
            ASSERT_EQ(extract_shape_blocks(index, start, end), plain::blocks(part)) << text << " " << start << ".." << end;
        }
        // The scanner is asked at every third offset up to and including text.size(). For each
        // start it finds, its end must equal the plain element_end, an absent end included.
        ShapeScanner scanner(text);
        for (std::size_t from = 0; from <= text.size(); from += 3) {
            auto fast = scanner.next_shape_start(from);
            auto slow = plain::next_shape(text, from);
            ASSERT_EQ(fast.has_value(), slow.has_value()) << text << " from " << from;
            if (!fast) continue;
            ASSERT_EQ(fast->offset, slow->offset) << text << " from " << from;
            ASSERT_EQ(fast->name, slow->name) << text << " from " << from;
            ASSERT_EQ(scanner.shape_end(*fast), plain::element_end(text, slow->offset, slow->name)) << text;
        }
        // Visits every p:grpSp start, nested ones too, since the search resumes one past the
        // previous start; an unterminated group ends the loop.
        for (auto start = plain::tag_start(text, 0, "p:grpSp"); start; start = plain::tag_start(text, *start + 1, "p:grpSp")) {
            auto end = plain::element_end(text, *start, "p:grpSp");
            if (!end) break;
            std::string_view grp = std::string_view(text).substr(*start, *end - *start);
            for (std::size_t index = 0; index < 4; ++index) {
                auto fast = direct_group_child_bounds(grp, index);
                auto slow = plain::group_child(grp, index);
                // they may differ only where a "</p:grpSpPr>" comes without or
                // before the group's own properties element
                auto own = grp.find("<p:grpSpPr>");
                auto own_end = grp.find("</p:grpSpPr>");
                if (own == std::string_view::npos || (own_end != std::string_view::npos && own_end < own)) continue;
                ASSERT_EQ(fast.has_value(), slow.has_value()) << grp << " child " << index;
                if (fast) {
                    EXPECT_EQ(fast->start, slow->start) << grp;
                    EXPECT_EQ(fast->end, slow->end) << grp;
                }
            }
        }
    }
}

TEST(ShapeTreeCorpus, EverySlideSplitsIntoWholeShapeElements) {
    ZANDREL_REQUIRE_CORPUS();
    std::size_t blocks = 0;
    std::size_t groups = 0;
    const std::size_t slides = testing::for_each_corpus_slide([&](const auto& deck, const auto& part,
                                                                  std::string_view slide_text) {
        // Each top-level block must begin with "<" + its name and end with its closing tag, and
        // its name, with the two-character prefix removed, must be a shape name.
        auto shapes = extract_shape_bounds(slide_text);
        for (const auto& shape : shapes) {
            auto block = slide_text.substr(shape.start, shape.end - shape.start);
            std::string opening = std::string("<").append(shape.name);
            std::string closing = std::string("</").append(shape.name).append(">");
            EXPECT_TRUE(block.starts_with(opening)) << deck << " " << part;
            EXPECT_TRUE(is_shape_element_name(shape.name.substr(2)));
            EXPECT_TRUE(block.ends_with(closing)) << deck << " " << part;
            if (shape.name != "p:grpSp") continue;
            ++groups;
            auto children = direct_group_children(block);
            // The loop goes one past the last child, where the plain walk must also find nothing.
            for (std::size_t i = 0; i <= children.size(); ++i) {
                auto slow = plain::group_child(block, i);
                ASSERT_EQ(slow.has_value(), i < children.size()) << deck << " " << part;
                if (slow) EXPECT_EQ(slow->end, children[i].end) << deck << " " << part;
            }
        }
        EXPECT_EQ(extract_shape_blocks(slide_text), plain::blocks(slide_text)) << deck << " " << part;
        blocks += shapes.size();
    });
    // More than 500 slides must have been visited.
    EXPECT_GT(slides, 500u);
    std::printf("%zu slides, %zu top-level shapes, %zu groups\n", slides, blocks, groups);
}

}  // namespace
}  // namespace zandrel
