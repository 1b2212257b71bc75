/*
 * Tests the functions that read and edit a relationships part. existing_image_relationship_id
 * finds an internal image relationship to a target so it can be reused. add_image_relationship
 * appends a new image relationship before the closing root tag. retarget_relationship rewrites the
 * Target of each relationship with a given Id and leaves every other byte as it was. The helpers
 * compose parts from a fixed head, so expected output can be built exactly. Failures come back as
 * results whose display text is compared: "xml error" for malformed markup and "invalid input" for
 * missing pieces.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "media_relationships.hpp"
#include "package_relationships.hpp"

namespace zandrel {
namespace {

const std::string rels_head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const std::string image_type(image_relationship_type);
const std::string layout_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";

std::string rels(const std::string& body) { return rels_head + body + "</Relationships>"; }

// Writes a self-closing element with the attributes in Id, Type, Target order. extra is appended
// raw inside the tag, for example a TargetMode attribute.
std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                         const std::string& extra = "") {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" + extra + "/>";
}

// A match needs the image type (transitional or Strict), must not be External, and must have a
// Target equal to the one asked for. The first match in document order wins. rId1 has a layout
// type and rId3 an unrelated URI ending in imageX, so neither qualifies.
TEST(MediaRelationshipsReuse, FirstInternalImageWithTheTargetInDocumentOrder) {
    const std::string text = rels(
        relationship("rId1", layout_type, "../media/image1.png") +
        relationship("rId2", image_type, "../media/image1.png", " TargetMode=\"External\"") +
        relationship("rId3", "http://example.com/relationships/imageX", "../media/image1.png") +
        // document order, not id order: rId9 comes before rId10 and wins
        relationship("rId9", image_type, "../media/image1.png") +
        relationship("rId10", image_type, "../media/image1.png") +
        "<Relationship Id=\"a&amp;b\" Type=\"" + image_type + "\" Target=\"../media/x&amp;y.png\"></Relationship>" +
        // the Strict form of the type ends with "/image" too
        relationship("rId11", "http://purl.oclc.org/ooxml/officeDocument/relationships/image", "../media/s.png"));
    // Targets are compared as exact strings after unescaping. A difference in case, or a path that
    // is not written the same way, finds nothing.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"../media/image1.png", "rId9"},
        {"../media/x&y.png", "a&b"},  // values compared unescaped
        {"../media/s.png", "rId11"},
        {"../media/IMAGE1.png", std::nullopt},
        {"media/image1.png", std::nullopt},
    };
    for (const auto& [target, expected] : cases) {
        auto found = existing_image_relationship_id(text, target);
        ASSERT_TRUE(found.ok()) << target;
        EXPECT_EQ(*found, expected) << target;
    }
    // A part with no relationships is a successful lookup that returns no id, not an error.
    auto empty = existing_image_relationship_id(empty_relationships_xml(), "../media/image1.png");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty, std::nullopt);
}

TEST(MediaRelationshipsReuse, MalformedPartIsAnError) {
    // The first part has an unterminated Relationship tag; the second never closes its root.
    const std::string cases[] = {
        rels_head + relationship("rId1", image_type, "../media/image1.png") + "<Relationship Id=\"rId2\"</Relationships>",
        rels_head + relationship("rId1", image_type, "../media/image1.png"),  // ends inside the root
    };
    for (const std::string& text : cases) {
        auto found = existing_image_relationship_id(text, "../media/image1.png");
        ASSERT_FALSE(found.ok()) << text;
        EXPECT_TRUE(found.error().display().starts_with("xml error: ")) << found.error().display();
    }
}

TEST(MediaRelationshipsAdd, ImageRelationshipBeforeTheClosingTag) {
    // The new element is appended after the existing ones, with its target escaped. The reuse
    // lookup then finds it by the unescaped target, so the two functions agree on the format.
    auto added = add_image_relationship(rels(relationship("rId1", layout_type, "../slideLayouts/slideLayout1.xml")),
                                        "rId2", "../media/a&b.png");
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(*added, rels(relationship("rId1", layout_type, "../slideLayouts/slideLayout1.xml") +
                           relationship("rId2", image_type, "../media/a&amp;b.png")));
    auto reused = existing_image_relationship_id(*added, "../media/a&b.png");
    ASSERT_TRUE(reused.ok());
    EXPECT_EQ(*reused, std::optional<std::string>("rId2"));

    // Without </Relationships> there is nowhere to insert, so an invalid input error is returned.
    auto broken = add_image_relationship(rels_head, "rId1", "../media/image1.png");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().display(), "invalid input: relationships part is missing </Relationships>");
}

TEST(MediaRelationshipsRetarget, ChangesOnlyTheTargetValue) {
    // odd but well-formed markup around the value must come through unchanged
    const std::string before =
        "<?xml version=\"1.0\"?>\r\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\r\n"
        "  <Relationship Target=\"../media/image1.png\" Id=\"rId1\" Type=\"" + image_type + "\"/>\r\n"
        "  <!-- rId2 --><r:Relationship xmlns:r=\"urn:x\"  Id='rId2'   Target = '../media/image2.png' Type='" +
        image_type + "' ></r:Relationship>\r\n"
        "  <Relationship Id=\"rId3\" Type=\"" + image_type + "\" Target=\"../media/image2.png\"/>\r\n"
        "</Relationships>";
    struct Case {
        std::string id;
        std::string target;
        std::string old_value;
        std::string new_value;
    };
    const Case cases[] = {
        {"rId1", "../media/image9.gif", "\"../media/image1.png\"", "\"../media/image9.gif\""},
        // between apostrophes, an apostrophe is escaped too
        {"rId2", "../media/it's&.gif", "'../media/image2.png'", "'../media/it&apos;s&amp;.gif'"},
        {"rId3", "../media/\"q\".gif", "\"../media/image2.png\"", "\"../media/&quot;q&quot;.gif\""},
    };
    for (const Case& c : cases) {
        auto retargeted = retarget_relationship(before, c.id, c.target);
        ASSERT_TRUE(retargeted.ok()) << c.id << ": " << retargeted.error().display();
        std::string expected = before;
        // find returns the first match. For rId3 that is the right value, because rId2's identical
        // path is in apostrophes, so the first double-quoted image2 path belongs to rId3.
        const std::size_t at = expected.find(c.old_value);
        ASSERT_NE(at, std::string::npos) << c.id;
        expected.replace(at, c.old_value.size(), c.new_value);
        EXPECT_EQ(*retargeted, expected) << c.id;
        // Parsing the result strictly and reading the target back shows that the escaping
        // round-trips to the requested value.
        auto parsed = parse_relationships_strict(*retargeted);
        ASSERT_TRUE(parsed.ok());
        for (const RelationshipSummary& read : *parsed)
            if (read.id == c.id) EXPECT_EQ(read.target, c.target) << c.id;
    }
}

TEST(MediaRelationshipsRetarget, RepeatedIdsAndAMissingTarget) {
    const std::string repeated = rels(relationship("rId1", image_type, "a.png") + relationship("rId1", image_type, "b.png"));
    // Every relationship carrying the Id is rewritten, not just the first.
    auto both = retarget_relationship(repeated, "rId1", "c.png");
    ASSERT_TRUE(both.ok());
    EXPECT_EQ(*both, rels(relationship("rId1", image_type, "c.png") + relationship("rId1", image_type, "c.png")));

    // When Target is absent it is added after the existing attributes, which yields the same text
    // relationship() builds.
    auto added = retarget_relationship(rels("<Relationship Id=\"rId1\" Type=\"" + image_type + "\"/>"), "rId1", "c.png");
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(*added, rels(relationship("rId1", image_type, "c.png")));
}

TEST(MediaRelationshipsRetarget, Errors) {
    const std::string text = rels(relationship("rId1", image_type, "a.png"));
    // An absent Id is an invalid input error. A root that is never closed, or a stray end tag, is
    // an xml error. The reported offset is where </x> starts, right after the head and the one
    // relationship.
    const std::pair<std::string, std::string> cases[] = {
        {text, "invalid input: relationship rId2 was not found"},
        {rels_head + relationship("rId2", image_type, "a.png"), "xml error: relationship part ends inside an element"},
        {rels(relationship("rId2", image_type, "a.png") + "</x>"),
         "xml error: mismatched end tag: expected </Relationships>, found </x> at offset " +
             std::to_string(rels_head.size() + relationship("rId2", image_type, "a.png").size())},
    };
    for (const auto& [input, message] : cases) {
        auto result = retarget_relationship(input, "rId2", "b.png");
        ASSERT_FALSE(result.ok()) << input;
        EXPECT_EQ(result.error().display(), message);
    }
}

}  // namespace
}  // namespace zandrel
