/*
 * Edits one text-property element by cutting its markup into pieces and joining them again.
 * `read_element` splits it into the start tag, each child with the bytes before it, the bytes
 * before the end tag, and the rest. `apply_text_property_changes` then clears places, and
 * replaces, edits or inserts children where `place_text_property_child` says. It writes the
 * patched start tag followed by the pieces as raw bytes. An edited child recurses with its own
 * element's order.
 */
#include "text_property_edit.hpp"

#include <deque>
#include <span>

#include "text_xml_helpers.hpp"
#include "xml_event_writer.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// A child as it will be written: what stood before it in the element (kept
// with it), then its markup.
struct ChildPiece {
    std::string_view local_name;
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

constexpr std::string_view truncated_message = "unexpected end of XML in text properties";

Result<ReadElement> read_element(std::string_view text) {
    XmlStreamReader reader(text);
    ReadElement read;
    ZANDREL_TRY(read.start, reader.next());
    if (!read.start.is_element_start()) {
        return ZandrelError::invalid_input("text properties markup does not start with an element");
    }
    // This is where the bytes not yet claimed by a piece begin. Text, comments and whitespace
    // between children are not recorded as events; they end up in the next child's `leading` or in
    // `trailing`, since both are cut from here.
    std::size_t position = read.start.offset + read.start.raw.size();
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
        if (!event.is_element_start()) continue;
        std::size_t end = event.offset + event.raw.size();
        if (event.kind == XmlEventKind::StartElement) {
            // A child with content is skipped to just past its end tag, so its whole subtree
            // becomes one piece and its own children are never looked at here.
            ZANDREL_TRY(end, skip_current_element(reader, truncated_message));
        }
        read.children.push_back({event.local_name(), text.substr(position, event.offset - position),
                                 text.substr(event.offset, end - event.offset)});
        position = end;
    }
}

// Drops every child after `first` that holds the place of `name`.
void drop_in_place(TextPropertyElement element, std::vector<ChildPiece>& children, std::string_view name,
                   std::size_t first = 0) {
    // `index` counts every child, whether it is kept or not, so with `first` = 2 the first two
    // children stay whatever their names.
    std::erase_if(children, [&, index = std::size_t{0}](const ChildPiece& piece) mutable {
        return index++ >= first && holds_text_property_place(element, name, piece.local_name);
    });
}

std::vector<std::string_view> names_of(const std::vector<ChildPiece>& children) {
    std::vector<std::string_view> names;
    for (const ChildPiece& piece : children) names.push_back(piece.local_name);
    return names;
}

Result<std::string> edited_child(const TextPropertyChild& child, std::string_view markup) {
    const auto element = text_property_element_named(child.local_name);
    if (!element) {
        std::string message(1, '\'');
        message.append(child.local_name).append("' is not a text properties element");
        return ZandrelError::invalid_input(std::move(message));
    }
    return apply_text_property_changes(*element, markup, *child.edit);
}

}  // namespace

Result<std::string> apply_text_property_changes(TextPropertyElement element, std::string_view markup,
                                                const TextPropertyChanges& changes) {
    ZANDREL_TRY(ReadElement read, read_element(markup));
    for (std::string_view name : changes.cleared) {
        // The empty list only serves to reject a name outside the order with its message; the
        // placement it returns is not used.
        ZANDREL_CHECK(place_text_property_child(element, name, {}));
        drop_in_place(element, read.children, name);
    }
    std::deque<std::string> edited;  // markup of edited children; a deque keeps views into it valid
    for (const TextPropertyChild& child : changes.children) {
        // Names are gathered again for each child, since the previous change may have inserted or
        // dropped children.
        const std::vector<std::string_view> names = names_of(read.children);
        ZANDREL_TRY(TextPropertyPlacement placement, place_text_property_child(element, child.local_name, names));
        std::string_view new_markup = child.markup;
        if (child.edit) {
            const std::string_view base = placement.action == TextPropertyPlacement::Action::Replace
                                              ? read.children[placement.index].markup
                                              : std::string_view(child.markup);
            ZANDREL_TRY(std::string result, edited_child(child, base));
            // A deque does not move its elements when one is added at the end, so the views
            // already stored in pieces stay valid.
            new_markup = edited.emplace_back(std::move(result));
        }
        if (placement.action == TextPropertyPlacement::Action::Replace) {
            ChildPiece& piece = read.children[placement.index];
            // The name changes with the markup (e.g. a `solidFill` taking the place of `noFill`),
            // so later placements see the new child. Its `leading` is kept.
            piece.local_name = child.local_name;
            piece.markup = new_markup;
            drop_in_place(element, read.children, child.local_name, placement.index + 1);
        } else {
            // The child is inserted with no leading bytes, so it sits right after the previous
            // child's markup. With "\n  <a:ln/>" and "\n  <a:latin/>", a `solidFill` at index 1
            // gives "\n  <a:ln/><a:solidFill/>\n  <a:latin/>".
            read.children.insert(read.children.begin() + static_cast<std::ptrdiff_t>(placement.index),
                                 ChildPiece{child.local_name, {}, new_markup});
        }
    }

    std::vector<XmlOptionalAttributePatch> attributes;
    for (const TextPropertyAttribute& attribute : changes.attributes) {
        attributes.emplace_back(attribute.key, attribute.value ? std::optional<std::string_view>(*attribute.value)
                                                               : std::nullopt);
    }
    XmlEventWriter writer(markup.size() + 64);
    const XmlElementBuilder start = rewrite_event_optional_attributes(read.start, attributes);
    const bool self_closing = read.start.kind == XmlEventKind::EmptyElement;
    if (self_closing && read.children.empty()) {
        writer.write_empty(start);
    } else {
        writer.write_start(start);
        for (const ChildPiece& piece : read.children) {
            writer.write_raw(piece.leading);
            writer.write_raw(piece.markup);
        }
        writer.write_raw(read.trailing);
        // A self-closing element that gained children has no end tag to copy, so one is written
        // with the start tag's name; its `trailing` is empty.
        if (self_closing) {
            writer.write_end(read.start.name);
        } else {
            writer.write_raw(read.end_tag);
        }
    }
    writer.write_raw(read.after);
    return writer.take_buffer();
}

}  // namespace zandrel
