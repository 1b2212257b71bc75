#include "xml_namespace_scope.hpp"

#include <algorithm>

#include "xml_tag_scan.hpp"

namespace zandrel {

void XmlNamespaceScope::forget_from(std::size_t depth) {
    // bindings are kept in order of depth, the deepest last
    while (!bindings_.empty() && bindings_.back().depth >= depth) bindings_.pop_back();
}

void XmlNamespaceScope::step(const XmlEvent& event, std::size_t depth) {
    if (!event.is_element_start()) return;
    const std::size_t content_depth = event.kind == XmlEventKind::EmptyElement ? depth + 1 : depth;
    // a new element at this depth: whatever was declared at or below it
    // belonged to elements that have ended
    forget_from(content_depth);
    if (event.attributes.find("xmlns") == std::string_view::npos) return;
    XmlAttributeIterator attributes = event.attribute_iterator();
    while (auto item = attributes.next()) {
        if (!*item) continue;
        const std::string_view key = (*item)->key;
        // "xmlns:" alone binds nothing a name could use
        const std::string_view prefix = key.starts_with("xmlns:") ? key.substr(6) : std::string_view();
        if (prefix.empty() && key != "xmlns") continue;
        bindings_.push_back({content_depth, prefix, unescape_attribute_or_empty((*item)->raw_value)});
    }
}

std::optional<std::string_view> XmlNamespaceScope::prefix_for(std::span<const std::string_view> uris,
                                                              std::size_t content_depth,
                                                              std::string_view preferred) const {
    std::size_t end = bindings_.size();
    while (end > 0 && bindings_[end - 1].depth > content_depth) --end;

    // the innermost declaration of a prefix is the one in force
    const auto bound_further_in = [&](std::size_t index) {
        for (std::size_t inner = index + 1; inner < end; ++inner)
            if (bindings_[inner].prefix == bindings_[index].prefix) return true;
        return false;
    };
    std::optional<std::string_view> innermost;
    for (std::size_t index = end; index-- > 0;) {
        const Binding& binding = bindings_[index];
        const bool named = std::find(uris.begin(), uris.end(), binding.uri) != uris.end();
        if (!named || bound_further_in(index)) continue;
        if (binding.prefix == preferred) return binding.prefix;
        if (!innermost) innermost = binding.prefix;
    }
    return innermost;
}

}  // namespace zandrel
