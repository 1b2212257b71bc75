// Adding a blank slide: names and ids, the layout it is made from, the
// placeholders copied from that layout, and the raw copy of everything else.
#include <gtest/gtest.h>

#include <regex>

#include "package_mutation_slides.hpp"
#include "shape_tree.hpp"
#include "slide_test_deck.hpp"
#include "xml_placeholder_builders.hpp"

namespace zandrel::testing {
namespace {

// Each test edits entries, then input() writes them out as a fresh archive; changes made after
// calling input() reach an archive only through another input() call.
class SlideAdd : public ::testing::Test {
protected:
    std::string input() {
        write_test_archive(temp.file("in.pptx"), entries);
        return temp.file("in.pptx");
    }
    std::string output() const { return temp.file("out/out.pptx"); }

    TempDir temp;
    // A two-slide deck, as the new slide being slide3 with a slide count of 3 shows.
    std::vector<TestEntry> entries = deck_entries(2);
};

TEST_F(SlideAdd, AppendsSlideAndCopiesEverythingElseRaw) {
    entries[5].method = zip_method_stored;  // a stored entry stays as it was
    const std::string in = input();
    // No layout index, so the layout comes from the deck's slides; the new slide gets rId5, slide
    // id 258 and links slideLayout1.
    auto result = add_blank_slide(in, output(), std::nullopt);
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->path, output());
    EXPECT_EQ(result->slide_part, "ppt/slides/slide3.xml");
    EXPECT_EQ(result->relationship_id, "rId5");
    EXPECT_EQ(result->layout_target, "../slideLayouts/slideLayout1.xml");
    EXPECT_EQ(result->slide_id, 258u);
    EXPECT_EQ(result->slide_count, 3u);
    // Two parts are added: the slide and its relationship part.
    EXPECT_EQ(result->part_count, entries.size() + 2);
    EXPECT_FALSE(result->has_vba);

    const PackageContents before = read_package(in);
    const PackageContents after = read_package(output());
    // Existing entries keep their order and the two new parts go last, the slide before its rels
    // part.
    ASSERT_EQ(after.names.size(), before.names.size() + 2);
    EXPECT_EQ(after.names[after.names.size() - 2], "ppt/slides/slide3.xml");
    EXPECT_EQ(after.names.back(), "ppt/slides/_rels/slide3.xml.rels");
    for (std::size_t i = 0; i < before.names.size(); ++i) {
        ASSERT_EQ(after.names[i], before.names[i]);
        const std::string& name = before.names[i];
        // Only these three parts are rewritten; every other entry must come through unchanged.
        const bool replaced = name == "[Content_Types].xml" || name == "ppt/presentation.xml" ||
                              name == "ppt/_rels/presentation.xml.rels";
        const ZipEntry& old_entry = before.entries[i];
        const ZipEntry& new_entry = after.entries[i];
        EXPECT_EQ(new_entry.method, old_entry.method) << name;
        if (replaced) {
            // Rewritten entries keep their compression method but get the fixed date field 0x0021
            // instead of the source's.
            EXPECT_EQ(new_entry.dos_date, 0x0021) << name;
            continue;
        }
        // Same CRC, compressed size, date and time: the entry is copied as stored in the source,
        // not rebuilt.
        EXPECT_EQ(new_entry.crc32, old_entry.crc32) << name;
        EXPECT_EQ(new_entry.compressed_size, old_entry.compressed_size) << name;
        EXPECT_EQ(new_entry.dos_date, old_entry.dos_date) << name;
        EXPECT_EQ(new_entry.dos_time, old_entry.dos_time) << name;
    }
    // The new slide id and its relationship both go at the end of their lists.
    EXPECT_NE(after.at("ppt/presentation.xml").find("<p:sldId id=\"258\" r:id=\"rId5\"/></p:sldIdLst>"),
              std::string::npos);
    EXPECT_NE(after.at("ppt/_rels/presentation.xml.rels")
                  .find("<Relationship Id=\"rId5\" Type=\"" + std::string(slide_relationship_type) +
                        "\" Target=\"slides/slide3.xml\"/></Relationships>"),
              std::string::npos);
    // The default deck's layout yields no placeholders, so the new slide's tree is empty.
    EXPECT_EQ(after.at("ppt/slides/slide3.xml"), blank_slide_xml(""));
    EXPECT_EQ(after.at("ppt/slides/_rels/slide3.xml.rels"),
              slide_layout_rels_xml("../slideLayouts/slideLayout1.xml"));
}

TEST_F(SlideAdd, ContentTypeOverrideIsNotDuplicated) {
    // a leftover override for the name the new slide receives
    set_entry(entries, "[Content_Types].xml",
              content_types_xml(2, override_xml("/ppt/slides/slide3.xml", pml_type + "slide+xml")));
    ASSERT_TRUE(add_blank_slide(input(), output(), std::nullopt).ok());
    // The override for slide3 is already there, so it is kept and no second one is written.
    EXPECT_EQ(count_of(read_package(output()).at("[Content_Types].xml"), "/ppt/slides/slide3.xml"), 1u);
}

// Without a Default for "rels" (the package lists an Override per
// relationship part) the new relationship part gets an Override of its own.
TEST_F(SlideAdd, NewRelationshipPartIsDeclaredWithoutARelsDefault) {
    // Starts from the two-slide content types and removes the Default for rels.
    std::string types = content_types_xml(2);
    const std::string rels_default =
        "<Default Extension=\"rels\" ContentType=\"" + std::string(relationships_content_type) + "\"/>";
    types.erase(types.find(rels_default), rels_default.size());
    set_entry(entries, "[Content_Types].xml", types);
    ASSERT_TRUE(add_blank_slide(input(), output(), std::nullopt).ok());
    // 8 is the length of the closing Types tag; the two new overrides, slide first, go just before
    // it.
    EXPECT_EQ(read_package(output()).at("[Content_Types].xml"),
              types.substr(0, types.size() - 8) + override_xml("/ppt/slides/slide3.xml", pml_type + "slide+xml") +
                  override_xml("/ppt/slides/_rels/slide3.xml.rels", relationships_content_type) + "</Types>");
}

TEST_F(SlideAdd, LeftoverRelationshipPartIsNotAdopted) {
    // A stale rels part named for slide3 exists without slide3.xml; the new slide skips to slide4
    // so it does not pick up that image link.
    entries.push_back({"ppt/slides/_rels/slide3.xml.rels", rels_xml({{"rId1", "image", "../media/gone.png"}})});
    auto result = add_blank_slide(input(), output(), std::nullopt);
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->slide_part, "ppt/slides/slide4.xml");
}

TEST_F(SlideAdd, LayoutIndexCountsLayoutsInNaturalOrder) {
    // slideLayout10 and slideLayout2 are added after slideLayout1 in the archive.
    for (const char* name : {"ppt/slideLayouts/slideLayout10.xml", "ppt/slideLayouts/slideLayout2.xml"})
        entries.push_back({name, layout_xml()});
    const std::string in = input();
    // Indexes follow numeric order 1, 2, 10, not text order 1, 10, 2 nor archive order.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "../slideLayouts/slideLayout1.xml"},
        {1, "../slideLayouts/slideLayout2.xml"},
        {2, "../slideLayouts/slideLayout10.xml"},
    };
    for (const auto& [index, target] : cases) {
        auto result = add_blank_slide(in, output(), index);
        ASSERT_TRUE(result.ok()) << failure_text(result);
        EXPECT_EQ(result->layout_target, target);
    }
    // Three layouts give valid indexes 0 to 2; index 3 fails with this message.
    EXPECT_EQ(failure_text(add_blank_slide(in, output(), 3)),
              "xml text decode error: slide layout index 3 was not found");
}

TEST_F(SlideAdd, DefaultLayoutComesFromTheFirstSlideThatHasOne) {
    entries.push_back({"ppt/slideLayouts/slideLayout3.xml", layout_xml()});
    // slide1 links no layout, so the search moves on; slide2's layout link is found though it is
    // not its first relationship.
    set_entry(entries, "ppt/slides/_rels/slide1.xml.rels", rels_xml({}));
    set_entry(entries, "ppt/slides/_rels/slide2.xml.rels",
              rels_xml({{"rId1", "image", "../media/a.png"}, {"rId2", "slideLayout", "../slideLayouts/slideLayout3.xml"}}));
    auto result = add_blank_slide(input(), output(), std::nullopt);
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->layout_target, "../slideLayouts/slideLayout3.xml");
}

TEST_F(SlideAdd, SlidesWithoutAUsableLayoutFallBackToTheFirstMaster) {
    entries.push_back({"ppt/slideLayouts/slideLayout3.xml", layout_xml()});
    // Each of these leaves slide1 without a usable layout, and with slide2's rels part removed no
    // other slide offers one.
    const std::string slide1_rels[] = {
        // the layout it names does not exist: the new slide's link would dangle
        rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout7.xml"}}),
        rels_xml({{"rId1", "image", "../media/a.png"}}),
    };
    remove_entry(entries, "ppt/slides/_rels/slide2.xml.rels");
    for (const std::string& rels : slide1_rels) {
        set_entry(entries, "ppt/slides/_rels/slide1.xml.rels", rels);
        auto result = add_blank_slide(input(), output(), std::nullopt);
        ASSERT_TRUE(result.ok()) << failure_text(result);
        // Both cases fall back to the first master's first layout, slideLayout1.
        EXPECT_EQ(result->layout_target, "../slideLayouts/slideLayout1.xml");
    }
    // a dangling link of one slide does not hide the layout of the next
    set_entry(entries, "ppt/slides/_rels/slide2.xml.rels",
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout3.xml"}}));
    // Now slide1's dangling link is passed over and slide2's slideLayout3 is chosen.
    auto result = add_blank_slide(input(), output(), std::nullopt);
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->layout_target, "../slideLayouts/slideLayout3.xml");
}

// The layout is written into the new slide: a relationship part that does
// not parse is refused, not read as far as it goes.
TEST_F(SlideAdd, MalformedRelationshipPartsBehindTheLayoutAreRefused) {
    // broken is the relationship part cut off before its closing tag.
    const std::string half = rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}});
    const std::string broken = half.substr(0, half.find("</Relationships>"));
    struct Case {
        const char* what;
        std::string part;
        std::string content;
    };
    // In the second case slide1's rels part is valid but empty, so the search reaches slide2's
    // broken part.
    const Case cases[] = {
        {"the first slide's", "ppt/slides/_rels/slide1.xml.rels", broken},
        {"a slide's, when no slide before it has a layout", "ppt/slides/_rels/slide2.xml.rels", broken + "<oops"},
    };
    const std::vector<TestEntry> deck = entries;
    for (const Case& c : cases) {
        // Restore the deck each round so one case's edits do not leak into the next.
        entries = deck;
        // slide1 first gets an empty rels part; the first case then overwrites it with the broken
        // one.
        set_entry(entries, "ppt/slides/_rels/slide1.xml.rels", rels_xml({}));
        set_entry(entries, c.part, c.content);
        // Only the error category, the first 11 characters, is compared; the output file must not
        // exist after the failure.
        EXPECT_EQ(failure_text(add_blank_slide(input(), output(), std::nullopt)).substr(0, 11), "xml error: ") << c.what;
        EXPECT_FALSE(std::filesystem::exists(output())) << c.what;
    }
    // a master's relationship part, when the layout comes from the master
    entries = deck_entries(0);
    set_entry(entries, "ppt/slideMasters/_rels/slideMaster1.xml.rels", broken);
    EXPECT_EQ(failure_text(add_blank_slide(input(), output(), std::nullopt)),
              "xml error: relationship part ends inside an element");
}

TEST_F(SlideAdd, LayoutTargetIsEscapedInTheNewRelationshipPart) {
    // The part name holds a raw ampersand, which the rels XML stores escaped.
    entries.push_back({"ppt/slideLayouts/a&b.xml", layout_xml()});
    set_entry(entries, "ppt/slides/_rels/slide1.xml.rels",
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/a&amp;b.xml"}}));
    auto result = add_blank_slide(input(), output(), std::nullopt);
    ASSERT_TRUE(result.ok()) << failure_text(result);
    // The reported target is unescaped, while the new rels part writes it escaped again.
    EXPECT_EQ(result->layout_target, "../slideLayouts/a&b.xml");
    EXPECT_NE(read_package(output()).at("ppt/slides/_rels/slide3.xml.rels").find("Target=\"../slideLayouts/a&amp;b.xml\""),
              std::string::npos);
}

TEST_F(SlideAdd, PresentationThatIsNotUtf8IsRefused) {
    // The comment holds byte 0xE9 followed by a space, which is not valid UTF-8, so reading the
    // presentation fails.
    set_entry(entries, "ppt/presentation.xml", presentation_xml(slide_list_xml(2), "<!-- caf\xe9 -->"));
    EXPECT_EQ(failure_text(add_blank_slide(input(), output(), std::nullopt)),
              "io error: stream did not contain valid UTF-8");
}

TEST_F(SlideAdd, MissingContentTypes) {
    // Without the content types part the archive read fails with a zip error naming it.
    remove_entry(entries, "[Content_Types].xml");
    EXPECT_EQ(failure_text(add_blank_slide(input(), output(), std::nullopt)),
              "zip error: file not found: [Content_Types].xml");
}

TEST_F(SlideAdd, DeckWithoutSlidesOrSlideListTakesTheFirstLayoutOfItsMaster) {
    entries = deck_entries(0);
    // presentation_xml with an empty argument holds no slide id list, so adding a slide must
    // create one.
    set_entry(entries, "ppt/presentation.xml", presentation_xml(""));
    // No index and index 0 both pick slideLayout1.
    for (const std::optional<std::uint64_t> layout_index : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{0}}) {
        auto result = add_blank_slide(input(), output(), layout_index);
        ASSERT_TRUE(result.ok()) << failure_text(result);
        EXPECT_EQ(result->slide_part, "ppt/slides/slide1.xml");
        EXPECT_EQ(result->layout_target, "../slideLayouts/slideLayout1.xml");
        // The first slide takes id 256 and the part name slide1.
        EXPECT_EQ(result->slide_id, 256u);
        EXPECT_EQ(result->slide_count, 1u);
        const PackageContents after = read_package(output());
        // The new list is placed after the master list and before sldSz.
        EXPECT_NE(after.at("ppt/presentation.xml").find(
                      "</p:sldMasterIdLst><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId3\"/></p:sldIdLst><p:sldSz"),
                  std::string::npos);
        // The new rels part links only the chosen layout.
        EXPECT_EQ(after.at("ppt/slides/_rels/slide1.xml.rels"),
                  slide_layout_rels_xml("../slideLayouts/slideLayout1.xml"));
    }
}

// Two masters, each listing its layouts in an order other than their names:
// the presentation lists master 2 first, master 2 lists slideLayout5 first.
class SlideAddDefaultLayout : public SlideAdd {
protected:
    SlideAddDefaultLayout() {
        // Starts from a deck with no slides, so the default layout must come from the masters.
        entries = deck_entries(0);
        // Inserts master 2's entry ahead of the existing one, so the presentation lists master 2
        // first.
        set_entry(entries, "ppt/presentation.xml",
                  presentation_xml("").replace(presentation_xml("").find("<p:sldMasterId "), 0,
                                               "<p:sldMasterId id=\"2147483650\" r:id=\"rId3\"/>"));
        set_entry(entries, "ppt/_rels/presentation.xml.rels",
                  rels_xml({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                            {"rId2", "theme", "theme/theme1.xml"},
                            {"rId3", "slideMaster", "slideMasters/slideMaster2.xml"}}));
        // Master 1 lists rId1; master 2 lists rId3, which its rels map to slideLayout5, and then
        // rId1, slideLayout2.
        set_entry(entries, "ppt/slideMasters/slideMaster1.xml", master_xml({"rId1"}));
        set_entry(entries, "ppt/slideMasters/slideMaster2.xml", master_xml({"rId3", "rId1"}));
        set_entry(entries, "ppt/slideMasters/_rels/slideMaster2.xml.rels",
                  rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"},
                            {"rId2", "theme", "../theme/theme1.xml"},
                            {"rId3", "slideLayout", "../slideLayouts/slideLayout5.xml"}}));
        for (const char* name : {"ppt/slideLayouts/slideLayout2.xml", "ppt/slideLayouts/slideLayout5.xml"})
            entries.push_back({name, layout_xml()});
    }

    // Every list entry shares one id value; only the r:id values differ between entries.
    static std::string master_xml(const std::vector<std::string>& layout_ids) {
        std::string list;
        for (const std::string& id : layout_ids) list += "<p:sldLayoutId id=\"2147483651\" r:id=\"" + id + "\"/>";
        return xml_decl + "<p:sldMaster " + root_ns + "><p:sldLayoutIdLst>" + list + "</p:sldLayoutIdLst></p:sldMaster>";
    }

    // Returns either the chosen target or the error text, so each case compares one string.
    std::string default_target() {
        auto result = add_blank_slide(input(), output(), std::nullopt);
        return result.ok() ? result->layout_target : failure_text(result);
    }
};

TEST_F(SlideAddDefaultLayout, FirstLayoutListedByTheFirstListedMaster) {
    // Master 2 comes first in the presentation and lists rId3 first, so slideLayout5 is chosen.
    EXPECT_EQ(default_target(), "../slideLayouts/slideLayout5.xml");
}

TEST_F(SlideAddDefaultLayout, BrokenListsFallBackToRelationshipOrder) {
    struct Case {
        const char* what;
        std::string part;
        std::string content;  // empty: the part is removed
        std::string target;
    };
    // The first three cases break master 2's list and fall back to its relationship order, where
    // rId1, slideLayout2, is the first layout; the last three lose master 2 altogether and land on
    // master 1's slideLayout1.
    const Case cases[] = {
        {"listed layout part missing", "ppt/slideLayouts/slideLayout5.xml", "", "../slideLayouts/slideLayout2.xml"},
        {"layout list names no relationship", "ppt/slideMasters/slideMaster2.xml", master_xml({"rId9", "rId2"}),
         "../slideLayouts/slideLayout2.xml"},
        {"master without a layout list", "ppt/slideMasters/slideMaster2.xml",
         xml_decl + "<p:sldMaster " + root_ns + "/>", "../slideLayouts/slideLayout2.xml"},
        {"listed master part missing", "ppt/slideMasters/slideMaster2.xml", "", "../slideLayouts/slideLayout1.xml"},
        {"master list names no relationship", "ppt/presentation.xml",
         presentation_xml("").replace(presentation_xml("").find("rId1"), 4, "rId7"),
         "../slideLayouts/slideLayout1.xml"},
        {"no master list: presentation relationship order", "ppt/presentation.xml",
         xml_decl + "<p:presentation " + root_ns + "><p:sldSz cx=\"1\" cy=\"1\"/></p:presentation>",
         "../slideLayouts/slideLayout1.xml"},
    };
    const std::vector<TestEntry> deck = entries;
    for (const Case& c : cases) {
        entries = deck;
        // Empty content means the part is removed rather than set to an empty string.
        if (c.content.empty())
            remove_entry(entries, c.part);
        else
            set_entry(entries, c.part, c.content);
        EXPECT_EQ(default_target(), c.target) << c.what;
    }
}

// layout parts that no master links are no part of the presentation's design
TEST_F(SlideAddDefaultLayout, NoLayoutLinkedFromAMasterIsRefused) {
    // Both masters keep only their theme link, so no layout is reachable from any master even
    // though layout parts remain in the archive.
    for (const char* master : {"ppt/slideMasters/_rels/slideMaster1.xml.rels", "ppt/slideMasters/_rels/slideMaster2.xml.rels"})
        set_entry(entries, master, rels_xml({{"rId2", "theme", "../theme/theme1.xml"}}));
    EXPECT_EQ(default_target(), "xml text decode error: no slide layout relationship found");
    // No output file is left behind after this refusal.
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(SlideAddDefaultLayout, MalformedMasterIsReported) {
    set_entry(entries, "ppt/slideMasters/slideMaster2.xml", "<p:sldMaster><p:sldLayoutIdLst></p:sldMaster>");
    // rfind at position 0 checks that the message starts with this text.
    EXPECT_EQ(default_target().rfind("xml error: mismatched end tag", 0), 0u) << default_target();
}

// The title placeholder carries references to strip: a click hyperlink, a custom data tag list, a
// transform and text.
const std::string title_placeholder =
    "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"><a:hlinkClick r:id=\"rId5\"/></p:cNvPr><p:cNvSpPr/>"
    "<p:nvPr><p:ph type=\"title\"/><p:custDataLst><p:tags r:id=\"rId6\"/></p:custDataLst></p:nvPr></p:nvSpPr>"
    "<p:spPr><a:xfrm><a:off x=\"1\" y=\"2\"/></a:xfrm></p:spPr>"
    "<p:txBody><a:bodyPr/><a:p><a:r><a:t>Click</a:t></a:r></a:p></p:txBody></p:sp>";
// The body placeholder carries a hover hyperlink with an embedded sound, an inline-declared a14
// element in its text, and an extension list.
const std::string body_placeholder =
    "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Body\"><a:hlinkHover r:id=\"rId7\"><a:snd r:embed=\"rId8\"/>"
    "</a:hlinkHover></p:cNvPr><p:cNvSpPr/><p:nvPr><p:ph idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr/>"
    "<p:txBody><a:bodyPr/><a:p><a14:m xmlns:a14=\"urn:inline\"/></a:p></p:txBody>"
    "<p:extLst><p:ext uri=\"u\"><p15:x/></p:ext></p:extLst></p:sp>";
// A date placeholder, which the copy skips.
const std::string date_placeholder =
    "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Date\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"dt\" idx=\"10\"/></p:nvPr>"
    "</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p/></p:txBody></p:sp>";

TEST(SlidePlaceholders, LayoutPlaceholdersAreEmptiedAndStrippedOfLayoutReferences) {
    // The layout also holds a useBgFill shape with a bare p:ph, which is skipped like the date.
    const std::string layout = layout_xml(title_placeholder + "<p:sp useBgFill=\"1\"><p:ph/></p:sp>" +
                                          body_placeholder + date_placeholder);
    const std::vector<std::string> blocks = extract_placeholder_shape_blocks(layout);
    ASSERT_EQ(blocks.size(), 2u);
    // cNvPr keeps its open and close tags but loses its children, custDataLst and the transform
    // go, and the text becomes bodyPr, an empty lstStyle and one empty paragraph.
    EXPECT_EQ(blocks[0],
              "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"></p:cNvPr><p:cNvSpPr/>"
              "<p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/>"
              "<p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>");
    // The extension list is kept whole, while the a14 paragraph content is dropped with the rest
    // of the text.
    EXPECT_EQ(blocks[1],
              "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Body\"></p:cNvPr><p:cNvSpPr/><p:nvPr><p:ph idx=\"1\"/>"
              "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody>"
              "<p:extLst><p:ext uri=\"u\"><p15:x/></p:ext></p:extLst></p:sp>");
}

TEST_F(SlideAdd, PlaceholdersThatRepeatAnIdGetFreshOnes) {
    // some writers give every placeholder of a layout id="0"
    const std::string zero_id = "<p:cNvPr id=\"0\"";
    // Rewrites every cNvPr id to 0; the body placeholder appears twice, so two copies share the
    // same placeholder.
    const std::string shapes = std::regex_replace(title_placeholder + body_placeholder + body_placeholder,
                                                  std::regex("<p:cNvPr id=\"\\d+\""), zero_id);
    ASSERT_EQ(count_of(shapes, zero_id), 3u);
    set_entry(entries, "ppt/slideLayouts/slideLayout1.xml", layout_xml(shapes));
    ASSERT_TRUE(add_blank_slide(input(), output(), std::nullopt).ok());

    std::string expected;
    for (const std::string& block : extract_placeholder_shape_blocks(shapes)) expected += block;
    // The copies receive ids 2, 3 and 4 in document order, one for each 0 in turn.
    for (const char* id : {"2", "3", "4"})
        expected.replace(expected.find(zero_id), zero_id.size(), "<p:cNvPr id=\"" + std::string(id) + "\"");
    EXPECT_EQ(read_package(output()).at("ppt/slides/slide3.xml"), blank_slide_xml(expected));
}

TEST_F(SlideAdd, NewSlideDeclaresThePrefixesItsPlaceholdersUse) {
    const std::string p15 = "http://schemas.microsoft.com/office/powerpoint/2012/main";
    std::string layout = layout_xml(title_placeholder + body_placeholder + date_placeholder);
    // 13 is the length of the sldLayout start text with its trailing space, so the declarations go
    // right after the element name.
    layout.replace(layout.find("<p:sldLayout ") + 13, 0,
                   "xmlns:p15=\"" + p15 + "\" xmlns:unused=\"urn:unused\" ");
    set_entry(entries, "ppt/slideLayouts/slideLayout1.xml", layout);
    ASSERT_TRUE(add_blank_slide(input(), output(), std::nullopt).ok());
    const std::string slide = read_package(output()).at("ppt/slides/slide3.xml");
    // Only p15 is carried over, since the body's extension list uses it; the unused prefix is not
    // declared.
    const std::vector<std::pair<std::string, std::string>> extra{{"p15", p15}};
    const std::vector<std::string> blocks = extract_placeholder_shape_blocks(layout);
    // The date placeholder is skipped, so only the first two blocks appear.
    EXPECT_EQ(slide, blank_slide_xml(blocks[0] + blocks[1], extra));
    EXPECT_EQ(slide.find("urn:unused"), std::string::npos);
    // No r:id survives, since the hyperlinks and tags that held relationship references were
    // stripped.
    EXPECT_EQ(slide.find("r:id"), std::string::npos);
}

}  // namespace
}  // namespace zandrel::testing
