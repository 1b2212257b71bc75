// A slide's operations applied shape by shape: one pass finds the slide's
// outermost shapes (`find_shape_windows`), then each operation runs, with the
// slide-level function it always uses, on the outermost shape that holds its
// target alone, its index counted again within that shape, so a slide of
// many shapes is not read and written again for every operation. Operations
// go in list order, the groups `pass_end` forms in one pass per shape, and a
// shape an operation changed is counted again before the next one looks
// for its target.
//
// Only operations whose effect stays inside the shape of their target go
// this way: the run formatting edits (runs numbered over the slide), the
// text-piece replacement, the text, paragraph and text frame edits of a
// shape (`sp` elements numbered over the slide) and the geometry of a
// top-level shape.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "slide_edit_operations.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

// The slide and count that applying `operations` (none a deletion or a
// reorder) to the whole slide in turn gives, byte for byte. None when that
// cannot be promised, for the caller to apply them to the whole slide: an
// operation of another kind, a slide `find_shape_windows` refuses, a target
// outside every outermost shape or not there, or an operation that fails
// (the whole-slide pass reports it, with the offsets of the whole slide).
std::optional<SlideTextEdit> apply_shape_by_shape(std::string_view slide,
                                                  std::span<const BatchedOperation> operations);

}  // namespace zandrel
