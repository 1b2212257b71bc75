// Row and column edits of one table in a slide, and the table markup they
// write. Each edit inspects the table first and refuses, rather than writes,
// anything that would cut through merged cells, so a rectangular grid stays
// rectangular. Edits stream the slide (every other event is written back
// unchanged) and return the new XML with the number of elements written or
// dropped.
//
// Errors shared by all four edits: InvalidInput "table index {} was not
// found"; Xml for malformed XML.
#pragma once

#include <cstdint>
#include <string_view>

#include "drawingml_tags.hpp"
#include "result.hpp"
#include "table_stream.hpp"
#include "xml_event_writer.hpp"

namespace zandrel {

inline constexpr std::uint64_t default_table_row_height = 370840;
inline constexpr std::uint64_t default_table_column_width = 2743200;

// <a:gridCol w="{width}"/>
void write_grid_column(XmlEventWriter& writer, std::uint64_t width, const DrawingmlTags& tags);
// <a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t></a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>
void write_empty_table_cell(XmlEventWriter& writer, const DrawingmlTags& tags);
// <a:tr h="{height}">, `cells` empty cells, </a:tr>
void write_empty_table_row(XmlEventWriter& writer, std::uint64_t height, std::uint64_t cells,
                           const DrawingmlTags& tags);

// An empty row at `row_index` (the row count appends), as high as the row
// above it (the first row at index 0; 370840 in a table without rows), with
// one cell per grid column. Errors: "table row index {} out of range (table
// has {} rows)"; "cannot insert row {} through merged cells" when the row at
// that index continues a vertical merge or a row span from above covers it.
Result<TableEdit> insert_table_row_in_slide(std::string_view slide, std::uint64_t table_index,
                                            std::uint64_t row_index);

// Drops the row at `row_index`. Errors: "cannot delete the only row of a
// table"; "table row index {} out of range (table has {} rows)"; "cannot
// delete row {} because it contains merged cells" when any of its cells
// spans or continues a merge.
Result<TableEdit> delete_table_row_in_slide(std::string_view slide, std::uint64_t table_index,
                                            std::uint64_t row_index);

// A grid column and an empty cell in every row at `column_index` (the grid
// column count appends), as wide as the column to its left (the first column
// at index 0; 2743200 in a table without columns). A row with fewer cells
// than the index gets none. A graphic frame exactly as wide as the grid
// (`a:ext cx` of its `p:xfrm`) is widened with it; any other is left alone.
// Errors: "table column index {} out of range (table has {} columns)";
// "cannot insert column {} through merged cells" when a grid span crosses
// the index or a cell there continues a horizontal merge.
Result<TableEdit> insert_table_column_in_slide(std::string_view slide, std::uint64_t table_index,
                                               std::uint64_t column_index);

// Drops the grid column and every row's cell at `column_index`, narrowing a
// graphic frame exactly as wide as the grid with it. Errors:
// "cannot delete the only column of a table"; "table column index {} out of
// range (table has {} columns)"; "cannot delete column {} because it
// contains merged cells at row {}" for the first row whose cell there spans
// or continues a merge.
Result<TableEdit> delete_table_column_in_slide(std::string_view slide, std::uint64_t table_index,
                                               std::uint64_t column_index);

}  // namespace zandrel
