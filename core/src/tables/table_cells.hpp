// The slide-text side of the table edits: a new table frame spliced into a
// slide's tree, and one cell's text replaced while the slide is streamed.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "json_output.hpp"
#include "result.hpp"
#include "shape_arguments.hpp"
#include "shape_splice.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

// The text of one cell of a new table. Several entries may name one cell: the
// first wins.
struct TableCellText {
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    std::string text;
};

// Reads [row, column, text]; anything else throws nlohmann's errors with a
// text that says what is wrong.
void from_json(const Json& json, TableCellText& cell);

// The checks made before any file is touched. InvalidInput:
//   "table rows and columns must be greater than zero"
//   "table of {rows}x{cols} cells is too large"  (more than `max_table_cells`)
//   "table cell {row},{col} is outside {rows}x{cols} table"
// and those of `check_xml_text` for a cell text.
inline constexpr std::uint64_t max_table_cells = 1'000'000;
Status check_table_cells(std::uint64_t rows, std::uint64_t cols, std::span<const TableCellText> cell_texts);

// The table's graphic frame with id `id`: columns of cx / cols and rows of
// cy / rows (remainders dropped, the frame keeps cx and cy), each cell
// holding the paragraphs of its text or one empty run. Errors of
// `check_table_cells`.
Result<std::string> table_frame_xml(std::uint64_t id, std::uint64_t rows, std::uint64_t cols, const Rect& box,
                                    std::span<const TableCellText> cell_texts);

// The frame added as the topmost shape of the slide's tree, with the next
// free id of the slide (errors of `add_shapes_to_slide_xml`).
Result<SplicedSlide> add_table_to_slide_xml(std::string_view slide, std::uint64_t rows, std::uint64_t cols,
                                            const Rect& box, std::span<const TableCellText> cell_texts);

// The text of cell (row, col) of the slide's table `table_index` (tables
// counted in document order, those in groups included; rows and cells
// counted among their table's and row's own children, merged continuation
// cells included) replaced: the first text element of the cell gets the
// text, later ones lose theirs. A cell without text (an empty paragraph, a
// self-closing paragraph or text element, no paragraph or body at all) gets
// a run in its first paragraph, formatted like the paragraph's end mark.
// Count 1, or 0 with the slide unchanged when there is no such cell.
// Errors: Xml for malformed XML; InvalidInput for a text `check_xml_text`
// refuses.
Result<SlideTextEdit> replace_table_cell_text_in_slide(std::string_view slide, std::uint64_t table_index,
                                                       std::uint64_t row_index, std::uint64_t col_index,
                                                       std::string_view replacement);

// One cell of a slide's tables, numbered as `replace_table_cell_text_in_slide`
// numbers them.
struct TableCellAddress {
    std::uint64_t table = 0;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    auto operator<=>(const TableCellAddress&) const = default;
};

// `replace_table_cell_text_in_slide` for every cell of the map in one pass
// over the slide; the count is the number of cells written (cells that are
// not there are passed over). Errors: those of the one-cell form.
Result<SlideTextEdit> replace_table_cell_texts_in_slide(std::string_view slide,
                                                        const std::map<TableCellAddress, std::string>& cells);

}  // namespace zandrel
