#include "table_inspection.hpp"

#include <string>

#include "table_cursor.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {
namespace {

// A span as the cell states it: 1 unless the attribute is an unsigned
// decimal, so an explicit 0 stays 0.
std::uint64_t span_attribute(const XmlEvent& cell_tag, std::string_view key) {
    return extract_u64_attr(cell_tag, key).value_or(1);
}

bool flag_attribute(const XmlEvent& cell_tag, std::string_view key) {
    XmlAttributeIterator attributes = cell_tag.attribute_iterator();
    while (auto attribute = attributes.next()) {
        if (!*attribute || (*attribute)->key != key) continue;
        return (*attribute)->raw_value == "true" || (*attribute)->raw_value == "1";
    }
    return false;
}

}  // namespace

CellMergeFlags extract_cell_merge_flags(const XmlEvent& cell_tag) {
    return CellMergeFlags{span_attribute(cell_tag, "rowSpan"), span_attribute(cell_tag, "gridSpan"),
                          flag_attribute(cell_tag, "vMerge"), flag_attribute(cell_tag, "hMerge")};
}

Result<std::optional<TableInspection>> find_slide_table(std::string_view slide, std::uint64_t table_index) {
    XmlStreamReader reader(slide);
    TableCursor cursor(table_index);
    TableInspection table;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const TableStep step = cursor.step(event, reader.open_depth());
        if (step.place == TablePlace::GridColumn)
            table.grid_column_widths.push_back(extract_u64_attr(event, "w").value_or(0));
        if (step.place == TablePlace::RowStart) {
            table.row_heights.push_back(extract_u64_attr(event, "h").value_or(0));
            table.cells.emplace_back();
        }
        if (step.place == TablePlace::CellStart) table.cells.back().push_back(extract_cell_merge_flags(event));
        if (cursor.found() && !cursor.inside()) break;
    }
    if (!cursor.found()) return std::optional<TableInspection>();
    table.grid_column_count = table.grid_column_widths.size();
    table.row_count = table.row_heights.size();
    return std::optional<TableInspection>(std::move(table));
}

Result<TableInspection> inspect_slide_table(std::string_view slide, std::uint64_t table_index) {
    ZANDREL_TRY(std::optional<TableInspection> table, find_slide_table(slide, table_index));
    if (!table) return ZandrelError::invalid_input("table index " + std::to_string(table_index) + " was not found");
    return std::move(*table);
}

}  // namespace zandrel
