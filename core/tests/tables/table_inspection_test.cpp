/*
 * Tests for reading a table back out of slide text without changing it. extract_cell_merge_flags
 * takes the start-tag event of one cell and gives its row span, grid span and the two merge flags
 * as the cell writes them. inspect_slide_table finds the table with the given index in document
 * order, including tables inside groups, and reports grid column widths, row heights, the row and
 * grid column counts, and one list of cell flags per row. grid_problem_of, from the test support,
 * checks whether those flags make a rectangular grid. An empty result means the grid is
 * rectangular.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "table_inspection.hpp"
#include "table_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;
using testing::table_frame;
using testing::table_slide;
using testing::table_xml;
using testing::text_slide;

// Reads only the first event. A failed read is recorded as a test failure, and a default event is
// returned so the loop goes on.
XmlEvent first_event(std::string_view xml) {
    XmlStreamReader reader(xml);
    Result<XmlEvent> event = reader.next();
    EXPECT_TRUE(event.ok());
    return event.ok() ? *event : XmlEvent{};
}

TEST(CellMergeFlagsTest, ReadsSpansAndFlagsAsTheCellStatesThem) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Spans are unsigned decimal and may start with '+'. "0" stays 0. Empty, non-numeric, negative
    // and overflowing values (2^64 and above) fall back to 1. A flag is set only by exactly "1" or
    // "true". A prefixed a:vMerge is not read. Of two hMerge attributes, the first one decides.
    const struct {
        const char* tag;
        CellMergeFlags expected;
    } cases[] = {
        {"<a:tc>", {1, 1, false, false}},
        {"<a:tc/>", {1, 1, false, false}},
        {"<a:tc rowSpan=\"3\" gridSpan=\"+2\"/>", {3, 2, false, false}},
        {"<a:tc rowSpan=\"0\" gridSpan=\"\">", {0, 1, false, false}},
        {"<a:tc rowSpan=\"x\" gridSpan=\"-2\">", {1, 1, false, false}},
        {"<a:tc rowSpan=\"18446744073709551615\">", {max, 1, false, false}},
        {"<a:tc rowSpan=\"18446744073709551616\">", {1, 1, false, false}},
        {"<a:tc vMerge=\"1\" hMerge=\"true\">", {1, 1, true, true}},
        {"<a:tc vMerge=\"0\" hMerge=\"TRUE\">", {1, 1, false, false}},
        {"<a:tc a:vMerge=\"1\" hMerge=\"1\" hMerge=\"0\">", {1, 1, false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_cell_merge_flags(first_event(c.tag)), c.expected) << c.tag;
}

TEST(InspectSlideTableTest, ReadsWidthsHeightsAndCellsOfTheChosenTable) {
    // Three rows and two columns, with the anchor at 0,0 spanning 2 rows and 1 column. That makes
    // cell 1,0 a vMerge continuation.
    const std::string second = table_xml({3, 2, {{0, 0, 2, 1}}});
    const std::string slide =
        text_slide(table_frame(table_xml({1, 1, {}})) + "<p:grpSp>" + table_frame(second) + "</p:grpSp>");
    const Result<TableInspection> table = inspect_slide_table(slide, 1);
    ASSERT_TRUE(table.ok()) << table.error().display();
    // These are the widths and heights table_xml writes for two columns and three rows.
    EXPECT_EQ(table->grid_column_widths, (std::vector<std::uint64_t>{1000, 1100}));
    EXPECT_EQ(table->row_heights, (std::vector<std::uint64_t>{500, 600, 700}));
    EXPECT_EQ(table->grid_column_count, 2u);
    EXPECT_EQ(table->row_count, 3u);
    ASSERT_EQ(table->cells.size(), 3u);
    EXPECT_EQ(table->cells[0][0], (CellMergeFlags{2, 1, false, false}));
    EXPECT_EQ(table->cells[1][0], (CellMergeFlags{1, 1, true, false}));
    EXPECT_EQ(table->cells[2].size(), 2u);
    // The slide holds only tables 0 and 1, so index 2 is an input error, not an empty result.
    EXPECT_EQ(error_text(inspect_slide_table(slide, 2)), "invalid input: table index 2 was not found");
}

TEST(InspectSlideTableTest, OddRowsAndSizesReadSafely) {
    // A self-closing row is a row without cells; a cell of a nested element
    // and sizes that are no numbers do not count.
    const std::string slide = text_slide(table_frame(
        "<a:tbl><a:tblGrid><a:gridCol/><a:gridCol w=\"wide\"></a:gridCol></a:tblGrid><a:tr/>"
        "<a:tr h=\"-1\"><a:tc/><a:extLst><a:tc/></a:extLst><a:tc rowSpan=\"2\"></a:tc></a:tr></a:tbl>"));
    const Result<TableInspection> table = inspect_slide_table(slide, 0);
    ASSERT_TRUE(table.ok()) << table.error().display();
    // A gridCol without a width and one whose width is not a number both read as 0. Heights are
    // likewise 0 for the self-closing row and for "-1".
    EXPECT_EQ(table->grid_column_widths, (std::vector<std::uint64_t>{0, 0}));
    EXPECT_EQ(table->row_heights, (std::vector<std::uint64_t>{0, 0}));
    ASSERT_EQ(table->cells.size(), 2u);
    EXPECT_TRUE(table->cells[0].empty());
    // Only the two direct cells of the second row count. The one inside extLst is skipped.
    EXPECT_EQ(table->cells[1].size(), 2u);
    EXPECT_EQ(table->cells[1][1].row_span, 2u);
}

TEST(InspectSlideTableTest, MalformedSlideIsAnXmlError) {
    const std::string slide = text_slide(table_frame("<a:tbl><a:tr></a:tc></a:tbl>"));
    // rfind with position 0 checks that the message starts with this prefix.
    EXPECT_EQ(error_text(inspect_slide_table(slide, 0)).rfind("xml error: mismatched end tag", 0), 0u);
}

TEST(TableGridCheckTest, TellsRectangularGridsFromBrokenOnes) {
    using testing::grid_problem_of;
    // A 2x2 block at 0,0 and a 1x2 block in row 2 from column 1 together fill all 3x3 slots.
    EXPECT_EQ(grid_problem_of(table_slide({3, 3, {{0, 0, 2, 2}, {2, 1, 1, 2}}})), "");
    const std::string two_columns = "<a:tbl><a:tblGrid><a:gridCol/><a:gridCol/></a:tblGrid>";
    // A span with no cell to cover, a row span over a cell that does not
    // continue it, a continuation cell without an anchor.
    EXPECT_NE(grid_problem_of(text_slide(table_frame(two_columns + "<a:tr><a:tc gridSpan=\"2\"/></a:tr></a:tbl>"))),
              "");
    EXPECT_NE(grid_problem_of(text_slide(table_frame("<a:tbl><a:tblGrid><a:gridCol/></a:tblGrid><a:tr>"
                                                     "<a:tc rowSpan=\"2\"/></a:tr><a:tr><a:tc/></a:tr></a:tbl>"))),
              "");
    // The second cell says it continues a horizontal merge, but the first cell has no gridSpan to
    // anchor it.
    EXPECT_NE(grid_problem_of(text_slide(table_frame(two_columns + "<a:tr><a:tc/><a:tc hMerge=\"1\"/></a:tr>"
                                                                   "</a:tbl>"))),
              "");
}

}  // namespace
}  // namespace zandrel
