/*
 * Helpers over tokenizer events for the text editors. They rebuild a start tag with patched
 * attributes, skip the rest of an element and report where it ends, read ids and numbers from
 * attributes, and decode text and reference events. Two more test a fragment for an element and
 * copy a part event by event. Attribute reads go through visit_attributes, which skips attributes
 * the iterator reports as malformed and stops at the first callback that returns true.
 */
#include "text_xml_helpers.hpp"

#include <vector>

#include "xml_chars.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

// Calls `visit` with every well-formed attribute of the event in order, until
// it returns true.
template <class Visit>
void visit_attributes(XmlAttributeIterator attributes, Visit visit) {
    while (std::optional<Result<XmlAttribute>> item = attributes.next()) {
        // A malformed attribute is passed over rather than ending the walk or failing the call.
        if (!*item) continue;
        if (visit(item->value())) return;
    }
}

}  // namespace

// A patched attribute keeps its place with its new value and every other attribute is copied raw.
// A patch whose key is absent is appended after the existing attributes, in patch order. Keys
// compare as whole qualified names. If two patches share a key, only the first is applied in
// place; the other is appended.
XmlElementBuilder rewrite_event_attributes(const XmlEvent& event,
                                           std::span<const XmlAttributePatch> pairs) {
    XmlElementBuilder element(event.name);
    std::vector<bool> seen(pairs.size(), false);
    visit_attributes(event.attribute_iterator(), [&](const XmlAttribute& attribute) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].first == attribute.key) {
                element.push_attribute(attribute.key, pairs[i].second);
                seen[i] = true;
                return false;
            }
        }
        element.push_raw_attribute(attribute);
        return false;
    });
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!seen[i]) element.push_attribute(pairs[i].first, pairs[i].second);
    return element;
}

XmlElementBuilder rewrite_event_optional_attributes(
    const XmlEvent& event, std::span<const XmlOptionalAttributePatch> pairs) {
    XmlElementBuilder element(event.name);
    std::vector<bool> seen(pairs.size(), false);
    visit_attributes(event.attribute_iterator(), [&](const XmlAttribute& attribute) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (pairs[i].first == attribute.key) {
                seen[i] = true;
                // A patch without a value removes a present attribute, and adds nothing when the
                // attribute is absent.
                if (pairs[i].second) element.push_attribute(attribute.key, *pairs[i].second);
                return false;
            }
        }
        element.push_raw_attribute(attribute);
        return false;
    });
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!seen[i] && pairs[i].second) element.push_attribute(pairs[i].first, *pairs[i].second);
    return element;
}

// Assumes the element's start tag was just read, hence depth 1. Nested self-closing tags leave the
// depth unchanged. After <a>, the events <c> (2), </c> (1) and </a> (0) return the offset just
// past </a>.
template <XmlTextMode Mode>
Result<std::size_t> skip_current_element(BasicXmlReader<Mode>& reader, std::string_view end_of_input_message) {
    std::size_t depth = 1;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        switch (event.kind) {
        case XmlEventKind::StartElement:
            ++depth;
            break;
        case XmlEventKind::EndElement:
            if (--depth == 0) return event.offset + event.raw.size();
            break;
        case XmlEventKind::EndOfInput:
            return ZandrelError::xml_text(std::string(end_of_input_message));
        default:
            break;
        }
    }
}

// Explicit instantiations let callers use both reader types while the template body stays here.
template Result<std::size_t> skip_current_element(XmlStreamReader&, std::string_view);
template Result<std::size_t> skip_current_element(XmlTrimmingReader&, std::string_view);

// Only a cNvPr tag, with any prefix, is examined. An id attribute, also by local name, is
// unescaped and parsed; one that fails to parse does not stop the search, and the first one that
// parses wins.
std::optional<std::uint64_t> extract_shape_id_from_event(std::string_view qualified_name,
                                                         XmlAttributeIterator attributes) {
    if (xml_local_name(qualified_name) != "cNvPr") return std::nullopt;
    std::optional<std::uint64_t> id;
    visit_attributes(attributes, [&](const XmlAttribute& attribute) {
        if (xml_local_name(attribute.key) != "id") return false;
        Result<std::string> value = unescape_xml(attribute.raw_value);
        if (value) id = parse_u64_decimal(*value);
        return id.has_value();
    });
    return id;
}

std::string extract_rel_id_from_attributes(const XmlEvent& event) {
    std::string id;
    visit_attributes(event.attribute_iterator(), [&](const XmlAttribute& attribute) {
        // Any prefixed id qualifies, r:id among them; an unprefixed "id" does not. The first value
        // that unescapes wins, and the result is an empty string when none does.
        if (attribute.key != "r:id" && !attribute.key.ends_with(":id")) return false;
        Result<std::string> value = unescape_xml(attribute.raw_value);
        if (!value) return false;
        id = std::move(value).value();
        return true;
    });
    return id;
}

std::optional<std::uint64_t> extract_u64_attr(const XmlEvent& event, std::string_view key) {
    std::optional<std::uint64_t> result;
    visit_attributes(event.attribute_iterator(), [&](const XmlAttribute& attribute) {
        if (attribute.key != key) return false;
        // The key must match exactly and the raw value is parsed without unescaping. The first
        // matching attribute ends the search, even when it fails to parse.
        if (is_valid_utf8(attribute.raw_value)) result = parse_u64_decimal(attribute.raw_value);
        return true;
    });
    return result;
}

std::optional<std::string_view> drawingml_attribute(const XmlEvent& event,
                                                    std::string_view local_name) {
    std::optional<std::string_view> result;
    visit_attributes(event.attribute_iterator(), [&](const XmlAttribute& attribute) {
        if (xml_local_name(attribute.key) != local_name) return false;
        // An attribute that is present but not valid UTF-8 gives an empty view, which differs from
        // nullopt for an absent attribute.
        result = is_valid_utf8(attribute.raw_value) ? attribute.raw_value : std::string_view();
        return true;
    });
    return result;
}

std::optional<std::string> xml_text_content(const XmlEvent& event) {
    const std::string_view text = event.content;
    // Empty content gives nullopt, not an empty string.
    if (text.empty() || !is_valid_utf8(text)) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    append_with_line_feeds(out, text);
    return out;
}

std::optional<std::string> xml_reference_content(const XmlEvent& event) {
    // A character reference is decoded first and a predefined entity such as "amp" gives its
    // character. Any other entity comes back as its own "&name;" text.
    if (std::optional<std::string> character = decode_char_reference(event.name)) return character;
    if (!is_valid_utf8(event.name)) return std::nullopt;
    if (std::optional<char> character = predefined_entity(event.name)) return std::string(1, *character);
    std::string reference;
    reference.reserve(event.name.size() + 2);
    reference.append("&").append(event.name).append(";");
    return reference;
}

bool has_element(std::string_view text, std::string_view local_name) {
    XmlTrimmingReader reader(text);
    for (;;) {
        Result<XmlEvent> event = reader.next();
        // A read error returns false, like the end of input, so nothing after malformed markup is
        // found.
        if (!event || event->kind == XmlEventKind::EndOfInput) return false;
        if (event->is_element_start() && event->local_name() == local_name) return true;
    }
}

// Each event is written back in order and any reader error is passed to the caller.
Result<std::string> identity_rewrite(std::string_view part) {
    XmlStreamReader reader(part);
    XmlEventWriter writer(part.size());
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        writer.write_event(event);
    }
    return writer.take_buffer();
}

}  // namespace zandrel
