/*
 * Turns the two table summaries into JSON objects whose keys match the struct fields.
 */
#include "table_records.hpp"

namespace zandrel {

void to_json(Json& out, const TableAddSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"slide_part", summary.slide_part},
               {"table_index", summary.table_index},
               {"shape_id", summary.shape_id},
               {"rows", summary.rows},
               {"cols", summary.cols},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

// The count of written cells appears under the key "replacements".
void to_json(Json& out, const TableCellReplacementSummary& summary) {
    out = Json{{"path", summary.path},
               {"slide_index", summary.slide_index},
               {"table_index", summary.table_index},
               {"row_index", summary.row_index},
               {"col_index", summary.col_index},
               {"replacements", summary.replacements},
               {"part_count", summary.part_count},
               {"has_vba", summary.has_vba}};
}

}  // namespace zandrel
