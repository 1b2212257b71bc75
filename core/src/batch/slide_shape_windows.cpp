/*
 * Splits a slide's XML into windows, one per outermost shape element, in a single streaming read.
 * For each window it records the enclosing start tags and the counts of runs, `sp` elements, text
 * pieces and outermost shapes, both in the gap before the window and inside it. Windows with the
 * same enclosing tags share one `ShapeContext`, whose opening and closing text let a shape be
 * edited as a small document of its own. `NumberingCounter` does the counting for gaps, windows
 * and contexts alike, and `count_shape_element` recounts a single shape after an edit. Markup the
 * splitting cannot reproduce exactly makes it return nothing.
 */
#include "slide_shape_windows.hpp"

#include <span>
#include <utility>

#include "shape_tree.hpp"
#include "text_rewrite_cursor.hpp"
#include "xml_tokenizer.hpp"

namespace zandrel {
namespace {

// Counts what events number, outermost shapes left to the caller, who knows
// where a shape stands; follows `t` elements as the text-piece edit does.
class NumberingCounter {
public:
    // `inside_text_` carries across calls, so one counter must see events in document order. A
    // text piece counts only between a `t` start tag and its end tag, while runs and `sp` elements
    // count on their start tags.
    void step(const XmlEvent& event, NumberedCounts& counts) {
        if (is_text_element_tag(event)) inside_text_ = event.kind == XmlEventKind::StartElement;
        if (inside_text_ && is_text_piece(event)) ++counts.text_pieces;
        if (event.kind != XmlEventKind::StartElement) return;
        const std::string_view name = event.local_name();
        if (name == "r") ++counts.runs;
        if (name == "sp") ++counts.shapes;
    }

private:
    bool inside_text_ = false;
};

// A start tag whose local name `is_shape_element_name` accepts; such a tag opens a window.
bool is_shape_start(const XmlEvent& event) {
    return event.kind == XmlEventKind::StartElement && is_shape_element_name(event.local_name());
}

// `open` holds the start tags around a shape, root first. None when one is a
// `t` element.
std::optional<ShapeContext> context_of(std::span<const XmlEvent> open) {
    ShapeContext context;
    NumberingCounter counter;
    for (const XmlEvent& tag : open) {
        // A shape enclosed by a `t` element refuses the whole slide.
        if (is_text_element_tag(tag)) return std::nullopt;
        // The raw bytes are kept, so the opening reproduces the slide's tags byte for byte,
        // attributes included.
        context.opening += tag.raw;
        // Counts what the enclosing tags themselves number, which `locate` adds to indices counted
        // within a shape.
        counter.step(tag, context.counts);
    }
    // End tags in reverse order from each tag's `name`: open tags a then b give the closing
    // "</b></a>".
    for (auto tag = open.rbegin(); tag != open.rend(); ++tag) {
        context.closing += "</";
        context.closing += tag->name;
        context.closing += '>';
    }
    return context;
}

template <class Counts>
auto& count_in(Counts& counts, SlideNumbering numbering) {
    // `OutermostShapes`, and any value outside the enum, fall through to the last field.
    switch (numbering) {
        case SlideNumbering::Runs: return counts.runs;
        case SlideNumbering::Shapes: return counts.shapes;
        case SlideNumbering::TextPieces: return counts.text_pieces;
        case SlideNumbering::OutermostShapes: break;
    }
    return counts.outermost_shapes;
}

}  // namespace

std::uint64_t& NumberedCounts::operator[](SlideNumbering numbering) { return count_in(*this, numbering); }

std::uint64_t NumberedCounts::operator[](SlideNumbering numbering) const { return count_in(*this, numbering); }

std::optional<SlideShapeWindows> find_shape_windows(std::string_view slide) {
    SlideShapeWindows found;
    XmlStreamReader reader(slide);
    GroupDepthGuard groups;
    NumberingCounter counter;
    std::vector<XmlEvent> open;  // the start tags around the reader while it is outside every window
    // Starts true so the first shape gets a context. A shape taking a context resets it, and any
    // tag that changes `open` sets it again.
    bool context_changed = true;
    std::optional<ShapeWindow> window;  // the one the reader is in
    NumberedCounts between;
    for (;;) {
        const Result<XmlEvent> next = reader.next();
        // A reader error or a refusal from `groups` abandons the split.
        if (!next || !groups.step(*next)) return std::nullopt;
        const XmlEvent& event = *next;
        if (event.kind == XmlEventKind::EndOfInput) break;
        // "</" name ">": anything longer is white space a rewrite drops
        if (event.kind == XmlEventKind::EndElement && event.raw.size() != event.name.size() + 3) return std::nullopt;
        if (window) {
            counter.step(event, window->inside);
            // The shape's end tag is the one that brings the depth back to the number of tags open
            // outside it.
            if (event.kind == XmlEventKind::EndElement && reader.open_depth() == open.size()) {
                // `end` is one past the end tag, so [start, end) covers the whole element.
                window->end = event.offset + event.raw.size();
                found.windows.push_back(*std::exchange(window, std::nullopt));
            }
            continue;
        }
        if (is_shape_start(event)) {
            // Consecutive shapes with no tag opened or closed between them share the last context.
            if (std::exchange(context_changed, false)) {
                std::optional<ShapeContext> context = context_of(open);
                if (!context) return std::nullopt;
                found.contexts.push_back(std::move(*context));
            }
            // The window's `before` takes the gap counts gathered since the previous window, and
            // the gap starts over from zero.
            window = ShapeWindow{event.offset, 0, found.contexts.size() - 1, {}, std::exchange(between, {})};
            // Each window counts as one outermost shape and gaps never add to that count, so
            // outermost shape k is window k.
            window->inside.outermost_shapes = 1;
            // The start tag itself is counted, so an `sp` window includes its own shape.
            counter.step(event, window->inside);
            continue;
        }
        counter.step(event, between);
        if (event.kind == XmlEventKind::StartElement) {
            open.push_back(event);
            context_changed = true;
        } else if (event.kind == XmlEventKind::EndElement) {
            open.pop_back();  // the reader matched it to a start tag outside every window
            context_changed = true;
        }
    }
    // Unclosed tags, including a window still open at the end of input, refuse the slide.
    if (reader.open_depth() > 0) return std::nullopt;
    return found;
}

std::optional<NumberedCounts> count_shape_element(std::string_view element) {
    XmlStreamReader reader(element);
    NumberingCounter counter;
    NumberedCounts counts;
    for (;;) {
        const Result<XmlEvent> next = reader.next();
        // Input that ends before the element closes, or a read error, gives nothing.
        if (!next || next->kind == XmlEventKind::EndOfInput) return std::nullopt;
        const XmlEvent& event = *next;
        // The first event must be a shape start at byte 0.
        if (event.offset == 0) {
            if (!is_shape_start(event)) return std::nullopt;
            counts.outermost_shapes = 1;
        }
        counter.step(event, counts);
        // Depth zero means the shape element has closed, and nothing may follow it.
        if (reader.open_depth() == 0) {
            if (event.offset + event.raw.size() != element.size()) return std::nullopt;
            return counts;
        }
    }
}

}  // namespace zandrel
