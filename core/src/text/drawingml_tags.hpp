// How the DrawingML elements a text edit writes (paragraphs, runs, text,
// breaks) are named at the place they go: with the prefix the part binds to
// the DrawingML main namespace there (Transitional or Strict), so a slide
// that binds it to `d`, or makes it the default namespace, gets `d:r` or `r`
// rather than an `a:r` no declaration covers, and a Strict slide's new
// elements are in its own namespace.
#pragma once

#include <cstddef>
#include <string_view>

#include "xml_event_writer.hpp"
#include "xml_namespace_scope.hpp"

namespace zandrel {

inline constexpr std::string_view drawingml_namespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view drawingml_strict_namespace = "http://purl.oclc.org/ooxml/drawingml/main";

class DrawingmlTags {
public:
    // `a:`, declared nowhere: for markup going where `a` is bound to DrawingML.
    DrawingmlTags() = default;

    // For elements written into the content at `content_depth` (see
    // `XmlNamespaceScope::prefix_for`): `a` where the part binds it to
    // DrawingML there, else the prefix the part binds to it (the default
    // namespace giving unprefixed names). Where the part binds none, `a` with
    // a (Transitional) declaration on each outermost new element, so the
    // markup stands on its own whatever `a` means around it.
    static DrawingmlTags in_scope(const XmlNamespaceScope& scope, std::size_t content_depth);

    // `attributes` is written as given, as `XmlElementBuilder::attribute_text`
    // builds it (" key=\"value\"" each).
    void open(XmlEventWriter& writer, std::string_view local_name,
              std::string_view attributes = {}) const;                      // <x:name attrs>
    void close(XmlEventWriter& writer, std::string_view local_name) const;  // </x:name>
    void empty(XmlEventWriter& writer, std::string_view local_name,
               std::string_view attributes = {}) const;                     // <x:name attrs/>

    // The tags for elements inside one written with these: a declaration the
    // outer element made is in force there.
    DrawingmlTags nested() const;

private:
    DrawingmlTags(std::string_view prefix, bool declare) : prefix_(prefix), declare_(declare) {}

    void write_name(XmlEventWriter& writer, std::string_view local_name) const;
    void write_declaration(XmlEventWriter& writer) const;

    std::string_view prefix_ = "a";  // "" for the default namespace
    bool declare_ = false;
};

}  // namespace zandrel
