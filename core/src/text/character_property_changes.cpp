/*
 * Turns a ParagraphFontPatch into the attribute and child changes for a run-properties element,
 * and builds the small XML fragments those changes carry. Members are doubly optional: an unset
 * member leaves the property alone, a member set to none removes it, and a set value writes it.
 * Child elements are rendered to strings up front through a scratch writer, named by the caller's
 * `DrawingmlTags`.
 */
#include "character_property_changes.hpp"

#include "xml_chars.hpp"
#include "xml_event_writer.hpp"

namespace zandrel {
namespace {

using OptionalText = std::optional<std::optional<std::string>>;

Status check_member_text(const OptionalText& member) {
    // Only a set member holding a value has text to check; unset and none both pass.
    if (member && *member) return check_xml_text(**member);
    return {};
}

void add_fill(const ParagraphFontPatch& patch, const DrawingmlTags& tags, TextPropertyChanges& changes) {
    // A colour with a value outranks any fill type. A colour set to none, or a fill type other
    // than the two known ones, only clears the `solidFill` place.
    if (patch.color && *patch.color) {
        const std::string colour = attribute_xml("val", **patch.color);
        changes.children.push_back({"solidFill", wrapping_property_child_xml(tags, "solidFill", "srgbClr", colour)});
    } else if (patch.fill_type && *patch.fill_type == "solid") {
        changes.children.push_back({"solidFill", property_child_xml(tags, "solidFill")});
    } else if (patch.fill_type && *patch.fill_type == "background") {
        changes.children.push_back({"noFill", property_child_xml(tags, "noFill")});
    } else if (patch.color || patch.fill_type) {
        changes.cleared.push_back("solidFill");
    }
}

}  // namespace

std::optional<std::string> flag_value(std::optional<bool> flag, std::string_view on, std::string_view off) {
    if (!flag) return std::nullopt;
    return std::string(*flag ? on : off);
}

std::optional<std::string> font_size_value(std::optional<std::int64_t> size) {
    if (!size) return std::nullopt;
    // Integer division by 127 EMU per hundredth of a point: 228600 EMU (18 pt) gives "1800", and
    // 200 EMU gives "1".
    return std::to_string(*size / 127);
}

std::string attribute_xml(std::string_view key, std::string_view value) {
    // The element name is a placeholder; only the attribute text is kept.
    return XmlElementBuilder("x").push_attribute(key, value).attribute_text();
}

std::string property_child_xml(const DrawingmlTags& tags, std::string_view local_name,
                               std::string_view attributes) {
    XmlEventWriter writer;
    tags.empty(writer, local_name, attributes);
    // Each call writes into its own writer, so the returned text holds just this one element.
    return writer.take_buffer();
}

std::string wrapping_property_child_xml(const DrawingmlTags& tags, std::string_view local_name,
                                        std::string_view inner_name, std::string_view inner_attributes) {
    XmlEventWriter writer;
    tags.open(writer, local_name);
    tags.nested().empty(writer, inner_name, inner_attributes);
    tags.close(writer, local_name);
    return writer.take_buffer();
}

Status check_character_patch_text(const ParagraphFontPatch& patch) {
    // The first member that fails stops the check with its error.
    for (const OptionalText* member : {&patch.name, &patch.color, &patch.fill_type, &patch.language_id})
        ZANDREL_CHECK(check_member_text(*member));
    return {};
}

TextPropertyChanges character_property_changes(const ParagraphFontPatch& patch, const DrawingmlTags& tags) {
    TextPropertyChanges changes;
    // A set member holding none becomes an attribute change of none, the same as `lang` below.
    if (patch.bold) changes.attributes.push_back({"b", flag_value(*patch.bold, "1", "0")});
    if (patch.italic) changes.attributes.push_back({"i", flag_value(*patch.italic, "1", "0")});
    if (patch.underline) changes.attributes.push_back({"u", flag_value(*patch.underline, "sng", "none")});
    if (patch.size) changes.attributes.push_back({"sz", font_size_value(*patch.size)});
    if (patch.language_id) changes.attributes.push_back({"lang", *patch.language_id});
    add_fill(patch, tags, changes);
    if (patch.name) {
        if (*patch.name) {
            const std::string typeface = attribute_xml("typeface", **patch.name);
            changes.children.push_back({"latin", property_child_xml(tags, "latin", typeface)});
        } else {
            changes.cleared.push_back("latin");
        }
    }
    return changes;
}

}  // namespace zandrel
