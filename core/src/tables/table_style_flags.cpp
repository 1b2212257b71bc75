/*
 * Sets the style flag attributes on a chosen table's `tblPr` in one streaming pass. The flag map
 * is validated and turned into an ordered list of attribute changes before the slide is read. The
 * handler then waits for the first direct child of the table that is either a `tblPr` or one of
 * the children that follow it. It rewrites an existing `tblPr` in place, or writes a new one in
 * front of a grid, row or extension list that comes first, and `properties_done` stops it after
 * that one edit.
 */
#include "table_style_flags.hpp"

#include <algorithm>
#include <array>

namespace zandrel {
namespace {

// Also the order in which new attributes are appended.
constexpr std::array<std::string_view, 6> style_flag_names = {"firstCol", "firstRow", "bandRow",
                                                              "lastCol",  "lastRow",  "bandCol"};

// Children of a table that come after its properties.
bool follows_table_properties(std::string_view local_name) {
    return local_name == "tblGrid" || local_name == "tr" || local_name == "extLst";
}

}  // namespace

// Walks the fixed names rather than the map, so the output order never depends on the caller and
// unknown keys are ignored; {bandRow: true, firstRow: false} gives firstRow removed, then
// bandRow="1".
std::vector<XmlOptionalAttributePatch> table_style_flag_attributes(const TableStyleFlags& flags) {
    std::vector<XmlOptionalAttributePatch> changes;
    for (std::string_view name : style_flag_names) {
        const auto flag = flags.find(name);
        if (flag == flags.end()) continue;
        changes.emplace_back(name, flag->second ? std::optional<std::string_view>("1") : std::nullopt);
    }
    return changes;
}

Result<TableEdit> set_table_style_flags_in_slide(std::string_view slide, std::uint64_t table_index,
                                                 const TableStyleFlags& flags) {
    for (const auto& [name, on] : flags)
        if (std::find(style_flag_names.begin(), style_flag_names.end(), name) == style_flag_names.end())
            return ZandrelError::invalid_input("unsupported table style flag: " + name);
    const std::vector<XmlOptionalAttributePatch> changes = table_style_flag_attributes(flags);

    XmlEventWriter writer(slide.size() + 128);
    TableCursor cursor(table_index);
    std::uint64_t count = 0;
    bool properties_done = false;
    const auto handle = [&](XmlStreamReader& reader, const XmlEvent& event, const TableStep&,
                            const TableMarkupPlace& place) -> Result<bool> {
        if (properties_done || !cursor.inside() || !event.is_element_start()) return false;
        // Only the chosen table's own children.
        const std::size_t parent =
            event.kind == XmlEventKind::StartElement ? reader.open_depth() - 1 : reader.open_depth();
        // A start tag is already counted in the open depth and an empty element is not, which is
        // why the parent depth above subtracts one only for the former.
        if (parent != cursor.table_depth()) return false;
        const std::string_view name = event.local_name();
        if (name == "tblPr") {
            // For a start tag `tblPr`, only its own attributes are rebuilt; its children pass
            // through unchanged.
            writer.write_rebuilt(event, rewrite_event_optional_attributes(event, changes));
            properties_done = true;
            count = 1;
            return true;
        }
        if (!follows_table_properties(name)) return false;
        // Only flags switched on go into a new `tblPr`: an off flag means an absent attribute,
        // which a new element already lacks.
        XmlElementBuilder switched_on("");
        for (const auto& [key, value] : changes)
            if (value) switched_on.push_attribute(key, *value);
        place.before().empty(writer, "tblPr", switched_on.attribute_text());
        properties_done = true;
        count = 1;
        // Returning false lets the child be written after the new `tblPr`.
        return false;
    };
    ZANDREL_CHECK(stream_table(slide, cursor, writer, handle));
    return finish_table_edit(slide, writer, count);
}

}  // namespace zandrel
