// The streaming loop every slide-level text edit runs, and the tags for
// markup it writes at the place of an event.
#pragma once

#include <cstddef>
#include <string_view>

#include "drawingml_tags.hpp"
#include "result.hpp"
#include "shape_tree.hpp"
#include "xml_namespace_scope.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

// `handle(reader, event, depth)` gets every event up to the end of input,
// with the reader's open depth after it, and writes whatever should stand in
// the event's place. `scope` has followed the slide up to and including the
// event, so new markup can take the slide's own prefixes. Shapes are
// numbered across the whole tree, so a tree nested too deep fails wherever
// the target lies (Xml "shape tree nested deeper than 256 groups").
template <class Handle>
Status stream_slide(std::string_view slide, XmlNamespaceScope& scope, Handle handle) {
    XmlStreamReader reader(slide);
    GroupDepthGuard groups;
    for (;;) {
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) return {};
        ZANDREL_CHECK(groups.step(event));
        scope.step(event, reader.open_depth());
        ZANDREL_CHECK(handle(reader, event, reader.open_depth()));
    }
}

// The tags for markup written as content of the element whose start, end or
// empty tag `event` is.
inline DrawingmlTags tags_inside(const XmlNamespaceScope& scope, const XmlEvent& event, std::size_t depth) {
    return DrawingmlTags::in_scope(scope, event.kind == XmlEventKind::StartElement ? depth : depth + 1);
}

}  // namespace zandrel
