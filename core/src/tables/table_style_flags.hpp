// Switching the style options of one table in a slide (header row, banded
// rows and the like) on its `tblPr`.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"
#include "table_stream.hpp"
#include "text_xml_helpers.hpp"

namespace zandrel {

// Flag name ("firstRow", "firstCol", "lastRow", "lastCol", "bandRow",
// "bandCol") to whether it is on.
using TableStyleFlags = std::map<std::string, bool, std::less<>>;

// The changes for the flags mentioned, in the order firstCol, firstRow,
// bandRow, lastCol, lastRow, bandCol: "1" for on, absent (remove) for off.
// Names outside the six are not looked at.
std::vector<XmlOptionalAttributePatch> table_style_flag_attributes(const TableStyleFlags& flags);

// Rewrites the chosen table's `tblPr` with the flag changes (count 1); a
// table without one gets a self-closing `tblPr` with the flags switched on,
// just before its first `tblGrid`, `tr` or `extLst` (count 1). A table that
// is not there leaves the slide unchanged with count 0.
// Errors: InvalidInput "unsupported table style flag: {name}" for the first
// name (in key order) outside the six, before the slide is read; Xml for
// malformed XML.
Result<TableEdit> set_table_style_flags_in_slide(std::string_view slide, std::uint64_t table_index,
                                                 const TableStyleFlags& flags);

}  // namespace zandrel
