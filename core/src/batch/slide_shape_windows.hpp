// A slide cut at its outermost shapes (shape elements not inside another
// shape element), so that an edit confined to one shape can run on that
// shape alone: written between the start tags that enclose it in the slide
// and their end tags, the shape has its own depth and namespace declarations,
// and the slide-level edit functions treat it as they treat it in the whole
// slide. Found in one pass over the slide; offsets are byte offsets into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

// The ways the batch's operations number their targets over a slide.
enum class SlideNumbering {
    Runs,             // every `r` start tag (any prefix), in document order
    Shapes,           // every `sp` start tag, those in groups included
    OutermostShapes,  // start tags of shape elements not inside another
    TextPieces,       // text and CDATA events inside `t` elements
};

// How many elements of each numbering some text holds.
struct NumberedCounts {
    std::uint64_t runs = 0, shapes = 0, outermost_shapes = 0, text_pieces = 0;

    std::uint64_t& operator[](SlideNumbering numbering);
    std::uint64_t operator[](SlideNumbering numbering) const;
};

// The start tags around an outermost shape, root first, and their end tags,
// innermost first.
struct ShapeContext {
    std::string opening;  // as they are in the slide
    std::string closing;  // "</name>" each
    NumberedCounts counts;  // what the start tags themselves number
};

struct ShapeWindow {
    std::size_t start = 0, end = 0;  // the shape element, start tag to end tag
    std::size_t context = 0;         // its place in `SlideShapeWindows::contexts`
    NumberedCounts inside;           // numbered by the element's own text
    NumberedCounts before;           // numbered between the previous window (or the start) and this one
};

struct SlideShapeWindows {
    std::vector<ShapeWindow> windows;  // in document order
    std::vector<ShapeContext> contexts;
};

// The windows of a slide; none when a pass over the whole slide would not
// leave everything outside the edited shapes as it is, or would fail where a
// pass over one shape does not: an Xml error of the reader, groups nested
// deeper than `max_group_depth`, elements still open at the end, or an end
// tag not written as "</name>" (a pass that writes the slide re-spaces it);
// or when a shape lies inside a `t` element (text pieces would be numbered
// otherwise in its document).
std::optional<SlideShapeWindows> find_shape_windows(std::string_view slide);

// What one shape element's text (as an edit left it) numbers; none unless the
// text is exactly one shape element, read without error.
std::optional<NumberedCounts> count_shape_element(std::string_view element);

}  // namespace zandrel
