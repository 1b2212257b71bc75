/*
 * Builds each new shape's markup by joining strings: fixed fragments, decimal numbers and text
 * paragraphs that have already been checked. Each public builder runs its checks first, so on any
 * error it returns before producing markup. Auto shapes and freeform shapes share the filled style
 * and the text body opening, while connectors get their own style and no text body. The group
 * builders chain into one another: the empty group passes no child to
 * `group_shape_with_child_xml`, which passes an all-zero box to `group_shape_xml`.
 */
#include "shape_builders.hpp"

#include <algorithm>

#include "text_rewrite.hpp"
#include "xml_chars.hpp"
#include "xml_names.hpp"

namespace zandrel {
namespace {

// Appended after `p:spPr` and before `p:txBody` by both `auto_shape_xml` and `freeform_shape_xml`.
constexpr std::string_view filled_shape_style =
    "<p:style><a:lnRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"3\"><a:schemeClr "
    "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef "
    "idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>";
// Used only by `connector_shape_xml`, where it is the last child of `p:cxnSp`.
constexpr std::string_view connector_style =
    "<p:style><a:lnRef idx=\"2\"><a:schemeClr val=\"accent1\"/></a:lnRef><a:fillRef idx=\"0\"><a:schemeClr "
    "val=\"accent1\"/></a:fillRef><a:effectRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef "
    "idx=\"minor\"><a:schemeClr val=\"tx1\"/></a:fontRef></p:style>";
// The body used by auto shapes and freeform shapes when no text is given.
constexpr std::string_view centred_empty_paragraph = "<a:p><a:pPr algn=\"ctr\"/></a:p>";
// Opens the text body; each builder that uses it appends the paragraphs and closes `p:txBody` and
// `p:sp` itself.
constexpr std::string_view filled_shape_body_start = "<p:txBody><a:bodyPr rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/>";

// One template serves both signed and unsigned boxes; std::to_string writes a negative value with
// its sign, so x = -5 becomes x="-5".
template <class T>
std::string offset_and_extent_xml(T x, T y, T cx, T cy) {
    return "<a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/>";
}

// One paragraph per line of the text, or `empty_body` without text. Text
// that is UTF-8 may still hold characters XML forbids (U+0001), which would
// leave the slide unreadable.
Result<std::string> paragraphs_xml(const std::optional<std::string>& text, std::string_view empty_body) {
    // Only an absent text gets `empty_body`; an empty string still goes through the paragraph
    // builder.
    if (!text) return std::string(empty_body);
    // The paragraph builder runs before `check_xml_text`, so invalid UTF-8 is reported ahead of a
    // forbidden character.
    ZANDREL_TRY(std::string paragraphs, replacement_paragraphs_xml(*text));
    ZANDREL_CHECK(check_xml_text(*text));
    return paragraphs;
}

// `element` is "stCxn" or "endCxn"; shape id 4 at site 1 gives <a:stCxn id="4" idx="1"/>.
std::string connection_xml(std::string_view element, const Connection& connection) {
    return "<a:" + std::string(element) + " id=\"" + std::to_string(connection.shape_id) + "\" idx=\"" +
           std::to_string(connection.site_index) + "\"/>";
}

// Close ignores x and y; move and line steps wrap a single `a:pt` of the operation's coordinates.
std::string path_operation_xml(const FreeformPathOperation& operation) {
    const auto point = [&] {
        return "<a:pt x=\"" + std::to_string(operation.x) + "\" y=\"" + std::to_string(operation.y) + "\"/>";
    };
    switch (operation.type) {
        case FreeformPathOperation::Type::MoveTo:
            return "<a:moveTo>" + point() + "</a:moveTo>";
        case FreeformPathOperation::Type::LineTo:
            return "<a:lnTo>" + point() + "</a:lnTo>";
        case FreeformPathOperation::Type::Close:
            break;
    }
    return "<a:close/>";
}

}  // namespace

std::string shape_properties_xml(std::uint64_t shape_id, std::string_view prefix) {
    // Without this guard, id 0 would wrap to 2^64 - 1; id 5 with prefix "TextBox" gives name
    // "TextBox 4".
    const std::uint64_t number = shape_id == 0 ? 0 : shape_id - 1;
    return "<p:cNvPr id=\"" + std::to_string(shape_id) + "\" name=\"" + std::string(prefix) + " " +
           std::to_string(number) + "\"/>";
}

std::string offset_and_extent_xml(const Rect& box) {
    return offset_and_extent_xml(box.x_emu, box.y_emu, box.cx_emu, box.cy_emu);
}

// A site index given without a shape id is dropped; shape id 7 with no site gives Connection{7,
// 0}.
std::optional<Connection> glue_connection(const Glue& glue) {
    if (!glue.shape_id) return std::nullopt;
    return Connection{*glue.shape_id, glue.cxn_pt_idx.value_or(0)};
}

// An empty span passes. The first invalid name stops the loop, so later guides are not examined.
Status check_adjustment_guides(std::span<const AdjustmentGuide> guides) {
    for (const AdjustmentGuide& guide : guides)
        if (!is_xml_name(guide.name))
            return ZandrelError::invalid_input("adjustment guide name is not valid: " + guide.name);
    return {};
}

// The names have passed the XML name check, so they are inserted without escaping; guide {"adj",
// 50000} gives <a:gd name="adj" fmla="val 50000"/>.
Result<std::string> adjustment_guides_xml(std::span<const AdjustmentGuide> guides) {
    ZANDREL_CHECK(check_adjustment_guides(guides));
    std::string xml;
    for (const AdjustmentGuide& guide : guides)
        xml += "<a:gd name=\"" + guide.name + "\" fmla=\"val " + std::to_string(guide.value) + "\"/>";
    return xml;
}

Result<std::string> auto_shape_xml(std::uint64_t shape_id, std::string_view display_name, std::string_view preset,
                                   const Rect& box, const std::optional<std::string>& text,
                                   std::span<const AdjustmentGuide> guides) {
    // The preset is checked here before it is written unescaped into `prst`; the returned display
    // name is discarded, and `display_name` is used for `cNvPr` instead.
    ZANDREL_CHECK(auto_shape_display_name(preset));
    ZANDREL_TRY(const std::string paragraphs, paragraphs_xml(text, centred_empty_paragraph));
    ZANDREL_TRY(const std::string guide_elements, adjustment_guides_xml(guides));
    std::string xml = "<p:sp><p:nvSpPr>" + shape_properties_xml(shape_id, display_name) +
                      "<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>" +
                      offset_and_extent_xml(box.x_emu, box.y_emu, box.cx_emu, box.cy_emu) +
                      "</a:xfrm><a:prstGeom prst=\"" + std::string(preset) + "\"><a:avLst>" + guide_elements +
                      "</a:avLst></a:prstGeom></p:spPr>";
    xml += filled_shape_style;
    xml += filled_shape_body_start;
    return xml + paragraphs + "</p:txBody></p:sp>";
}

// A text box has no style element, no fill and a body that does not wrap and autofits the shape;
// missing text gives a bare `<a:p/>`.
Result<std::string> text_box_shape_xml(std::uint64_t shape_id, const Rect& box,
                                       const std::optional<std::string>& text) {
    ZANDREL_TRY(const std::string paragraphs, paragraphs_xml(text, "<a:p/>"));
    return "<p:sp><p:nvSpPr>" + shape_properties_xml(shape_id, "TextBox") +
           "<p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>" +
           offset_and_extent_xml(box.x_emu, box.y_emu, box.cx_emu, box.cy_emu) +
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>"
           "<p:txBody><a:bodyPr wrap=\"none\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>" +
           paragraphs + "</p:txBody></p:sp>";
}

Result<std::string> connector_shape_xml(std::uint64_t shape_id, std::string_view preset, const ConnectorEnds& ends,
                                        const std::optional<Connection>& begin,
                                        const std::optional<Connection>& end) {
    // The display name comes from the preset, so every accepted connector preset is named
    // "Connector {id - 1}".
    ZANDREL_TRY(const std::string_view display_name, connector_preset_geometry(preset));
    const Point& from = ends.begin;
    const Point& to = ends.end;
    // differences taken larger minus smaller, so no unsigned value wraps
    const std::uint64_t x = std::min(from.x_emu, to.x_emu);
    const std::uint64_t y = std::min(from.y_emu, to.y_emu);
    const std::uint64_t cx = std::max(from.x_emu, to.x_emu) - x;
    const std::uint64_t cy = std::max(from.y_emu, to.y_emu) - y;
    std::string flips;
    if (from.x_emu > to.x_emu) flips += " flipH=\"1\"";
    if (from.y_emu > to.y_emu) flips += " flipV=\"1\"";

    // With no glue the element closes itself; otherwise `stCxn` always precedes `endCxn`.
    std::string connections = "<p:cNvCxnSpPr/>";
    if (begin || end) {
        connections = "<p:cNvCxnSpPr>";
        if (begin) connections += connection_xml("stCxn", *begin);
        if (end) connections += connection_xml("endCxn", *end);
        connections += "</p:cNvCxnSpPr>";
    }

    std::string xml = "<p:cxnSp><p:nvCxnSpPr>" + shape_properties_xml(shape_id, display_name) + connections +
                      "<p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm" + flips + ">" + offset_and_extent_xml(x, y, cx, cy) +
                      "</a:xfrm><a:prstGeom prst=\"" + std::string(preset) + "\"><a:avLst/></a:prstGeom></p:spPr>";
    xml += connector_style;
    return xml + "</p:cxnSp>";
}

Result<std::string> freeform_shape_xml(std::uint64_t shape_id, const SignedRect& box, std::int64_t path_w,
                                       std::int64_t path_h, std::span<const FreeformPathOperation> operations,
                                       const std::optional<std::string>& text) {
    // An empty path is rejected before any range check runs.
    if (operations.empty())
        return ZandrelError::invalid_input("freeform shape requires at least one path operation");
    // offsets may be negative; sizes may not, on the slide or in path space
    ZANDREL_CHECK(check_rect(box));
    ZANDREL_CHECK(check_extent("path_w", path_w));
    ZANDREL_CHECK(check_extent("path_h", path_h));
    ZANDREL_TRY(const std::string paragraphs, paragraphs_xml(text, centred_empty_paragraph));
    std::string path;
    // Operations are joined in the order given, and their coordinates go unchecked.
    for (const FreeformPathOperation& operation : operations) path += path_operation_xml(operation);

    std::string xml = "<p:sp><p:nvSpPr>" + shape_properties_xml(shape_id, "Freeform") +
                      "<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>" +
                      offset_and_extent_xml(box.x_emu, box.y_emu, box.cx_emu, box.cy_emu) +
                      "</a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>"
                      "<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"" +
                      std::to_string(path_w) + "\" h=\"" + std::to_string(path_h) + "\">" + path +
                      "</a:path></a:pathLst></a:custGeom></p:spPr>";
    xml += filled_shape_style;
    xml += filled_shape_body_start;
    return xml + paragraphs + "</p:txBody></p:sp>";
}

std::string empty_group_shape_xml(std::uint64_t shape_id) { return group_shape_with_child_xml(shape_id, {}); }

std::string group_shape_with_child_xml(std::uint64_t shape_id, std::string_view child_xml) {
    return group_shape_xml(shape_id, SignedRect{}, child_xml);
}

// `chOff` and `chExt` repeat `off` and `ext`, so child coordinates map one to one onto the slide;
// for an all-zero box, all four values are "0".
std::string group_shape_xml(std::uint64_t shape_id, const SignedRect& box, std::string_view children_xml) {
    const std::string x = std::to_string(box.x_emu);
    const std::string y = std::to_string(box.y_emu);
    const std::string cx = std::to_string(box.cx_emu);
    const std::string cy = std::to_string(box.cy_emu);
    return "<p:grpSp><p:nvGrpSpPr>" + shape_properties_xml(shape_id, "Group") +
           "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>" +
           offset_and_extent_xml(box.x_emu, box.y_emu, box.cx_emu, box.cy_emu) + "<a:chOff x=\"" + x + "\" y=\"" +
           y + "\"/><a:chExt cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm></p:grpSpPr>" + std::string(children_xml) +
           "</p:grpSp>";
}

}  // namespace zandrel
