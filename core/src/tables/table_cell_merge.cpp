/*
 * Checks a merge or split request against one slide table, then streams the slide once, rewriting
 * the merge attributes of every `tc` start tag inside the range and, when merging, the text bodies
 * of the range's cells. The range is checked for order and bounds first, then against the table
 * `find_slide_table` reports, so no existing merged block is cut in two by the edit. While
 * streaming, the `handle` callback remembers the range cell it is inside, from its CellStart step
 * to its CellEnd step. That state decides which `txBody` gets rewritten and whether the anchor
 * text or nothing goes into it.
 */
#include "table_cell_merge.hpp"

#include <limits>

#include "table_inspection.hpp"
#include "text_xml_helpers.hpp"
#include "xml_chars.hpp"

namespace zandrel {
namespace {

// Every range error carries this same prefix, with the detail naming the bound or cell at fault.
ZandrelError invalid_range(const std::string& detail) {
    return ZandrelError::invalid_input("table merge range is invalid: " + detail);
}

// Number of indices from `first` to `last`, bounds included, given `last >= first`: for 2..4 that
// is 3. When adding 1 would wrap (first 0, last the maximum), it returns the maximum instead of 0.
std::uint64_t saturating_count(std::uint64_t first, std::uint64_t last) {
    const std::uint64_t distance = last - first;
    return distance == std::numeric_limits<std::uint64_t>::max() ? distance : distance + 1;
}

// The last index a span starting at `first` covers; a span of 0 covers its
// own cell, and one running past the index range stops at its end.
std::uint64_t span_end(std::uint64_t first, std::uint64_t span) {
    // Spans 0 and 1 both mean the cell alone.
    if (span <= 1) return first;
    // `room` is how far `first` can move without wrapping. First 3 with span 2 ends at 4, while
    // first max-1 with span 5 has room 1 and stops at the maximum.
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - first;
    return span - 1 > room ? std::numeric_limits<std::uint64_t>::max() : first + (span - 1);
}

std::string cell_name(std::uint64_t row, std::uint64_t column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

// Whether the range fits the table and holds every merged cell it touches
// whole, so that rewriting its cells leaves no merge cut in two.
Status check_range_in_table(const TableInspection& table, const TableCellRange& range) {
    // The caller has already checked the range's own order, so only its last row and last column
    // are compared with the table's size.
    if (range.last_row >= table.row_count)
        return invalid_range("row " + std::to_string(range.last_row) + " is beyond the table's " +
                             std::to_string(table.row_count) + " rows");
    if (range.last_column >= table.grid_column_count)
        return invalid_range("column " + std::to_string(range.last_column) + " is beyond the table's " +
                             std::to_string(table.grid_column_count) + " grid columns");
    // Walks every cell that anchors a merge (no hMerge or vMerge, spanning more than one row or
    // column) and compares its rectangle with the range. Example: an anchor at row 1, column 1
    // with gridSpan 3 covers columns 1..3. A range over columns 0..2 overlaps it without
    // containing it, so the edit is refused.
    for (std::uint64_t row = 0; row < table.cells.size(); ++row)
        for (std::uint64_t column = 0; column < table.cells[row].size(); ++column) {
            const CellMergeFlags& cell = table.cells[row][column];
            if (cell.h_merge || cell.v_merge || (cell.row_span <= 1 && cell.grid_span <= 1)) continue;
            const std::uint64_t last_row = span_end(row, cell.row_span);
            const std::uint64_t last_column = span_end(column, cell.grid_span);
            // Overlap on both axes, bounds included.
            const bool touches = row <= range.last_row && last_row >= range.first_row &&
                                 column <= range.last_column && last_column >= range.first_column;
            // Containment on both axes; an anchor wholly inside the range is rewritten along with
            // the rest, so it is accepted.
            const bool inside = row >= range.first_row && last_row <= range.last_row &&
                                column >= range.first_column && last_column <= range.last_column;
            if (touches && !inside)
                return invalid_range("the merged cell at " + cell_name(row, column) +
                                     " lies partly outside the range");
        }
    return {};
}

bool in_range(const TableStep& step, const TableCellRange& range) {
    return step.row >= range.first_row && step.row <= range.last_row && step.column >= range.first_column &&
           step.column <= range.last_column;
}

// Joins the paragraphs with '\n' into the single anchor text given to `rewrite_text_body_content`;
// no paragraphs give the empty string.
std::string joined_lines(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) text += '\n';
        text += paragraphs[i];
    }
    return text;
}

}  // namespace

// Starts with all four attributes marked for removal, so no cell keeps a stale span or merge flag;
// merging then sets only what the cell's position needs. Example for rows 0..1 and columns 0..2:
// the anchor (0,0) gets rowSpan "2" and gridSpan "3"; (0,1) gets rowSpan "2" and hMerge "1"; (1,0)
// gets gridSpan "3" and vMerge "1"; (1,2) gets hMerge and vMerge "1".
std::array<TableAttributeChange, 4> table_cell_merge_attributes(TableCellMergeKind kind, std::uint64_t row,
                                                                std::uint64_t column, const TableCellRange& range) {
    std::array<TableAttributeChange, 4> changes{TableAttributeChange{"rowSpan", std::nullopt},
                                                TableAttributeChange{"gridSpan", std::nullopt},
                                                TableAttributeChange{"hMerge", std::nullopt},
                                                TableAttributeChange{"vMerge", std::nullopt}};
    if (kind == TableCellMergeKind::Split) return changes;
    const std::uint64_t rows = saturating_count(range.first_row, range.last_row);
    const std::uint64_t columns = saturating_count(range.first_column, range.last_column);
    const bool first_row = row == range.first_row;
    const bool first_column = column == range.first_column;
    if (first_row && rows > 1) changes[0].second = std::to_string(rows);
    if (first_column && columns > 1) changes[1].second = std::to_string(columns);
    if (!first_column) changes[2].second.emplace("1");
    if (!first_row) changes[3].second.emplace("1");
    return changes;
}

Result<TableEdit> set_table_cell_merge_in_slide(std::string_view slide, std::uint64_t table_index,
                                                const TableCellRange& range, std::string_view kind,
                                                const std::vector<std::string>& paragraphs) {
    // Request checks come before anything reads the slide, so a bad range, kind or text fails
    // without touching the XML.
    if (range.last_row < range.first_row)
        return invalid_range("last row " + std::to_string(range.last_row) + " is before first row " +
                             std::to_string(range.first_row));
    if (range.last_column < range.first_column)
        return invalid_range("last column " + std::to_string(range.last_column) + " is before first column " +
                             std::to_string(range.first_column));
    if (kind != "merge" && kind != "split")
        return ZandrelError::invalid_input("unknown table cell merge edit: " + std::string(kind));
    // Paragraphs are checked even for a split, which then ignores them.
    for (const std::string& paragraph : paragraphs) ZANDREL_CHECK(check_xml_text(paragraph));
    const TableCellMergeKind merge_kind = kind == "merge" ? TableCellMergeKind::Merge : TableCellMergeKind::Split;
    ZANDREL_TRY(const std::optional<TableInspection> table, find_slide_table(slide, table_index));
    // No such table: the slide comes back as it was, with count 0.
    if (!table) return TableEdit{std::string(slide), 0};
    ZANDREL_CHECK(check_range_in_table(*table, range));

    const std::string anchor_text = joined_lines(paragraphs);
    // Capacity guess: the slide plus the new text plus some slack for the changed attributes.
    XmlEventWriter writer(slide.size() + anchor_text.size() + 256);
    TableCursor cursor(table_index);
    std::uint64_t count = 0;
    std::optional<TableStep> merged_cell;  // the cell of the range being merged, while inside it
    const auto handle = [&](XmlStreamReader& reader, const XmlEvent& event, const TableStep& step,
                            const TableMarkupPlace& place) -> Result<bool> {
        // Clearing at CellEnd, before any other check, keeps a later cell outside the range from
        // having its body rewritten.
        if (step.place == TablePlace::CellEnd) merged_cell.reset();
        if (step.place == TablePlace::CellStart && in_range(step, range)) {
            const auto changes = table_cell_merge_attributes(merge_kind, step.row, step.column, range);
            // Each change becomes a patch, and an absent value stays absent. The patch values view
            // strings in `changes`, which lives until `write_rebuilt` is done.
            std::array<XmlOptionalAttributePatch, 4> patches;
            for (std::size_t i = 0; i < changes.size(); ++i) {
                patches[i].first = changes[i].first;
                if (changes[i].second) patches[i].second = *changes[i].second;
            }
            writer.write_rebuilt(event, rewrite_event_optional_attributes(event, patches));
            // One per rewritten `tc` tag, whether merging or splitting.
            ++count;
            // Only a merge of an open cell is remembered: a self-closing `tc` has no body to
            // replace, and a split leaves bodies alone.
            if (merge_kind == TableCellMergeKind::Merge && !step.self_closing) merged_cell = step;
            return true;
        }
        // The cell's own text body: a direct child of the cell.
        const bool body_start = merged_cell && event.kind == XmlEventKind::StartElement &&
                                event.local_name() == "txBody" && reader.open_depth() == cursor.table_depth() + 3;
        // Three levels below the table means the cell's own body. A `txBody` nested deeper, or one
        // outside a merged range cell, is written through unchanged.
        if (!body_start) return false;
        writer.write_event(event);
        // The anchor's body gets the joined text and every other merged cell's body gets nothing;
        // only the body's content is replaced, not its start tag.
        const bool anchor = merged_cell->row == range.first_row && merged_cell->column == range.first_column;
        ZANDREL_TRY(const std::uint64_t replaced,
                    rewrite_text_body_content(reader, writer, anchor ? anchor_text : std::string_view(),
                                              place.inside()));
        // Added to the 1 already counted for the cell's `tc` tag.
        count += replaced;
        return true;
    };
    ZANDREL_CHECK(stream_table(slide, cursor, writer, handle));
    return finish_table_edit(slide, writer, count);
}

}  // namespace zandrel
