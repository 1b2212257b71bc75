/*
 * Provides stateful filters that a slide rewrite loop feeds one event at a time, in reading order,
 * with the reader's open depth after each event. `ElementCursor` numbers same-named elements and
 * tracks entering and leaving the chosen one. `ShapeChooser` chains two cursors so that the shape
 * cursor sees only events inside the chosen group. `TextTargetWriter` decides which character data
 * inside `t` elements becomes the replacement. `ParagraphTailHold` remembers a byte offset into
 * the original part and later copies those bytes verbatim. Each instance keeps its counts across
 * calls and has no reset, so it serves one pass.
 */
#include "text_rewrite_cursor.hpp"

namespace zandrel {
namespace {

// Only space, tab, line feed and carriage return qualify; an empty string counts as whitespace.
bool is_xml_whitespace(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

ElementMark ElementCursor::step(const XmlEvent& event, std::size_t depth, bool numbered) {
    // Tested before numbering, so the chosen element's end tag is reported as End and never
    // counted as a start.
    if (inside_ && event.kind == XmlEventKind::EndElement && depth + 1 == content_depth_) {
        inside_ = false;
        return ElementMark::End;
    }
    const bool start = event.kind == XmlEventKind::StartElement ||
                       (number_empty_ && event.kind == XmlEventKind::EmptyElement);
    if (numbered && start && event.local_name() == local_name_) {
        // elements of the same name inside the chosen one are numbered too
        // (a group nested in the chosen group), but never chosen
        const bool chosen = count_++ == chosen_ && !inside_;
        // A self-closing chosen element has no content, so `inside_` stays false and the following
        // events are Outside.
        if (chosen && event.kind == XmlEventKind::EmptyElement) return ElementMark::Empty;
        if (chosen) {
            inside_ = true;
            // For a start tag, `depth` is already the open depth inside it, which is the content
            // depth.
            content_depth_ = depth;
            return ElementMark::Start;
        }
    }
    return inside_ ? ElementMark::Inside : ElementMark::Outside;
}

ShapeChooser ShapeChooser::nth_shape(std::uint64_t shape_index) {
    return ShapeChooser(std::nullopt, ElementCursor("sp", shape_index));
}

ShapeChooser ShapeChooser::group_child(std::uint64_t group_index, std::uint64_t child_index) {
    return ShapeChooser(ElementCursor("grpSp", group_index), ElementCursor("sp", child_index));
}

bool ShapeChooser::step(const XmlEvent& event, std::size_t depth) {
    bool direct_child = true;
    if (group_) {
        // Events outside the chosen group, including its own start and end tags, never reach the
        // shape cursor, so only shapes inside it are numbered.
        if (group_->step(event, depth) != ElementMark::Inside) return false;
        // A shape that is a direct child of the group leaves the open depth one past the group's
        // content depth; deeper shapes are walked through but not numbered.
        direct_child = depth == group_->content_depth() + 1;
    }
    const ElementMark mark = shape_.step(event, depth, direct_child);
    // The shape cursor is built without `number_empty`, so Empty never occurs here, and End yields
    // false for the shape's end tag.
    return mark == ElementMark::Start || mark == ElementMark::Inside;
}

void TextTargetWriter::write_once(XmlEventWriter& writer) {
    writer.write_text(replacement_);
    written_ = true;
    ++count_;
}

bool TextTargetWriter::take(const XmlEvent& event, XmlEventWriter& writer) {
    // `t` tags are always left for the caller to write, so the replacement lands between them.
    if (is_text_element_tag(event)) {
        // The replacement is written before returning false, so the caller's end tag follows it.
        if (event.kind == XmlEventKind::EndElement && rules_.fill_empty_elements && !written_)
            write_once(writer);
        inside_text_ = event.kind == XmlEventKind::StartElement;
        return false;
    }
    if (!inside_text_) return false;
    // Example: text "Hello" then CDATA "World" in the target. The first writes the replacement
    // (count 1), the second is dropped (count 2).
    if (is_text_piece(event)) {
        if (written_)
            ++count_;
        else
            write_once(writer);
        return true;
    }
    // The reference that takes the replacement always counts; later ones count only under
    // `count_dropped_references`.
    if (event.is_reference()) {
        if (!written_)
            write_once(writer);
        else if (rules_.count_dropped_references)
            ++count_;
        return true;
    }
    return false;
}

bool ParagraphTailHold::offer(const XmlEvent& event, std::size_t depth, std::size_t content_depth,
                              XmlEventWriter& writer) {
    if (held_from_) {
        if (held_open_) {
            // Everything inside a held start-tag `endParaRPr` is held until its own end tag brings
            // the depth back to the paragraph's content depth.
            if (event.kind == XmlEventKind::EndElement && depth == content_depth) held_open_ = false;
            return true;
        }
        // Whitespace after the held element stays held, so it moves with the element.
        if (event.kind == XmlEventKind::Text && is_xml_whitespace(event.content)) return true;
        // Any other event shows `endParaRPr` was not last. The held bytes run up to this event's
        // offset, so the caller's output of the event follows them.
        release(event.offset, writer);
    }
    // A start tag has already deepened the open depth by one; self-closing tags and other events
    // leave it at the paragraph's content depth.
    const bool direct_child = event.kind == XmlEventKind::StartElement ? depth == content_depth + 1
                                                                       : depth == content_depth;
    if (event.is_element_start() && direct_child && event.local_name() == "endParaRPr") {
        held_from_ = event.offset;
        held_open_ = event.kind == XmlEventKind::StartElement;
        return true;
    }
    return false;
}

void ParagraphTailHold::release(std::size_t end_offset, XmlEventWriter& writer) {
    if (!held_from_) return;
    // The bytes are copied from the part itself rather than re-serialized, so they appear exactly
    // as read; `end_offset` must not precede `held_from_`.
    writer.write_raw(part_.substr(*held_from_, end_offset - *held_from_));
    held_from_.reset();
    held_open_ = false;
}

bool is_text_element_tag(const XmlEvent& event) {
    return (event.kind == XmlEventKind::StartElement || event.kind == XmlEventKind::EndElement) &&
           event.local_name() == "t";
}

bool is_text_piece(const XmlEvent& event) {
    return event.kind == XmlEventKind::Text || event.kind == XmlEventKind::CData;
}

}  // namespace zandrel
