// Result records of adding a table and of replacing a cell's text.
#pragma once

#include <cstdint>
#include <string>

#include "json_output.hpp"

namespace zandrel {

struct TableAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::uint64_t table_index = 0;  // the tables the slide had before
    std::uint64_t shape_id = 0;
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

struct TableCellReplacementSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::uint64_t table_index = 0;
    std::uint64_t row_index = 0;
    std::uint64_t col_index = 0;
    std::uint64_t replacements = 0;  // 1, or 0 when the cell was not found
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

void to_json(Json& out, const TableAddSummary& summary);
void to_json(Json& out, const TableCellReplacementSummary& summary);

}  // namespace zandrel
