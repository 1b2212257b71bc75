/*
 * Tests apply_edit_batch, which reads a deck archive, applies a list of EditOperations and writes
 * a new archive, returning a summary with counts of edits, replacements and parts. The fixture
 * writes a small deck into a temporary directory: content types, package relationships, a
 * presentation listing the slides, its relationships, one media entry and the slides. Each test
 * then applies a batch and reads parts back from the output. A failure must name the position and
 * kind of its operation and leave no output file behind, while a success must carry untouched
 * entries over with their compressed bytes intact.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edit_batch.hpp"
#include "package_reader.hpp"
#include "slide_test_deck.hpp"
#include "table_test_support.hpp"
#include "test_support.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::compressed_entry_bytes;
using testing::content_of;
using testing::error_text;
using testing::plain_paragraph;
using testing::TempDir;
using testing::text_shape;
using testing::text_slide;

using testing::Rel;
using testing::rels_xml;

// Part names count from 1 while the slide indices of edits count from 0, so slide index 0 is
// slide1.xml. write_deck lists the slides in that same order.
std::string slide_name(int number) { return "ppt/slides/slide" + std::to_string(number) + ".xml"; }

// Slide `number`: one text shape, then `padding` more, so that a deck of
// large slides is edited on several threads.
std::string slide_text(int number, int padding = 0) {
    std::string shapes = text_shape("S", plain_paragraph({"slide " + std::to_string(number)}));
    // Each padding shape adds to the slide's size but holds no text an edit here aims at, since
    // the edits target shape 0.
    for (int i = 0; i < padding; ++i) shapes += text_shape("Pad", plain_paragraph({"padding"}));
    return text_slide(shapes);
}

// A picture using relationship `id`, as a deletion must see it.
std::string picture(std::string_view id) {
    // The r:embed attribute is how a deletion learns which relationship the removed shape used.
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"7\" name=\"P\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
           "<a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:embed=\"" +
           std::string(id) + "\"/></p:blipFill><p:spPr/></p:pic>";
}

// `count` slides listed in part order, slide1 holding `first_slide`.
class EditBatchTest : public ::testing::Test {
protected:
    void write_deck(int count, const std::string& first_slide = {}, const std::string& first_rels = {},
                    int padding = 0) {
        std::string listed;
        std::vector<Rel> presentation_rels;
        for (int i = 1; i <= count; ++i) {
            const std::string id = "rId" + std::to_string(i);
            // Slide i gets the id 255 + i and the relationship rId i, so slide1 is 256/rId1 and
            // slide2 is 257/rId2, which the reorder test searches for.
            listed += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"" + id + "\"/>";
            presentation_rels.push_back({id, "slide", "slides/slide" + std::to_string(i) + ".xml"});
        }
        std::vector<testing::TestEntry> entries = {
            {"[Content_Types].xml", "<Types/>"},
            {"_rels/.rels", rels_xml({{"rId1", "officeDocument", "ppt/presentation.xml"}})},
            {"ppt/presentation.xml", "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldIdLst>" + listed +
                                         "</p:sldIdLst></p:presentation>"},
            {"ppt/_rels/presentation.xml.rels", rels_xml(presentation_rels)},
            {"ppt/media/image1.png", std::string(3000, '\x89')},
        };
        for (int i = 1; i <= count; ++i)
            entries.push_back({slide_name(i), i == 1 && !first_slide.empty() ? first_slide : slide_text(i, padding)});
        // slide1 gets a relationships part only when one is given, so most decks have exactly five
        // fixed entries plus their slides.
        if (!first_rels.empty()) entries.push_back({"ppt/slides/_rels/slide1.xml.rels", first_rels});
        testing::write_test_archive(input, entries);
    }

    Result<EditBatchSummary> apply(const std::vector<EditOperation>& operations) {
        // Every call writes the same output path, so tests that apply more than once remove the
        // output in between. Without that, the checks that a failure wrote nothing would see the
        // earlier file.
        return apply_edit_batch(input, output, operations);
    }

    std::string output_part(std::string_view name) {
        // The output is reopened on every call. If it cannot be opened, the failure is recorded
        // and the part reads as empty.
        Result<ZipReader> reader = ZipReader::open(output);
        EXPECT_TRUE(reader.ok());
        return reader.ok() ? content_of(*reader, name) : "";
    }

    TempDir dir;
    std::string input = dir.file("in.pptx");
    std::string output = dir.file("out/out.pptx");
};

EditOperation set_text(std::uint64_t slide, std::string text) {
    // The replacement lands in shape 0, the one shape slide_text gives a slide.
    return {edits::SetShapeText{.slide_index = slide, .shape_index = 0, .replacement = std::move(text)}};
}

EditOperation bad_line_break(std::uint64_t slide) {
    // Run slot 9 lies beyond the one-run paragraph of a default slide, so this edit fails only
    // when its slide is actually edited, which lets a test place a failure on a chosen slide.
    return {edits::InsertParagraphLineBreak{.slide_index = slide, .shape_index = 0, .paragraph_index = 0, .run_slot = 9}};
}

EditOperation reorder(std::vector<std::uint64_t> order) { return {edits::ReorderSlides{std::move(order)}}; }

TEST_F(EditBatchTest, FailuresNameTheOperationAndWriteNothing) {
    write_deck(11);
    struct Case {
        const char* what;
        std::vector<EditOperation> operations;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"slide indices are checked before any slide is edited",
         {bad_line_break(0), set_text(99, "x")},
         "invalid input: edit 1 (set_shape_text): slide index 99 was not found"},
        {"a second reorder",
         {reorder({0}), set_text(0, "x"), reorder({0})},
         "invalid input: edit 2 (reorder_slides): edit batch contains more than one slide reorder"},
        // slide10.xml sorts before slide2.xml, so its failure is met first
        {"slides are edited in byte order of their part names",
         {bad_line_break(1), bad_line_break(9)},
         "invalid input: edit 1 (insert_paragraph_line_break): run slot out of range"},
        {"a reorder that is no permutation",
         {set_text(0, "x"), reorder({0, 0})},
         "invalid input: edit 1 (reorder_slides): slide order has 2 entries for 11 slides"},
        {"caller text", {set_text(3, "bell \x07")}, "invalid input: edit 0 (set_shape_text): text contains"},
    };
    for (const Case& c : cases) {
        // Only the start of each message is compared, so the text after the control-character
        // complaint is left open.
        const std::string error = error_text(apply(c.operations));
        EXPECT_TRUE(error.starts_with(c.message)) << c.what << ": " << error;
        // No case may leave an output file, whether it fails while checking indices, while
        // checking the reorder or while editing a slide.
        EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
    }
    // with slide10 fixed, the failure on slide2 is the one left
    EXPECT_EQ(error_text(apply({bad_line_break(1), set_text(9, "ok")})),
              "invalid input: edit 0 (insert_paragraph_line_break): run slot out of range");
}

TEST_F(EditBatchTest, LargeBatchesReportTheFirstFailureInPartNameOrder) {
    write_deck(40, {}, {}, 200);  // about 40 KiB a slide: worth a second thread
    std::vector<EditOperation> operations;
    // These are edits 0 to 39, one for each slide, in slide order.
    for (std::uint64_t slide = 0; slide < 40; ++slide) operations.push_back(set_text(slide, "s" + std::to_string(slide)));
    ASSERT_TRUE(apply(operations).ok());
    for (std::uint64_t slide = 0; slide < 40; ++slide)
        EXPECT_NE(output_part(slide_name(static_cast<int>(slide) + 1)).find(">s" + std::to_string(slide) + "<"),
                  std::string::npos);
    // The output is removed so that the failing run below has to leave no file of its own.
    std::filesystem::remove(output);
    // slide40.xml sorts before slide5.xml, slide1x.xml before both
    operations.push_back(bad_line_break(39));
    operations.push_back(bad_line_break(4));
    operations.push_back(bad_line_break(12));
    EXPECT_EQ(error_text(apply(operations)),
              "invalid input: edit 42 (insert_paragraph_line_break): run slot out of range");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(EditBatchTest, SlideIndicesNameTheOrderBeforeTheReorder) {
    write_deck(3);
    // Index 0 still means the first slide as listed before the reorder, so the text lands in
    // slide1.xml even though the reorder moves that slide to second place.
    Result<EditBatchSummary> summary = apply({reorder({1, 0, 2}), set_text(0, "first before")});
    ASSERT_TRUE(summary.ok()) << summary.error().display();
    EXPECT_EQ(summary->edits, 2u);
    EXPECT_EQ(summary->replacements, 2u);  // one paragraph replaced, the order changed
    EXPECT_NE(output_part(slide_name(1)).find("first before"), std::string::npos);
    // After the reorder the list starts with 257/rId2, the old second slide, followed by 256.
    EXPECT_NE(output_part("ppt/presentation.xml").find("<p:sldId id=\"257\" r:id=\"rId2\"/><p:sldId id=\"256\""),
              std::string::npos);
}

TEST_F(EditBatchTest, IdentityReorderChangesNothingAndCountsNothing) {
    write_deck(2);
    Result<EditBatchSummary> summary = apply({reorder({0, 1})});
    ASSERT_TRUE(summary.ok()) << summary.error().display();
    EXPECT_EQ(summary->replacements, 0u);
    Result<ZipReader> in = ZipReader::open(input);
    ASSERT_TRUE(in.ok());
    // An order equal to the current one leaves the presentation part byte for byte as it was.
    EXPECT_EQ(output_part("ppt/presentation.xml"), content_of(*in, "ppt/presentation.xml"));
}

TEST_F(EditBatchTest, EmptyBatchCopiesEveryEntryRaw) {
    write_deck(2);
    Result<EditBatchSummary> summary = apply({});
    ASSERT_TRUE(summary.ok()) << summary.error().display();
    EXPECT_EQ(summary->edits, 0u);
    EXPECT_EQ(summary->replacements, 0u);
    // Seven parts: the five fixed entries plus two slides.
    EXPECT_EQ(summary->part_count, 7u);
    // With no edits, the whole output file matches the input byte for byte.
    EXPECT_EQ(testing::read_file(output), testing::read_file(input));
}

TEST_F(EditBatchTest, UntouchedEntriesKeepTheirCompressedBytes) {
    write_deck(3);
    // Slide index 1 is slide2.xml, the one entry skipped when the compressed bytes are compared.
    ASSERT_TRUE(apply({set_text(1, "new")}).ok());
    Result<ZipReader> in = ZipReader::open(input);
    Result<ZipReader> out = ZipReader::open(output);
    ASSERT_TRUE(in.ok() && out.ok());
    // The entries are compared position by position, so the output must keep the input's entry
    // order.
    ASSERT_EQ(in->entry_count(), out->entry_count());
    for (std::size_t i = 0; i < in->entry_count(); ++i) {
        if (in->entry(i).name == slide_name(2)) continue;
        EXPECT_EQ(compressed_entry_bytes(*in, i), compressed_entry_bytes(*out, i)) << in->entry(i).name;
    }
    EXPECT_NE(content_of(*out, slide_name(2)).find(">new<"), std::string::npos);
}

TEST_F(EditBatchTest, CellEditsOfOneRunNameDifferentCells) {
    write_deck(1, testing::table_slide({}));
    const auto cell = [](std::uint64_t row, std::uint64_t col, std::string text) {
        return EditOperation{edits::ReplaceTableCellText{.slide_index = 0, .table_index = 0, .row_index = row,
                                                         .col_index = col, .replacement = std::move(text)}};
    };
    Result<EditBatchSummary> summary =
        apply({cell(0, 0, "first"), cell(1, 1, "other"), cell(0, 0, "third"), cell(5, 5, "nowhere")});
    ASSERT_TRUE(summary.ok()) << summary.error().display();
    // Four edits give three replacements, so the (5, 5) edit changes nothing and still raises no
    // error.
    EXPECT_EQ(summary->replacements, 3u);
    const std::string slide = output_part(slide_name(1));
    EXPECT_NE(slide.find("<a:t>third</a:t>"), std::string::npos);
    EXPECT_EQ(slide.find(">first<"), std::string::npos);
    EXPECT_NE(slide.find("<a:t>other</a:t>"), std::string::npos);
}

TEST_F(EditBatchTest, FormattingEditsOfOneRunMergeAndAFailureNamesItsOperation) {
    write_deck(1);
    const auto format = [](std::optional<bool> bold, std::optional<bool> italic, std::optional<std::string> color) {
        edits::SetTextRunFormatting edit;
        // Each set_ flag follows whether a value was given, so an edit changes only the properties
        // it names.
        edit.set_bold = bold.has_value();
        edit.bold = bold;
        edit.set_italic = italic.has_value();
        edit.italic = italic;
        edit.set_color = color.has_value();
        edit.color = color;
        return EditOperation{edit};
    };
    // Both edits target run 0 of slide 0 and are merged, so the output carries both b and i.
    Result<EditBatchSummary> summary = apply({format(true, std::nullopt, std::nullopt), format(std::nullopt, true, std::nullopt)});
    ASSERT_TRUE(summary.ok()) << summary.error().display();
    EXPECT_EQ(summary->replacements, 2u);
    const std::string slide = output_part(slide_name(1));
    EXPECT_NE(slide.find("b=\"1\""), std::string::npos);
    EXPECT_NE(slide.find("i=\"1\""), std::string::npos);

    std::filesystem::remove(output);
    // The color holds a control byte, and the error names edit 1 even though it was merged with
    // edit 0.
    EXPECT_TRUE(error_text(apply({format(true, std::nullopt, std::nullopt), format(std::nullopt, std::nullopt, "FF\x01")}))
                    .starts_with("invalid input: edit 1 (set_text_run_formatting): text contains"));
}

TEST_F(EditBatchTest, DeletionRemovesRelationshipsNoLongerUsed) {
    const std::string rels =
        rels_xml({{"rId7", "image", "../media/image1.png"}, {"rId8", "image", "../media/image1.png"}});
    // rId7 is used twice, rId8 once
    write_deck(1, text_slide(picture("rId7") + picture("rId7") + picture("rId8")), rels);
    const auto remove = [](std::uint64_t index) {
        return EditOperation{edits::DeleteShape{.slide_index = 0, .shape_index = index}};
    };
    // Shape 2 is the rId8 picture and shape 0 is one rId7 picture.
    Result<EditBatchSummary> summary = apply({remove(2), remove(0)});
    ASSERT_TRUE(summary.ok()) << summary.error().display();
    // rId8 loses its only user and is removed. rId7 still has a picture, so it stays, and so does
    // the media entry it points to.
    EXPECT_EQ(summary->replacements, 3u);  // two shapes, one relationship
    const std::string kept = output_part("ppt/slides/_rels/slide1.xml.rels");
    EXPECT_NE(kept.find("rId7"), std::string::npos);
    EXPECT_EQ(kept.find("rId8"), std::string::npos);
    EXPECT_FALSE(output_part("ppt/media/image1.png").empty());

    std::filesystem::remove(output);
    // The second remove(1) is refused rather than taking the next shape, so indices name shapes as
    // they stood before the batch.
    EXPECT_EQ(error_text(apply({remove(1), remove(1)})),
              "invalid input: edit 1 (delete_shape): shape index 1 is deleted more than once");
    // The slide holds shapes 0 to 2, so index 3 names none.
    EXPECT_EQ(error_text(apply({remove(0), remove(3)})),
              "invalid input: edit 1 (delete_shape): shape index 3 was not found");
}

}  // namespace
}  // namespace zandrel
