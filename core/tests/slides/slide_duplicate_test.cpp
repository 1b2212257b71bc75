// Duplicating a slide: shared and copied parts, new names, the rewritten
// relationship parts, content types, the copy policy and the errors.
#include <gtest/gtest.h>

#include "package_content_types.hpp"
#include "package_mutation_slide_duplicate.hpp"
#include "slide_test_deck.hpp"

namespace zandrel::testing {
namespace {

// The content types of a chart and of a chart color style, used both to declare the originals and
// to check the overrides of the copies.
const std::string chart_type = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
const std::string colors_type = "application/vnd.ms-office.chartcolorstyle+xml";
// Types every .xlsx part by its extension, so a copied workbook needs no Override of its own.
const std::string xlsx_default =
    "<Default Extension=\"xlsx\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>";

// Fixture for duplicate_slide over a three-slide deck. Tests edit entries, and each run writes
// them to in.pptx before duplicating.
class SlideDuplicate : public ::testing::Test {
protected:
    std::string input() {
        write_test_archive(temp.file("in.pptx"), entries);
        return temp.file("in.pptx");
    }
    std::string output() const { return temp.file("out.pptx"); }
    // Slide 1 is the default source because set_slide1_rels shapes its relationships.
    Result<SlideAddSummary> run(const std::string& source = "ppt/slides/slide1.xml") {
        return duplicate_slide(input(), output(), source);
    }
    // Returns the output names after the input's entry count. This assumes the duplicate writes
    // its new parts after all the original entries, in the order each test lists.
    std::vector<std::string> new_names() {
        const std::size_t before = read_package(temp.file("in.pptx")).names.size();
        const PackageContents after = read_package(output());
        return {after.names.begin() + static_cast<std::ptrdiff_t>(before), after.names.end()};
    }
    // rId1 is always the layout, so the ids a test gives start at rId2 and a slide built here
    // always has a layout relationship.
    void set_slide1_rels(const std::vector<Rel>& rels) {
        std::vector<Rel> all{{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}};
        all.insert(all.end(), rels.begin(), rels.end());
        set_entry(entries, "ppt/slides/_rels/slide1.xml.rels", rels_xml(all));
    }

    TempDir temp;
    std::vector<TestEntry> entries = deck_entries(3);
};

// An image and an external hyperlink are both shared, so the only new parts are the slide and its
// relationship part.
TEST_F(SlideDuplicate, SharedPartsAreShared) {
    entries.push_back({"ppt/media/image1.png", "png"});
    set_slide1_rels({{"rId2", "image", "../media/image1.png"},
                     {"rId3", "hyperlink", "https://example.com/?a=1&amp;b=2", "EXTERNAL"}});
    auto result = run();
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(result->slide_part, "ppt/slides/slide4.xml");
    // The deck's presentation relationships run up to rId5, so the new slide takes rId6.
    EXPECT_EQ(result->relationship_id, "rId6");
    EXPECT_EQ(result->layout_target, "../slideLayouts/slideLayout1.xml");
    // One above the largest existing slide id, which is 258.
    EXPECT_EQ(result->slide_id, 259u);
    EXPECT_EQ(result->slide_count, 4u);
    EXPECT_EQ(new_names(), (std::vector<std::string>{"ppt/slides/slide4.xml", "ppt/slides/_rels/slide4.xml.rels"}));
    const PackageContents after = read_package(output());
    EXPECT_EQ(after.at("ppt/slides/slide4.xml"), after.at("ppt/slides/slide1.xml"));
    EXPECT_EQ(after.at("ppt/slides/_rels/slide4.xml.rels"), after.at("ppt/slides/_rels/slide1.xml.rels"));
    // the copy goes to the end of the list, whatever the position of its source
    EXPECT_NE(after.at("ppt/presentation.xml").find("<p:sldId id=\"258\" r:id=\"rId4\"/><p:sldId id=\"259\" r:id=\"rId6\"/>"
                                                    "</p:sldIdLst>"),
              std::string::npos);
    // Exactly one Override is added for the new slide.
    EXPECT_EQ(count_of(after.at("[Content_Types].xml"), "/ppt/slides/slide4.xml"), 1u);
}

// A notes slide is copied rather than shared, and the copy links back to the new slide, not to
// slide 1.
TEST_F(SlideDuplicate, NotesSlideCopyPointsAtTheNewSlide) {
    set_entry(entries, "[Content_Types].xml",
              content_types_xml(3, override_xml("/ppt/notesSlides/notesSlide1.xml", pml_type + "notesSlide+xml")));
    entries.push_back({"ppt/notesSlides/notesSlide1.xml", "<p:notes " + root_ns + "/>"});
    entries.push_back({"ppt/notesSlides/_rels/notesSlide1.xml.rels",
                       rels_xml({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"},
                                 {"rId2", "slide", "../slides/slide1.xml"}})});
    set_slide1_rels({{"rId2", "notesSlide", "../notesSlides/notesSlide1.xml"}});
    ASSERT_TRUE(run().ok());
    // The notes copy and its relationship part come before the slide, and notesSlide2 is the first
    // free notes number.
    EXPECT_EQ(new_names(), (std::vector<std::string>{"ppt/notesSlides/_rels/notesSlide2.xml.rels",
                                                     "ppt/notesSlides/notesSlide2.xml", "ppt/slides/slide4.xml",
                                                     "ppt/slides/_rels/slide4.xml.rels"}));
    const PackageContents after = read_package(output());
    // The notes master link stays shared; only the slide link changes.
    EXPECT_EQ(after.at("ppt/notesSlides/_rels/notesSlide2.xml.rels"),
              rels_xml({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"},
                        {"rId2", "slide", "../slides/slide4.xml"}}));
    EXPECT_EQ(after.at("ppt/slides/_rels/slide4.xml.rels"),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", "notesSlide", "../notesSlides/notesSlide2.xml"}}));
    EXPECT_NE(after.at("[Content_Types].xml")
                  .find(override_xml("/ppt/notesSlides/notesSlide2.xml", pml_type + "notesSlide+xml")),
              std::string::npos);
}

// The chart links a workbook, a color style and an external OLE target. The first two are copied,
// and the external link is kept as it is.
TEST_F(SlideDuplicate, ChartIsCopiedWithItsWorkbookAndStyles) {
    set_entry(entries, "[Content_Types].xml",
              content_types_xml(3, xlsx_default + override_xml("/ppt/charts/chart1.xml", chart_type) +
                                       override_xml("/ppt/charts/colors1.xml", colors_type)));
    entries.push_back({"ppt/embeddings/Workbook1.xlsx", "xlsx-1"});
    // Workbook2 is there only to take number 2, so the workbook copy gets number 3 while the chart
    // and color copies take number 2.
    entries.push_back({"ppt/embeddings/Workbook2.xlsx", "xlsx-2"});
    entries.push_back({"ppt/charts/chart1.xml", "<c:chartSpace xmlns:c=\"urn:c\"/>"});
    entries.push_back({"ppt/charts/colors1.xml", "<cs:colorStyle xmlns:cs=\"urn:cs\"/>"});
    entries.push_back({"ppt/charts/_rels/chart1.xml.rels",
                       rels_xml({{"rId1", "package", "../embeddings/Workbook1.xlsx"},
                                 {"rId2", "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle",
                                  "colors1.xml"},
                                 {"rId3", "oleObject", "file:///C:/data.xlsx", "External"}})});
    set_slide1_rels({{"rId2", "chart", "../charts/chart1.xml"}});
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(new_names(), (std::vector<std::string>{
                               "ppt/embeddings/Workbook3.xlsx", "ppt/charts/colors2.xml",
                               "ppt/charts/_rels/chart2.xml.rels", "ppt/charts/chart2.xml", "ppt/slides/slide4.xml",
                               "ppt/slides/_rels/slide4.xml.rels"}));
    const PackageContents after = read_package(output());
    // The copy keeps the first workbook's bytes.
    EXPECT_EQ(after.at("ppt/embeddings/Workbook3.xlsx"), "xlsx-1");
    // Targets now point at the copies; the External oleObject target is untouched.
    EXPECT_EQ(after.at("ppt/charts/_rels/chart2.xml.rels"),
              rels_xml({{"rId1", "package", "../embeddings/Workbook3.xlsx"},
                        {"rId2", "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle",
                         "colors2.xml"},
                        {"rId3", "oleObject", "file:///C:/data.xlsx", "External"}}));
    // each copy is typed as its original: by the same Default, or by an Override of its own
    EXPECT_EQ(after.at("[Content_Types].xml"),
              content_types_xml(3, xlsx_default + override_xml("/ppt/charts/chart1.xml", chart_type) +
                                       override_xml("/ppt/charts/colors1.xml", colors_type) +
                                       override_xml("/ppt/slides/slide4.xml", pml_type + "slide+xml") +
                                       override_xml("/ppt/charts/colors2.xml", colors_type) +
                                       override_xml("/ppt/charts/chart2.xml", chart_type)));
}

// An OLE object's own relationship part comes along, and the new number is
// one whose relationship part name is free too.
TEST_F(SlideDuplicate, CopiedPartBringsItsRelationshipPartUnderAFreeName) {
    // An OLE object that has its own relationship part, linking an image.
    entries.push_back({"ppt/embeddings/oleObject1.bin", "ole"});
    entries.push_back({"ppt/embeddings/_rels/oleObject1.bin.rels", rels_xml({{"rId1", "image", "../media/x.png"}})});
    // Only the relationship part of oleObject2 exists, yet number 2 is skipped because the copy's
    // relationship part would take that name.
    entries.push_back({"ppt/embeddings/_rels/oleObject2.bin.rels", rels_xml({})});  // a leftover
    set_slide1_rels({{"rId2", "oleObject", "../embeddings/oleObject1.bin"}});
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(new_names(), (std::vector<std::string>{"ppt/embeddings/_rels/oleObject3.bin.rels",
                                                     "ppt/embeddings/oleObject3.bin", "ppt/slides/slide4.xml",
                                                     "ppt/slides/_rels/slide4.xml.rels"}));
    const PackageContents after = read_package(output());
    // The OLE relationship part is copied unchanged, so its image link is shared.
    EXPECT_EQ(after.at("ppt/embeddings/_rels/oleObject3.bin.rels"), rels_xml({{"rId1", "image", "../media/x.png"}}));
    // the original has no content type, so neither has the copy: nothing is guessed
    EXPECT_EQ(after.at("[Content_Types].xml"),
              content_types_xml(3, override_xml("/ppt/slides/slide4.xml", pml_type + "slide+xml")));
    // The new slide's relationship part points at the OLE copy.
    EXPECT_NE(after.at("ppt/slides/_rels/slide4.xml.rels").find("Target=\"../embeddings/oleObject3.bin\""),
              std::string::npos);
}

// Each case gives slide 1 one relationship whose target part is missing. The error names the
// part's kind: chart, notes slide, OLE or comment.
TEST_F(SlideDuplicate, Errors) {
    struct Case {
        std::vector<Rel> rels;
        std::string error;
    };
    const Case cases[] = {
        {{{"rId2", "chart", "../charts/chart9.xml"}}, "invalid input: chart part ppt/charts/chart9.xml was not found"},
        {{{"rId2", "notesSlide", "../notesSlides/n.xml"}},
         "invalid input: notes slide part ppt/notesSlides/n.xml was not found"},
        {{{"rId2", "package", "../embeddings/e.xlsx"}}, "invalid input: OLE part ppt/embeddings/e.xlsx was not found"},
        {{{"rId2", "comments", "../comments/c.xml"}}, "invalid input: comment part ppt/comments/c.xml was not found"},
    };
    for (const Case& c : cases) {
        // set_slide1_rels replaces the whole part each time, so earlier cases leave nothing
        // behind.
        set_slide1_rels(c.rels);
        EXPECT_EQ(failure_text(run()), c.error);
    }
    // slide7 is not a slide of the presentation.
    EXPECT_EQ(failure_text(run("ppt/slides/slide7.xml")),
              "invalid input: source slide part ppt/slides/slide7.xml was not found in the presentation");
    // Written directly, without the layout relationship that set_slide1_rels adds.
    set_entry(entries, "ppt/slides/_rels/slide1.xml.rels", rels_xml({{"rId2", "image", "../media/a.png"}}));
    EXPECT_EQ(failure_text(run()),
              "invalid input: source slide part ppt/slides/slide1.xml has no slide layout relationship");
    // An unclosed element, reported as an XML error.
    set_entry(entries, "ppt/slides/_rels/slide1.xml.rels", "<Relationships><Relationship>");
    EXPECT_EQ(failure_text(run()), "xml error: relationship part ends inside an element");
    // None of the failures above wrote an output file.
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// Links to other slides, internal hyperlinks and bookmarks are shared; a
// link of the slide to itself follows the copy.
TEST_F(SlideDuplicate, InternalLinksAreSharedAndASelfLinkFollowsTheCopy) {
    // notes.docx is reached only through a hyperlink relationship, so it is shared rather than
    // copied.
    entries.push_back({"ppt/embeddings/notes.docx", "docx"});
    // rId2 links slide 2, rId4 is a bookmark and rId5 links slide 1 to itself. Only rId5's target
    // changes, to slide4.xml.
    set_slide1_rels({{"rId2", "slide", "slide2.xml"},
                     {"rId3", "hyperlink", "../embeddings/notes.docx"},
                     {"rId4", "hyperlink", "#_ftn1"},
                     {"rId5", "slide", "slide1.xml"}});
    ASSERT_TRUE(run().ok());
    EXPECT_EQ(new_names(), (std::vector<std::string>{"ppt/slides/slide4.xml", "ppt/slides/_rels/slide4.xml.rels"}));
    EXPECT_EQ(read_package(output()).at("ppt/slides/_rels/slide4.xml.rels"),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", "slide", "slide2.xml"},
                        {"rId3", "hyperlink", "../embeddings/notes.docx"},
                        {"rId4", "hyperlink", "#_ftn1"},
                        {"rId5", "slide", "slide4.xml"}}));
}

// A SmartArt diagram: its five parts are copied with their relationship
// parts; inside them, links to the source slide go to the new slide and links
// to parts copied with it go to the copies.
TEST_F(SlideDuplicate, SmartArtPartsAreCopiedAndRelinked) {
    // Adding a suffix to this prefix gives the content type of each diagram part.
    const std::string dgm = "application/vnd.openxmlformats-officedocument.drawingml.diagram";
    const std::string ms_drawing = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";
    set_entry(entries, "[Content_Types].xml",
              content_types_xml(3, override_xml("/ppt/diagrams/data1.xml", dgm + "Data+xml") +
                                       override_xml("/ppt/diagrams/layout1.xml", dgm + "Layout+xml") +
                                       override_xml("/ppt/diagrams/quickStyle1.xml", dgm + "Style+xml") +
                                       override_xml("/ppt/diagrams/colors1.xml", dgm + "Colors+xml") +
                                       override_xml("/ppt/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml")));
    // Each diagram part's content is its own base name, so a copy can be traced back to its
    // original.
    for (const char* part : {"data1", "layout1", "quickStyle1", "colors1", "drawing1"})
        entries.push_back({std::string("ppt/diagrams/") + part + ".xml", std::string("<") + part + "/>"});
    entries.push_back({"ppt/media/image1.png", "png"});
    // The data part links a shared image, the source slide, another slide and the drawing part,
    // which covers each way a link can be rewritten.
    entries.push_back({"ppt/diagrams/_rels/data1.xml.rels", rels_xml({{"rId1", "image", "../media/image1.png"},
                                                                      {"rId2", "slide", "../slides/slide1.xml"},
                                                                      {"rId3", "slide", "../slides/slide2.xml"},
                                                                      {"rId4", ms_drawing, "drawing1.xml"}})});
    entries.push_back({"ppt/diagrams/_rels/drawing1.xml.rels", rels_xml({{"rId1", "image", "../media/image1.png"}})});
    set_slide1_rels({{"rId2", "diagramData", "../diagrams/data1.xml"},
                     {"rId3", "diagramLayout", "../diagrams/layout1.xml"},
                     {"rId4", "diagramQuickStyle", "../diagrams/quickStyle1.xml"},
                     {"rId5", "diagramColors", "../diagrams/colors1.xml"},
                     {"rId6", ms_drawing, "../diagrams/drawing1.xml"}});
    ASSERT_TRUE(run().ok());
    // The drawing and its relationship part come first, then the data part, then layout, quick
    // style and colors, each taking number 2.
    EXPECT_EQ(new_names(), (std::vector<std::string>{
                               "ppt/diagrams/_rels/drawing2.xml.rels", "ppt/diagrams/drawing2.xml",
                               "ppt/diagrams/_rels/data2.xml.rels", "ppt/diagrams/data2.xml",
                               "ppt/diagrams/layout2.xml", "ppt/diagrams/quickStyle2.xml", "ppt/diagrams/colors2.xml",
                               "ppt/slides/slide4.xml", "ppt/slides/_rels/slide4.xml.rels"}));
    const PackageContents after = read_package(output());
    EXPECT_EQ(after.at("ppt/diagrams/data2.xml"), "<data1/>");
    // The image and slide 2 links stay. The source-slide link goes to slide4, and the drawing link
    // goes to drawing2.
    EXPECT_EQ(after.at("ppt/diagrams/_rels/data2.xml.rels"), rels_xml({{"rId1", "image", "../media/image1.png"},
                                                                       {"rId2", "slide", "../slides/slide4.xml"},
                                                                       {"rId3", "slide", "../slides/slide2.xml"},
                                                                       {"rId4", ms_drawing, "drawing2.xml"}}));
    // The drawing's only link is to the shared image, so its relationship part is copied
    // unchanged.
    EXPECT_EQ(after.at("ppt/diagrams/_rels/drawing2.xml.rels"), after.at("ppt/diagrams/_rels/drawing1.xml.rels"));
    EXPECT_EQ(after.at("ppt/slides/_rels/slide4.xml.rels"),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", "diagramData", "../diagrams/data2.xml"},
                        {"rId3", "diagramLayout", "../diagrams/layout2.xml"},
                        {"rId4", "diagramQuickStyle", "../diagrams/quickStyle2.xml"},
                        {"rId5", "diagramColors", "../diagrams/colors2.xml"},
                        {"rId6", ms_drawing, "../diagrams/drawing2.xml"}}));
    const std::string& types = after.at("[Content_Types].xml");
    EXPECT_NE(types.find(override_xml("/ppt/diagrams/data2.xml", dgm + "Data+xml")), std::string::npos);
    EXPECT_NE(types.find(override_xml("/ppt/diagrams/colors2.xml", dgm + "Colors+xml")), std::string::npos);
    EXPECT_NE(types.find(override_xml("/ppt/diagrams/drawing2.xml",
                                      "application/vnd.ms-office.drawingml.diagramDrawing+xml")),
              std::string::npos);
}

// A tags part is copied; a part of any other type is copied when only the
// slide and the parts copied with it refer to it, whichever way round they
// are found, and shared when anything else refers to it.
TEST_F(SlideDuplicate, TagsAreCopiedAndOtherPartsWhenPrivate) {
    // A relationship type with no special handling, so the parts it links fall under the
    // copy-when-private rule.
    const std::string custom = "http://example.com/relationships/custom";
    set_entry(entries, "[Content_Types].xml",
              content_types_xml(3, override_xml("/ppt/tags/tag1.xml", pml_type + "tags+xml")));
    // tag1 links item3, which the slide also links directly.
    entries.push_back({"ppt/tags/tag1.xml", "<tag1/>"});
    entries.push_back({"ppt/tags/_rels/tag1.xml.rels", rels_xml({{"rId1", custom, "../custom/item3.xml"}})});
    // item1 to item5 exist, so the copies start at item6.
    for (int i = 1; i <= 5; ++i)
        entries.push_back({"ppt/custom/item" + std::to_string(i) + ".xml", "<item" + std::to_string(i) + "/>"});
    // item1 links item5 and item4.
    entries.push_back({"ppt/custom/_rels/item1.xml.rels",
                       rels_xml({{"rId1", custom, "item5.xml"}, {"rId2", custom, "item4.xml"}})});
    // Slide 2 refers to item2, which makes item2 shared.
    set_entry(entries, "ppt/slides/_rels/slide2.xml.rels",
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", custom, "../custom/item2.xml"}}));
    set_slide1_rels({{"rId2", "tags", "../tags/tag1.xml"},
                     {"rId3", custom, "../custom/item5.xml"},  // item1, found later, refers to it too
                     {"rId4", custom, "../custom/item1.xml"},
                     {"rId5", custom, "../custom/item2.xml"},  // slide 2 refers to it too
                     {"rId6", custom, "../custom/item3.xml"}});
    ASSERT_TRUE(run().ok());
    // item3's copy is item6, item5's is item7, item1's is item8 with its relationship part, and
    // item4's is item9; item2 stays shared.
    EXPECT_EQ(new_names(),
              (std::vector<std::string>{"ppt/custom/item6.xml", "ppt/tags/_rels/tag2.xml.rels", "ppt/tags/tag2.xml",
                                        "ppt/custom/item7.xml", "ppt/custom/item9.xml",
                                        "ppt/custom/_rels/item8.xml.rels", "ppt/custom/item8.xml",
                                        "ppt/slides/slide4.xml", "ppt/slides/_rels/slide4.xml.rels"}));
    const PackageContents after = read_package(output());
    EXPECT_EQ(after.at("ppt/slides/_rels/slide4.xml.rels"),
              rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                        {"rId2", "tags", "../tags/tag2.xml"},
                        {"rId3", custom, "../custom/item7.xml"},
                        {"rId4", custom, "../custom/item8.xml"},
                        {"rId5", custom, "../custom/item2.xml"},
                        {"rId6", custom, "../custom/item6.xml"}}));
    EXPECT_EQ(after.at("ppt/tags/_rels/tag2.xml.rels"), rels_xml({{"rId1", custom, "../custom/item6.xml"}}));
    // item1's copy links the copies of item5 and item4.
    EXPECT_EQ(after.at("ppt/custom/_rels/item8.xml.rels"),
              rels_xml({{"rId1", custom, "item7.xml"}, {"rId2", custom, "item9.xml"}}));
    // item9 holds item4's content.
    EXPECT_EQ(after.at("ppt/custom/item9.xml"), "<item4/>");
    EXPECT_NE(after.at("[Content_Types].xml").find(override_xml("/ppt/tags/tag2.xml", pml_type + "tags+xml")),
              std::string::npos);
}

// A package that declares no Default for "rels" gets an Override for every
// relationship part the copy adds.
TEST_F(SlideDuplicate, NewRelationshipPartsAreDeclaredWithoutARelsDefault) {
    // The deck's content types, with the rels Default then removed.
    std::string types = content_types_xml(3);
    const std::string rels_default =
        "<Default Extension=\"rels\" ContentType=\"" + std::string(relationships_content_type) + "\"/>";
    types.erase(types.find(rels_default), rels_default.size());
    set_entry(entries, "[Content_Types].xml", types);
    entries.push_back({"ppt/notesSlides/notesSlide1.xml", "<p:notes " + root_ns + "/>"});
    entries.push_back({"ppt/notesSlides/_rels/notesSlide1.xml.rels", rels_xml({{"rId1", "slide", "../slides/slide1.xml"}})});
    set_slide1_rels({{"rId2", "notesSlide", "../notesSlides/notesSlide1.xml"}});
    ASSERT_TRUE(run().ok());
    const std::string& after = read_package(output()).at("[Content_Types].xml");
    // Both the slide copy's and the notes copy's relationship parts get their own Override.
    for (const char* part : {"/ppt/slides/_rels/slide4.xml.rels", "/ppt/notesSlides/_rels/notesSlide2.xml.rels"})
        EXPECT_NE(after.find(override_xml(part, relationships_content_type)), std::string::npos) << part;
    // No Default for rels is added either.
    EXPECT_EQ(count_of(after, "Extension=\"rels\""), 0u);
}

// rewrite_relationship_targets changes only the targets whose Id is in the map. rId9 matches no
// relationship and is ignored, and the & in the new target is written as &amp;.
TEST(SlideRelationshipTargets, OnlyMappedTargetsChange) {
    const std::string rels = rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                       {"rId2", "chart", "../charts/chart1.xml"}});
    auto result = rewrite_relationship_targets(rels, {{"rId2", "../charts/a&b.xml"}, {"rId9", "x"}});
    ASSERT_TRUE(result.ok()) << failure_text(result);
    EXPECT_EQ(*result, rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                 {"rId2", "chart", "../charts/a&amp;b.xml"}}));
    // An empty map returns the text unchanged.
    EXPECT_EQ(*rewrite_relationship_targets(rels, {}), rels);
}

}  // namespace
}  // namespace zandrel::testing
