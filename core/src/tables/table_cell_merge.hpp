// Merging and splitting a rectangle of cells in one table of a slide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"
#include "table_stream.hpp"

namespace zandrel {

enum class TableCellMergeKind { Merge, Split };

// Rows and grid columns, bounds included.
struct TableCellRange {
    std::uint64_t first_row = 0;
    std::uint64_t last_row = 0;
    std::uint64_t first_column = 0;
    std::uint64_t last_column = 0;
};

// An attribute to set, or to remove when the value is absent.
using TableAttributeChange = std::pair<std::string_view, std::optional<std::string>>;

// The merge attributes of the cell at (`row`, `column`) inside `range`, in
// the order rowSpan, gridSpan, hMerge, vMerge. Merging gives the anchor (the
// first cell) the spans (each only when above 1), the rest of the first row
// the row span and hMerge "1", the rest of the first column the grid span and
// vMerge "1", every other cell hMerge and vMerge "1". Splitting removes all
// four. A span too large to count saturates.
std::array<TableAttributeChange, 4> table_cell_merge_attributes(TableCellMergeKind kind, std::uint64_t row,
                                                                std::uint64_t column, const TableCellRange& range);

// Merges ("merge") or splits ("split") the cells of `range`: each cell's
// `tc` tag gets `table_cell_merge_attributes` (count 1 per cell). Merging
// also replaces the texts: the anchor's body gets one paragraph per entry of
// `paragraphs` (one empty paragraph for none), every other cell's body one
// empty paragraph (count: the paragraphs each body lost, at least 1).
// Splitting leaves the texts alone. A table that is not there leaves the
// slide unchanged with count 0.
// Errors (InvalidInput), checked in this order: "table merge range is
// invalid: {detail}" when a last row or column is before its first; "unknown
// table cell merge edit: {kind}"; those of `check_xml_text` for a paragraph;
// "table merge range is invalid: {detail}"
// when the range reaches beyond the table's rows or grid columns, or a merged
// cell lies partly inside and partly outside it. Xml for malformed XML;
// XmlText when a text body ends early.
Result<TableEdit> set_table_cell_merge_in_slide(std::string_view slide, std::uint64_t table_index,
                                                const TableCellRange& range, std::string_view kind,
                                                const std::vector<std::string>& paragraphs);

}  // namespace zandrel
