/*
 * Writes DrawingML tags as raw text with the prefix that `in_scope` picked. An `xmlns:a`
 * declaration is added only when the part binds no DrawingML prefix at the content depth.
 * `nested()` then clears that flag, so the declaration appears once, on the outermost new element,
 * and inner elements rely on it.
 */
#include "drawingml_tags.hpp"

namespace zandrel {

DrawingmlTags DrawingmlTags::in_scope(const XmlNamespaceScope& scope, std::size_t content_depth) {
    static constexpr std::string_view forms[] = {drawingml_namespace, drawingml_strict_namespace};
    // Both the Transitional and the Strict namespace count as DrawingML. A binding that is found
    // is used as it stands, including the empty default-namespace prefix, and is never declared
    // again.
    if (auto prefix = scope.prefix_for(forms, content_depth, "a")) return DrawingmlTags(*prefix, false);
    // Only the Transitional namespace is ever declared, even in a part that uses Strict elsewhere.
    return DrawingmlTags("a", true);
}

void DrawingmlTags::write_name(XmlEventWriter& writer, std::string_view local_name) const {
    if (!prefix_.empty()) {
        writer.write_raw(prefix_);
        writer.write_raw(":");
    }
    writer.write_raw(local_name);
}

void DrawingmlTags::write_declaration(XmlEventWriter& writer) const {
    if (!declare_) return;
    writer.write_raw(" xmlns:a=\"");
    writer.write_raw(drawingml_namespace);
    writer.write_raw("\"");
}

void DrawingmlTags::open(XmlEventWriter& writer, std::string_view local_name,
                         std::string_view attributes) const {
    writer.write_raw("<");
    write_name(writer, local_name);
    write_declaration(writer);
    writer.write_raw(attributes);
    writer.write_raw(">");
}

void DrawingmlTags::close(XmlEventWriter& writer, std::string_view local_name) const {
    writer.write_raw("</");
    write_name(writer, local_name);
    writer.write_raw(">");
}

void DrawingmlTags::empty(XmlEventWriter& writer, std::string_view local_name,
                          std::string_view attributes) const {
    writer.write_raw("<");
    write_name(writer, local_name);
    write_declaration(writer);
    writer.write_raw(attributes);
    writer.write_raw("/>");
}

DrawingmlTags DrawingmlTags::nested() const { return DrawingmlTags(prefix_, false); }

}  // namespace zandrel
