// Table frames spliced into slide text, the checks made before any file is
// touched, and one cell's text replaced in a streamed slide.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_test_support.hpp"
#include "slide_test_deck.hpp"
#include "table_cells.hpp"

namespace zandrel {
namespace {

using testing::group_shape;
using testing::rect_shape;
using testing::slide_xml;

// Restarts the search one byte past each hit, so overlapping matches are counted too. For example,
// "aa" occurs twice in "aaa".
std::size_t occurrences(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// ------------------------------------------------------------------ building

TEST(TableFrame, OneCellFrameIsWrittenExactly) {
    // Shape id 4, one row, one column, offset (1,2), extent 30x40, no texts. The id feeds both
    // cNvPr id and the "Table 4" name. The lone column takes the whole width 30 and the lone row
    // the whole height 40. A cell without text still gets one paragraph holding one empty run.
    auto frame = table_frame_xml(4, 1, 1, Rect{1, 2, 30, 40}, {});
    ASSERT_TRUE(frame.ok()) << frame.error().display();
    EXPECT_EQ(*frame,
              "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Table 4\"/><p:cNvGraphicFramePr>"
              "<a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm>"
              "<a:off x=\"1\" y=\"2\"/><a:ext cx=\"30\" cy=\"40\"/></p:xfrm><a:graphic><a:graphicData "
              "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr firstRow=\"1\" "
              "bandRow=\"1\"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr>"
              "<a:tblGrid><a:gridCol w=\"30\"/></a:tblGrid><a:tr h=\"40\"><a:tc><a:txBody><a:bodyPr/><a:lstStyle/>"
              "<a:p><a:r><a:t></a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc></a:tr></a:tbl></a:graphicData>"
              "</a:graphic></p:graphicFrame>");
}

TEST(TableFrame, RemaindersAreDroppedFromColumnsAndRowsButNotFromTheFrame) {
    // Id 2, then 2 rows and 3 columns. Each column is 1000 / 3 = 333 wide and each row is 301 / 2
    // = 150 high, and the remainders are lost. The frame's extent keeps the full 1000 by 301, and
    // 2 x 3 = 6 cells are written.
    auto frame = table_frame_xml(2, 2, 3, Rect{0, 0, 1000, 301}, {});
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(occurrences(*frame, "<a:gridCol w=\"333\"/>"), 3u);
    EXPECT_EQ(occurrences(*frame, "<a:tr h=\"150\">"), 2u);
    EXPECT_EQ(occurrences(*frame, "<a:tc>"), 6u);
    EXPECT_NE(frame->find("<a:ext cx=\"1000\" cy=\"301\"/>"), std::string::npos);
}

TEST(TableFrame, CellTextsFillTheirCellsFirstEntryWinning) {
    // Entries are {row, column, text}. The third entry names cell 1,0 again and is dropped because
    // the first entry for a cell is the one used.
    const std::vector<TableCellText> texts{{1, 0, "two\nlines"}, {0, 1, "a<b"}, {1, 0, "ignored"}};
    auto frame = table_frame_xml(2, 2, 2, Rect{0, 0, 10, 10}, texts);
    ASSERT_TRUE(frame.ok());
    const std::string empty = "<a:p><a:r><a:t></a:t></a:r></a:p>";
    const auto cell = [](std::string_view paragraphs) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + std::string(paragraphs) + "</a:txBody><a:tcPr/></a:tc>";
    };
    // Rows are written in row-major order, each 10 / 2 = 5 high. "a<b" is escaped as a&lt;b. The
    // newline splits "two\nlines" into two paragraphs, each with its own run.
    const std::string rows = "<a:tr h=\"5\">" + cell(empty) + cell("<a:p><a:r><a:t>a&lt;b</a:t></a:r></a:p>") +
                             "</a:tr><a:tr h=\"5\">" +
                             cell("<a:p><a:r><a:t>two</a:t></a:r></a:p><a:p><a:r><a:t>lines</a:t></a:r></a:p>") +
                             cell(empty) + "</a:tr>";
    // The rows must directly follow the grid and close the table, so no other element may come
    // between them.
    EXPECT_NE(frame->find("</a:tblGrid>" + rows + "</a:tbl>"), std::string::npos) << *frame;
    EXPECT_EQ(frame->find("ignored"), std::string::npos);
}

TEST(TableFrame, GoesOnTopOfTheSlideTreeWithTheNextId) {
    // Shape ids 7, 3 and the nested 5 are taken. The new id is one more than the largest, 8, even
    // though the largest sits at top level and the nested 5 is smaller.
    const std::string slide = slide_xml(rect_shape(7) + group_shape(3, rect_shape(5)));
    auto added = add_table_to_slide_xml(slide, 1, 1, Rect{0, 0, 10, 10}, {});
    ASSERT_TRUE(added.ok()) << added.error().display();
    EXPECT_EQ(added->shape_id, 8u);
    auto frame = table_frame_xml(8, 1, 1, Rect{0, 0, 10, 10}, {});
    // The frame is appended as the last child of the shape tree, after the group, and the rest of
    // the slide is left byte for byte.
    EXPECT_EQ(added->xml, slide_xml(rect_shape(7) + group_shape(3, rect_shape(5)) + *frame));
    EXPECT_NE(added->xml.find("name=\"Table 8\""), std::string::npos);

    // Without a closing shape tree tag there is nowhere to append, so the call fails with an input
    // error rather than writing the frame elsewhere.
    auto no_tree = add_table_to_slide_xml("<p:sld xmlns:p=\"x\"><p:cSld/></p:sld>", 1, 1, Rect{}, {});
    ASSERT_FALSE(no_tree.ok());
    EXPECT_EQ(no_tree.error().display(), "invalid input: slide XML is missing </p:spTree>");
}

TEST(TableChecks, RefuseBadSizesCellsAndTexts) {
    struct Case {
        std::uint64_t rows, cols;
        std::vector<TableCellText> texts;
        std::string message;
    };
    // Zero rows or zero columns are refused before the size check. 1001 x 1000 = 1,001,000 cells
    // is too many. A cell row equal to the row count, or a column equal to the column count, is
    // outside because indices start at 0. Text is checked both as UTF-8 and for characters XML
    // forbids, and errors give the code point or byte offset.
    const std::vector<Case> cases{
        {0, 3, {}, "invalid input: table rows and columns must be greater than zero"},
        {3, 0, {}, "invalid input: table rows and columns must be greater than zero"},
        {1001, 1000, {}, "invalid input: table of 1001x1000 cells is too large"},
        // the product wraps to 0 in 64 bits
        {1ull << 32, 1ull << 32, {}, "invalid input: table of 4294967296x4294967296 cells is too large"},
        {2, 3, {{2, 0, "x"}}, "invalid input: table cell 2,0 is outside 2x3 table"},
        {2, 3, {{0, 3, "x"}}, "invalid input: table cell 0,3 is outside 2x3 table"},
        {2, 3, {{0, 0, "bell\x07"}}, "invalid input: text contains a character that XML does not allow: U+0007"},
        {2, 3, {{0, 0, "\xff"}}, "invalid input: text is not valid UTF-8 at byte 0"},
    };
    for (const Case& c : cases) {
        const Status status = check_table_cells(c.rows, c.cols, c.texts);
        ASSERT_FALSE(status.ok()) << c.message;
        EXPECT_EQ(status.error().display(), c.message);
        // table_frame_xml runs the same checks, so any input check_table_cells refuses never
        // yields a frame.
        EXPECT_FALSE(table_frame_xml(1, c.rows, c.cols, Rect{}, c.texts).ok()) << c.message;
    }
    const std::vector<TableCellText> fine{{999, 999, "ok"}};
    // 1000 x 1000 = 1,000,000 cells is at or under the limit, and its last cell, 999,999, counts
    // as inside.
    EXPECT_TRUE(check_table_cells(1000, 1000, fine).ok());
}

TEST(TableCellTextJson, ReadsThreeElementArraysOnly) {
    // Each cell decodes from a three-element array in the order row, column, text. An empty text
    // is accepted.
    const auto cells = Json::parse(R"([[1, 0, "a"], [0, 2, ""]])").get<std::vector<TableCellText>>();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].row, 1u);
    EXPECT_EQ(cells[0].col, 0u);
    EXPECT_EQ(cells[0].text, "a");
    EXPECT_EQ(cells[1].col, 2u);

    // Each entry pairs an input with a fragment of its error. The inputs cover a two-element
    // array, an object, a number as text, a negative row and a fractional column.
    const std::vector<std::pair<std::string, std::string>> refused{
        {R"([[0, 0]])", "an array of 2"},
        {R"([{"row": 0}])", "but is object"},
        {R"([[0, 0, 5]])", "table cell text must be a string, but is 5"},
        {R"([[-1, 0, "a"]])", "table cell row must be an unsigned integer, but is -1"},
        {R"([[0, 1.5, "a"]])", "table cell column must be an unsigned integer, but is 1.5"},
    };
    // A refusal surfaces as a thrown Json::exception. Reaching ADD_FAILURE means the input decoded
    // without error.
    for (const auto& [json, message] : refused) {
        try {
            (void)Json::parse(json).get<std::vector<TableCellText>>();
            ADD_FAILURE() << json << " was accepted";
        } catch (const Json::exception& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

// ----------------------------------------------------------------- replacing

std::string table(std::string_view rows) {
    // A bare frame with an empty grid and no ids or position. This is enough because the
    // replacement only follows tbl, tr and tc elements.
    return "<p:graphicFrame><a:graphic><a:graphicData><a:tbl><a:tblGrid/>" + std::string(rows) +
           "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}
std::string row(std::string_view cells) { return "<a:tr h=\"1\">" + std::string(cells) + "</a:tr>"; }
std::string cell(std::string_view paragraphs) {
    return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + std::string(paragraphs) + "</a:txBody><a:tcPr/></a:tc>";
}
// The text is inserted as given, so callers must pass it already escaped.
std::string text_cell(std::string_view text) { return cell("<a:p><a:r><a:t>" + std::string(text) + "</a:t></a:r></a:p>"); }

// The replacement text "N&1" is always written escaped as N&amp;1.
TEST(TableCellReplace, CellContentsTakeTheText) {
    struct Case {
        const char* what;
        std::string before, after;
    };
    const std::string run = "<a:r><a:t>N&amp;1</a:t></a:r>";
    // The cases show the order of preference. An existing run's properties are kept and the first
    // run receives the text. Later runs and later paragraphs stay, emptied. A paragraph without
    // runs gets a new run whose rPr copies the end mark's attributes and children, placed before
    // the end mark. A missing body is created with bodyPr and lstStyle ahead of tcPr. Self-closing
    // text, paragraph and cell elements are opened up, and their attributes are kept.
    const std::vector<Case> cases{
        {"two runs: the first gets it, the second is emptied",
         cell("<a:p><a:r><a:rPr b=\"1\"/><a:t>old</a:t></a:r><a:r><a:t>more</a:t></a:r></a:p>"),
         cell("<a:p><a:r><a:rPr b=\"1\"/><a:t>N&amp;1</a:t></a:r><a:r><a:t></a:t></a:r></a:p>")},
        {"two paragraphs: the second stays, empty",
         cell("<a:p><a:r><a:t>a</a:t></a:r></a:p><a:p><a:r><a:t>b</a:t></a:r></a:p>"),
         cell("<a:p>" + run + "</a:p><a:p><a:r><a:t></a:t></a:r></a:p>")},
        {"an empty text element", cell("<a:p><a:r><a:t></a:t></a:r></a:p>"), cell("<a:p>" + run + "</a:p>")},
        {"a self-closing text element", cell("<a:p><a:r><a:t/></a:r></a:p>"), cell("<a:p>" + run + "</a:p>")},
        {"an empty paragraph takes the end mark's formatting",
         cell("<a:p><a:pPr algn=\"r\"/><a:endParaRPr lang=\"en-US\" sz=\"1200\"/></a:p>"),
         cell("<a:p><a:pPr algn=\"r\"/><a:r><a:rPr lang=\"en-US\" sz=\"1200\"/><a:t>N&amp;1</a:t></a:r>"
              "<a:endParaRPr lang=\"en-US\" sz=\"1200\"/></a:p>")},
        {"an end mark with children",
         cell("<a:p><a:endParaRPr lang=\"de-DE\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
              "</a:endParaRPr></a:p>"),
         cell("<a:p><a:r><a:rPr lang=\"de-DE\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr>"
              "<a:t>N&amp;1</a:t></a:r><a:endParaRPr lang=\"de-DE\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
              "</a:solidFill></a:endParaRPr></a:p>")},
        {"a paragraph without anything", cell("<a:p></a:p>"), cell("<a:p>" + run + "</a:p>")},
        {"a self-closing paragraph", cell("<a:p/><a:p/>"), cell("<a:p>" + run + "</a:p><a:p/>")},
        {"a body without paragraphs", cell(""), cell("<a:p>" + run + "</a:p>")},
        {"a cell without a body", "<a:tc><a:tcPr/></a:tc>",
         "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run + "</a:p></a:txBody><a:tcPr/></a:tc>"},
        {"a self-closing cell", "<a:tc gridSpan=\"1\"/>",
         "<a:tc gridSpan=\"1\"><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" + run + "</a:p></a:txBody></a:tc>"},
    };
    for (const Case& c : cases) {
        // Table 0, row 0, column 0. count is the number of cells whose text was replaced.
        auto edited = replace_table_cell_text_in_slide(slide_xml(table(row(c.before))), 0, 0, 0, "N&1");
        ASSERT_TRUE(edited.ok()) << c.what << ": " << edited.error().display();
        EXPECT_EQ(edited->count, 1u) << c.what;
        EXPECT_EQ(edited->xml, slide_xml(table(row(c.after)))) << c.what;
    }
}

TEST(TableCellReplace, OtherPrefixesAreFollowed) {
    // The cell's elements use the prefix d, and the new run, rPr and t elements take that same
    // prefix, not a.
    const std::string slide =
        "<p:sld xmlns:p=\"p\" xmlns:d=\"a\"><p:cSld><p:spTree><d:tbl><d:tr><d:tc><d:txBody><d:bodyPr/><d:p>"
        "<d:endParaRPr/></d:p></d:txBody></d:tc></d:tr></d:tbl></p:spTree></p:cSld></p:sld>";
    auto edited = replace_table_cell_text_in_slide(slide, 0, 0, 0, "x");
    ASSERT_TRUE(edited.ok());
    // An empty self-closing end mark becomes an empty self-closing rPr.
    EXPECT_NE(edited->xml.find("<d:p><d:r><d:rPr/><d:t>x</d:t></d:r><d:endParaRPr/></d:p>"), std::string::npos)
        << edited->xml;
}

TEST(TableCellReplace, TablesRowsAndCellsAreCountedInDocumentOrder) {
    // a table in a group, then one on the slide; a merged-away cell and
    // self-closing rows and cells count like the others
    const std::string slide = slide_xml(
        group_shape(3, table(row(text_cell("g00")))) +
        table(row(text_cell("00") + "<a:tc hMerge=\"1\"/>" + text_cell("02")) + "<a:tr/>" +
              row(text_cell("20") + "<a:tc/>" + text_cell("22"))));
    struct Case {
        std::uint64_t table, row, col;
        std::string replaced;  // empty: nothing is
    };
    // The group's table is table 0 because it comes first in the document. The self-closing row is
    // row 1, so the third row is row 2. Indices past the end, the self-closing row that has no
    // cells, and a missing table all succeed with count 0 and unchanged XML, not with an error.
    const std::vector<Case> cases{
        {0, 0, 0, "g00"}, {1, 0, 0, "00"}, {1, 0, 2, "02"}, {1, 2, 0, "20"}, {1, 2, 2, "22"},
        {1, 0, 3, ""},    {1, 1, 0, ""},   {1, 3, 0, ""},   {2, 0, 0, ""},
    };
    for (const Case& c : cases) {
        auto edited = replace_table_cell_text_in_slide(slide, c.table, c.row, c.col, "NEW");
        ASSERT_TRUE(edited.ok()) << edited.error().display();
        if (c.replaced.empty()) {
            EXPECT_EQ(edited->count, 0u);
            EXPECT_EQ(edited->xml, slide);
            continue;
        }
        EXPECT_EQ(edited->count, 1u) << c.replaced;
        // Every cell text in the slide is distinct, so replacing its first occurrence edits
        // exactly the target cell.
        std::string expected = slide;
        const std::string old_text = "<a:t>" + c.replaced + "</a:t>";
        expected.replace(expected.find(old_text), old_text.size(), "<a:t>NEW</a:t>");
        EXPECT_EQ(edited->xml, expected) << c.replaced;
    }
    // the merged-away cell and the self-closing one get a body
    auto merged = replace_table_cell_text_in_slide(slide, 1, 0, 1, "M");
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged->count, 1u);
    EXPECT_NE(merged->xml.find("<a:tc hMerge=\"1\"><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>M</a:t>"),
              std::string::npos);
    auto self_closing = replace_table_cell_text_in_slide(slide, 1, 2, 1, "S");
    ASSERT_TRUE(self_closing.ok());
    EXPECT_EQ(self_closing->count, 1u);
    // Cell 1 of row 2 is the self-closing one just after "20". It is opened and given a body.
    EXPECT_NE(self_closing->xml.find(text_cell("20") + "<a:tc><a:txBody>"), std::string::npos);
}

TEST(TableCellReplace, RefusesMalformedXmlAndForbiddenText) {
    // The table start tag is closed by the slide's end tag, so the stream reader reports an Xml
    // error, not an input error.
    auto malformed = replace_table_cell_text_in_slide("<p:sld><a:tbl></p:sld>", 0, 0, 0, "x");
    ASSERT_FALSE(malformed.ok());
    EXPECT_EQ(malformed.error().kind, ErrorKind::Xml);
    // Text is checked before editing. U+0001 is refused with the same message that
    // check_table_cells uses.
    auto forbidden = replace_table_cell_text_in_slide(slide_xml(table(row(text_cell("a")))), 0, 0, 0, "\x01");
    ASSERT_FALSE(forbidden.ok());
    EXPECT_EQ(forbidden.error().display(), "invalid input: text contains a character that XML does not allow: U+0001");
}

}  // namespace
}  // namespace zandrel
