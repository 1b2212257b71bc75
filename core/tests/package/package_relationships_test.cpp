/*
 * Tests the relationship-part helpers: naming a source's .rels part, resolving and relativising
 * targets, lenient, strict and document-order parsing, choosing the next rId, adding, appending
 * and removing Relationship elements, filtering by type, and reading relationship parts from an
 * opened package. Most inputs are built from rels_head, rels_tail and rel(), and expected outputs
 * are written as the same concatenations, so the byte layout of those helpers is part of every
 * expectation. The corpus test at the end checks the XML parser against scan_relationships, a
 * separate string-search reading of each .rels entry, comparing both as multisets.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "damaged_archive.hpp"
#include "package_reader.hpp"
#include "package_relationships.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using testing::TempDir;

// The XML declaration plus the opening Relationships element with its namespace, with no newline
// between them; changing these bytes changes every expected string, including the 157-byte size
// pinned by the empty-part test.
const std::string rels_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::string rels_tail = "</Relationships>";
// image_type is the Type that every rel() element carries; layout_type appears only in the append
// and by-type tests.
const std::string image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const std::string layout_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";

// Adds no newline, unlike empty_relationships_xml(), which the empty-part test shows ends with
// "\n".
std::string rels(const std::string& body) { return rels_head + body + rels_tail; }

// Joins mixed rel() output and literal text so that an input and its expected result can be
// written with the same shape.
std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (auto piece : pieces) out.append(piece);
    return out;
}

// The target is pasted in unescaped, so callers pass text that is already escaped (as "a&amp;b" in
// the remove tests). extra lands right after Target's closing quote and would need its own leading
// space.
std::string rel(const std::string& id, const std::string& target, const std::string& extra = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"" + image_type + "\" Target=\"" + target + "\"" + extra + "/>";
}

// Keeps list order, so comparing these vectors checks order as well as which ids are present.
std::vector<std::string> ids_of(const std::vector<RelationshipSummary>& relationships) {
    std::vector<std::string> ids;
    for (const auto& relationship : relationships) ids.push_back(relationship.id);
    return ids;
}

// ---- names and targets -----------------------------------------------------

TEST(RelationshipsPartName, SitsInTheSourceFoldersRelsFolder) {
    // The .rels part sits in a _rels folder beside the source and is named after the source's file
    // name plus ".rels"; an empty source name stands for the package root and maps to
    // "_rels/.rels".
    const std::pair<std::string, std::string> cases[] = {
        {"ppt/slides/slide1.xml", "ppt/slides/_rels/slide1.xml.rels"},
        {"ppt/presentation.xml", "ppt/_rels/presentation.xml.rels"},
        {"", "_rels/.rels"},
        {"document.xml", "_rels/document.xml.rels"},
    };
    // Streaming the source names the failing case in the test output.
    for (const auto& [source, expected] : cases) EXPECT_EQ(relationship_part_name(source), expected) << source;
}

TEST(RelationshipsResolveTarget, WalksTheTargetFromTheSourceFolder) {
    // Traced case: source folder ppt/slides plus "../slideLayouts/slideLayout2.xml" pops "slides",
    // then appends, giving ppt/slideLayouts/slideLayout2.xml. A leading "/" makes the target
    // package-absolute, ".." at the root stays at the root, and "." and empty target segments are
    // dropped.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"ppt/slides/slide1.xml", "../slideLayouts/slideLayout2.xml", "ppt/slideLayouts/slideLayout2.xml"},
        {"ppt/slides/slide1.xml", "/ppt/media/a.png", "ppt/media/a.png"},
        {"ppt/slides/slide1.xml", "../../../x.xml", "x.xml"},
        {"ppt/slides/slide1.xml", "./media//b.png", "ppt/slides/media/b.png"},
        {"ppt/presentation.xml", "slides/slide2.xml", "ppt/slides/slide2.xml"},
        {"", "ppt/presentation.xml", "ppt/presentation.xml"},
        {"ppt/slides/slide1.xml", "//x//y", "/x//y"},        // only one leading "/" goes
        {"ppt/slides/slide1.xml", "a%20b.png", "ppt/slides/a%20b.png"},  // no percent-decoding
        {"ppt/slides/slide1.xml", "NULL", "ppt/slides/NULL"},
        // empty pieces of the source's folder count as folders
        {"ppt//slides/slide1.xml", "../../x.xml", "ppt/x.xml"},
        {"/ppt/slide1.xml", "../x.xml", "/x.xml"},
        {"/ppt/slide1.xml", "../../x.xml", "x.xml"},
        {"a//b.xml", "..", "a"},
        {"ppt/slides/slide1.xml", "..", "ppt"},
        {"ppt/slides/slide1.xml", "", "ppt/slides"},
        {"slide1.xml", "./../a/./b/../c.xml", "a/c.xml"},
    };
    for (const auto& [source, target, expected] : cases)
        EXPECT_EQ(resolve_target(source, target), expected) << source << " + " << target;
}

TEST(RelationshipsRelativeTarget, ClimbsOutOfTheSourceFolder) {
    // One ".." is emitted for each source folder segment not shared with the target: a/b/c/d.xml
    // to x.xml has folder a/b/c, so three. A source at the root returns the target unchanged.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"ppt/slides/slide3.xml", "ppt/media/image1.png", "../media/image1.png"},
        {"ppt/slides/slide3.xml", "ppt/slides/slide4.xml", "slide4.xml"},
        {"ppt/charts/chart2.xml", "ppt/embeddings/Book1.xlsx", "../embeddings/Book1.xlsx"},
        {"presentation.xml", "ppt/media/a.png", "ppt/media/a.png"},
        {"a/b/c/d.xml", "x.xml", "../../../x.xml"},
    };
    for (const auto& [source, target, expected] : cases) {
        EXPECT_EQ(make_relative_target(source, target), expected) << source << " -> " << target;
        // Round trip: resolving the produced relative target must give back the original, pinning
        // the two functions as inverses for these cases.
        EXPECT_EQ(resolve_target(source, make_relative_target(source, target)), target);
    }
}

// ---- parsing ---------------------------------------------------------------

TEST(RelationshipsParse, SortsByIdBytesThenTarget) {
    // Ids compare as bytes, so "rId10" precedes "rId2" because '1' sorts before '2' at the fourth
    // byte; the two "rId1" entries are both kept and ordered by target, "a" before "z".
    auto parsed = parse_relationships(rels(rel("rId2", "b") + rel("rId10", "c") + rel("rId1", "z") + rel("rId1", "a")));
    EXPECT_EQ(ids_of(parsed), (std::vector<std::string>{"rId1", "rId1", "rId10", "rId2"}));
    EXPECT_EQ(parsed[0].target, "a");
    EXPECT_EQ(parsed[1].target, "z");
    // The document-order variant returns elements exactly as they appear, with no sorting.
    auto in_order = parse_relationships_in_document_order(rels(rel("rId2", "b") + rel("rId10", "c") + rel("rId1", "z")));
    EXPECT_EQ(ids_of(in_order), (std::vector<std::string>{"rId2", "rId10", "rId1"}));
}

TEST(RelationshipsParse, ReadsEveryRelationshipElementByLocalNames) {
    // Exercises an explicit end tag, prefixed element and attribute names matched by local name,
    // entity and character references, an element nested inside Group, a single-quoted value, an
    // unknown attribute, and RelationshipX, which must not match.
    const std::string content = rels(
        "\n  <Relationship Id=\"rId1\" Type=\"t1\" Target=\"a.xml\"></Relationship>"
        "<x:Relationship x:Id=\"rId2\" Type=\"t2\" Target=\"http://e.com/?a=1&amp;b=&#x32;\" TargetMode=\"External\"/>"
        "<Group><Relationship Id=\"rId3\" Target='single' Other=\"o\"/></Group>"
        "<Relationship Id=\"rId4\" a:Id=\"rId5\" Target=\"&bogus;\" Type=\"\xFF\"/>"
        "<RelationshipX Id=\"rId9\"/>");
    auto parsed = parse_relationships_in_document_order(content);
    // A missing Type reads as "" and target_mode stays nullopt unless TargetMode is present. In
    // the rId4 element the later a:Id overrides Id, while the unknown entity and the byte that is
    // not valid UTF-8 both yield "".
    const std::vector<RelationshipSummary> expected = {
        {"rId1", "t1", "a.xml", std::nullopt},
        {"rId2", "t2", "http://e.com/?a=1&b=2", "External"},
        {"rId3", "", "single", std::nullopt},
        {"rId5", "", "", std::nullopt},  // a later Id wins; undecodable values read as ""
    };
    EXPECT_EQ(parsed, expected);
}

TEST(RelationshipsParse, LenientReaderKeepsWhatCameBeforeAFault) {
    // The input stops inside an unclosed start tag; the lenient parser returns the two elements
    // completed before it, and input with no readable elements yields an empty list rather than an
    // error.
    const std::string broken = rels_head + rel("rId1", "a") + rel("rId2", "b") + "<Relationship Id=\"rId3\" </Oops>";
    EXPECT_EQ(ids_of(parse_relationships(broken)), (std::vector<std::string>{"rId1", "rId2"}));
    EXPECT_TRUE(parse_relationships("not xml at all <<<").empty());
    EXPECT_TRUE(parse_relationships("").empty());
}

TEST(RelationshipsParse, StrictReaderRefusesMalformedParts) {
    // On success the strict parser keeps document order (rId2 before rId1), unlike
    // parse_relationships, which sorts.
    auto good = parse_relationships_strict(rels(rel("rId2", "b") + rel("rId1", "a")));
    ASSERT_TRUE(good.ok()) << good.error().display();
    EXPECT_EQ(ids_of(*good), (std::vector<std::string>{"rId2", "rId1"}));

    // A closing </Types> against an open Relationships is an Xml error whose detail names the
    // mismatched end tag; input cut off before any end tag gets its own message.
    auto mismatched = parse_relationships_strict(rels_head + rel("rId1", "a") + "</Types>");
    ASSERT_FALSE(mismatched.ok());
    EXPECT_EQ(mismatched.error().kind, ErrorKind::Xml);
    EXPECT_NE(mismatched.error().detail.find("mismatched end tag"), std::string::npos) << mismatched.error().detail;

    auto truncated = parse_relationships_strict(rels_head + rel("rId1", "a"));
    ASSERT_FALSE(truncated.ok());
    EXPECT_EQ(truncated.error().display(), "xml error: relationship part ends inside an element");
}

TEST(RelationshipsJson, KeysInDeclarationOrderAndNullMode) {
    // Each summary becomes an object whose keys follow the field order id, relationship_type,
    // target, target_mode, and an absent target_mode is written as null rather than left out.
    Json list = std::vector<RelationshipSummary>{{"rId1", "t", "a.png", std::nullopt}, {"rId2", "h", "http://x", "External"}};
    EXPECT_EQ(to_pretty_json(list),
              "[\n  {\n    \"id\": \"rId1\",\n    \"relationship_type\": \"t\",\n    \"target\": \"a.png\",\n"
              "    \"target_mode\": null\n  },\n  {\n    \"id\": \"rId2\",\n    \"relationship_type\": \"h\",\n"
              "    \"target\": \"http://x\",\n    \"target_mode\": \"External\"\n  }\n]");
}

// ---- new ids ---------------------------------------------------------------

TEST(RelationshipsNextId, OneMoreThanTheLargestNumericId) {
    // The result is one more than the largest numeric suffix after an exact "rId". Suffixes that
    // are not numbers, a different case such as "RID", an empty suffix and a "-" sign do not
    // count, giving rId1. "+4" counts as 4 and "003" as 3, so the maximum 4 gives rId5; a suffix
    // too large to parse is ignored, leaving rId2 and giving rId3.
    const std::pair<std::string, std::string> cases[] = {
        {rels(rel("rId1", "a") + rel("rId2", "b") + rel("rId10", "c")), "rId11"},
        {rels(rel("rIdX", "a")), "rId1"},
        {empty_relationships_xml(), "rId1"},
        {rels(rel("rId1", "a") + rel("rId7", "b")), "rId8"},
        {rels(rel("rIdImage", "a") + rel("RID3", "b") + rel("rId", "c") + rel("rId-4", "d")), "rId1"},
        {rels(rel("rId+4", "a") + rel("rId003", "b")), "rId5"},
        {rels(rel("rId18446744073709551616", "a") + rel("rId2", "b")), "rId3"},  // too large: not a number
        {rels(rel("rId18446744073709551614", "a")), "rId18446744073709551615"},
    };
    for (const auto& [content, expected] : cases) {
        auto id = next_relationship_id(content);
        ASSERT_TRUE(id.ok()) << id.error().display();
        EXPECT_EQ(*id, expected) << content;
    }
}

TEST(RelationshipsNextId, RefusesOverflowAndDamagedParts) {
    // The largest suffix that still parses has no successor, so the call fails with an
    // invalid-input error naming that id instead of wrapping around.
    auto overflow = next_relationship_id(rels(rel("rId18446744073709551615", "a")));
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(overflow.error().display(), "invalid input: no relationship id is left after rId18446744073709551615");

    // The lenient reader would see only rId1 here and hand out rId2 again.
    auto damaged = next_relationship_id(rels_head + rel("rId1", "a") + "<Relationship Id=\"rId2\" <");
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().kind, ErrorKind::Xml);
}

TEST(RelationshipsEventId, IdOfOneElementEvent) {
    // relationship_id takes one start-element event and returns its decoded Id ("rId&amp;1"
    // becomes "rId&1"), or "" when the element has none.
    XmlStreamReader reader("<Relationships><Relationship Id=\"rId&amp;1\" Target=\"x\"/><Relationship/></Relationships>");
    std::vector<std::string> ids;
    // Pulls events until EndOfInput and collects ids from Relationship start events only; the
    // Relationships root event is passed over by the name check.
    while (true) {
        auto event = reader.next();
        ASSERT_TRUE(event.ok());
        if (event->kind == XmlEventKind::EndOfInput) break;
        if (event->is_element_start() && event->name == "Relationship") ids.push_back(relationship_id(*event));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"rId&1", ""}));
}

// ---- adding ----------------------------------------------------------------

TEST(RelationshipsAdd, EscapesValuesAndReadsBackTheSame) {
    // The target holds every character that needs care inside a double-quoted attribute, plus an
    // apostrophe.
    const std::string target = "../media/a&b \"<x>\" it's.png";
    auto added = add_relationship(rels(rel("rId1", "a")), "rId2", image_type, target);
    ASSERT_TRUE(added.ok());
    // &, ", < and > are escaped, while the apostrophe is left as is since values are
    // double-quoted; the new element goes after the existing ones.
    EXPECT_EQ(*added, rels(rel("rId1", "a") + "<Relationship Id=\"rId2\" Type=\"" + image_type +
                           "\" Target=\"../media/a&amp;b &quot;&lt;x&gt;&quot; it's.png\"/>"));
    // Parsing the written part back must return the original unescaped target.
    auto parsed = parse_relationships(*added);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1], (RelationshipSummary{"rId2", image_type, target, std::nullopt}));
}

TEST(RelationshipsAdd, GoesBeforeTheLastClosingTag) {
    // The element is inserted before the last "</Relationships>" in the text even when that
    // occurrence sits inside a comment, pinning a plain textual search.
    auto added = add_relationship("<Relationships></Relationships><!-- </Relationships> -->", "rId1", "t", "x");
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(*added, "<Relationships></Relationships><!-- <Relationship Id=\"rId1\" Type=\"t\" Target=\"x\"/></Relationships> -->");
}

TEST(RelationshipsAdd, MissingClosingTagErrorsDifferByFunction) {
    // Both functions fail when the closing tag is absent, but with different error kinds and
    // messages.
    auto added = add_relationship("<Relationships>", "rId1", "t", "x");
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().display(), "invalid input: relationships part is missing </Relationships>");
    auto appended = append_relationship("<Relationships>", "rId1", "t", "x");
    ASSERT_FALSE(appended.ok());
    EXPECT_EQ(appended.error().display(), "xml text decode error: expected closing marker </Relationships>");
}

TEST(RelationshipsAppend, WritesValuesAsGiven) {
    // Appending to the empty part places the element before the closing tag and keeps the part's
    // trailing newline.
    auto appended = append_relationship(empty_relationships_xml(), "rId1", layout_type, "../slideLayouts/slideLayout1.xml");
    ASSERT_TRUE(appended.ok());
    EXPECT_EQ(*appended, rels_head + "<Relationship Id=\"rId1\" Type=\"" + layout_type +
                             "\" Target=\"../slideLayouts/slideLayout1.xml\"/>" + rels_tail + "\n");
}

TEST(RelationshipsEmptyPart, Is157BytesWithNoRelationships) {
    // The empty part is exactly rels_head, rels_tail and one newline, and the strict parser reads
    // it as a list with no relationships.
    const std::string empty = empty_relationships_xml();
    EXPECT_EQ(empty.size(), 157u);
    EXPECT_EQ(empty, rels_head + rels_tail + "\n");
    auto strict = parse_relationships_strict(empty);
    ASSERT_TRUE(strict.ok());
    EXPECT_TRUE(strict->empty());
}

// ---- removing --------------------------------------------------------------

TEST(RelationshipsRemove, DropsSelectedElementsAndKeepsTheRest) {
    // rId2 has child elements and an explicit end tag, and the part ends with a comment and a
    // processing instruction, so removal must drop whole element subtrees while leaving other node
    // kinds alone.
    const std::string content =
        rels(concat({"\n", rel("rId1", "a"), "\n<Relationship Id=\"rId2\" Target=\"b\"><Ext><x/></Ext></Relationship>\n",
                     rel("rId3", "c"), "\n<!-- note --><?pi x?>"}));
    // rId9 matches nothing, so only two removals are counted.
    const std::string ids[] = {"rId2", "rId3", "rId9"};
    auto removed = remove_relationships_by_id(content, ids);
    ASSERT_TRUE(removed.ok()) << removed.error().display();
    EXPECT_EQ(removed->removed, 2u);
    // The text between elements is kept: the newlines that followed rId1, rId2 and rId3 remain,
    // giving three in a row before the untouched comment and processing instruction.
    EXPECT_EQ(removed->content, rels(concat({"\n", rel("rId1", "a"), "\n\n\n<!-- note --><?pi x?>"})));
}

TEST(RelationshipsRemove, NothingToRemoveLeavesTheBytes) {
    // When nothing matches, the output equals the input byte for byte, including "&amp;" left
    // escaped, so unmatched content is not rewritten.
    const std::string content = rels(concat({"\n  ", rel("rId1", "a&amp;b"), "\n"}));
    const std::string absent[] = {"rId7"};
    auto untouched = remove_relationships_by_id(content, absent);
    ASSERT_TRUE(untouched.ok());
    EXPECT_EQ(untouched->removed, 0u);
    EXPECT_EQ(untouched->content, content);

    // an empty id set does not even parse the content
    auto verbatim = remove_relationships_by_id("<not xml", {});
    ASSERT_TRUE(verbatim.ok());
    EXPECT_EQ(verbatim->content, "<not xml");
    EXPECT_EQ(verbatim->removed, 0u);
}

TEST(RelationshipsRemove, Errors) {
    const std::string ids[] = {"rId1"};
    // Input ending inside a matched element reports an unexpected end of input from text decoding;
    // a mismatched end tag is reported as an Xml error.
    auto truncated = remove_relationships_by_id(rels_head + "<Relationship Id=\"rId1\"><Ext>", ids);
    ASSERT_FALSE(truncated.ok());
    EXPECT_EQ(truncated.error().display(), "xml text decode error: unexpected EOF while removing relationship");
    auto malformed = remove_relationships_by_id(rels_head + rel("rId2", "a") + "</Types>", ids);
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error().kind, ErrorKind::Xml);
}

TEST(RelationshipsByType, CopiesTheKindsAskedForInListOrder) {
    // Only types whose last path segment equals a requested kind are kept, so "imageX" and
    // "myimage" are excluded; results follow the input list, not the order of kinds, and an empty
    // kinds list selects nothing.
    const std::vector<RelationshipSummary> all = {
        {"rId1", layout_type, "l", std::nullopt},
        {"rId2", image_type, "i", std::nullopt},
        {"rId3", "http://x/video", "v", std::nullopt},
        {"rId4", "http://x/imageX", "n", std::nullopt},
        {"rId5", "http://x/myimage", "m", std::nullopt},
    };
    const std::string_view kinds[] = {"video", "image"};
    EXPECT_EQ(ids_of(relationships_by_type(all, kinds)), (std::vector<std::string>{"rId2", "rId3"}));
    EXPECT_TRUE(relationships_by_type(all, {}).empty());
}

TEST(RelationshipType, IsTheLastPathSegment) {
    struct Case {
        std::string_view type, kind;
        bool expected;
    };
    // A match needs "/" immediately before the kind at the end of the type, so a bare "slide" with
    // no separator, an empty type, and segments that merely end or begin alike all fail.
    const Case cases[] = {
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout", "slideLayout", true},
        {"http://purl.oclc.org/ooxml/officeDocument/relationships/slide", "slide", true},
        {"http://schemas.microsoft.com/office/2007/relationships/media", "media", true},
        {"http://x/notesSlide", "slide", false},   // another segment that ends alike
        {"http://x/slideLayout", "slide", false},  // a longer segment
        {"/slide", "slide", true},
        {"slide", "slide", false},  // no segment separator
        {"", "slide", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_relationship_type(c.type, c.kind), c.expected) << c.type;
    // With several kinds the check passes when any one matches; "commentAuthors" equals neither
    // kind.
    EXPECT_TRUE(is_relationship_type("http://x/comment", {"comments", "comment"}));
    EXPECT_FALSE(is_relationship_type("http://x/commentAuthors", {"comments", "comment"}));
}

// ---- reading from a package ------------------------------------------------

TEST(RelationshipsRead, FromAPackageLenientAndStrict) {
    // slide3.xml and presentation.xml have no entries; reading relationships needs only the .rels
    // part, and slide4's target holds a byte that is not valid UTF-8.
    TempDir dir;
    const std::string path = dir.file("deck.pptx");
    testing::write_test_archive(path, {
        {"ppt/slides/slide1.xml", "<p:sld/>"},
        {"ppt/slides/_rels/slide1.xml.rels", rels(rel("rId2", "b") + rel("rId1", "a"))},
        {"ppt/slides/slide2.xml", "<p:sld/>"},
        {"ppt/slides/_rels/slide2.xml.rels", rels_head + rel("rId1", "a") + "<oops"},
        {"ppt/slides/_rels/slide3.xml.rels", rels(rel("rId5", "e"))},
        {"ppt/slides/_rels/slide4.xml.rels", rels(rel("rId1", "caf\xe9.xml"))},
    });
    // Only this entry's local header is damaged, so the archive still opens while reading that one
    // entry fails.
    testing::damage_local_header(path, "ppt/slides/_rels/slide3.xml.rels");
    auto archive = open_package(path);
    ASSERT_TRUE(archive.ok());

    constexpr PartReading lenient = PartReading::Lenient;
    constexpr PartReading strict = PartReading::Strict;
    // Both reading modes must agree on a well-formed part and on a source whose .rels part is
    // absent.
    for (const PartReading reading : {lenient, strict}) {
        auto sorted = read_relationships(*archive, "ppt/slides/slide1.xml", reading);
        ASSERT_TRUE(sorted.ok());
        EXPECT_EQ(ids_of(*sorted), (std::vector<std::string>{"rId1", "rId2"}));
        auto in_order = read_relationships_in_document_order(*archive, "ppt/slides/slide1.xml", reading);
        ASSERT_TRUE(in_order.ok());
        EXPECT_EQ(ids_of(*in_order), (std::vector<std::string>{"rId2", "rId1"}));
        // absent relationship part: empty either way
        auto none = read_relationships(*archive, "ppt/presentation.xml", reading);
        ASSERT_TRUE(none.ok());
        EXPECT_TRUE(none->empty());
    }

    // malformed: the lenient reader keeps rId1, the strict one refuses
    auto kept = read_relationships(*archive, "ppt/slides/slide2.xml", lenient);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(ids_of(*kept), (std::vector<std::string>{"rId1"}));
    auto refused = read_relationships_in_document_order(*archive, "ppt/slides/slide2.xml", strict);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::Xml);

    // unopenable: empty leniently, a Zip error strictly
    auto unopenable = read_relationships(*archive, "ppt/slides/slide3.xml", lenient);
    ASSERT_TRUE(unopenable.ok());
    EXPECT_TRUE(unopenable->empty());
    auto unopenable_strict = read_relationships(*archive, "ppt/slides/slide3.xml", strict);
    ASSERT_FALSE(unopenable_strict.ok());
    EXPECT_EQ(unopenable_strict.error().display(),
              "zip error: invalid local header of entry ppt/slides/_rels/slide3.xml.rels");

    // not UTF-8: values read as "" leniently, refused strictly
    auto latin1 = read_relationships(*archive, "ppt/slides/slide4.xml", lenient);
    ASSERT_TRUE(latin1.ok());
    ASSERT_EQ(latin1->size(), 1u);
    EXPECT_EQ(latin1->front().target, "");
    // The error is read without checking ok() first, so this line relies on the strict read
    // failing.
    EXPECT_EQ(read_relationships(*archive, "ppt/slides/slide4.xml", strict).error().display(),
              "io error: stream did not contain valid UTF-8");
}

// ---- every relationship part of the corpus ---------------------------------

using RelationshipTuple = std::tuple<std::string, std::string, std::string, std::optional<std::string>>;

// Each '&' is taken to begin a reference running to the next ';'. The five named entities and
// decimal or hex character references are decoded, each numeric reference becoming one char, and
// other names are dropped; for example "a=1&amp;b=&#x32;" gives "a=1&b=2".
std::string unescape_simply(std::string value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out.push_back(value[i]);
            continue;
        }
        std::size_t semicolon = value.find(';', i);
        std::string name = value.substr(i + 1, semicolon - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.starts_with("#x")) out += static_cast<char>(std::stoi(name.substr(2), nullptr, 16));
        else if (name.starts_with("#")) out += static_cast<char>(std::stoi(name.substr(1)));
        i = semicolon;
    }
    return out;
}

// Relationship elements found by plain string search, attributes split by
// hand; an independent reading of what the XML reader should see.
std::multiset<RelationshipTuple> scan_relationships(const std::string& content) {
    // Thirteen is the length of "<Relationship"; requiring whitespace, '/' or '>' next skips the
    // Relationships root and longer names such as RelationshipX.
    std::multiset<RelationshipTuple> found;
    for (std::size_t at = content.find("<Relationship"); at != std::string::npos;
         at = content.find("<Relationship", at + 1)) {
        char after = content[at + 13];
        if (after != ' ' && after != '/' && after != '>' && after != '\n' && after != '\r' && after != '\t') continue;
        std::string id, type, target;
        std::optional<std::string> mode;
        std::size_t i = at + 13;
        // i jumps past each closing quote, so a '/' or '>' inside a quoted value never ends the
        // attribute loop.
        while (i < content.size() && content[i] != '>' && content[i] != '/') {
            if (std::isspace(static_cast<unsigned char>(content[i]))) {
                ++i;
                continue;
            }
            // The name runs to the next '=' with trailing whitespace trimmed, and the value runs
            // between matching quotes of either kind.
            std::size_t equals = content.find('=', i);
            std::string name = content.substr(i, equals - i);
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
            std::size_t open = content.find_first_of("\"'", equals);
            std::size_t close = content.find(content[open], open + 1);
            std::string value = unescape_simply(content.substr(open + 1, close - open - 1));
            if (name == "Id") id = value;
            else if (name == "Type") type = value;
            else if (name == "Target") target = value;
            else if (name == "TargetMode") mode = value;
            i = close + 1;
        }
        // Attributes that are absent stay "" or nullopt, matching how the parser reports them.
        found.insert({id, type, target, mode});
    }
    return found;
}

TEST(RelationshipsCorpus, EveryRelationshipPartReadsLikeAPlainScan) {
    ZANDREL_REQUIRE_CORPUS();
    // Counters feed only the size check and the printed summary.
    std::size_t parts = 0;
    std::size_t relationships = 0;
    for (const auto& deck : testing::valid_corpus_decks()) {
        auto archive = open_package(deck.string());
        ASSERT_TRUE(archive.ok()) << deck << ": " << archive.error().display();
        for (std::size_t i = 0; i < archive->entry_count(); ++i) {
            const std::string name = archive->entry(i).name;
            // Only entries whose names end in ".rels" are compared.
            if (!name.ends_with(".rels")) continue;
            auto content = read_archive_bytes(*archive, name);
            // The read yields a result holding an optional; both the success and the presence of
            // bytes are required before dereferencing twice.
            ASSERT_TRUE(content.ok() && content->has_value()) << deck << " " << name;
            // Multisets are compared because parse_relationships sorts while the scan follows
            // document order, and duplicates must still be counted.
            std::multiset<RelationshipTuple> parsed;
            for (const auto& r : parse_relationships(**content))
                parsed.insert({r.id, r.relationship_type, r.target, r.target_mode});
            EXPECT_EQ(parsed, scan_relationships(**content)) << deck << " " << name;
            auto strict = parse_relationships_strict(**content);
            // Every corpus part is also required to pass the strict reader.
            EXPECT_TRUE(strict.ok()) << deck << " " << name;
            ++parts;
            relationships += parsed.size();
        }
    }
    // More than 500 parts must be compared, so a nearly empty corpus cannot pass unnoticed.
    EXPECT_GT(parts, 500u);
    std::printf("compared %zu relationships in %zu relationship parts\n", relationships, parts);
}

}  // namespace
}  // namespace zandrel
