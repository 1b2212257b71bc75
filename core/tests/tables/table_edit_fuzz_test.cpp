// Random small edits on random small tables: every edit either refuses or
// leaves a rectangular grid, and no attribute value from a file makes any
// edit read or write out of bounds.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_cell_merge.hpp"
#include "table_structure.hpp"
#include "table_style_flags.hpp"
#include "table_test_support.hpp"

namespace zandrel {
namespace {

using testing::grid_problem_of;
using testing::table_frame;
using testing::table_slide;
using testing::TableMerge;
using testing::TableShape;
using testing::text_slide;

// A rectangular table of up to 4 by 4 cells with merges that do not overlap.
TableShape random_shape(std::mt19937_64& random) {
    // Rows and columns are each 1 to 4.
    TableShape shape{1 + random() % 4, 1 + random() % 4, {}};
    std::vector<std::vector<bool>> taken(shape.rows, std::vector<bool>(shape.columns, false));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The extents are drawn from what remains past the anchor, so each block fits. For
        // example, with 4 rows and anchor row 1, rows is 1 to 3.
        TableMerge merge{random() % shape.rows, random() % shape.columns, 0, 0};
        merge.rows = 1 + random() % (shape.rows - merge.row);
        merge.columns = 1 + random() % (shape.columns - merge.column);
        // An attempt overlapping an earlier block is dropped rather than redrawn, so a shape has 0
        // to 3 merges.
        bool free = true;
        for (std::uint64_t r = merge.row; r < merge.row + merge.rows; ++r)
            for (std::uint64_t c = merge.column; c < merge.column + merge.columns; ++c) free = free && !taken[r][c];
        if (!free) continue;
        for (std::uint64_t r = merge.row; r < merge.row + merge.rows; ++r)
            for (std::uint64_t c = merge.column; c < merge.column + merge.columns; ++c) taken[r][c] = true;
        shape.merges.push_back(merge);
    }
    return shape;
}

// One random edit, with indices that now and then fall outside the table.
Result<TableEdit> random_edit(std::mt19937_64& random, std::string_view slide) {
    // Indices run 0 to 5, while fresh tables have at most 4 rows or columns.
    const auto index = [&] { return random() % 6; };
    switch (random() % 6) {
    case 0:
        return insert_table_row_in_slide(slide, 0, index());
    case 1:
        return delete_table_row_in_slide(slide, 0, index());
    case 2:
        return insert_table_column_in_slide(slide, 0, index());
    case 3:
        return delete_table_column_in_slide(slide, 0, index());
    case 4: {
        const std::uint64_t first_row = index(), first_column = index();
        // The last row and last column lie 0 to 2 past the first, so ranges are at most 3x3 and
        // may reach past the table.
        const TableCellRange range{first_row, first_row + random() % 3, first_column, first_column + random() % 3};
        return set_table_cell_merge_in_slide(slide, 0, range, random() % 2 ? "merge" : "split", {"a", "b"});
    }
    default:
        return set_table_style_flags_in_slide(slide, 0, {{"bandRow", random() % 2 == 0}});
    }
}

TEST(TableEditFuzzTest, EditsOnRectangularTablesKeepThemRectangular) {
    // A fixed seed keeps every round reproducible.
    std::mt19937_64 random(20261213);
    std::uint64_t applied = 0;
    for (int round = 0; round < 300; ++round) {
        std::string slide = table_slide(random_shape(random));
        ASSERT_EQ(grid_problem_of(slide), "");
        // Successful edits are chained, with each result becoming the next step's input, so later
        // edits run on tables already edited.
        for (int step = 0; step < 8; ++step) {
            const Result<TableEdit> edit = random_edit(random, slide);
            if (!edit) {
                ASSERT_EQ(edit.error().kind, ErrorKind::InvalidInput) << edit.error().display();
                continue;
            }
            // A failure prints the slide before and after the offending edit.
            ASSERT_EQ(grid_problem_of(edit->xml), "") << "from\n" << slide << "\nto\n" << edit->xml;
            slide = edit->xml;
            ++applied;
        }
    }
    // Enough edits went through for the loop to mean something.
    EXPECT_GT(applied, 600u);
}

TEST(TableEditFuzzTest, AnySpanValuesAreReadSafely) {
    // Span values include empty, non-numeric and signed text, plus 2^64 - 1 and 2^64 - 2, so any
    // sum of spans can overflow 64 bits.
    const std::string spans[] = {"0", "1", "2", "3", "+4", "", "x", "18446744073709551615", "18446744073709551614"};
    const std::string flags[] = {"", " hMerge=\"1\"", " vMerge=\"true\"", " hMerge=\"1\" vMerge=\"1\""};
    std::mt19937_64 random(7);
    for (int round = 0; round < 400; ++round) {
        const std::uint64_t rows = 1 + random() % 3, columns = 1 + random() % 3;
        std::string table = "<a:tbl><a:tblGrid>";
        for (std::uint64_t c = 0; c < columns; ++c) table += "<a:gridCol w=\"5\"/>";
        table += "</a:tblGrid>";
        for (std::uint64_t r = 0; r < rows; ++r) {
            // About one row in eight is self-closing and so has no cells.
            if (random() % 8 == 0) {
                table += "<a:tr h=\"3\"/>";
                continue;
            }
            table += "<a:tr h=\"3\">";
            // Rows may be short or long as well.
            const std::uint64_t cells = columns + random() % 3 - 1;
            for (std::uint64_t c = 0; c < cells; ++c)
                table += "<a:tc rowSpan=\"" + spans[random() % std::size(spans)] + "\" gridSpan=\"" +
                         spans[random() % std::size(spans)] + "\"" + flags[random() % std::size(flags)] +
                         "><a:txBody><a:bodyPr/><a:p/></a:txBody></a:tc>";
            table += "</a:tr>";
        }
        const std::string slide = text_slide(table_frame(table + "</a:tbl>"));
        for (int step = 0; step < 6; ++step) {
            const Result<TableEdit> edit = random_edit(random, slide);
            if (!edit) {
                ASSERT_EQ(edit.error().kind, ErrorKind::InvalidInput) << edit.error().display();
                continue;
            }
            // Whatever was written still reads as a table.
            ASSERT_TRUE(inspect_slide_table(edit->xml, 0).ok());
        }
    }
}

}  // namespace
}  // namespace zandrel
