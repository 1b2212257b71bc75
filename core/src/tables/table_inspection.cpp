/*
 * Reads one table's layout from a slide in a single streaming pass. find_slide_table feeds every
 * event to a TableCursor. Until the table is found, it also feeds them to a FrameWidthTracker,
 * which remembers the size tag of the open graphicFrame. At the table's start that width is
 * copied; each grid column, row and cell tag then adds a width, a height or a cell's merge flags.
 * The pass stops at the table's end, and inspect_slide_table turns a missing table into an error.
 */
#include "table_inspection.hpp"

#include <string>

#include "table_cursor.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {
namespace {

// A span as the cell states it: 1 unless the attribute is an unsigned
// decimal, so an explicit 0 stays 0.
std::uint64_t span_attribute(const XmlEvent& cell_tag, std::string_view key) {
    // value_or(1) applies only when nothing could be read: rowSpan="0" reads 0, while a missing or
    // unreadable rowSpan reads 1.
    return extract_u64_attr(cell_tag, key).value_or(1);
}

bool flag_attribute(const XmlEvent& cell_tag, std::string_view key) {
    XmlAttributeIterator attributes = cell_tag.attribute_iterator();
    while (auto attribute = attributes.next()) {
        // Entries that test false are passed over. The first attribute with the key decides, so
        // "false", "0" or any other value gives false.
        if (!*attribute || (*attribute)->key != key) continue;
        return (*attribute)->raw_value == "true" || (*attribute)->raw_value == "1";
    }
    return false;
}

// Follows the graphic frames of a slide up to a table, remembering the size
// tag of the frame open around it: `graphicFrame` > `xfrm` > `ext`.
class FrameWidthTracker {
public:
    void step(const XmlEvent& event, std::size_t depth) {
        const std::string_view name = event.local_name();
        if (event.kind == XmlEventKind::EndElement) {
            // After an end tag the depth is the parent's, so the frame is closed when depth + 1
            // equals its content depth.
            if (in_frame_ && depth + 1 == frame_depth_) in_frame_ = false;
            return;
        }
        // Each new frame resets the width, so a size tag never carries over from an earlier frame.
        if (event.kind == XmlEventKind::StartElement && name == "graphicFrame") {
            in_frame_ = true;
            frame_depth_ = depth;
            width_.reset();
            transform_ = false;
            return;
        }
        if (!in_frame_ || !event.is_element_start()) return;
        const std::size_t parent = event.kind == XmlEventKind::StartElement ? depth - 1 : depth;
        // transform_ follows the frame's latest direct child, so an ext under any child other than
        // xfrm is ignored.
        if (parent == frame_depth_) transform_ = name == "xfrm";
        // !width_ keeps the first readable ext of the frame.
        if (transform_ && parent == frame_depth_ + 1 && name == "ext" && !width_)
            if (auto cx = extract_u64_attr(event, "cx")) width_ = TableFrameWidth{event.offset, *cx};
    }

    // Outside a frame no width is reported, so a table not inside a graphicFrame gets nullopt.
    std::optional<TableFrameWidth> width() const { return in_frame_ ? width_ : std::nullopt; }

private:
    bool in_frame_ = false;
    std::size_t frame_depth_ = 0;  // content depth of the open frame
    bool transform_ = false;       // the frame's last child began as its `xfrm`
    std::optional<TableFrameWidth> width_;
};

}  // namespace

CellMergeFlags extract_cell_merge_flags(const XmlEvent& cell_tag) {
    return CellMergeFlags{span_attribute(cell_tag, "rowSpan"), span_attribute(cell_tag, "gridSpan"),
                          flag_attribute(cell_tag, "vMerge"), flag_attribute(cell_tag, "hMerge")};
}

Result<std::optional<TableInspection>> find_slide_table(std::string_view slide, std::uint64_t table_index) {
    XmlStreamReader reader(slide);
    TableCursor cursor(table_index);
    TableInspection table;
    FrameWidthTracker frames;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        // Tracking stops once the table is found, so the table's own tags cannot change a width
        // already taken at TableStart.
        if (!cursor.found()) frames.step(event, reader.open_depth());
        const TableStep step = cursor.step(event, reader.open_depth());
        if (step.place == TablePlace::TableStart) table.frame_width = frames.width();
        if (step.place == TablePlace::GridColumn)
            table.grid_column_widths.push_back(extract_u64_attr(event, "w").value_or(0));
        if (step.place == TablePlace::RowStart) {
            table.row_heights.push_back(extract_u64_attr(event, "h").value_or(0));
            // Opens this row's cell list. CellStart only comes inside a row, so back() always
            // exists when a cell is added.
            table.cells.emplace_back();
        }
        if (step.place == TablePlace::CellStart) table.cells.back().push_back(extract_cell_merge_flags(event));
        // Stops reading at the chosen table's end (or right after a self-closing one); the rest of
        // the slide is never parsed.
        if (cursor.found() && !cursor.inside()) break;
    }
    if (!cursor.found()) return std::optional<TableInspection>();
    // The counts are the lengths of the lists, so they always agree with them.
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
