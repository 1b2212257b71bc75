/*
 * Carries out row and column inserts and deletes on one table in a slide. Each edit first calls
 * `inspect_slide_table` for counts, widths, heights and merge flags. It checks the index and the
 * merges against that snapshot, then makes one `stream_table` pass in which a lambda watches the
 * cursor's steps. Inserts write new markup before the step's event and let the event through;
 * deletes skip the matched element. The count kept by each lambda goes to `finish_table_edit`, and
 * column edits also rewrite the graphic frame's `cx` when it matched the grid's total width.
 */
#include "table_structure.hpp"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "table_inspection.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {
namespace {

// Uses a builder with an empty element name only for its attribute text; the value is the number
// in decimal.
std::string number_attribute(std::string_view key, std::uint64_t value) {
    XmlElementBuilder element("");
    element.push_attribute(key, std::to_string(value));
    return element.attribute_text();
}

ZandrelError row_out_of_range(std::uint64_t row_index, const TableInspection& table) {
    return ZandrelError::invalid_input("table row index " + std::to_string(row_index) + " out of range (table has " +
                                       std::to_string(table.row_count) + " rows)");
}

ZandrelError column_out_of_range(std::uint64_t column_index, const TableInspection& table) {
    return ZandrelError::invalid_input("table column index " + std::to_string(column_index) +
                                       " out of range (table has " + std::to_string(table.grid_column_count) +
                                       " columns)");
}

// True for a cell that starts a span in either direction or continues one; both delete edits
// refuse to drop such a cell, so no span loses part of its area.
bool is_merged(const CellMergeFlags& cell) {
    return cell.row_span > 1 || cell.grid_span > 1 || cell.v_merge || cell.h_merge;
}

// Whether a new row at `row_index` would land inside a vertical merge: a cell
// of the row now there continues one, or a row span from above reaches it.
bool row_insert_cuts_merge(const TableInspection& table, std::uint64_t row_index) {
    // A `v_merge` cell in the row now at the index continues a merge from above, so a row put in
    // front of it would split that merge.
    if (row_index < table.cells.size())
        for (const CellMergeFlags& cell : table.cells[row_index])
            if (cell.v_merge) return true;
    // Only rows above the index can reach it. A cell at row 1 with row_span 3 covers rows 1 to 3:
    // index 3 gives 3 - 1 = 2 < 3 and is refused, while index 4 gives 3 and passes. Row 1 itself
    // is not checked for index 1, since a row in front of the spanning cell leaves the span whole.
    for (std::uint64_t row = 0; row < row_index && row < table.cells.size(); ++row)
        for (const CellMergeFlags& cell : table.cells[row])
            if (cell.row_span > 1 && row_index - row < cell.row_span) return true;
    return false;
}

// Whether a new column at `column_index` would land inside a horizontal
// merge: a grid span crosses it, or the cell there continues one.
bool column_insert_cuts_merge(const TableInspection& table, std::uint64_t column_index) {
    for (const std::vector<CellMergeFlags>& row : table.cells)
        for (std::uint64_t column = 0; column < row.size(); ++column) {
            const CellMergeFlags& cell = row[column];
            // A span starting left of the index covers it when the distance is below the span:
            // grid_span 2 at column 0 covers column 1, so index 1 is refused and index 2 passes.
            if (column < column_index && cell.grid_span > 1 && column_index - column < cell.grid_span) return true;
            // A cell at the index that continues a horizontal merge would be pushed apart from the
            // cell it continues.
            if (column == column_index && cell.h_merge) return true;
        }
    return false;
}

// The sum of the widths, nullopt when it does not fit 64 bits.
std::optional<std::uint64_t> total_width(const std::vector<std::uint64_t>& widths) {
    std::uint64_t total = 0;
    for (std::uint64_t width : widths) {
        // Checked before adding so the sum cannot wrap; a total past 2^64 - 1 gives nullopt, which
        // `new_frame_width` treats as leaving the frame alone.
        if (width > std::numeric_limits<std::uint64_t>::max() - total) return std::nullopt;
        total += width;
    }
    return total;
}

// The frame's new `cx` when the grid's widths go from `before` to `after`:
// only for a frame as wide as its grid, which then stays so; a frame that
// was already wider or narrower is left alone.
std::optional<std::string> new_frame_width(const TableInspection& table, const std::vector<std::uint64_t>& after) {
    const std::optional<std::uint64_t> old_total = total_width(table.grid_column_widths);
    const std::optional<std::uint64_t> new_total = total_width(after);
    // No frame size, an overflowing sum, or a `cx` that differs from the old total all mean no
    // rewrite. With widths 100 and 200, `cx` 300 and a new column of 200, the result is "500".
    if (!table.frame_width || !old_total || !new_total || table.frame_width->cx != *old_total) return std::nullopt;
    return std::to_string(*new_total);
}

// Writes the frame's size tag with the new `cx` when `event` is that tag.
bool rewrite_frame_width(XmlEventWriter& writer, const XmlEvent& event, const TableInspection& table,
                         const std::optional<std::string>& cx) {
    // A `cx` is only produced when `frame_width` is set, so its offset is read only then; matching
    // by offset picks that one size tag among all element starts in the slide.
    if (!cx || !event.is_element_start() || event.offset != table.frame_width->offset) return false;
    const XmlAttributePatch pairs[] = {{"cx", *cx}};
    writer.write_rebuilt(event, rewrite_event_attributes(event, pairs));
    return true;
}

// Drops the element whose start `event` is, with all of its content.
Status drop_element(XmlStreamReader& reader, const XmlEvent& event, TableCursor& cursor, const TableStep& step) {
    // Only a start tag has content to skip; an empty element is dropped just by the handler
    // returning true. The cursor is told of the skip because it never sees the events
    // `skip_current_element` consumed, end tag included.
    if (event.kind == XmlEventKind::StartElement) {
        ZANDREL_CHECK(skip_current_element(reader));
        cursor.skipped(step);
    }
    return {};
}

}  // namespace

void write_grid_column(XmlEventWriter& writer, std::uint64_t width, const DrawingmlTags& tags) {
    tags.empty(writer, "gridCol", number_attribute("w", width));
}

void write_empty_table_cell(XmlEventWriter& writer, const DrawingmlTags& tags) {
    // Children take `tags.nested()`, the tags for markup inside the `tc` these tags open.
    const DrawingmlTags inner = tags.nested();
    tags.open(writer, "tc");
    inner.open(writer, "txBody");
    inner.empty(writer, "bodyPr");
    inner.empty(writer, "lstStyle");
    inner.open(writer, "p");
    write_text_run(writer, "", inner);
    inner.close(writer, "p");
    inner.close(writer, "txBody");
    inner.empty(writer, "tcPr");
    tags.close(writer, "tc");
}

void write_empty_table_row(XmlEventWriter& writer, std::uint64_t height, std::uint64_t cells,
                           const DrawingmlTags& tags) {
    tags.open(writer, "tr", number_attribute("h", height));
    // Each cell takes `tags.nested()` because it sits inside the `tr`; a `cells` of 0 writes a row
    // with no cells.
    for (std::uint64_t cell = 0; cell < cells; ++cell) write_empty_table_cell(writer, tags.nested());
    tags.close(writer, "tr");
}

Result<TableEdit> insert_table_row_in_slide(std::string_view slide, std::uint64_t table_index,
                                            std::uint64_t row_index) {
    ZANDREL_TRY(const TableInspection table, inspect_slide_table(slide, table_index));
    // An index equal to the row count passes and appends.
    if (row_index > table.row_count) return row_out_of_range(row_index, table);
    if (row_insert_cuts_merge(table, row_index))
        return ZandrelError::invalid_input("cannot insert row " + std::to_string(row_index) +
                                           " through merged cells");
    // Copies the row above, or the first row at index 0; the default applies only when there are
    // no row heights.
    std::uint64_t height = default_table_row_height;
    if (row_index > 0) height = table.row_heights[row_index - 1];
    else if (!table.row_heights.empty()) height = table.row_heights.front();

    XmlEventWriter writer(slide.size() + 512 + table.grid_column_count * 160);
    TableCursor cursor(table_index);
    std::uint64_t count = 0;
    const auto handle = [&](XmlStreamReader&, const XmlEvent&, const TableStep& step,
                            const TableMarkupPlace& place) -> Result<bool> {
        // A row inside the table is matched at its start tag. Appending has no row start to match,
        // so it waits for the table's end.
        const bool at_row = step.place == TablePlace::RowStart && step.row == row_index;
        const bool at_end = step.place == TablePlace::TableEnd && row_index == table.row_count;
        // `count` doubles as a written-once guard, so a second matching step writes nothing more.
        // The row goes into the element around the event, and the event, let through afterwards,
        // lands after it.
        if (count == 0 && (at_row || at_end)) {
            write_empty_table_row(writer, height, table.grid_column_count, place.before());
            count = 1;
        }
        return false;
    };
    ZANDREL_CHECK(stream_table(slide, cursor, writer, handle));
    return finish_table_edit(slide, writer, count);
}

Result<TableEdit> delete_table_row_in_slide(std::string_view slide, std::uint64_t table_index,
                                            std::uint64_t row_index) {
    ZANDREL_TRY(const TableInspection table, inspect_slide_table(slide, table_index));
    // Checked before the range, so a one-row table gives this message for any index.
    if (table.row_count <= 1) return ZandrelError::invalid_input("cannot delete the only row of a table");
    if (row_index >= table.row_count) return row_out_of_range(row_index, table);
    for (const CellMergeFlags& cell : table.cells[row_index])
        if (is_merged(cell))
            return ZandrelError::invalid_input("cannot delete row " + std::to_string(row_index) +
                                               " because it contains merged cells");

    // Dropping markup never makes the output longer than the slide.
    XmlEventWriter writer(slide.size());
    TableCursor cursor(table_index);
    std::uint64_t count = 0;
    const auto handle = [&](XmlStreamReader& reader, const XmlEvent& event, const TableStep& step,
                            const TableMarkupPlace&) -> Result<bool> {
        // Matched at the row's start tag; returning true keeps that tag out of the output, and
        // `drop_element` takes the rest of the row.
        if (step.place != TablePlace::RowStart || step.row != row_index) return false;
        ZANDREL_CHECK(drop_element(reader, event, cursor, step));
        ++count;
        return true;
    };
    ZANDREL_CHECK(stream_table(slide, cursor, writer, handle));
    return finish_table_edit(slide, writer, count);
}

Result<TableEdit> insert_table_column_in_slide(std::string_view slide, std::uint64_t table_index,
                                               std::uint64_t column_index) {
    ZANDREL_TRY(const TableInspection table, inspect_slide_table(slide, table_index));
    // An index equal to the grid column count passes and appends.
    if (column_index > table.grid_column_count) return column_out_of_range(column_index, table);
    if (column_insert_cuts_merge(table, column_index))
        return ZandrelError::invalid_input("cannot insert column " + std::to_string(column_index) +
                                           " through merged cells");
    std::uint64_t width = default_table_column_width;
    if (column_index > 0) width = table.grid_column_widths[column_index - 1];
    else if (!table.grid_column_widths.empty()) width = table.grid_column_widths.front();
    // The widths after the insert, used only to work out the frame's new total.
    std::vector<std::uint64_t> widths = table.grid_column_widths;
    widths.insert(widths.begin() + column_index, width);
    const std::optional<std::string> frame_cx = new_frame_width(table, widths);

    XmlEventWriter writer(slide.size() + 512 + table.row_count * 160);
    TableCursor cursor(table_index);
    std::uint64_t count = 0;
    bool written_in_part = false;  // in the grid or the current row
    const auto handle = [&](XmlStreamReader&, const XmlEvent& event, const TableStep& step,
                            const TableMarkupPlace& place) -> Result<bool> {
        // Checked on every event ahead of the table steps; when it matches, the rebuilt tag
        // replaces the event.
        if (rewrite_frame_width(writer, event, table, frame_cx)) return true;
        switch (step.place) {
        case TablePlace::TableStart:
        case TablePlace::RowStart:
            // The grid and each row are fresh parts, so one new element can be written in each.
            written_in_part = false;
            break;
        case TablePlace::GridColumn:
        case TablePlace::GridEnd:
            // The new `gridCol` goes before the grid column at the index, or before the grid's end
            // when the step reports the index there, which appends; the flag stops a second write
            // in the same grid.
            if (!written_in_part && step.column == column_index) {
                write_grid_column(writer, width, place.before());
                written_in_part = true;
                ++count;
            }
            break;
        case TablePlace::CellStart:
        case TablePlace::RowEnd:
            // Cells work the same way: before the cell at the index, or before the row's end to
            // append. A row whose steps never report the index gets no cell, so appending to 3
            // rows that all reach it ends with count 4: one `gridCol` and three cells.
            if (!written_in_part && step.column == column_index) {
                write_empty_table_cell(writer, place.before());
                written_in_part = true;
                ++count;
            }
            break;
        default:
            break;
        }
        return false;
    };
    ZANDREL_CHECK(stream_table(slide, cursor, writer, handle));
    return finish_table_edit(slide, writer, count);
}

Result<TableEdit> delete_table_column_in_slide(std::string_view slide, std::uint64_t table_index,
                                               std::uint64_t column_index) {
    ZANDREL_TRY(const TableInspection table, inspect_slide_table(slide, table_index));
    // Checked before the range, so a one-column table gives this message for any index.
    if (table.grid_column_count <= 1) return ZandrelError::invalid_input("cannot delete the only column of a table");
    if (column_index >= table.grid_column_count) return column_out_of_range(column_index, table);
    // Rows too short to hold a cell at the index are skipped; the first merged cell found names
    // its row in the error.
    for (std::uint64_t row = 0; row < table.cells.size(); ++row)
        if (column_index < table.cells[row].size() && is_merged(table.cells[row][column_index]))
            return ZandrelError::invalid_input("cannot delete column " + std::to_string(column_index) +
                                               " because it contains merged cells at row " + std::to_string(row));
    std::vector<std::uint64_t> widths = table.grid_column_widths;
    // The widths after the delete, used only for the frame's new total; widths 100, 200, 300 with
    // `cx` 600 and column 1 removed give "400".
    widths.erase(widths.begin() + column_index);
    const std::optional<std::string> frame_cx = new_frame_width(table, widths);

    XmlEventWriter writer(slide.size());
    TableCursor cursor(table_index);
    std::uint64_t count = 0;
    const auto handle = [&](XmlStreamReader& reader, const XmlEvent& event, const TableStep& step,
                            const TableMarkupPlace&) -> Result<bool> {
        if (rewrite_frame_width(writer, event, table, frame_cx)) return true;
        // Grid column and cell starts at the index are dropped whole; count ends as one for the
        // grid column plus one for each row that had the cell.
        const bool at_column = step.place == TablePlace::GridColumn || step.place == TablePlace::CellStart;
        if (!at_column || step.column != column_index) return false;
        ZANDREL_CHECK(drop_element(reader, event, cursor, step));
        ++count;
        return true;
    };
    ZANDREL_CHECK(stream_table(slide, cursor, writer, handle));
    return finish_table_edit(slide, writer, count);
}

}  // namespace zandrel
