// Tables for the table structure tests: slides holding DrawingML tables with
// given merges, and the check that a table's grid is rectangular.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_inspection.hpp"
#include "table_stream.hpp"
#include "text_test_support.hpp"

namespace zandrel::testing {

// A merged rectangle: anchor row and column, and its spans.
struct TableMerge {
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    std::uint64_t rows = 1;
    std::uint64_t columns = 1;
};

struct TableShape {
    std::uint64_t rows = 2;
    std::uint64_t columns = 2;
    std::vector<TableMerge> merges;
};

// The `a:tbl` of `shape`: rows 500 + 100 * r high, columns 1000 + 100 * c
// wide, cell (r, c) holding the text "r{r}c{c}", merged cells marked as
// PowerPoint marks them.
inline std::string table_xml(const TableShape& shape) {
    std::string xml = "<a:tbl><a:tblPr firstRow=\"1\" bandRow=\"1\"/><a:tblGrid>";
    for (std::uint64_t c = 0; c < shape.columns; ++c)
        xml += "<a:gridCol w=\"" + std::to_string(1000 + 100 * c) + "\"/>";
    xml += "</a:tblGrid>";
    for (std::uint64_t r = 0; r < shape.rows; ++r) {
        xml += "<a:tr h=\"" + std::to_string(500 + 100 * r) + "\">";
        for (std::uint64_t c = 0; c < shape.columns; ++c) {
            std::string attributes;
            for (const TableMerge& merge : shape.merges) {
                if (r < merge.row || r >= merge.row + merge.rows || c < merge.column ||
                    c >= merge.column + merge.columns)
                    continue;
                if (r == merge.row && merge.rows > 1) attributes += " rowSpan=\"" + std::to_string(merge.rows) + "\"";
                if (c == merge.column && merge.columns > 1)
                    attributes += " gridSpan=\"" + std::to_string(merge.columns) + "\"";
                if (c > merge.column) attributes += " hMerge=\"1\"";
                if (r > merge.row) attributes += " vMerge=\"1\"";
            }
            xml += "<a:tc" + attributes + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>r" + std::to_string(r) +
                   "c" + std::to_string(c) + "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
        }
        xml += "</a:tr>";
    }
    return xml + "</a:tbl>";
}

// A graphic frame `cx` wide holding `table` (markup of an `a:tbl`).
inline std::string table_frame(std::string_view table, std::uint64_t cx = 9144000) {
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"Table\"/><p:cNvGraphicFramePr/>"
           "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"1100\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">" +
           std::string(table) + "</a:graphicData></a:graphic></p:graphicFrame>";
}

inline std::string table_slide(const TableShape& shape) { return text_slide(table_frame(table_xml(shape))); }

// Why the grid is not rectangular, or nullopt: every row has one cell per
// grid column, every anchor's spans stay inside the table and overlap no
// other, and continuation cells (hMerge right of an anchor's first column,
// vMerge below its first row) are exactly the cells its spans cover.
inline std::optional<std::string> table_grid_problem(const TableInspection& table) {
    const std::uint64_t rows = table.row_count;
    const std::uint64_t columns = table.grid_column_count;
    if (table.cells.size() != rows) return "rows and cell lists differ";
    for (std::uint64_t r = 0; r < rows; ++r)
        if (table.cells[r].size() != columns)
            return "row " + std::to_string(r) + " has " + std::to_string(table.cells[r].size()) + " cells";
    std::vector<std::vector<bool>> owned(rows, std::vector<bool>(columns, false));
    for (std::uint64_t r = 0; r < rows; ++r)
        for (std::uint64_t c = 0; c < columns; ++c) {
            const CellMergeFlags& anchor = table.cells[r][c];
            if (anchor.h_merge || anchor.v_merge) continue;
            const std::uint64_t row_span = std::max<std::uint64_t>(anchor.row_span, 1);
            const std::uint64_t grid_span = std::max<std::uint64_t>(anchor.grid_span, 1);
            if (row_span > rows - r || grid_span > columns - c)
                return "cell " + std::to_string(r) + "," + std::to_string(c) + " spans beyond the table";
            for (std::uint64_t i = r; i < r + row_span; ++i)
                for (std::uint64_t j = c; j < c + grid_span; ++j) {
                    if (owned[i][j]) return "cell " + std::to_string(i) + "," + std::to_string(j) + " is covered twice";
                    owned[i][j] = true;
                    const CellMergeFlags& cell = table.cells[i][j];
                    if (cell.h_merge != (j > c) || cell.v_merge != (i > r))
                        return "cell " + std::to_string(i) + "," + std::to_string(j) + " has the wrong merge flags";
                }
        }
    for (std::uint64_t r = 0; r < rows; ++r)
        for (std::uint64_t c = 0; c < columns; ++c)
            if (!owned[r][c]) return "cell " + std::to_string(r) + "," + std::to_string(c) + " continues no merge";
    return std::nullopt;
}

// The problem of the first table of `slide` after an edit ("" when rectangular).
inline std::string grid_problem_of(std::string_view slide, std::uint64_t table_index = 0) {
    const Result<TableInspection> table = inspect_slide_table(slide, table_index);
    if (!table) return table.error().display();
    return table_grid_problem(*table).value_or("");
}

inline TableEdit edited(const Result<TableEdit>& result) {
    EXPECT_TRUE(result.ok()) << result.error().display();
    return result.ok() ? result.value() : TableEdit{};
}

}  // namespace zandrel::testing
