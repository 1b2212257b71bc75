// A read-only look at one table of a slide: grid column widths, row heights
// and the merge state of every cell. The structure edits check their
// arguments against it before they stream the slide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

// The merge state of one cell, from the attributes of its `tc` tag (names
// compared exactly). Spans are unsigned decimals with an optional leading
// "+"; missing, empty or unreadable ones read as 1, an explicit 0 as 0. The
// flags are true when the raw value is exactly "true" or "1".
struct CellMergeFlags {
    std::uint64_t row_span = 1;
    std::uint64_t grid_span = 1;
    bool v_merge = false;
    bool h_merge = false;

    bool operator==(const CellMergeFlags&) const = default;
};

CellMergeFlags extract_cell_merge_flags(const XmlEvent& cell_tag);

// The size tag (`a:ext` of the `p:xfrm`) of the graphic frame a table sits
// in: where its start tag begins in the slide, and its `cx`.
struct TableFrameWidth {
    std::size_t offset = 0;
    std::uint64_t cx = 0;
};

struct TableInspection {
    std::vector<std::uint64_t> grid_column_widths;  // `w` of each gridCol, 0 when unreadable
    std::vector<std::uint64_t> row_heights;          // `h` of each tr, 0 when unreadable
    // One list per row, in order; a self-closing row has none.
    std::vector<std::vector<CellMergeFlags>> cells;
    std::uint64_t grid_column_count = 0;
    std::uint64_t row_count = 0;
    // nullopt when the table is not in a graphic frame with a readable size.
    std::optional<TableFrameWidth> frame_width;
};

// The table at `table_index` (tables counted over the whole slide, see
// `TableCursor`). Errors: InvalidInput "table index {} was not found"; Xml
// for malformed XML.
Result<TableInspection> inspect_slide_table(std::string_view slide, std::uint64_t table_index);

// As `inspect_slide_table`, but a table that is not there is nullopt rather
// than an error: for the edits that leave such a slide unchanged.
Result<std::optional<TableInspection>> find_slide_table(std::string_view slide, std::uint64_t table_index);

}  // namespace zandrel
