// Adding a table to a slide and replacing one cell's text. Adding checks
// sizes, box and texts before touching a file, then writes the package with
// only the slide part replaced (every other entry copied raw). Replacing
// re-encodes the package with the slide rewritten; a slide, table, row or
// cell that is not there is no error: the count is 0.
//
// Errors: InvalidInput for bad values and, when adding, for a slide that is
// not there; Io, Zip and Xml from the package.
#pragma once

#include "result.hpp"
#include "table_records.hpp"
#include "table_requests.hpp"

namespace zandrel {

Result<TableAddSummary> add_slide_table_impl(const AddTable& request);
Result<TableCellReplacementSummary> replace_table_cell_text(const ReplaceTableCellText& request);

}  // namespace zandrel
