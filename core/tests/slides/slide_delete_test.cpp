// Deleting slides: which parts go with them, what happens to references that
// kept parts hold, survivor order, the errors, and the delete writing mode.
#include <gtest/gtest.h>

#include <set>

#include "package_mutation_slide_delete.hpp"
#include "slide_test_deck.hpp"

namespace zandrel::testing {
namespace {

// Fixture for delete_slides. Each test edits entries, which start as the three-slide deck from
// deck_entries(3). run() or input() writes them to in.pptx at call time, so edits made between two
// runs reach the second run.
class SlideDelete : public ::testing::Test {
protected:
    // Rewrites in.pptx from entries on every call, which also throws away any byte edits made to
    // the file; tests that damage the archive call this once and then pass the path to
    // delete_slides themselves.
    std::string input() {
        write_test_archive(temp.file("in.pptx"), entries);
        return temp.file("in.pptx");
    }
    std::string output() const { return temp.file("out.pptx"); }

    // Targets and the optional survivor order go straight to delete_slides; with nullopt no order
    // is given.
    Result<SlideDeleteSummary> run(std::vector<std::string> targets,
                                   std::optional<std::vector<std::string>> survivors = std::nullopt) {
        return delete_slides(input(), output(), targets, survivors);
    }

    // Reads the in.pptx already on disk rather than calling input(), and returns each name found
    // there but not in out.pptx; parts the delete adds would not show up here.
    std::set<std::string> removed_names() {
        const PackageContents before = read_package(temp.file("in.pptx"));
        const PackageContents after = read_package(output());
        std::set<std::string> removed;
        for (const auto& name : before.names)
            if (!after.has(name)) removed.insert(name);
        return removed;
    }

    // For example, slide 2 gives ppt/slides/_rels/slide2.xml.rels.
    std::string slide_rels(int slide) const {
        return "ppt/slides/_rels/slide" + std::to_string(slide) + ".xml.rels";
    }

    TempDir temp;
    std::vector<TestEntry> entries = deck_entries(3);
};

// Each of the three slides gets its own notes slide that links back to it, and all three share one
// notes master. Deleting slide 2 must take notesSlide2 and its relationship part as well, while
// the master and the layouts stay.
TEST_F(SlideDelete, NotesGoWithTheirSlideMastersAndLayoutsStay) {
    std::string overrides;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back({"ppt/notesSlides/notesSlide" + n + ".xml", "<p:notes " + root_ns + "/>"});
        entries.push_back({"ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels",
                           rels_xml({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"},
                                     {"rId2", "slide", "../slides/slide" + n + ".xml"}})});
        // Replaces the deck's slide relationship part with one that keeps the layout as rId1 and
        // adds the notes slide as rId2.
        set_entry(entries, slide_rels(i),
                  rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                            {"rId2", "notesSlide", "../notesSlides/notesSlide" + n + ".xml"}}));
        // The notes slide overrides build up across the loop so that one content types part
        // declares all three.
        overrides += override_xml("/ppt/notesSlides/notesSlide" + n + ".xml", pml_type + "notesSlide+xml");
    }
    entries.push_back({"ppt/notesMasters/notesMaster1.xml", "<p:notesMaster " + root_ns + "/>"});
    set_entry(entries, "[Content_Types].xml", content_types_xml(3, overrides));
    // The notes master is also linked from the presentation, as rId6, beside the deck's master,
    // three slides and theme.
    set_entry(entries, "ppt/_rels/presentation.xml.rels",
              rels_xml({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"},
                        {"rId3", "slide", "slides/slide2.xml"}, {"rId4", "slide", "slides/slide3.xml"},
                        {"rId5", "theme", "theme/theme1.xml"}, {"rId6", "notesMaster", "notesMasters/notesMaster1.xml"}}));

    auto result = run({"ppt/slides/slide2.xml"});
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->deleted_slide_parts, std::vector<std::string>{"ppt/slides/slide2.xml"});
    // Slide 2 is reached from the presentation through rId3, so that is the only presentation
    // relationship id reported.
    EXPECT_EQ(result->deleted_relationship_ids, std::vector<std::string>{"rId3"});
    EXPECT_EQ(result->survivor_count, 2u);
    // Four parts go: the slide, its relationship part, its notes slide and that notes slide's
    // relationship part. So the part count is the input's entry count less four.
    EXPECT_EQ(result->part_count, entries.size() - 4);
    EXPECT_EQ(removed_names(), (std::set<std::string>{"ppt/slides/slide2.xml", slide_rels(2),
                                                      "ppt/notesSlides/notesSlide2.xml",
                                                      "ppt/notesSlides/_rels/notesSlide2.xml.rels"}));
    const PackageContents after = read_package(output());
    EXPECT_EQ(after.at("[Content_Types].xml").find("/ppt/slides/slide2.xml"), std::string::npos);
    EXPECT_EQ(after.at("[Content_Types].xml").find("notesSlide2.xml"), std::string::npos);
    EXPECT_NE(after.at("[Content_Types].xml").find("notesSlide3.xml"), std::string::npos);
    // The surviving ids 256 and 258 keep their order and their rId2 and rId4 links; only slide 2's
    // entry is dropped.
    EXPECT_EQ(after.at("ppt/presentation.xml"),
              presentation_xml("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"258\" r:id=\"rId4\"/>"
                               "</p:sldIdLst>"));
    EXPECT_EQ(after.at("ppt/_rels/presentation.xml.rels").find("rId3"), std::string::npos);
}

// Four pictures: shared.png and image1.png are also reached from slide 2, while internal.png and
// external.png are reached only from slide 1.
TEST_F(SlideDelete, PicturesGoOnlyWhenNoKeptPartUsesThem) {
    entries.push_back({"ppt/media/shared.png", "png-1", zip_method_stored});
    entries.push_back({"ppt/media/image1.png", "png-2", zip_method_stored});
    entries.push_back({"ppt/media/internal.png", "png-3", zip_method_stored});
    entries.push_back({"ppt/media/external.png", "png-4", zip_method_stored});
    set_entry(entries, slide_rels(1),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", "image", "../media/shared.png"},
                        {"rId3", "image", "../media/image1.png"},
                        {"rId4", "image", "../media/internal.png", "Internal"},
                        {"rId5", "image", "../media/external.png", "EXTERNAL"}}));
    // Slide 2 uses an absolute target for shared.png and a differently cased name for image1.png.
    // Both must still count as uses, so that those pictures survive.
    set_entry(entries, slide_rels(2),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", "image", "/ppt/media/shared.png"},
                        // part names compare without case
                        {"rId3", "image", "../media/Image1.png"}}));
    // Deleting slide 1 leaves slide 2 as the only slide that refers to any picture.
    ASSERT_TRUE(run({"ppt/slides/slide1.xml"}).ok());
    // "Internal" is followed like no mode at all; an "EXTERNAL" link is not
    EXPECT_EQ(removed_names(),
              (std::set<std::string>{"ppt/slides/slide1.xml", slide_rels(1), "ppt/media/internal.png"}));
}

// Section A lists ids 256 and 257, and section B lists 258. Deleting slide 2, id 257, must leave
// both sections holding only their surviving ids.
TEST_F(SlideDelete, SectionEntriesGoAndSurvivorsTakeTheGivenOrder) {
    const std::string sections =
        "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst xmlns:p14=\"urn:p14\">"
        "<p14:section name=\"A\" id=\"{1}\"><p14:sldIdLst><p14:sldId id=\"256\"/><p14:sldId id=\"257\"/>"
        "</p14:sldIdLst></p14:section><p14:section name=\"B\" id=\"{2}\"><p14:sldIdLst><p14:sldId id=\"258\"/>"
        "</p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst>";
    set_entry(entries, "ppt/presentation.xml", presentation_xml(slide_list_xml(3), sections));
    // The survivor order puts slide 3 before slide 1, so the new slide list reads 258 then 256.
    auto result = run({"ppt/slides/slide2.xml"}, std::vector<std::string>{"ppt/slides/slide3.xml", "ppt/slides/slide1.xml"});
    ASSERT_TRUE(result.ok()) << failure_text(result);
    std::string expected_sections = sections;
    // 21 is the length of the removed sldId element, so the expected sections are the input's less
    // that one entry; the sections themselves are neither reordered nor dropped.
    expected_sections.erase(expected_sections.find("<p14:sldId id=\"257\"/>"), 21);
    EXPECT_EQ(read_package(output()).at("ppt/presentation.xml"),
              presentation_xml("<p:sldIdLst><p:sldId id=\"258\" r:id=\"rId4\"/><p:sldId id=\"256\" r:id=\"rId2\"/>"
                               "</p:sldIdLst>",
                               expected_sections));
}

// Slide 1 holds a slide-jump hyperlink to slide 2, the presentation has a custom show over slides
// 2 and 3, and viewProps lists slides 1 and 2 in its outline. Each reference to slide 2 must be
// cut from the part and from its relationship part alike.
TEST_F(SlideDelete, KeptPartsLoseTheirReferencesToRemovedParts) {
    const std::string link = "<a:hlinkClick r:id=\"rId2\" action=\"ppaction://hlinksldjump\"/>";
    const std::string shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Go\">" + link +
                              "</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
    set_entry(entries, "ppt/slides/slide1.xml", slide_xml(shape));
    set_entry(entries, slide_rels(1),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "slide", "slide2.xml"}}));
    // In the presentation's own relationships rId3 is slide 2 and rId4 is slide 3, so only the
    // first sld entry should go.
    const std::string custom_shows =
        "<p:custShowLst><p:custShow name=\"S\" id=\"0\"><p:sldLst><p:sld r:id=\"rId3\"/><p:sld r:id=\"rId4\"/>"
        "</p:sldLst></p:custShow></p:custShowLst>";
    set_entry(entries, "ppt/presentation.xml", presentation_xml(slide_list_xml(3), custom_shows));
    // These r:ids resolve through viewProps' own relationship part, where rId2 is slide 2. They do
    // not resolve through the presentation's part, where rId2 is slide 1.
    entries.push_back({"ppt/viewProps.xml", "<p:viewPr " + root_ns +
                                                "><p:outlineViewPr><p:sldLst><p:sld r:id=\"rId1\"/>"
                                                "<p:sld r:id=\"rId2\"/></p:sldLst></p:outlineViewPr></p:viewPr>"});
    entries.push_back({"ppt/_rels/viewProps.xml.rels",
                       rels_xml({{"rId1", "slide", "slides/slide1.xml"}, {"rId2", "slide", "slides/slide2.xml"}})});
    // viewProps.xml is reached from the presentation
    set_entry(entries, "ppt/_rels/presentation.xml.rels",
              rels_xml({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"},
                        {"rId3", "slide", "slides/slide2.xml"}, {"rId4", "slide", "slides/slide3.xml"},
                        {"rId5", "theme", "theme/theme1.xml"}, {"rId6", "viewProps", "viewProps.xml"}}));

    ASSERT_TRUE(run({"ppt/slides/slide2.xml"}).ok());
    const PackageContents after = read_package(output());
    // The hlinkClick element is removed from inside cNvPr, and the now unused rId2 relationship
    // goes from slide 1's relationship part.
    EXPECT_EQ(after.at("ppt/slides/slide1.xml"),
              slide_xml("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Go\"></p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                        "<p:spPr/></p:sp>"));
    EXPECT_EQ(after.at(slide_rels(1)), rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}));
    EXPECT_NE(after.at("ppt/presentation.xml")
                  .find("<p:custShow name=\"S\" id=\"0\"><p:sldLst><p:sld r:id=\"rId4\"/></p:sldLst>"),
              std::string::npos);
    EXPECT_EQ(after.at("ppt/viewProps.xml"), "<p:viewPr " + root_ns +
                                                 "><p:outlineViewPr><p:sldLst><p:sld r:id=\"rId1\"/>"
                                                 "</p:sldLst></p:outlineViewPr></p:viewPr>");
    EXPECT_EQ(after.at("ppt/_rels/viewProps.xml.rels"), rels_xml({{"rId1", "slide", "slides/slide1.xml"}}));
}

TEST_F(SlideDelete, RelationshipPartsThatDoNotParse) {
    // a kept slide's relationships cannot be read: it may use what would go
    set_entry(entries, slide_rels(3), "<Relationships><Relationship Id=\"rId1\"></Relationships>");
    EXPECT_EQ(failure_text(run({"ppt/slides/slide1.xml"})),
              "xml error: mismatched end tag: expected </Relationship>, found </Relationships> at offset 39");
    // The parse failure leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(output()));
    // the deleted slide's own part does not matter: it goes anyway
    entries = deck_entries(3);
    set_entry(entries, slide_rels(1), "<Relationships><Relationship Id=\"rId1\"></Relationships>");
    ASSERT_TRUE(run({"ppt/slides/slide1.xml"}).ok());
    // Only slide 1 and its damaged relationship part are removed.
    EXPECT_EQ(removed_names(), (std::set<std::string>{"ppt/slides/slide1.xml", slide_rels(1)}));
}

TEST_F(SlideDelete, RequestErrors) {
    // the presentation also links a slide part that does not exist
    set_entry(entries, "ppt/_rels/presentation.xml.rels",
              rels_xml({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"},
                        {"rId3", "slide", "slides/slide2.xml"}, {"rId4", "slide", "slides/slide3.xml"},
                        {"rId9", "slide", "slides/slide9.xml"}}));
    const std::string s1 = "ppt/slides/slide1.xml", s2 = "ppt/slides/slide2.xml", s3 = "ppt/slides/slide3.xml";
    struct Case {
        std::vector<std::string> targets;
        std::optional<std::vector<std::string>> survivors;
        std::string error;
    };
    // The cases cover an empty or repeated target list, an unknown target, deleting every slide,
    // and survivor lists that are the wrong length, hold a repeat, hold a deleted slide or hold an
    // unknown part. The two-part survivor lists pass the length check and reach the later checks.
    const Case cases[] = {
        {{}, std::nullopt, "invalid input: no target slide parts specified for deletion"},
        {{s1, s1}, std::nullopt, "invalid input: duplicate target slide part specified for deletion: " + s1},
        {{"ppt/slides/slide9.xml"}, std::nullopt,
         "invalid input: target slide part ppt/slides/slide9.xml was not found in the presentation"},
        {{s1, s2, s3}, std::nullopt,
         "invalid input: cannot delete all slides; presentation must contain at least one slide"},
        {{s2}, std::vector<std::string>{s1},
         "invalid input: ordered survivor parts count (1) does not match surviving slides count (2)"},
        {{s2}, std::vector<std::string>{s1, s1}, "invalid input: duplicate survivor slide part in ordered survivors: " + s1},
        {{s2}, std::vector<std::string>{s2, s1},
         "invalid input: deleted slide part " + s2 + " cannot be included in ordered survivors"},
        // slide9 has a presentation relationship but is no surviving slide
        {{s2}, std::vector<std::string>{s1, "ppt/slides/slide9.xml"},
         "invalid input: survivor slide part ppt/slides/slide9.xml was not found in the presentation"},
    };
    // Each run rewrites in.pptx from the same entries, so every case starts from the same archive.
    for (const Case& c : cases) EXPECT_EQ(failure_text(run(c.targets, c.survivors)), c.error);

    // Slide 3 stays in the slide list but loses its presentation relationship, so deleting it
    // fails on the missing relationship.
    set_entry(entries, "ppt/_rels/presentation.xml.rels",
              rels_xml({{"rId2", "slide", "slides/slide1.xml"}, {"rId3", "slide", "slides/slide2.xml"}}));
    EXPECT_EQ(failure_text(run({s3})),
              "invalid input: presentation relationship for slide part " + s3 + " was not found");
    // None of the failed runs above left an output file.
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// Every relationship part is read beside the request's checks, on a thread of
// its own in a deck of many parts; a request error still comes first, and a
// damaged relationship part still fails a sound request, leaving no output.
TEST_F(SlideDelete, RequestErrorsComeBeforeADamagedRelationshipPart) {
    // With 80 slides, the damaged relationship part, slide 40's, sits in the middle of the deck.
    entries = deck_entries(80);
    // The trailing XML comment puts known text into the entry so that its bytes can be found in
    // the archive.
    set_entry(entries, slide_rels(40),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}) + "<!--slide forty-->");
    // Storing the entry uncompressed makes that text appear as written in the archive bytes.
    for (TestEntry& entry : entries)
        if (entry.name == slide_rels(40)) entry.method = zip_method_stored;
    // input() is called once here and the path is reused after that, because a later input() would
    // rewrite the archive and undo the damage.
    const std::string in = input();
    std::string bytes = read_file(in);
    bytes[bytes.find("slide forty")] = 'S';  // the CRC no longer matches
    write_file(in, bytes);
    const std::vector<std::string> missing{"ppt/slides/slide99.xml"}, first{"ppt/slides/slide1.xml"};
    EXPECT_EQ(failure_text(delete_slides(in, output(), missing, std::nullopt)),
              "invalid input: target slide part ppt/slides/slide99.xml was not found in the presentation");
    // An empty survivor list fails the length check: deleting one of 80 slides leaves 79.
    EXPECT_EQ(failure_text(delete_slides(in, output(), first, std::vector<std::string>{})),
              "invalid input: ordered survivor parts count (0) does not match surviving slides count (79)");
    // A request that passes every check then reaches slide 40's relationship part and fails on its
    // checksum.
    EXPECT_EQ(failure_text(delete_slides(in, output(), first, std::nullopt)),
              "io error: crc mismatch in entry " + slide_rels(40));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// Slides 9, 1 and 10 of eleven are deleted, and both summary lists come back in text order, not
// slide-number order.
TEST_F(SlideDelete, SummaryListsAreSortedAsText) {
    entries = deck_entries(11);
    auto result = run({"ppt/slides/slide9.xml", "ppt/slides/slide1.xml", "ppt/slides/slide10.xml"});
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->deleted_slide_parts, (std::vector<std::string>{"ppt/slides/slide1.xml", "ppt/slides/slide10.xml",
                                                                     "ppt/slides/slide9.xml"}));
    // Slide N is linked from the presentation as rId(N+1), so the targets give rId10, rId2 and
    // rId11. Text order then puts "rId10" and "rId11" before "rId2".
    EXPECT_EQ(result->deleted_relationship_ids, (std::vector<std::string>{"rId10", "rId11", "rId2"}));
    // Eleven slides less the three deleted leaves 8.
    EXPECT_EQ(result->survivor_count, 8u);
}

// Every kept file entry gets the 1980-01-01 timestamp and keeps its method and
// its compressed bytes; a directory entry becomes an empty entry.
TEST_F(SlideDelete, DeleteModeRestampsWithoutRecompressing) {
    // A directory entry placed second in the archive; the delete must keep it, as an empty entry.
    entries.insert(entries.begin() + 1, {"ppt/media/", ""});
    // A large stored entry and a large entry in the default method, so that both methods are seen
    // passing through.
    entries.push_back({"ppt/media/stored.png", std::string(3000, 'x'), zip_method_stored});
    entries.push_back({"docProps/app.xml", std::string(5000, 'y')});
    // Deleting slide 3 removes its part and its relationship part, hence two fewer names.
    ASSERT_TRUE(run({"ppt/slides/slide3.xml"}).ok());
    const PackageContents before = read_package(temp.file("in.pptx"));
    const PackageContents after = read_package(output());
    ASSERT_EQ(after.names.size(), before.names.size() - 2);
    // j indexes the output and moves on only for kept names, which assumes the output keeps the
    // input's entry order.
    for (std::size_t i = 0, j = 0; i < before.names.size(); ++i) {
        if (!after.has(before.names[i])) continue;
        const ZipEntry& old_entry = before.entries[i];
        const ZipEntry& new_entry = after.entries[j++];
        ASSERT_EQ(new_entry.name, old_entry.name);
        // As a DOS date, 0x0021 is year offset 0 (1980), month 1 in bits 5 to 8 and day 1 in bits
        // 0 to 4. A time of 0 is midnight.
        EXPECT_EQ(new_entry.dos_date, 0x0021) << new_entry.name;
        EXPECT_EQ(new_entry.dos_time, 0x0000) << new_entry.name;
        EXPECT_EQ(new_entry.method, old_entry.method) << new_entry.name;
        if (new_entry.name == "ppt/media/") {
            EXPECT_EQ(new_entry.uncompressed_size, 0u);
            continue;
        }
        // The delete rewrites these three parts, so only their stamp and method are checked.
        const bool rewritten = new_entry.name == "ppt/presentation.xml" || new_entry.name == "[Content_Types].xml" ||
                               new_entry.name == "ppt/_rels/presentation.xml.rels";
        if (rewritten) continue;
        // An unchanged checksum and compressed size show that the compressed bytes were copied
        // rather than compressed again.
        EXPECT_EQ(new_entry.crc32, old_entry.crc32) << new_entry.name;
        EXPECT_EQ(new_entry.compressed_size, old_entry.compressed_size) << new_entry.name;
        EXPECT_EQ(after.at(new_entry.name), before.at(old_entry.name));
    }
}

// An entry the delete only copies goes out as stored, damage and all; a
// damaged part it reads fails it and leaves the output path alone.
TEST_F(SlideDelete, DamagedEntriesAreCopiedUnlessTheDeleteReadsThem) {
    // The entry is stored, so its six letters sit in the archive as written and can be altered in
    // place.
    entries.push_back({"docProps/app.xml", "abcdef", zip_method_stored});
    const std::string in = input();
    std::string bytes = read_file(in);
    bytes[bytes.find("abcdef")] = 'X';  // the CRC no longer matches
    write_file(in, bytes);
    const std::vector<std::string> targets{"ppt/slides/slide1.xml"};
    // app.xml is only copied, so its bad checksum does not stop the delete.
    ASSERT_TRUE(delete_slides(in, output(), targets, std::nullopt).ok());
    // The altered byte reaches the output unchanged.
    EXPECT_NE(read_file(output()).find("Xbcdef"), std::string::npos);

    // Storing presentation.xml uncompressed lets its text be found and altered in the archive
    // bytes.
    for (TestEntry& entry : entries)
        if (entry.name == "ppt/presentation.xml") entry.method = zip_method_stored;
    // input() rewrites the archive from entries, so app.xml is undamaged again and only
    // presentation.xml is damaged below.
    bytes = read_file(input());
    // Changes one byte inside the presentation's slide list, which the delete must read.
    bytes[bytes.find("<p:sldIdLst>") + 1] = 'P';
    write_file(in, bytes);
    // Writing content to the output path first lets the check below show that a failed delete
    // leaves the path as it was.
    write_file(output(), "previous");
    EXPECT_EQ(failure_text(delete_slides(in, output(), targets, std::nullopt)),
              "io error: crc mismatch in entry ppt/presentation.xml");
    EXPECT_EQ(read_file(output()), "previous");
}

}  // namespace
}  // namespace zandrel::testing
