/*
 * Looks up, adds and retargets relationships in a slide's relationship part text. Lookup and
 * addition go through the strict parser and the shared `add_relationship`. Retargeting instead
 * streams the XML and replaces only the Target value of each matching Relationship element. All
 * other bytes are copied as they were, so quoting, attribute order and layout survive.
 */
#include "media_relationships.hpp"

#include "package_relationships.hpp"
#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// `xml_attr`, and for a value written between apostrophes the apostrophe
// too, so the new value fits the quotes the part already uses.
std::string attribute_text(std::string_view value, char quote) {
    std::string escaped = xml_attr(value);
    if (quote != '\'') return escaped;
    std::string out;
    for (char c : escaped) {
        if (c == '\'') out += "&apos;";
        else out.push_back(c);
    }
    return out;
}

// Where the new Target goes in one Relationship element: the range of the
// old value, or, when the element has none, the end of its attributes.
struct TargetSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    // Used when no Target exists, since the attribute is then written fresh with double quotes.
    char quote = '"';
    // False means `begin == end`, so nothing is removed and a whole ` Target="..."` attribute is
    // inserted.
    bool attribute_present = false;
};

TargetSpan target_span(std::string_view text, const XmlEvent& event) {
    // Offsets come from pointer differences, so the event must come from a reader over this same
    // `text`.
    const auto offset_of = [&](std::string_view view) { return static_cast<std::size_t>(view.data() - text.data()); };
    auto attributes = event.attribute_iterator();
    while (auto item = attributes.next()) {
        // Matched by local name, so a prefixed Target also counts; the first one found is used.
        if (!*item || xml_local_name(item->value().key) != "Target") continue;
        const XmlAttribute& target = item->value();
        return {offset_of(target.raw_value), offset_of(target.raw_value) + target.raw_value.size(), target.quote, true};
    }
    const std::size_t end = offset_of(event.attributes) + event.attributes.size();
    return {end, end, '"', false};
}

}  // namespace

Result<std::optional<std::string>> existing_image_relationship_id(std::string_view relationships_xml,
                                                                  std::string_view target) {
    // A parse failure fails the call. Only a relationship without a TargetMode can match, and the
    // first such match is returned.
    ZANDREL_TRY(const auto relationships, parse_relationships_strict(relationships_xml));
    for (const RelationshipSummary& relationship : relationships)
        if (is_relationship_type(relationship.relationship_type, "image") && relationship.target == target &&
            !relationship.target_mode)
            return std::optional<std::string>(relationship.id);
    return std::optional<std::string>();
}

Result<std::string> add_image_relationship(std::string_view relationships_xml, std::string_view id,
                                           std::string_view target) {
    return add_relationship(relationships_xml, id, image_relationship_type, target);
}

// Every Relationship element carrying `id` is rewritten, not just the first. With two `rId3`
// elements, both get the new target, and `copied` moves past each span in turn.
Result<std::string> retarget_relationship(std::string_view relationships_xml, std::string_view id,
                                          std::string_view target) {
    std::string out;
    out.reserve(relationships_xml.size() + target.size());
    std::size_t copied = 0;  // bytes of the input already in `out`
    bool found = false;
    XmlStreamReader reader(relationships_xml);
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        if (!event.is_element_start() || event.local_name() != "Relationship" || relationship_id(event) != id)
            continue;
        const TargetSpan span = target_span(relationships_xml, event);
        // Copies the untouched bytes between the previous splice and this one.
        out.append(relationships_xml.substr(copied, span.begin - copied));
        if (!span.attribute_present) out += " Target=\"";
        out += attribute_text(target, span.quote);
        if (!span.attribute_present) out += "\"";
        copied = span.end;
        found = true;
    }
    // Input that ends with elements still open is refused, even after the reader reports end of
    // input.
    if (reader.open_depth() > 0) return ZandrelError::xml("relationship part ends inside an element");
    if (!found) return ZandrelError::invalid_input("relationship " + std::string(id) + " was not found");
    // The bytes after the last splice, or the whole input when only one span... are copied last.
    out.append(relationships_xml.substr(copied));
    return out;
}

}  // namespace zandrel
