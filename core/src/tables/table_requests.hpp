// The requests of the table operations, one struct per entry point; structs
// derived from one base differ only in their field tables (see
// shape_requests.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "request_fields.hpp"
#include "shape_arguments.hpp"
#include "shape_requests.hpp"
#include "table_cells.hpp"

namespace zandrel {

// Both add requests derive from this struct and inherit core_request, so each of them names
// AddTable as its core type.
struct AddTable {
    using core_request = AddTable;
    Path input, output;
    std::uint64_t slide_index = 0;
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    Rect box;
    JsonValue<std::vector<TableCellText>> cell_texts;  // empty: every cell one empty run
};

// The field table shared by both add requests: the slide fields, rows, cols, and the box under an
// empty name.
constexpr auto table_fields() {
    return std::tuple_cat(slide_fields<AddTable>(), field_table(field("rows", &AddTable::rows),
                                                                field("cols", &AddTable::cols),
                                                                field("", &AddTable::box)));
}

// Has no cell_texts field, so cell_texts stays empty and every cell gets one empty run.
struct AddSlideTable : AddTable {
    static constexpr auto fields = table_fields();
};
// Differs from AddSlideTable only by the extra cell_texts_json field.
struct AddSlideTableWithCellTexts : AddTable {
    static constexpr auto fields =
        std::tuple_cat(table_fields(), field_table(field("cell_texts_json", &AddTable::cell_texts)));
};

// Not derived from AddTable. Its field table is declared on the struct itself, with R as a short
// alias for the member pointers.
struct ReplaceTableCellText {
    Path input, output;
    std::uint64_t slide_index = 0;
    std::uint64_t table_index = 0;
    std::uint64_t row_index = 0;
    std::uint64_t col_index = 0;
    std::string replacement;

    using R = ReplaceTableCellText;
    static constexpr auto fields = std::tuple_cat(
        slide_fields<R>(), field_table(field("table_index", &R::table_index), field("row_index", &R::row_index),
                                       field("col_index", &R::col_index), field("replacement", &R::replacement)));
};

}  // namespace zandrel
