// The streaming pass every table edit makes over a slide, and its result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "drawingml_tags.hpp"
#include "result.hpp"
#include "table_cursor.hpp"
#include "text_rewrite.hpp"
#include "xml_event_writer.hpp"
#include "xml_namespace_scope.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {

// A slide part after a table edit, and how many elements it wrote, dropped
// or rewrote. A count of 0 means the part was left exactly as it was.
struct TableEdit {
    std::string xml;
    std::uint64_t count = 0;
};

// The tags for new markup around one event, named as the slide names
// DrawingML there.
class TableMarkupPlace {
public:
    TableMarkupPlace(const XmlNamespaceScope& scope, std::size_t parent_depth, std::size_t depth)
        : scope_(scope), parent_depth_(parent_depth), depth_(depth) {}

    // For markup written just before the event, into the element around it.
    DrawingmlTags before() const { return DrawingmlTags::in_scope(scope_, parent_depth_); }
    // For markup written into the element a start tag opens.
    DrawingmlTags inside() const { return DrawingmlTags::in_scope(scope_, depth_); }

private:
    const XmlNamespaceScope& scope_;
    std::size_t parent_depth_;
    std::size_t depth_;
};

// Streams `slide` into `writer`: `handle(reader, event, step, place)` gets
// every event with the cursor's step for it and its `TableMarkupPlace`, and
// returns whether it wrote (or dropped) the event itself; otherwise the
// event is written unchanged after it returns.
template <class Handle>
Status stream_table(std::string_view slide, TableCursor& cursor, XmlEventWriter& writer, Handle handle) {
    XmlStreamReader reader(slide);
    XmlNamespaceScope scope;
    for (;;) {
        const std::size_t depth_before = reader.open_depth();
        ZANDREL_TRY(const XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) return {};
        const std::size_t depth = reader.open_depth();
        scope.step(event, depth);
        const TableStep step = cursor.step(event, depth);
        // Markup written before an event goes into the element around it.
        const std::size_t parent_depth = event.kind == XmlEventKind::EndElement ? depth + 1 : depth_before;
        ZANDREL_TRY(const bool handled, handle(reader, event, step, TableMarkupPlace(scope, parent_depth, depth)));
        if (!handled) writer.write_event(event);
    }
}

inline TableEdit finish_table_edit(std::string_view slide, XmlEventWriter& writer, std::uint64_t count) {
    SlideTextEdit edit = finish_slide_edit(slide, writer, count);
    return TableEdit{std::move(edit.xml), edit.count};
}

}  // namespace zandrel
