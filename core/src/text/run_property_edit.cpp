/*
 * Applies child and attribute changes to one run-properties element given as text. `read_element`
 * splits the element into its start tag, its children with the text before each, the trailing
 * text, the end tag and what follows it. `apply_run_property_changes` then places each new child
 * through `place_text_property_child`, either replacing an existing child or inserting a new one.
 * It writes the element back with the original spacing and end tag kept.
 */
#include "run_property_edit.hpp"

#include <string>

#include "text_property_order.hpp"
#include "xml_event_writer.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// A child as it will be written: what stood before it in the element (kept
// with it), then its markup.
struct ChildPiece {
    std::string_view local_name;
    // Text between the previous child, or the start tag, and this child. It is kept so whitespace
    // and comments survive the rewrite.
    std::string_view leading;
    std::string_view markup;
};

struct ReadElement {
    XmlEvent start;
    std::vector<ChildPiece> children;
    std::string_view trailing;  // between the last child and the end tag
    std::string_view end_tag;   // empty for a self-closing element
    std::string_view after;     // past the element
};

constexpr std::string_view truncated_message = "unexpected end of XML in run properties";

Result<ReadElement> read_element(std::string_view text) {
    XmlStreamReader reader(text);
    ReadElement read;
    ZANDREL_TRY(read.start, reader.next());
    if (!read.start.is_element_start()) {
        return ZandrelError::invalid_input("run properties markup does not start with an element");
    }
    // Offset just past the start tag, where the first leading text begins.
    std::size_t position = read.start.offset + read.start.raw.size();
    // A self-closing element has no children, so everything after it is kept as trailing text.
    if (read.start.kind == XmlEventKind::EmptyElement) {
        read.after = text.substr(position);
        return read;
    }
    for (;;) {
        ZANDREL_TRY(XmlEvent event, reader.next());
        if (event.kind == XmlEventKind::EndOfInput) {
            // the same error `skip_current_element` gives for a child cut short
            return ZandrelError::xml_text(std::string(truncated_message));
        }
        if (event.kind == XmlEventKind::EndElement) {
            read.trailing = text.substr(position, event.offset - position);
            read.end_tag = event.raw;
            read.after = text.substr(event.offset + event.raw.size());
            return read;
        }
        // Text, comments and other non-element events are not split out here; they stay inside the
        // next leading slice or the trailing slice.
        if (!event.is_element_start()) continue;
        std::size_t end = event.offset + event.raw.size();
        if (event.kind == XmlEventKind::StartElement) {
            // A child with content is skipped to its end tag, so its descendants are not taken as
            // children; `end` then lies past that end tag.
            ZANDREL_TRY(end, skip_current_element(reader, truncated_message));
        }
        read.children.push_back({event.local_name(), text.substr(position, event.offset - position),
                                 text.substr(event.offset, end - event.offset)});
        position = end;
    }
}

}  // namespace

Result<std::string> apply_run_property_changes(std::string_view element,
                                               const RunPropertyChanges& changes) {
    ZANDREL_TRY(ReadElement read, read_element(element));
    for (const RunPropertyChild& child : changes.children) {
        std::vector<std::string_view> names;
        // The names are rebuilt for each change, so placement sees the children that earlier
        // changes replaced or inserted.
        for (const ChildPiece& piece : read.children) names.push_back(piece.local_name);
        ZANDREL_TRY(TextPropertyPlacement placement,
                    place_text_property_child(TextPropertyElement::RunProperties, child.local_name, names));
        if (placement.action == TextPropertyPlacement::Action::Replace) {
            ChildPiece& piece = read.children[placement.index];
            // A replaced child keeps its leading text and takes the new name and markup.
            piece.local_name = child.local_name;
            piece.markup = child.markup;
        } else {
            // An inserted child has no leading text of its own.
            read.children.insert(read.children.begin() + static_cast<std::ptrdiff_t>(placement.index),
                                 ChildPiece{child.local_name, {}, child.markup});
        }
    }

    XmlEventWriter writer(element.size());
    const XmlElementBuilder start = rewrite_event_optional_attributes(read.start, changes.attributes);
    const bool self_closing = read.start.kind == XmlEventKind::EmptyElement;
    // The element stays self-closing only when no child was added. Otherwise an end tag is built
    // from the start tag's name, as when `<a:rPr b="1"/>` gains a `latin` child.
    if (self_closing && read.children.empty()) {
        writer.write_empty(start);
    } else {
        writer.write_start(start);
        for (const ChildPiece& piece : read.children) {
            writer.write_raw(piece.leading);
            writer.write_raw(piece.markup);
        }
        writer.write_raw(read.trailing);
        if (self_closing) {
            writer.write_end(read.start.name);
        } else {
            writer.write_raw(read.end_tag);
        }
    }
    // Whatever followed the element in `element` is copied unchanged after it.
    writer.write_raw(read.after);
    return writer.take_buffer();
}

}  // namespace zandrel
