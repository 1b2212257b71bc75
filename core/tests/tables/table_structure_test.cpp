/*
 * Tests the row and column insert and delete edits on slide tables, and the markup those edits
 * write. Each edit takes slide XML, a table index and a row or column index. It returns either
 * rewritten XML with a count of elements added or removed, or an invalid-input error. The main
 * case table builds 3 by 3 tables with different merges through table_slide and runs each edit
 * through run. It then compares the inspected cells with a table built from expected_shape, which
 * moves the merges the way a correct edit would. Later tests pin copied sizes, frame widths,
 * defaults, self-closing rows, huge spans, refusals and that only the chosen table changes.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_structure.hpp"
#include "table_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;
using testing::grid_problem_of;
using testing::table_frame;
using testing::table_slide;
using testing::TableMerge;
using testing::TableShape;
using testing::text_slide;

// The exact markup written for a new cell under the a prefix: an empty run in a text body followed
// by empty cell properties. Expected strings are built from it, so it must match what
// write_empty_table_cell emits.
constexpr char empty_cell[] =
    "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t></a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";

// Removes the first occurrence of part and returns the rest, so a test can show an edit added
// exactly that piece and left every other byte alone. A missing part fails the test but still
// returns xml unchanged, so the comparison that follows still reports.
std::string without(std::string xml, std::string_view part) {
    const std::size_t at = xml.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos) xml.erase(at, part.size());
    return xml;
}

// ---- the markup written ------------------------------------------------------

TEST(TableMarkupTest, GridColumnCellAndRowAreWrittenCompactly) {
    XmlEventWriter writer;
    // A grid column is written self-closing, with only its width.
    write_grid_column(writer, 914400, DrawingmlTags());
    write_empty_table_cell(writer, DrawingmlTags());
    // Height 370840 with two cells puts both empty cells inside one tr.
    write_empty_table_row(writer, 370840, 2, DrawingmlTags());
    // With zero cells the row is still written as an open and a close tag, not as a self-closing
    // tr.
    write_empty_table_row(writer, 5, 0, DrawingmlTags());
    EXPECT_EQ(writer.buffer(), std::string("<a:gridCol w=\"914400\"/>") + empty_cell + "<a:tr h=\"370840\">" +
                                   empty_cell + empty_cell + "</a:tr><a:tr h=\"5\"></a:tr>");
}

// The slide binds DrawingML to d rather than a, so the copied gridCol and the new cell's txBody
// must use d. The count of 2 is one grid column plus one cell for the single row.
TEST(TableMarkupTest, NewCellsTakeThePrefixTheSlideBindsDrawingmlTo) {
    const std::string slide =
        "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><d:tbl "
        "xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><d:tblGrid><d:gridCol w=\"7\"/>"
        "</d:tblGrid><d:tr h=\"9\"><d:tc/></d:tr></d:tbl></p:sld>";
    const TableEdit edit = edited(insert_table_column_in_slide(slide, 0, 1));
    EXPECT_EQ(edit.count, 2u);
    // The new grid column copies width 7 from column 0.
    EXPECT_NE(edit.xml.find("<d:gridCol w=\"7\"/><d:gridCol w=\"7\"/></d:tblGrid>"), std::string::npos) << edit.xml;
    // The existing self-closing cell is kept as it was, and the new full cell follows it.
    EXPECT_NE(edit.xml.find("<d:tc/><d:tc><d:txBody><d:bodyPr/>"), std::string::npos) << edit.xml;
}

// ---- every edit on every kind of table ---------------------------------------

enum class Edit { InsertRow, DeleteRow, InsertColumn, DeleteColumn };

// 3 by 3 tables: plain; row 0 columns 0-1 merged; rows 0-1 of column 2
// merged; rows 1-2 of columns 0-1 merged.
const TableShape plain{3, 3, {}};
// Each merge reads as top row, left column, rows spanned, columns spanned; {0, 0, 1, 2} is row 0
// across columns 0 and 1.
const TableShape horizontal{3, 3, {{0, 0, 1, 2}}};
const TableShape vertical{3, 3, {{0, 2, 2, 1}}};
const TableShape both{3, 3, {{1, 0, 2, 2}}};

// Every edit targets table 0 of the slide. The final return is reached only for a value outside
// the four enumerators.
Result<TableEdit> run(Edit edit, std::string_view slide, std::uint64_t index) {
    switch (edit) {
    case Edit::InsertRow:
        return insert_table_row_in_slide(slide, 0, index);
    case Edit::DeleteRow:
        return delete_table_row_in_slide(slide, 0, index);
    case Edit::InsertColumn:
        return insert_table_column_in_slide(slide, 0, index);
    case Edit::DeleteColumn:
        return delete_table_column_in_slide(slide, 0, index);
    }
    return ZandrelError::invalid_input("no such edit");
}

// The table the edit should give: the merges moved with the cells.
TableShape expected_shape(TableShape shape, Edit edit, std::uint64_t index) {
    const bool rows = edit == Edit::InsertRow || edit == Edit::DeleteRow;
    const bool insert = edit == Edit::InsertRow || edit == Edit::InsertColumn;
    // A reference into the copy, so the same steps serve rows and columns.
    std::uint64_t& size = rows ? shape.rows : shape.columns;
    size = insert ? size + 1 : size - 1;
    for (TableMerge& merge : shape.merges) {
        std::uint64_t& start = rows ? merge.row : merge.column;
        if (start >= index) start = insert ? start + 1 : start - 1;
    }
    return shape;
}

// Row edits count 1. Column edits count 4: one grid column plus one cell in each of the three
// rows, added or removed.
TEST(TableStructureTest, EditsKeepTheGridAndItsMergesOrRefuse) {
    const struct {
        const char* name;
        const TableShape& shape;
        Edit edit;
        std::uint64_t index;
        // A non-empty error marks a refusal. Inserting row 1 into vertical is refused because its
        // merge covers rows 0 and 1. Row 2 is allowed because the merge ends above it.
        std::uint64_t count;  // 0 when refused
        const char* error;
    } cases[] = {
        {"row at the top", plain, Edit::InsertRow, 0, 1, ""},
        {"row appended", plain, Edit::InsertRow, 3, 1, ""},
        {"row past the end", plain, Edit::InsertRow, 4, 0, "table row index 4 out of range (table has 3 rows)"},
        {"row under a horizontal merge", horizontal, Edit::InsertRow, 1, 1, ""},
        {"row above a vertical merge", vertical, Edit::InsertRow, 0, 1, ""},
        {"row into a vertical merge", vertical, Edit::InsertRow, 1, 0, "cannot insert row 1 through merged cells"},
        {"row below a vertical merge", vertical, Edit::InsertRow, 2, 1, ""},
        {"row into a block", both, Edit::InsertRow, 2, 0, "cannot insert row 2 through merged cells"},
        {"row above a block", both, Edit::InsertRow, 1, 1, ""},
        {"row below a block", both, Edit::InsertRow, 3, 1, ""},
        {"delete a plain row", plain, Edit::DeleteRow, 1, 1, ""},
        {"delete past the end", plain, Edit::DeleteRow, 3, 0, "table row index 3 out of range (table has 3 rows)"},
        {"delete a row with a span", horizontal, Edit::DeleteRow, 0, 0,
         "cannot delete row 0 because it contains merged cells"},
        {"delete a row under a span", horizontal, Edit::DeleteRow, 2, 1, ""},
        {"delete a continued row", vertical, Edit::DeleteRow, 1, 0,
         "cannot delete row 1 because it contains merged cells"},
        {"delete a row after a vertical merge", vertical, Edit::DeleteRow, 2, 1, ""},
        {"delete a block's anchor row", both, Edit::DeleteRow, 1, 0,
         "cannot delete row 1 because it contains merged cells"},
        {"delete the row above a block", both, Edit::DeleteRow, 0, 1, ""},
        {"column at the left", plain, Edit::InsertColumn, 0, 4, ""},
        {"column appended", plain, Edit::InsertColumn, 3, 4, ""},
        {"column past the end", plain, Edit::InsertColumn, 4, 0,
         "table column index 4 out of range (table has 3 columns)"},
        {"column into a horizontal merge", horizontal, Edit::InsertColumn, 1, 0,
         "cannot insert column 1 through merged cells"},
        {"column after a horizontal merge", horizontal, Edit::InsertColumn, 2, 4, ""},
        {"column before a vertical merge", vertical, Edit::InsertColumn, 2, 4, ""},
        {"column into a block", both, Edit::InsertColumn, 1, 0, "cannot insert column 1 through merged cells"},
        {"column before a block", both, Edit::InsertColumn, 0, 4, ""},
        {"delete a plain column", plain, Edit::DeleteColumn, 0, 4, ""},
        {"delete past the last column", plain, Edit::DeleteColumn, 3, 0,
         "table column index 3 out of range (table has 3 columns)"},
        {"delete a spanned column", horizontal, Edit::DeleteColumn, 0, 0,
         "cannot delete column 0 because it contains merged cells at row 0"},
        {"delete the column after a span", horizontal, Edit::DeleteColumn, 2, 4, ""},
        {"delete a vertically merged column", vertical, Edit::DeleteColumn, 2, 0,
         "cannot delete column 2 because it contains merged cells at row 0"},
        {"delete the column beside a vertical merge", vertical, Edit::DeleteColumn, 1, 4, ""},
        {"delete a block's column", both, Edit::DeleteColumn, 1, 0,
         "cannot delete column 1 because it contains merged cells at row 1"},
        {"delete the column beside a block", both, Edit::DeleteColumn, 2, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string slide = table_slide(c.shape);
        const Result<TableEdit> result = run(c.edit, slide, c.index);
        // For refusals only the message is checked, with the category prefix the error text
        // carries.
        if (*c.error) {
            EXPECT_EQ(error_text(result), std::string("invalid input: ") + c.error);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error().display();
        EXPECT_EQ(result->count, c.count);
        // An empty problem string means the grid and the rows still agree after the edit.
        EXPECT_EQ(grid_problem_of(result->xml), "");
        // Comparing inspected cells against a freshly built expected table checks that the merges
        // moved with their cells, not only that the sizes changed.
        const Result<TableInspection> got = inspect_slide_table(result->xml, 0);
        const Result<TableInspection> want =
            inspect_slide_table(table_slide(expected_shape(c.shape, c.edit, c.index)), 0);
        ASSERT_TRUE(got.ok() && want.ok());
        EXPECT_EQ(got->cells, want->cells);
    }
}

// ---- sizes, places and the rest of the slide ---------------------------------

TEST(TableStructureTest, NewRowCopiesTheHeightAboveAndAppendsBeforeTheTableEnd) {
    // Two one-column rows of heights 500 and 700, so which height a new row takes shows where it
    // was copied from.
    const std::string slide = text_slide(table_frame(
        "<a:tbl><a:tblGrid><a:gridCol w=\"10\"/></a:tblGrid><a:tr h=\"500\"><a:tc/></a:tr>"
        "<a:tr h=\"700\"><a:tc/></a:tr></a:tbl>"));
    const std::string row500 = std::string("<a:tr h=\"500\">") + empty_cell + "</a:tr>";
    const std::string row700 = std::string("<a:tr h=\"700\">") + empty_cell + "</a:tr>";
    // At index 0 there is no row above, and the new row takes 500 from row 0.
    const TableEdit top = edited(insert_table_row_in_slide(slide, 0, 0));
    EXPECT_EQ(top.count, 1u);
    // The new row sits right after the grid and before the old first row.
    EXPECT_NE(top.xml.find("<a:tblGrid><a:gridCol w=\"10\"/></a:tblGrid>" + row500 + "<a:tr h=\"500\"><a:tc/>"),
              std::string::npos);
    // Taking the new row out gives back the slide byte for byte.
    EXPECT_EQ(without(top.xml, row500), slide);
    // Appending at index 2 copies 700 from the last row and puts the new row just before </a:tbl>.
    const TableEdit end = edited(insert_table_row_in_slide(slide, 0, 2));
    EXPECT_NE(end.xml.find(row700 + "</a:tbl>"), std::string::npos);
    EXPECT_EQ(without(end.xml, row700), slide);
}

TEST(TableStructureTest, NewColumnCopiesTheWidthToItsLeft) {
    // Four rows and three columns. Columns are 1000 and 1100 wide for indexes 0 and 1.
    const std::string slide = table_slide({4, 3, {}});
    const TableEdit edit = edited(insert_table_column_in_slide(slide, 0, 1));
    // One grid column plus four cells.
    EXPECT_EQ(edit.count, 5u);
    // Inserting at 1 copies column 0's width of 1000.
    EXPECT_NE(edit.xml.find("<a:gridCol w=\"1000\"/><a:gridCol w=\"1000\"/><a:gridCol w=\"1100\"/>"),
              std::string::npos);
    // In row 3 the new empty cell lands between the r3c0 and r3c1 cells.
    EXPECT_NE(edit.xml.find(std::string("r3c0</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>") + empty_cell +
                            "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>r3c1"),
              std::string::npos);
}

TEST(TableStructureTest, AFrameAsWideAsItsGridFollowsColumnEdits) {
    // Columns 1000 and 1100 wide.
    const std::string table = testing::table_xml({2, 2, {}});
    // The frame is 2100 wide, which equals the grid's 1000 plus 1100.
    const std::string fitting = text_slide(table_frame(table, 2100));
    const TableEdit wider = edited(insert_table_column_in_slide(fitting, 0, 2));
    EXPECT_EQ(wider.count, 3u);
    std::string expected = fitting;
    // 9 is the length of cx="2100". Adding a column that copies 1100 makes the grid and frame
    // 3200.
    expected.replace(expected.find("cx=\"2100\""), 9, "cx=\"3200\"");
    expected.insert(expected.find("</a:tblGrid>"), "<a:gridCol w=\"1100\"/>");
    // sizeof empty_cell includes the terminating null, so the +6 moves the search past the
    // inserted cell and its own </a:tr>. This keeps each row from receiving a second cell.
    for (std::size_t at = expected.find("</a:tr>"); at != std::string::npos;
         at = expected.find("</a:tr>", at + sizeof empty_cell + 6))
        expected.insert(at, empty_cell);
    EXPECT_EQ(wider.xml, expected);
    const TableEdit narrower = edited(delete_table_column_in_slide(fitting, 0, 0));
    // Deleting the 1000 column leaves the frame 1100 wide. The height is untouched.
    EXPECT_NE(narrower.xml.find("<a:ext cx=\"1100\" cy=\"1100\"/>"), std::string::npos);
    // A frame of its own size keeps it, and only the frame around the
    // chosen table changes.
    const std::string loose = text_slide(table_frame(table, 5000) + table_frame(table, 2100));
    // Editing table 0 leaves both frame widths as they were: 5000 because it never matched its
    // grid, and 2100 because that table was not chosen.
    const TableEdit first = edited(insert_table_column_in_slide(loose, 0, 0));
    EXPECT_NE(first.xml.find("<a:ext cx=\"5000\" cy=\"1100\"/>"), std::string::npos);
    EXPECT_NE(first.xml.find("<a:ext cx=\"2100\" cy=\"1100\"/>"), std::string::npos);
    const TableEdit second = edited(insert_table_column_in_slide(loose, 1, 0));
    EXPECT_NE(second.xml.find("<a:ext cx=\"5000\" cy=\"1100\"/>"), std::string::npos);
    // Inserting at index 0 copies column 0's 1000, so the matching frame grows from 2100 to 3100.
    EXPECT_NE(second.xml.find("<a:ext cx=\"3100\" cy=\"1100\"/>"), std::string::npos);
    // Row edits leave the width alone.
    EXPECT_EQ(edited(insert_table_row_in_slide(fitting, 0, 0)).xml.find("cx=\"2100\""),
              fitting.find("cx=\"2100\""));
}

TEST(TableStructureTest, TablesWithoutSizesTakeTheDefaults) {
    // An empty grid with no rows, so there is no neighbour to copy a size from.
    const std::string slide = text_slide(table_frame("<a:tbl><a:tblGrid></a:tblGrid></a:tbl>"));
    const TableEdit row = edited(insert_table_row_in_slide(slide, 0, 0));
    // The default height, with no cells because the grid has no columns.
    EXPECT_NE(row.xml.find("<a:tr h=\"370840\"></a:tr></a:tbl>"), std::string::npos);
    const TableEdit column = edited(insert_table_column_in_slide(slide, 0, 0));
    // Only the grid column counts, since there are no rows to give cells to.
    EXPECT_EQ(column.count, 1u);
    EXPECT_NE(column.xml.find("<a:gridCol w=\"2743200\"/></a:tblGrid>"), std::string::npos);
}

TEST(TableStructureTest, DeletionsDropTheWholeRowOrColumn) {
    const std::string slide = table_slide({2, 2, {}});
    const TableEdit row = edited(delete_table_row_in_slide(slide, 0, 0));
    EXPECT_EQ(row.xml.find("r0c"), std::string::npos);
    EXPECT_NE(row.xml.find("r1c0"), std::string::npos);
    const TableEdit column = edited(delete_table_column_in_slide(slide, 0, 1));
    // One grid column plus the two cells of column 1.
    EXPECT_EQ(column.count, 3u);
    EXPECT_EQ(column.xml.find("c1<"), std::string::npos);
    EXPECT_NE(column.xml.find("<a:tblGrid><a:gridCol w=\"1000\"/></a:tblGrid>"), std::string::npos);
    const auto cell = [](std::string_view text) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + std::string(text) +
               "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
    };
    // Removing the 1100 grid column and both c1 cells from the original gives the result exactly,
    // so nothing else moved.
    EXPECT_EQ(without(without(without(slide, "<a:gridCol w=\"1100\"/>"), cell("r0c1")), cell("r1c1")), column.xml);
}

TEST(TableStructureTest, SelfClosingRowsAreRowsWithoutCells) {
    // Row 0 is self-closing: a row with a height and no cells.
    const std::string slide = text_slide(table_frame(
        "<a:tbl><a:tblGrid><a:gridCol w=\"10\"/></a:tblGrid><a:tr h=\"5\"/><a:tr h=\"6\"><a:tc/></a:tr></a:tbl>"));
    const TableEdit dropped = edited(delete_table_row_in_slide(slide, 0, 0));
    // The cell-less row is deleted like any other row and counts as one.
    EXPECT_EQ(dropped.count, 1u);
    EXPECT_EQ(dropped.xml, without(slide, "<a:tr h=\"5\"/>"));
    const TableEdit before = edited(insert_table_row_in_slide(slide, 0, 1));
    // Inserting at 1 copies height 5 from the self-closing row above, but writes a full row with
    // one cell for the one grid column.
    EXPECT_NE(before.xml.find(std::string("<a:tr h=\"5\"/><a:tr h=\"5\">") + empty_cell + "</a:tr><a:tr h=\"6\">"),
              std::string::npos);
    // The empty row gets no cell, so only the grid and the other row count.
    EXPECT_EQ(edited(insert_table_column_in_slide(slide, 0, 1)).count, 2u);
    // Only the second row's cell is looked at for merges.
    EXPECT_EQ(edited(delete_table_column_in_slide(
                         text_slide(table_frame("<a:tbl><a:tblGrid><a:gridCol/><a:gridCol/></a:tblGrid><a:tr/>"
                                                "<a:tr><a:tc/><a:tc/></a:tr></a:tbl>")),
                         0, 1))
                  .count,
              2u);
}

TEST(TableStructureTest, SpansFromTheFileCannotOverflowTheChecks) {
    // A row span of 2^64-1 two rows up still covers the row; a grid span of
    // 2^64-1 covers every later column.
    const std::string huge = "18446744073709551615";
    const std::string slide = text_slide(table_frame(
        "<a:tbl><a:tblGrid><a:gridCol/><a:gridCol/><a:gridCol/></a:tblGrid>"
        "<a:tr><a:tc rowSpan=\"" + huge + "\"/><a:tc gridSpan=\"" + huge + "\"/><a:tc/></a:tr>"
        "<a:tr><a:tc/><a:tc/><a:tc/></a:tr><a:tr><a:tc/><a:tc/><a:tc/></a:tr></a:tbl>"));
    // The row span starts two rows up. Adding it to its start would wrap past 2^64, yet the checks
    // still see row 2 as covered.
    EXPECT_EQ(error_text(insert_table_row_in_slide(slide, 0, 2)),
              "invalid input: cannot insert row 2 through merged cells");
    EXPECT_EQ(error_text(insert_table_column_in_slide(slide, 0, 2)),
              "invalid input: cannot insert column 2 through merged cells");
    // An index of 2^64-1 is reported as out of range instead of wrapping into the table.
    EXPECT_EQ(error_text(insert_table_row_in_slide(slide, 0, std::numeric_limits<std::uint64_t>::max())),
              "invalid input: table row index 18446744073709551615 out of range (table has 3 rows)");
}

TEST(TableStructureTest, RefusalsForTablesThatCannotShrinkOrAreMissing) {
    // A one by one table cannot lose its last row or its last column.
    const std::string single = table_slide({1, 1, {}});
    EXPECT_EQ(error_text(delete_table_row_in_slide(single, 0, 0)),
              "invalid input: cannot delete the only row of a table");
    EXPECT_EQ(error_text(delete_table_column_in_slide(single, 0, 0)),
              "invalid input: cannot delete the only column of a table");
    // Two rows merged in one column; row 1 continues the merge, and deleting it is refused.
    EXPECT_EQ(error_text(delete_table_row_in_slide(table_slide({2, 1, {{0, 0, 2, 1}}}), 0, 1)),
              "invalid input: cannot delete row 1 because it contains merged cells");
    for (const auto& edit : {Edit::InsertRow, Edit::DeleteRow, Edit::InsertColumn, Edit::DeleteColumn}) {
        // A slide with no table reports table 0 missing for every kind of edit.
        EXPECT_EQ(error_text(run(edit, text_slide(""), 0)), "invalid input: table index 0 was not found");
    }
}

TEST(TableStructureTest, OnlyTheChosenTableChanges) {
    const std::string first = testing::table_xml({2, 2, {}});
    // Two identical tables, so a stray change to the first would show up in the string searches.
    const std::string slide = text_slide(table_frame(first) + table_frame(first));
    const TableEdit edit = edited(delete_table_row_in_slide(slide, 1, 0));
    // The first table's markup stays at the same offset, and no second unedited copy remains.
    EXPECT_EQ(edit.xml.find(first), slide.find(first));
    EXPECT_EQ(edit.xml.find(first, slide.find(first) + 1), std::string::npos);
    const Result<TableInspection> second = inspect_slide_table(edit.xml, 1);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->row_count, 1u);
}

}  // namespace
}  // namespace zandrel
