/*
 * Tests add_movie_timing, which edits slide XML text so the slide's animation timing starts a
 * video for a given shape, and video_time_node_xml, which writes that video node. Slides are built
 * from a fixed root head, a shape tree and a colour map, with the part under test placed after
 * them; added runs the edit and expects success and well-formed output. The cases fix where a new
 * p:timing goes among the root's children and where the video node joins the root time node's
 * child list. They also cover how ids follow the largest one in the slide, how both
 * alternate-content branches are edited, which inputs stay unchanged and the error texts. A corpus
 * test repeats the main checks over real slides.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "movie_timing.hpp"
#include "package_reader.hpp"
#include "slide_order.hpp"
#include "test_support.hpp"
#include "xml_test_support.hpp"

namespace zandrel {
namespace {

using testing::element_names_at_depth;
using testing::expect_well_formed;

// The root start tag with the namespaces every fragment below uses; slide() adds the matching end
// tag.
const std::string slide_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">";
// a shape tree whose own extension list must not be taken for the root's
const std::string shape_tree =
    "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr/><p:extLst><p:ext uri=\"{x}\"/></p:extLst></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/>"
    "</p:clrMapOvr>";
// A transition in both alternate-content branches; a new timing must follow the whole block, not
// land inside a branch.
const std::string transition_in_alternate_content =
    "<mc:AlternateContent><mc:Choice xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
    "Requires=\"p14\"><p:transition p14:dur=\"10\"><p:fade/></p:transition></mc:Choice><mc:Fallback>"
    "<p:transition><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>";
// An extension list as a root child, which a new timing must precede.
const std::string root_extension_list =
    "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId "
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" val=\"1\"/></p:ext></p:extLst>";

// after_tree goes between the colour map override and </p:sld>, where a timing belongs.
std::string slide(const std::string& after_tree) { return slide_head + shape_tree + after_tree + "</p:sld>"; }

std::string timing(const std::string& root_node) {
    return "<p:timing><p:tnLst><p:par>" + root_node + "</p:par></p:tnLst></p:timing>";
}

// The root time node in the form the edit looks for: a p:cTn with nodeType "tmRoot" inside the
// time node list's p:par.
std::string root_node(const std::string& content) {
    return "<p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">" + content + "</p:cTn>";
}

// A click animation whose effect has a child list of its own.
const std::string main_sequence =
    "<p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" nodeType=\"mainSeq\"><p:childTnLst>"
    "<p:par><p:cTn id=\"+7\" fill=\"hold\"><p:childTnLst><p:set><p:cBhvr><p:cTn id=\"x\" dur=\"1\"/>"
    "<p:tgtEl><p:spTgt spid=\"3\"/></p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par>"
    "</p:childTnLst></p:cTn><p:prevCondLst/><p:nextCondLst/></p:seq>";

// On failure an empty string is returned, so the caller's comparison fails instead of
// dereferencing an error.
std::string added(const std::string& input, std::uint64_t shape_id = 9) {
    auto result = add_movie_timing(input, shape_id);
    EXPECT_TRUE(result.ok()) << result.error().display();
    if (!result.ok()) return {};
    expect_well_formed(*result);
    return *result;
}

TEST(MovieTiming, VideoNode) {
    // The first argument becomes the p:cTn id and the second the target spid; volume, hold fill,
    // display="0" and the indefinite start delay are fixed.
    EXPECT_EQ(video_time_node_xml(6, 12),
              "<p:video><p:cMediaNode vol=\"80000\"><p:cTn id=\"6\" fill=\"hold\" display=\"0\"><p:stCondLst>"
              "<p:cond delay=\"indefinite\"/></p:stCondLst></p:cTn><p:tgtEl><p:spTgt spid=\"12\"/></p:tgtEl>"
              "</p:cMediaNode></p:video>");
}

TEST(MovieTiming, NewTimingGoesBeforeTheRootsExtensionList) {
    // With no timing in the slide, the new one takes id 1 for its root node and 2 for the video
    // node.
    const std::string new_timing = timing(root_node("<p:childTnLst>" + video_time_node_xml(2, 9) + "</p:childTnLst>"));
    struct Case {
        std::string after_tree;  // the root's children after the shape tree and colour map
        std::string expected;
    };
    const Case cases[] = {
        {"", new_timing},
        {root_extension_list, new_timing + root_extension_list},
        {transition_in_alternate_content + root_extension_list,
         transition_in_alternate_content + new_timing + root_extension_list},
        {"<p:transition><p:fade/></p:transition>", "<p:transition><p:fade/></p:transition>" + new_timing},
        // a timing held in an extension is no timing of the slide
        {"<p:extLst><p:ext uri=\"{y}\">" + timing(root_node("<p:childTnLst/>")) + "</p:ext></p:extLst>",
         new_timing + "<p:extLst><p:ext uri=\"{y}\">" + timing(root_node("<p:childTnLst/>")) + "</p:ext></p:extLst>"},
    };
    for (const Case& c : cases) {
        const std::string result = added(slide(c.after_tree));
        EXPECT_EQ(result, slide(c.expected)) << c.after_tree;
        std::vector<std::string> children = element_names_at_depth(result, 1);
        ASSERT_GE(children.size(), 2u);
        // The timing must be the last root child, or the one before last where the input ends in
        // an extension list, which stays last.
        EXPECT_EQ(children[children.size() - (c.after_tree.ends_with("</p:extLst>") ? 2 : 1)], "p:timing");
    }
}

TEST(MovieTiming, VideoNodeJoinsTheRootTimeNodesOwnChildList) {
    const std::string video = video_time_node_xml(8, 9);  // "+7" is the largest id; "x" is ignored
    struct Case {
        std::string root_content;
        std::string expected;
    };
    // The ids in every case are 1 and 7 (or "+7"), so the video node takes 8 throughout; a node
    // inside an effect's own child list is never the target.
    const Case cases[] = {
        // at the end of the root's list, never in an effect's list
        {"<p:childTnLst><p:par>" + main_sequence + "</p:par></p:childTnLst>",
         "<p:childTnLst><p:par>" + main_sequence + "</p:par>" + video + "</p:childTnLst>"},
        // an empty list, and a list missing before the sub-node list
        {"<p:childTnLst/><p:subTnLst><p:cTn id=\"7\"/></p:subTnLst>",
         "<p:childTnLst>" + video + "</p:childTnLst><p:subTnLst><p:cTn id=\"7\"/></p:subTnLst>"},
        {"<p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:subTnLst><p:cTn id=\"7\"/></p:subTnLst>",
         "<p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>" + video +
             "</p:childTnLst><p:subTnLst><p:cTn id=\"7\"/></p:subTnLst>"},
        {"<p:stCondLst><p:cond delay=\"0\"><p:tn val=\"7\"/></p:cond></p:stCondLst><p:cTn id=\"7\"/>",
         "<p:stCondLst><p:cond delay=\"0\"><p:tn val=\"7\"/></p:cond></p:stCondLst><p:cTn id=\"7\"/><p:childTnLst>" +
             video + "</p:childTnLst>"},
    };
    for (const Case& c : cases) {
        // Each case sits in a timing followed by the extension list, so a misplaced timing would
        // also fail the comparison.
        const std::string input = slide(timing(root_node(c.root_content)) + root_extension_list);
        EXPECT_EQ(added(input), slide(timing(root_node(c.expected)) + root_extension_list)) << c.root_content;
    }
}

TEST(MovieTiming, EmptyRootTimeNodeGetsAChildList) {
    // as PowerPoint 2007 writes a slide without animations
    const std::string input =
        slide(timing("<p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\" />"));
    // The self-closing root node is opened, the space before its end kept, and given a child list
    // with the video node: id 2, after the only id 1, and shape 4.
    EXPECT_EQ(added(input, 4),
              slide(timing("<p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\" ><p:childTnLst>" +
                           video_time_node_xml(2, 4) + "</p:childTnLst></p:cTn>")));
}

TEST(MovieTiming, EachBranchOfAlternateContentGetsTheNode) {
    // Branch a holds ids 1 and 5, branch b only 1; the video node takes 6 in both, so the id is
    // reckoned over the whole slide, not per branch.
    const std::string branch_a = timing(root_node("<p:childTnLst><p:par><p:cTn id=\"5\"/></p:par></p:childTnLst>"));
    const std::string branch_b = timing(root_node("<p:childTnLst/>"));
    const std::string video = video_time_node_xml(6, 9);
    const std::string input = slide("<mc:AlternateContent><mc:Choice Requires=\"p14\">" + branch_a +
                                    "</mc:Choice><mc:Fallback>" + branch_b + "</mc:Fallback></mc:AlternateContent>");
    const std::string expected =
        slide("<mc:AlternateContent><mc:Choice Requires=\"p14\">" +
              timing(root_node("<p:childTnLst><p:par><p:cTn id=\"5\"/></p:par>" + video + "</p:childTnLst>")) +
              "</mc:Choice><mc:Fallback>" + timing(root_node("<p:childTnLst>" + video + "</p:childTnLst>")) +
              "</mc:Fallback></mc:AlternateContent>");
    EXPECT_EQ(added(input), expected);
}

TEST(MovieTiming, TimingWithoutTimeNodeListGetsOne) {
    // some writers put an empty timing on every slide; a root node takes the
    // next id, the video node the one after
    const std::string list = "<p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" "
                             "nodeType=\"tmRoot\"><p:childTnLst>" +
                             video_time_node_xml(2, 9) + "</p:childTnLst></p:cTn></p:par></p:tnLst>";
    // Each empty form gets a p:tnLst as its first child, ahead of p:bldLst; a self-closing
    // p:timing keeps its space when opened.
    const std::pair<std::string, std::string> cases[] = {
        {"<p:timing />", "<p:timing >" + list + "</p:timing>"},
        {"<p:timing></p:timing>", "<p:timing>" + list + "</p:timing>"},
        {"<p:timing><p:bldLst/></p:timing>", "<p:timing>" + list + "<p:bldLst/></p:timing>"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(added(slide(input)), slide(expected)) << input;
    // ids follow those the slide has, here in the other branch
    const std::string branches = slide(
        "<mc:AlternateContent><mc:Choice Requires=\"p14\">" +
        timing(root_node("<p:childTnLst><p:par><p:cTn id=\"5\"/></p:par></p:childTnLst>")) +
        "</mc:Choice><mc:Fallback><p:timing/></mc:Fallback></mc:AlternateContent>");
    const std::string result = added(branches);
    // In the Choice branch the video node takes 6, after id 5.
    EXPECT_NE(result.find("<p:cTn id=\"5\"/></p:par>" + video_time_node_xml(6, 9)), std::string::npos) << result;
    // In the Fallback branch the new root node takes 6 and its video node 7; both branches count
    // from the slide-wide maximum of 5.
    EXPECT_NE(result.find("<p:timing><p:tnLst><p:par><p:cTn id=\"6\" dur=\"indefinite\" restart=\"never\" "
                          "nodeType=\"tmRoot\"><p:childTnLst>" + video_time_node_xml(7, 9)),
              std::string::npos)
        << result;
}

// Without a tmRoot node directly in the time node list there is nowhere to add the video node, and
// the slide comes back unchanged rather than as an error.
TEST(MovieTiming, TimeNodeListWithoutRootTimeNodeStaysAsItIs) {
    const std::string cases[] = {
        slide("<p:timing><p:tnLst/></p:timing>" + root_extension_list),
        slide("<p:timing><p:tnLst><p:par><p:cTn id=\"1\"/></p:par></p:tnLst></p:timing>"),
        // a root node outside the time node list is not looked into
        slide("<p:timing><p:tnLst/><p:bldLst>" + root_node("<p:childTnLst/>") + "</p:bldLst></p:timing>"),
    };
    for (const std::string& input : cases) EXPECT_EQ(added(input), input);
}

TEST(MovieTiming, Errors) {
    // 4294967295 is the largest 32-bit unsigned value, so no id follows it.
    const std::string full_ids =
        slide(timing(root_node("<p:childTnLst><p:par><p:cTn id=\"4294967295\"/></p:par></p:childTnLst>")));
    // p:tnLst is closed while p:timing is open; the error names both tags and the byte offset of
    // the wrong end tag.
    const std::string malformed = slide_head + shape_tree + "<p:timing></p:tnLst></p:sld>";
    // In the fourth case the id inside the extension counts because the slide has a timing: the
    // root node would take 4294967295, leaving none for the video node.
    const std::pair<std::string, std::string> cases[] = {
        {slide_head + shape_tree, "invalid input: slide XML is missing </p:sld>"},
        {"", "invalid input: slide XML is missing </p:sld>"},
        {full_ids, "invalid input: no time node id is left after 4294967295"},
        // an empty timing needs two ids
        {slide("<p:timing/><p:extLst><p:ext uri=\"{y}\"><p:cTn id=\"4294967294\"/></p:ext></p:extLst>"),
         "invalid input: no time node id is left after 4294967294"},
        {malformed, "xml error: mismatched end tag: expected </p:timing>, found </p:tnLst> at offset " +
                        std::to_string(malformed.find("</p:tnLst>"))},
    };
    for (const auto& [input, message] : cases) {
        auto result = add_movie_timing(input, 9);
        ASSERT_FALSE(result.ok()) << input;
        EXPECT_EQ(result.error().display(), message);
    }
    // a new timing starts its ids afresh, whatever else the slide holds
    const std::string no_timing = slide("<p:extLst><p:ext uri=\"{y}\"><p:cTn id=\"4294967295\"/></p:ext></p:extLst>");
    // The id 4294967295 in the extension does not push the ids of a new timing, so the video node
    // takes 2.
    EXPECT_NE(added(no_timing).find(video_time_node_xml(2, 9)), std::string::npos);
}

// Counts every occurrence, overlapping ones too, since each search resumes one past the last hit.
std::size_t count_of(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// The position of the first of `names` among the root's children, or the
// number of children.
std::size_t position_of(const std::vector<std::string>& children, std::initializer_list<std::string_view> names) {
    auto found = std::find_if(children.begin(), children.end(), [&](const std::string& child) {
        return std::find(names.begin(), names.end(), child) != names.end();
    });
    return static_cast<std::size_t>(found - children.begin());
}

TEST(MovieTimingCorpus, EverySlideGetsAVideoNodeWithANewIdInSchemaOrder) {
    ZANDREL_REQUIRE_CORPUS();
    std::size_t with_timing = 0;
    // Every corpus slide, with or without a timing, must take the edit for shape 4242 and stay
    // well formed.
    const std::size_t slides = testing::for_each_corpus_slide([&](const auto& deck, const auto& part,
                                                                  const std::string& input) {
        if (input.find("<p:timing") != std::string::npos) ++with_timing;
        auto result = add_movie_timing(input, 4242);
        ASSERT_TRUE(result.ok()) << deck << " " << part << ": " << result.error().display();
        expect_well_formed(*result);

        // the video node's id is new to the slide
        const std::size_t target = result->find("<p:spTgt spid=\"4242\"/>");
        ASSERT_NE(target, std::string::npos) << deck << " " << part;
        const std::size_t node = result->rfind("<p:video><p:cMediaNode vol=\"80000\"><p:cTn id=\"", target);
        ASSERT_NE(node, std::string::npos) << deck << " " << part;
        // The first id=" after the node start belongs to its p:cTn; the + 4 skips id=" to reach
        // the value.
        const std::size_t id_start = result->find("id=\"", node) + 4;
        const std::string id_attribute =
            "<p:cTn id=\"" + result->substr(id_start, result->find('"', id_start) - id_start) + "\"";
        // No hit in the input shows the id was unused before the edit.
        EXPECT_EQ(count_of(input, id_attribute), 0u) << deck << " " << part << " " << id_attribute;

        // the timing follows the transition and precedes the extension list
        const std::vector<std::string> children = element_names_at_depth(*result, 1);
        // Root children must run p:cSld, then any p:transition, then p:timing, then p:extLst.
        const std::size_t timing = position_of(children, {"p:timing"});
        ASSERT_LT(timing, children.size()) << deck << " " << part;
        EXPECT_LT(position_of(children, {"p:cSld"}), timing) << deck << " " << part;
        if (const std::size_t transition = position_of(children, {"p:transition"}); transition < children.size()) {
            EXPECT_LT(transition, timing) << deck << " " << part;
        }
        EXPECT_LT(timing, position_of(children, {"p:extLst"})) << deck << " " << part;
    });
    // Lower bounds show the corpus held enough slides, and enough with a timing, for the checks to
    // mean something.
    EXPECT_GT(slides, 500u);
    EXPECT_GT(with_timing, 100u);
    std::printf("%zu slides, %zu with a timing\n", slides, with_timing);
}

}  // namespace
}  // namespace zandrel
