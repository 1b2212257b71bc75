/*
 * Numbers one table's grid columns, rows and cells as XML events arrive. step counts tbl start
 * tags until it reaches table_index and records the depth of that table's content; after that,
 * every event goes to step_inside. step_inside tracks whether the grid or a row is open and keeps
 * running counts of grid columns, rows and the cells of the current row. Callers must feed every
 * event in order, with the reader's depth after it, and call skipped when they drop a row's
 * remaining events.
 */
#include "table_cursor.hpp"

namespace zandrel {

TableStep TableCursor::step(const XmlEvent& event, std::size_t depth) {
    if (inside_) return step_inside(event, depth);
    // Once the chosen table has been found, later tables are never counted.
    if (found_ || !event.is_element_start() || event.local_name() != "tbl") return {};
    // The post-increment compares the count before this table: with table_index 1, the first tbl
    // gives 0 != 1 and the second matches.
    if (tables_seen_++ != table_index_) return {};
    found_ = true;
    const bool self_closing = event.kind == XmlEventKind::EmptyElement;
    // A self-closing table has no content, so the cursor never goes inside it and no TableEnd
    // follows.
    inside_ = !self_closing;
    table_depth_ = depth;
    return {TablePlace::TableStart, 0, 0, self_closing};
}

TableStep TableCursor::step_inside(const XmlEvent& event, std::size_t depth) {
    const bool self_closing = event.kind == XmlEventKind::EmptyElement;
    if (event.kind == XmlEventKind::EndElement) {
        // After an end tag the depth is that of the closed element's parent.
        if (depth + 1 == table_depth_) {
            inside_ = false;
            return {TablePlace::TableEnd};
        }
        const std::string_view name = event.local_name();
        if (depth == table_depth_ && in_grid_ && name == "tblGrid") {
            in_grid_ = false;
            return {TablePlace::GridEnd, 0, grid_columns_};
        }
        if (depth == table_depth_ && in_row_ && name == "tr") {
            in_row_ = false;
            return {TablePlace::RowEnd, rows_ - 1, cells_};
        }
        if (depth == table_depth_ + 1 && in_row_ && name == "tc") return {TablePlace::CellEnd, rows_ - 1, cells_ - 1};
        return {};
    }
    if (!event.is_element_start()) return {};
    // The depth of the element's parent content.
    const std::size_t parent = self_closing ? depth : depth - 1;
    const std::string_view name = event.local_name();
    if (parent == table_depth_) {
        if (name == "tblGrid" && !self_closing) in_grid_ = true;
        if (name != "tr") return {};
        in_row_ = !self_closing;
        cells_ = 0;
        return {TablePlace::RowStart, rows_++, 0, self_closing};
    }
    if (parent != table_depth_ + 1) return {};
    if (in_grid_ && name == "gridCol") return {TablePlace::GridColumn, 0, grid_columns_++, self_closing};
    if (in_row_ && name == "tc") return {TablePlace::CellStart, rows_ - 1, cells_++, self_closing};
    return {};
}

void TableCursor::skipped(const TableStep& start) {
    // Only a row keeps an open flag; a skipped cell leaves no state behind.
    if (start.place == TablePlace::RowStart) in_row_ = false;
}

}  // namespace zandrel
