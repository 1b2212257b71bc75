/*
 * Decides how DrawingML markup written with the prefix a must be named to be inserted into a slide
 * at a given offset, then rewrites it that way. check_presentationml_prefix requires the root
 * start tag to use p. MarkupNaming::at returns at once when p and a are bound only at the root to
 * recognised namespaces; otherwise it walks the slide's events up to the offset with an
 * XmlNamespaceScope to find the prefixes bound there, or the DrawingML namespace to declare when
 * none is. apply renames each a: element to match and copies all other text as read.
 */
#include "markup_naming.hpp"

#include <algorithm>
#include <array>

#include "drawingml_tags.hpp"
#include "xml_namespace_scope.hpp"
#include "xml_tag_scan.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Transitional and strict forms are both accepted for p and a; the single-entry list tests for
// strict PresentationML only.
constexpr std::array<std::string_view, 2> presentationml_forms = {presentationml_namespace,
                                                                  presentationml_strict_namespace};
constexpr std::array<std::string_view, 1> presentationml_strict_form = {presentationml_strict_namespace};
constexpr std::array<std::string_view, 2> drawingml_forms = {drawingml_namespace, drawingml_strict_namespace};

ZandrelError presentationml_prefix_error() {
    return ZandrelError::invalid_input("shapes can only be added where the slide names PresentationML with the prefix p");
}

// The start tag of the root element: past a byte-order mark, the XML
// declaration, processing instructions, comments and a document type.
std::optional<std::string_view> root_start_tag(std::string_view text) {
    // A UTF-8 byte-order mark is three bytes, and the scan starts after it.
    std::size_t position = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        position = text.find('<', position);
        if (position == std::string_view::npos || position + 1 >= text.size()) return std::nullopt;
        std::string_view skip_to;
        // "<!--" must be tested before the general "<!" case, since a comment may hold '>' before
        // its end.
        if (text[position + 1] == '?') skip_to = "?>";
        else if (text.substr(position).starts_with("<!--")) skip_to = "-->";
        else if (text[position + 1] == '!') skip_to = ">";
        if (skip_to.empty()) break;
        // The search starts past the two opening characters, so the opener itself cannot end it; a
        // document type is skipped only to its first '>'.
        position = text.find(skip_to, position + 2);
        if (position == std::string_view::npos) return std::nullopt;
    }
    auto end = find_start_tag_end(text, position);
    if (!end) return std::nullopt;
    // end is the index of the tag's '>', hence the +1 that includes it.
    return text.substr(position, *end + 1 - position);
}

template <std::size_t N>
bool names_one_of(std::optional<std::string_view> uri, const std::array<std::string_view, N>& forms) {
    return uri && std::find(forms.begin(), forms.end(), *uri) != forms.end();
}

// The common case: `p` and `a` bound at the root and declared nowhere else.
bool binds_p_and_a_at_root_only(std::string_view slide) {
    auto root = root_start_tag(slide);
    if (!root) return false;
    if (!names_one_of(attribute_value(*root, "xmlns:p"), presentationml_forms) ||
        !names_one_of(attribute_value(*root, "xmlns:a"), drawingml_forms))
        return false;
    // root is a view into slide, so pointer arithmetic gives where the rest begins; any later
    // "xmlns:p=" or "xmlns:a=" text, even in character data, sends the caller to the full walk.
    std::string_view rest = slide.substr(root->data() + root->size() - slide.data());
    return rest.find("xmlns:p=") == std::string_view::npos && rest.find("xmlns:a=") == std::string_view::npos;
}

std::string_view prefix_of(std::string_view qualified_name) {
    auto colon = qualified_name.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualified_name.substr(0, colon);
}

}  // namespace

Status check_presentationml_prefix(std::string_view slide) {
    auto root = root_start_tag(slide);
    // Only the root's literal prefix is tested here; at later checks which namespace p names at
    // the insertion offset.
    if (!root || !root->starts_with("<p:")) return presentationml_prefix_error();
    return {};
}

Result<MarkupNaming> MarkupNaming::at(std::string_view slide, std::size_t offset) {
    ZANDREL_CHECK(check_presentationml_prefix(slide));
    MarkupNaming naming;
    if (binds_p_and_a_at_root_only(slide)) return naming;

    XmlStreamReader reader(slide);
    XmlNamespaceScope scope;
    std::size_t content_depth = 0;
    for (;;) {
        // Depth is read before the event, so when the offset matches it counts the elements open
        // around that point.
        content_depth = reader.open_depth();
        ZANDREL_TRY(XmlEvent event, reader.next());
        // The offset must be exactly where an event begins; breaking before step keeps the matched
        // event out of the scope. Offset 5 in "<p:sld>" lies inside the root tag, so the next
        // event starts past it and the walk reports an error.
        if (event.kind != XmlEventKind::EndOfInput && event.offset == offset) break;
        if (event.kind == XmlEventKind::EndOfInput || event.offset > offset)
            return ZandrelError::xml("offset " + std::to_string(offset) + " lies inside markup");
        scope.step(event, reader.open_depth());
    }
    // p must name PresentationML at the offset, or shapes written with p: would land in another
    // namespace.
    if (scope.prefix_for(presentationml_forms, content_depth, "p") != "p") return presentationml_prefix_error();
    auto drawingml = scope.prefix_for(drawingml_forms, content_depth, "a");
    if (drawingml) {
        naming.drawingml_prefix_ = std::string(*drawingml);
    } else {
        // With no DrawingML prefix in scope, the form declared follows the PresentationML form in
        // use there.
        const bool strict = scope.prefix_for(presentationml_strict_form, content_depth, "p") == "p";
        naming.declared_namespace_ = strict ? drawingml_strict_namespace : drawingml_namespace;
    }
    return naming;
}

Result<std::string> MarkupNaming::apply(std::string_view markup) const {
    if (is_plain()) return std::string(markup);
    std::string named;
    // Room for about one eighth more text, for renamed prefixes and added declarations.
    named.reserve(markup.size() + markup.size() / 8);
    const auto write_name = [&](std::string_view local_name) {
        if (!drawingml_prefix_.empty()) named.append(drawingml_prefix_).push_back(':');
        named += local_name;
    };
    XmlStreamReader reader(markup);
    std::size_t open_drawingml = 0;  // DrawingML elements around the event
    for (;;) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) break;
        const bool element = event.is_element_start() || event.kind == XmlEventKind::EndElement;
        // Only elements with the prefix a are renamed; attributes, text, comments and other
        // elements are copied as read.
        if (!element || prefix_of(event.name) != "a") {
            named += event.raw;
            continue;
        }
        if (event.kind == XmlEventKind::EndElement) {
            --open_drawingml;
            named += "</";
            write_name(event.local_name());
            // raw is the whole end tag, so cutting "</" and the old qualified name keeps what
            // follows: raw "</a:p>" with name "a:p" keeps ">".
            named += event.raw.substr(2 + event.name.size());
            continue;
        }
        named += "<";
        write_name(event.local_name());
        // the outermost ones carry the declaration for everything inside
        if (declared_namespace_ && open_drawingml == 0) named.append(" xmlns:a=\"").append(*declared_namespace_) += "\"";
        named += event.raw.substr(1 + event.name.size());
        // An empty element opens nothing, so only a StartElement raises the count that its end tag
        // later lowers.
        if (event.kind == XmlEventKind::StartElement) ++open_drawingml;
    }
    return named;
}

}  // namespace zandrel
