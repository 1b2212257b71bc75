// The operations of an edit batch: one record per kind, each naming its
// JSON tag and its fields, and `EditOperation`, which holds one of them.
// The JSON decoder reads a batch document into a list of these straight from
// the field tables, so the tables are the whole schema of the document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "paragraph_formatting.hpp"
#include "request_fields.hpp"
#include "table_style_flags.hpp"
#include "text_frame_formatting.hpp"

namespace zandrel {

// The coordinate ranges of the drawing schema: an offset may be negative, an
// extent may not.
inline constexpr std::int64_t max_coordinate = 27273042316900;
// Only the x_emu and y_emu bounds in geometry_fields reach down to this value; the cx_emu and
// cy_emu bounds start at 0, so a negative number passes as an offset but is refused as an extent.
inline constexpr std::int64_t min_coordinate = -27273042329600;

// The operations, one record each; their names follow their tags.
namespace edits {

// The one record without a slide_index member. The batch planner recognises a reorder by that
// absence, refuses a second one in the same batch, and applies it to the presentation part after
// every slide edit.
struct ReorderSlides {
    static constexpr std::string_view tag = "reorder_slides";
    // Passed unchanged to reorder_slide_ids, whose errors are reported against this operation's
    // place and type in the list.
    std::vector<std::uint64_t> slide_indices;
    static constexpr auto fields = field_table(field("slide_indices", &ReorderSlides::slide_indices));
};

// Removing a shape can leave relationship ids in the slide unreferenced; the batch then drops
// those from the slide's relationship part, and each deleted shape and each removed relationship
// adds one to the summary's replacements.
struct DeleteShape {
    static constexpr std::string_view tag = "delete_shape";
    // Every record's slide_index must be below the number of slides, or planning fails with "slide
    // index {i} was not found" before any slide is edited.
    std::uint64_t slide_index = 0, shape_index = 0;
    using O = DeleteShape;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index));
};

// The group and the child are named by group_shape_id and child_shape_id, not by the group_index
// and child_index keys that the other group-child records use.
struct DeleteGroupShapeChild {
    static constexpr std::string_view tag = "delete_group_shape_child";
    std::uint64_t slide_index = 0, group_shape_id = 0, child_shape_id = 0;
    using O = DeleteGroupShapeChild;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index),
                                               field("group_shape_id", &O::group_shape_id),
                                               field("child_shape_id", &O::child_shape_id));
};

// The text records carry the new text as a plain std::string rather than std::optional, so each
// one always holds a value, which may be empty.
struct SetShapeText {
    static constexpr std::string_view tag = "set_shape_text";
    std::uint64_t slide_index = 0, shape_index = 0;
    std::string replacement;
    using O = SetShapeText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
                                               field("replacement", &O::replacement));
};

// The three group-child text records reach a child through group_index and child_index; the
// paragraph record then adds paragraph_index, and the run record adds both paragraph_index and
// run_index.
struct SetGroupShapeChildText {
    static constexpr std::string_view tag = "set_group_shape_child_text";
    std::uint64_t slide_index = 0, group_index = 0, child_index = 0;
    std::string replacement;
    using O = SetGroupShapeChildText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("group_index", &O::group_index),
                                               field("child_index", &O::child_index),
                                               field("replacement", &O::replacement));
};

struct SetGroupShapeChildParagraphText {
    static constexpr std::string_view tag = "set_group_shape_child_paragraph_text";
    std::uint64_t slide_index = 0, group_index = 0, child_index = 0, paragraph_index = 0;
    std::string replacement;
    using O = SetGroupShapeChildParagraphText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("group_index", &O::group_index),
                                               field("child_index", &O::child_index),
                                               field("paragraph_index", &O::paragraph_index),
                                               field("replacement", &O::replacement));
};

struct SetGroupShapeChildRunText {
    static constexpr std::string_view tag = "set_group_shape_child_run_text";
    std::uint64_t slide_index = 0, group_index = 0, child_index = 0, paragraph_index = 0, run_index = 0;
    std::string replacement;
    using O = SetGroupShapeChildRunText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("group_index", &O::group_index),
                                               field("child_index", &O::child_index),
                                               field("paragraph_index", &O::paragraph_index),
                                               field("run_index", &O::run_index), field("replacement", &O::replacement));
};

struct SetParagraphText {
    static constexpr std::string_view tag = "set_paragraph_text";
    std::uint64_t slide_index = 0, shape_index = 0, paragraph_index = 0;
    std::string replacement;
    using O = SetParagraphText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
                                               field("paragraph_index", &O::paragraph_index),
                                               field("replacement", &O::replacement));
};

// A run is named only by slide_index and run_index, with no shape or paragraph index, as in every
// SetTextRun record that follows.
struct ReplaceTextRun {
    static constexpr std::string_view tag = "replace_text_run";
    std::uint64_t slide_index = 0, run_index = 0;
    std::string replacement;
    using O = ReplaceTextRun;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("run_index", &O::run_index),
                                               field("replacement", &O::replacement));
};

// bold is std::optional, so the record can hold true, false or no value at all, unlike the plain
// bool set_ flags of SetTextRunFormatting.
struct SetTextRunBold {
    static constexpr std::string_view tag = "set_text_run_bold";
    std::uint64_t slide_index = 0, run_index = 0;
    std::optional<bool> bold;
    using O = SetTextRunBold;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("run_index", &O::run_index),
                                               field("bold", &O::bold));
};

struct SetTextRunItalic {
    static constexpr std::string_view tag = "set_text_run_italic";
    std::uint64_t slide_index = 0, run_index = 0;
    std::optional<bool> italic;
    using O = SetTextRunItalic;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("run_index", &O::run_index),
                                               field("italic", &O::italic));
};

struct SetTextRunUnderline {
    static constexpr std::string_view tag = "set_text_run_underline";
    std::uint64_t slide_index = 0, run_index = 0;
    std::optional<bool> underline;
    using O = SetTextRunUnderline;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("run_index", &O::run_index),
                                               field("underline", &O::underline));
};

struct SetTextRunFontSize {
    static constexpr std::string_view tag = "set_text_run_font_size";
    std::uint64_t slide_index = 0, run_index = 0;
    std::optional<std::int64_t> size;  // EMU
    using O = SetTextRunFontSize;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("run_index", &O::run_index),
                                               field("size", &O::size));
};

struct SetTextRunFontName {
    static constexpr std::string_view tag = "set_text_run_font_name";
    std::uint64_t slide_index = 0, run_index = 0;
    std::optional<std::string> name;
    using O = SetTextRunFontName;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("run_index", &O::run_index),
                                               field("name", &O::name));
};

// Each value is applied only when its `set_` flag is true; then none removes.
struct SetTextRunFormatting {
    static constexpr std::string_view tag = "set_text_run_formatting";
    std::uint64_t slide_index = 0, run_index = 0;
    bool set_bold = false, set_italic = false, set_underline = false, set_size = false, set_name = false;
    // Declared apart from the other five flags and read through defaulted_field in the table
    // below, while those five, and the values they guard, use field.
    bool set_color = false;
    std::optional<bool> bold, italic, underline;
    std::optional<std::int64_t> size;
    std::optional<std::string> name, color;
    using O = SetTextRunFormatting;
    static constexpr auto fields = field_table(
        field("slide_index", &O::slide_index), field("run_index", &O::run_index), field("set_bold", &O::set_bold),
        field("set_italic", &O::set_italic), field("set_underline", &O::set_underline), field("set_size", &O::set_size),
        field("set_name", &O::set_name), defaulted_field("set_color", &O::set_color), field("bold", &O::bold),
        field("italic", &O::italic), field("underline", &O::underline), field("size", &O::size),
        field("name", &O::name), field("color", &O::color));
};

// The two append records are the only ones whose string key is text rather than replacement.
struct AppendParagraphText {
    static constexpr std::string_view tag = "append_paragraph_text";
    std::uint64_t slide_index = 0, shape_index = 0;
    std::string text;
    using O = AppendParagraphText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
                                               field("text", &O::text));
};

struct AppendTextRun {
    static constexpr std::string_view tag = "append_text_run";
    // Needs paragraph_index on top of shape_index, one level deeper than AppendParagraphText.
    std::uint64_t slide_index = 0, shape_index = 0, paragraph_index = 0;
    std::string text;
    using O = AppendTextRun;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
                                               field("paragraph_index", &O::paragraph_index), field("text", &O::text));
};

struct InsertParagraphLineBreak {
    static constexpr std::string_view tag = "insert_paragraph_line_break";
    // run_slot is read under a JSON key of the same name; it is the only position field in these
    // records not called an index.
    std::uint64_t slide_index = 0, shape_index = 0, paragraph_index = 0, run_slot = 0;
    using O = InsertParagraphLineBreak;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
                                               field("paragraph_index", &O::paragraph_index),
                                               field("run_slot", &O::run_slot));
};

// Alignment and level each come with a set_ flag. level is a plain integer rather than
// std::optional, so with set_level true it always holds a number, and its member default is 0.
struct SetParagraphProperties {
    static constexpr std::string_view tag = "set_paragraph_properties";
    std::uint64_t slide_index = 0, shape_index = 0, paragraph_index = 0;
    bool set_alignment = false;
    std::optional<std::string> alignment;
    bool set_level = false;
    std::uint64_t level = 0;
    // The spacing patch is read with defaulted_field, while every other key of this record uses
    // field.
    ParagraphSpacingPatch spacing;
    using O = SetParagraphProperties;
    static constexpr auto fields = field_table(
        field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
        field("paragraph_index", &O::paragraph_index), field("set_alignment", &O::set_alignment),
        field("alignment", &O::alignment), field("set_level", &O::set_level), field("level", &O::level),
        defaulted_field("spacing", &O::spacing));
};

struct SetParagraphFontProperties {
    static constexpr std::string_view tag = "set_paragraph_font_properties";
    std::uint64_t slide_index = 0, shape_index = 0, paragraph_index = 0;
    bool set_bold = false, set_italic = false, set_underline = false, set_size = false, set_name = false;
    // These three flags use defaulted_field in the table; set_language pairs with the language_id
    // value, not with a member named language.
    bool set_color = false, set_fill_type = false, set_language = false;
    std::optional<bool> bold, italic, underline;
    std::optional<std::int64_t> size;
    std::optional<std::string> name, color, fill_type, language_id;
    using O = SetParagraphFontProperties;
    static constexpr auto fields = field_table(
        field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
        field("paragraph_index", &O::paragraph_index), field("set_bold", &O::set_bold),
        field("set_italic", &O::set_italic), field("set_underline", &O::set_underline), field("set_size", &O::set_size),
        field("set_name", &O::set_name), defaulted_field("set_color", &O::set_color),
        defaulted_field("set_fill_type", &O::set_fill_type), defaulted_field("set_language", &O::set_language),
        field("bold", &O::bold), field("italic", &O::italic), field("underline", &O::underline),
        field("size", &O::size), field("name", &O::name), field("color", &O::color),
        field("fill_type", &O::fill_type), field("language_id", &O::language_id));
};

// The transform fields of the two geometry operations, refused outside the
// drawing schema's ranges.
template <class O>
constexpr auto geometry_fields() {
    // Shared by both geometry records through std::tuple_cat, so their tables list the identifying
    // indices first and these four keys after; a record using it needs members named x_emu, y_emu,
    // cx_emu and cy_emu. For example, x_emu = -5000 is accepted while cx_emu = -5000 is refused,
    // since extents start at 0.
    return field_table(bounded_field("x_emu", &O::x_emu, min_coordinate, max_coordinate, "an EMU offset"),
                       bounded_field("y_emu", &O::y_emu, min_coordinate, max_coordinate, "an EMU offset"),
                       bounded_field("cx_emu", &O::cx_emu, 0, max_coordinate, "an EMU extent"),
                       bounded_field("cy_emu", &O::cy_emu, 0, max_coordinate, "an EMU extent"));
}

struct SetShapeGeometry {
    static constexpr std::string_view tag = "set_shape_geometry";
    std::uint64_t slide_index = 0, shape_index = 0;
    // The member defaults of 0 lie inside both the offset range and the extent range.
    std::int64_t x_emu = 0, y_emu = 0, cx_emu = 0, cy_emu = 0;
    using O = SetShapeGeometry;
    static constexpr auto fields = std::tuple_cat(
        field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index)), geometry_fields<O>());
};

// Takes the same transform fields as SetShapeGeometry, but reaches its shape through group_index
// and child_index like the group-child text records.
struct SetGroupShapeChildGeometry {
    static constexpr std::string_view tag = "set_group_shape_child_geometry";
    std::uint64_t slide_index = 0, group_index = 0, child_index = 0;
    std::int64_t x_emu = 0, y_emu = 0, cx_emu = 0, cy_emu = 0;
    using O = SetGroupShapeChildGeometry;
    static constexpr auto fields =
        std::tuple_cat(field_table(field("slide_index", &O::slide_index), field("group_index", &O::group_index),
                                   field("child_index", &O::child_index)),
                       geometry_fields<O>());
};

struct SetTextFrameProperties {
    static constexpr std::string_view tag = "set_text_frame_properties";
    std::uint64_t slide_index = 0, shape_index = 0;
    // The whole text frame change is held in one TextFramePropertiesPatch, read with
    // defaulted_field under the key properties.
    TextFramePropertiesPatch properties;
    using O = SetTextFrameProperties;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("shape_index", &O::shape_index),
                                               defaulted_field("properties", &O::properties));
};

struct ReplaceTableCellText {
    static constexpr std::string_view tag = "replace_table_cell_text";
    // The cell is found by table_index, then by row_index and col_index within that table.
    std::uint64_t slide_index = 0, table_index = 0, row_index = 0, col_index = 0;
    std::string replacement;
    using O = ReplaceTableCellText;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("table_index", &O::table_index),
                                               field("row_index", &O::row_index), field("col_index", &O::col_index),
                                               field("replacement", &O::replacement));
};

struct SetTableCellMerge {
    static constexpr std::string_view tag = "set_table_cell_merge";
    // The area is given as four separate keys, row_min, row_max, col_min and col_max; among this
    // record's keys only paragraphs is read with defaulted_field.
    std::uint64_t slide_index = 0, table_index = 0, row_min = 0, row_max = 0, col_min = 0, col_max = 0;
    std::string kind;  // "merge" or "split"
    std::vector<std::string> paragraphs;
    using O = SetTableCellMerge;
    static constexpr auto fields = field_table(
        field("slide_index", &O::slide_index), field("table_index", &O::table_index), field("row_min", &O::row_min),
        field("row_max", &O::row_max), field("col_min", &O::col_min), field("col_max", &O::col_max),
        field("kind", &O::kind), defaulted_field("paragraphs", &O::paragraphs));
};

struct SetTableStyleFlags {
    static constexpr std::string_view tag = "set_table_style_flags";
    std::uint64_t slide_index = 0, table_index = 0;
    TableStyleFlags flags;
    using O = SetTableStyleFlags;
    static constexpr auto fields = field_table(field("slide_index", &O::slide_index), field("table_index", &O::table_index),
                                               field("flags", &O::flags));
};

// The four row and column edits: one table and one position.
template <class O>
constexpr auto table_line_fields(std::string_view position) {
    // The position member is always called index, and the caller picks its JSON key:
    // InsertTableRow passes "row_index", so {"row_index": 2} stores 2 in index.
    return field_table(field("slide_index", &O::slide_index), field("table_index", &O::table_index),
                       field(position, &O::index));
}

struct InsertTableRow {
    static constexpr std::string_view tag = "insert_table_row";
    std::uint64_t slide_index = 0, table_index = 0, index = 0;
    // The four row and column records declare the same three members so that table_line_fields can
    // name them through its template parameter.
    static constexpr auto fields = table_line_fields<InsertTableRow>("row_index");
};
struct DeleteTableRow {
    static constexpr std::string_view tag = "delete_table_row";
    std::uint64_t slide_index = 0, table_index = 0, index = 0;
    static constexpr auto fields = table_line_fields<DeleteTableRow>("row_index");
};
struct InsertTableColumn {
    static constexpr std::string_view tag = "insert_table_column";
    std::uint64_t slide_index = 0, table_index = 0, index = 0;
    static constexpr auto fields = table_line_fields<InsertTableColumn>("col_index");
};
struct DeleteTableColumn {
    static constexpr std::string_view tag = "delete_table_column";
    std::uint64_t slide_index = 0, table_index = 0, index = 0;
    static constexpr auto fields = table_line_fields<DeleteTableColumn>("col_index");
};

}  // namespace edits

// One operation of a batch, told apart in JSON by its "type".
struct EditOperation {
    // The JSON key whose value is matched against each alternative's tag to choose which record is
    // read.
    static constexpr std::string_view tag_key = "type";
    // A new operation must be added here as well as given a tag and fields, and two records with
    // the same tag could not be told apart. ReorderSlides, listed first, is what a
    // default-constructed EditOperation holds. Operations on one slide reach the slide editor in
    // their list order.
    std::variant<edits::ReorderSlides, edits::DeleteShape, edits::DeleteGroupShapeChild, edits::SetShapeText, edits::SetGroupShapeChildText,
                 edits::SetGroupShapeChildParagraphText, edits::SetGroupShapeChildRunText, edits::SetParagraphText, edits::ReplaceTextRun,
                 edits::SetTextRunBold, edits::SetTextRunItalic, edits::SetTextRunUnderline, edits::SetTextRunFontSize, edits::SetTextRunFontName,
                 edits::SetTextRunFormatting, edits::AppendParagraphText, edits::AppendTextRun, edits::InsertParagraphLineBreak,
                 edits::SetParagraphProperties, edits::SetParagraphFontProperties, edits::SetShapeGeometry, edits::SetGroupShapeChildGeometry,
                 edits::SetTextFrameProperties, edits::ReplaceTableCellText, edits::SetTableCellMerge, edits::SetTableStyleFlags, edits::InsertTableRow,
                 edits::DeleteTableRow, edits::InsertTableColumn, edits::DeleteTableColumn>
        alternatives;

    // The operation's "type".
    std::string_view name() const {
        // Every alternative has a static tag, so the lambda compiles for each one and returns the
        // same string the JSON "type" carried.
        return std::visit([](const auto& operation) { return operation.tag; }, alternatives);
    }
};

}  // namespace zandrel
