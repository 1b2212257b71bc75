/*
 * Builds a new table's graphic frame as slide XML and reads the JSON form of one cell's text.
 * Entries are parsed by from_json, then check_table_cells checks the sizes, each position and each
 * text. table_frame_xml runs that check again, maps each row-major position to the first text
 * naming it, and writes the grid, then every row and cell in order. add_table_to_slide_xml passes
 * the frame builder to add_shapes_to_slide_xml, which supplies the shape id.
 */
#include "table_cells.hpp"

#include <unordered_map>

#include "xml_chars.hpp"

namespace zandrel {
namespace {

constexpr std::string_view table_graphic_uri = "http://schemas.openxmlformats.org/drawingml/2006/table";
constexpr std::string_view empty_cell_paragraph = "<a:p><a:r><a:t></a:t></a:r></a:p>";

// Creates nlohmann's own type_error with code 302 and no context object, so bad cell entries fail
// the way other JSON conversions do.
[[noreturn]] void throw_type_error(const std::string& message) { throw Json::type_error::create(302, message, nullptr); }

// Primitives appear by value, as dump writes them, and arrays and objects only by type name, so a
// large value never floods the message.
std::string describe(const Json& json) { return json.is_primitive() ? json.dump() : std::string(json.type_name()); }

std::uint64_t cell_coordinate(const Json& json, const char* what) {
    // Only non-negative integers pass: -1 and 1.5 are refused here, 3 is read.
    if (!json.is_number_unsigned())
        throw_type_error(std::string("table cell ") + what + " must be an unsigned integer, but is " + describe(json));
    return json.get<std::uint64_t>();
}

// The first entry naming each cell, by row-major position.
std::unordered_map<std::uint64_t, std::string_view> first_text_per_cell(std::uint64_t cols,
                                                                        std::span<const TableCellText> cell_texts) {
    std::unordered_map<std::uint64_t, std::string_view> texts;
    // try_emplace leaves an existing key alone, which is how the first entry for a cell wins. With
    // cols 4, cell (2,1) gets key 2*4+1 = 9. The string_views point into cell_texts, which must
    // outlive the map.
    for (const TableCellText& cell : cell_texts) texts.try_emplace(cell.row * cols + cell.col, cell.text);
    return texts;
}

}  // namespace

void from_json(const Json& json, TableCellText& cell) {
    // Wrong-length arrays report their size, e.g. "an array of 2"; anything else is described by
    // describe.
    if (!json.is_array() || json.size() != 3)
        throw_type_error("table cell text must be a three-element array [row, column, text], but is " +
                         (json.is_array() ? "an array of " + std::to_string(json.size()) : describe(json)));
    // The text is checked before the coordinates, so an entry that is wrong in both reports the
    // text.
    if (!json[2].is_string()) throw_type_error("table cell text must be a string, but is " + describe(json[2]));
    cell.row = cell_coordinate(json[0], "row");
    cell.col = cell_coordinate(json[1], "column");
    cell.text = json[2].get<std::string>();
}

Status check_table_cells(std::uint64_t rows, std::uint64_t cols, std::span<const TableCellText> cell_texts) {
    // Zero is refused first, so the division by cols below cannot fault. Then 1000x1000 passes
    // (1'000'000 / 1000 = 1000), but 1000x1001 fails (1'000'000 / 1001 = 999, and 1000 > 999).
    if (rows == 0 || cols == 0) return ZandrelError::invalid_input("table rows and columns must be greater than zero");
    // the division keeps rows * cols from wrapping before it is compared
    if (rows > max_table_cells / cols)
        return ZandrelError::invalid_input("table of " + std::to_string(rows) + "x" + std::to_string(cols) +
                                           " cells is too large");
    // The first bad cell stops the loop. Two entries for the same cell are not an error here.
    for (const TableCellText& cell : cell_texts) {
        if (cell.row >= rows || cell.col >= cols)
            return ZandrelError::invalid_input("table cell " + std::to_string(cell.row) + "," +
                                               std::to_string(cell.col) + " is outside " + std::to_string(rows) +
                                               "x" + std::to_string(cols) + " table");
        // Every entry's text must pass, including one that a first entry for the same cell will
        // shadow.
        ZANDREL_CHECK(check_xml_text(cell.text));
    }
    return {};
}

Result<std::string> table_frame_xml(std::uint64_t id, std::uint64_t rows, std::uint64_t cols, const Rect& box,
                                    std::span<const TableCellText> cell_texts) {
    // Repeated here so a direct call with bad sizes fails before any XML is built and before row *
    // cols + col could wrap.
    ZANDREL_CHECK(check_table_cells(rows, cols, cell_texts));
    const auto texts = first_text_per_cell(cols, cell_texts);
    const std::string id_text = std::to_string(id);
    std::string xml;
    // Only a capacity estimate: about 800 characters of fixed tags, 32 per grid column and 96 per
    // cell. Longer texts just make the string grow.
    xml.reserve(800 + cols * 32 + rows * cols * 96);
    xml.append("<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"").append(id_text);
    xml.append("\" name=\"Table ").append(id_text);
    xml.append("\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
               "</p:nvGraphicFramePr><p:xfrm><a:off x=\"");
    xml.append(std::to_string(box.x_emu)).append("\" y=\"").append(std::to_string(box.y_emu));
    xml.append("\"/><a:ext cx=\"").append(std::to_string(box.cx_emu)).append("\" cy=\"");
    xml.append(std::to_string(box.cy_emu)).append("\"/></p:xfrm><a:graphic><a:graphicData uri=\"");
    xml.append(table_graphic_uri);
    xml.append("\"><a:tbl><a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>"
               "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr><a:tblGrid>");
    // Integer division drops the remainder: cx 1000 over 3 columns gives 333 each, while the frame
    // still states 1000. The tag is built once because every column is equal.
    const std::string grid_column = "<a:gridCol w=\"" + std::to_string(box.cx_emu / cols) + "\"/>";
    for (std::uint64_t c = 0; c < cols; ++c) xml.append(grid_column);
    xml.append("</a:tblGrid>");
    // Rows are sized the same way, each getting cy / rows.
    const std::string row_start = "<a:tr h=\"" + std::to_string(box.cy_emu / rows) + "\">";
    for (std::uint64_t r = 0; r < rows; ++r) {
        xml.append(row_start);
        for (std::uint64_t c = 0; c < cols; ++c) {
            xml.append("<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>");
            // Uses the same row-major key as first_text_per_cell.
            const auto text = texts.find(r * cols + c);
            if (text == texts.end()) {
                // A cell that no entry names still gets a paragraph with one empty run.
                xml.append(empty_cell_paragraph);
            } else {
                // If a text cannot be turned into paragraphs, that error is returned and the
                // partial XML is dropped.
                ZANDREL_TRY(std::string paragraphs, replacement_paragraphs_xml(text->second));
                xml.append(paragraphs);
            }
            xml.append("</a:txBody><a:tcPr/></a:tc>");
        }
        xml.append("</a:tr>");
    }
    xml.append("</a:tbl></a:graphicData></a:graphic></p:graphicFrame>");
    return xml;
}

Result<SplicedSlide> add_table_to_slide_xml(std::string_view slide, std::uint64_t rows, std::uint64_t cols,
                                            const Rect& box, std::span<const TableCellText> cell_texts) {
    // The builder takes the shape id as its argument and captures the arguments by reference, so
    // it is only valid while this call runs.
    NewShapes table{1, 0, [&](std::uint64_t id) { return table_frame_xml(id, rows, cols, box, cell_texts); }};
    return add_shapes_to_slide_xml(slide, ShapeTarget{}, table);
}

}  // namespace zandrel
