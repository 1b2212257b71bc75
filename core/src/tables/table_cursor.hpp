// Where a streaming pass stands in one table of a slide: which table start
// tags it has met, and inside the chosen table which grid column, row or cell
// an event opens or closes. Shared by the inspection and every structure
// edit, so all of them number rows, cells and grid columns the same way.
//
// Tables are `tbl` elements (any prefix, start or self-closing) counted in
// document order over the whole slide. Inside the chosen table, grid columns
// are `gridCol` children of its `tblGrid`, rows are `tr` children of the
// table (a self-closing `tr` is a row without cells) and cells are `tc`
// children of a row, numbered by physical position. Deeper elements of the
// same names are not counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xml_tokenizer.hpp"

namespace zandrel {

enum class TablePlace {
    Elsewhere,   // outside the chosen table, or nothing this cursor numbers
    TableStart,  // the chosen table's start (or self-closing) tag
    TableEnd,
    GridEnd,     // `column` is the number of grid columns met
    GridColumn,  // `column` is its position
    RowStart,    // `row` is its position
    RowEnd,      // `column` is the number of cells the row had
    CellStart,   // `row` and `column` are its position
    CellEnd,
};

struct TableStep {
    TablePlace place = TablePlace::Elsewhere;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    bool self_closing = false;  // an empty-element event
};

class TableCursor {
public:
    explicit TableCursor(std::uint64_t table_index) : table_index_(table_index) {}

    // For every event read, with the reader's open depth after it.
    TableStep step(const XmlEvent& event, std::size_t depth);

    // The caller skipped the rest of the row or cell whose start it was just
    // told of, so its end tag will never come by.
    void skipped(const TableStep& start);

    bool found() const { return found_; }
    bool inside() const { return inside_; }
    // The depth of the chosen table's content while inside it: its rows sit
    // here, their cells one deeper.
    std::size_t table_depth() const { return table_depth_; }

private:
    TableStep step_inside(const XmlEvent& event, std::size_t depth);

    std::uint64_t table_index_;
    std::uint64_t tables_seen_ = 0;
    bool found_ = false;
    bool inside_ = false;
    std::size_t table_depth_ = 0;
    bool in_grid_ = false;
    bool in_row_ = false;
    std::uint64_t grid_columns_ = 0;
    std::uint64_t rows_ = 0;
    std::uint64_t cells_ = 0;
};

}  // namespace zandrel
