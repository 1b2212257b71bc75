// The XML of new drawn shapes, ready to splice into a shape tree: auto
// shapes with a preset geometry, text boxes, connectors, freeform shapes and
// groups. Pure functions: an id chosen by the caller and plain values in,
// compact markup with the `p` and `a` prefixes out (the splice renames them
// where a slide binds others). Shapes are named "{prefix} {id - 1}" ("TextBox
// 4" for id 5; id 0 gives 0). Text, when given, becomes one paragraph per
// line (`replacement_paragraphs_xml`); without it auto shapes and freeform
// shapes get one centred empty paragraph and text boxes one empty paragraph.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json_output.hpp"
#include "result.hpp"
#include "shape_arguments.hpp"

namespace zandrel {

// One `a:gd` of a preset's adjustment list: "<a:gd name="{name}" fmla="val {value}"/>".
// Read from JSON as a two-element array [name, value].
struct AdjustmentGuide {
    std::string name;
    std::int64_t value = 0;
};

// One step of a freeform path, in the path's own coordinate space. Read from
// JSON as {"type": "move_to" | "line_to", "x": .., "y": ..} or {"type": "close"}.
struct FreeformPathOperation {
    enum class Type { MoveTo, LineTo, Close };
    Type type = Type::MoveTo;
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// A connector end glued to a shape: `a:stCxn` / `a:endCxn`.
struct Connection {
    std::uint64_t shape_id = 0;
    std::uint64_t site_index = 0;
};

// <p:cNvPr id="{id}" name="{prefix} {id - 1}"/>; id 0 is numbered 0 too.
// `prefix` is written as given.
std::string shape_properties_xml(std::uint64_t shape_id, std::string_view prefix);

// <a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/>, the content of a
// shape's transform.
std::string offset_and_extent_xml(const Rect& box);

// The connection a `Glue` asks for: none without a shape id, site 0 when none
// is given.
std::optional<Connection> glue_connection(const Glue& glue);

// Readers for the JSON parameters; they throw nlohmann's errors, whose
// messages reach the caller as they are and say what is wrong: type_error 302
// for a guide that is not a [string, integer] pair, an operation that is not
// an object or has an unknown "type", or a value that is not a signed 64-bit
// integer (floats and larger integers are refused, not converted);
// out_of_range 403 for a missing "type", "x" or "y". Other keys are ignored.
void from_json(const Json& json, AdjustmentGuide& guide);
void from_json(const Json& json, FreeformPathOperation& operation);

// The 177 presets auto shapes accept, in the schema's order.
std::span<const std::string_view> accepted_auto_shape_presets();

// The display name an auto shape of `preset` is named with ("Rectangle" for
// "rect", "Auto Shape" for most). InvalidInput "unsupported auto shape preset
// geometry: {preset}" for any other text (exact, case-sensitive match).
Result<std::string_view> auto_shape_display_name(std::string_view preset);

// "Connector" for "line", "bentConnector3" and "curvedConnector3";
// InvalidInput "unsupported connector preset geometry: {preset}" otherwise.
Result<std::string_view> connector_preset_geometry(std::string_view preset);

// InvalidInput "adjustment guide name is not valid: {name}" for the first
// guide whose name is not an XML name (so no name needs escaping).
Status check_adjustment_guides(std::span<const AdjustmentGuide> guides);

// The `a:gd` elements of the guides, in order; errors of
// `check_adjustment_guides`.
Result<std::string> adjustment_guides_xml(std::span<const AdjustmentGuide> guides);

// Errors, in this order: those of `auto_shape_display_name` for the preset
// (checked again here, whatever `display_name` says), the text errors below,
// and those of `check_adjustment_guides`.
Result<std::string> auto_shape_xml(std::uint64_t shape_id, std::string_view display_name, std::string_view preset,
                                   const Rect& box, const std::optional<std::string>& text,
                                   std::span<const AdjustmentGuide> guides);

// Text errors of every builder that takes text: XmlText "paragraph text is
// not valid UTF-8", then InvalidInput "text contains a character that XML
// does not allow: U+0001" (`check_xml_text`).
Result<std::string> text_box_shape_xml(std::uint64_t shape_id, const Rect& box,
                                       const std::optional<std::string>& text);

// Offset at the smaller coordinates of the ends, extent their distance,
// flipH / flipV when the begin lies right of / below the end; values up to
// 2^64 - 1 give exact distances. Errors of `connector_preset_geometry`.
Result<std::string> connector_shape_xml(std::uint64_t shape_id, std::string_view preset, const ConnectorEnds& ends,
                                        const std::optional<Connection>& begin,
                                        const std::optional<Connection>& end);

// InvalidInput "freeform shape requires at least one path operation" for an
// empty path; errors of `check_rect` for the box (offsets may be negative,
// sizes may not) and of `check_extent` for "path_w" and "path_h"; the text
// errors above. Path points are written as given.
Result<std::string> freeform_shape_xml(std::uint64_t shape_id, const SignedRect& box, std::int64_t path_w,
                                       std::int64_t path_h, std::span<const FreeformPathOperation> operations,
                                       const std::optional<std::string>& text);

// A group with an all-zero transform and no children, named "Group {n}".
std::string empty_group_shape_xml(std::uint64_t shape_id);

// A group with an all-zero transform holding `child_xml` as it is.
std::string group_shape_with_child_xml(std::uint64_t shape_id, std::string_view child_xml);

// A group holding `children_xml` as it is, at the box's offset and extent,
// with its child offset and extent equal to them, so the children keep
// their places on the slide.
std::string group_shape_xml(std::uint64_t shape_id, const SignedRect& box, std::string_view children_xml);

}  // namespace zandrel
