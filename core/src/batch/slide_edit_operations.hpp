// The operations of one slide applied to its XML in memory, each on the
// output of the one before, with the slide-level functions the single
// edits use. Runs of consecutive run-formatting edits, and of cell-text
// edits naming different cells, go through one pass each; operations
// confined to one shape run on that shape alone where that gives the same
// slide (`apply_shape_by_shape`); deletions come last, group children before
// top-level shapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "edit_operations.hpp"
#include "result.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

// An operation and its place in the batch, which messages name.
struct BatchedOperation {
    std::size_t position = 0;
    const EditOperation* operation = nullptr;
};

struct SlideEditOutcome {
    std::string xml;
    std::uint64_t count = 0;
    std::set<std::string> unreferenced_ids;  // relationships the deletions left unused
};

// One operation that is neither a reorder nor a deletion on a slide.
// InvalidInput "package-level edit reached the slide edit loop" for a
// reorder, "shape deletion reached the single edit dispatch" for a deletion.
Result<SlideTextEdit> apply_to_slide(const EditOperation& operation, std::string_view slide);

// Every operation of one slide, in batch order. An error names the
// operation that failed: "edit {position} ({type}): {detail}", the kind of
// the error kept. InvalidInput "slide reorder reached the slide edit loop"
// for a reorder.
Result<SlideEditOutcome> apply_slide_edit_operations(std::string_view slide,
                                                     std::span<const BatchedOperation> operations);

// The error with the operation that caused it named in front of its detail.
ZandrelError edit_error(const BatchedOperation& operation, const ZandrelError& error);

// The operations that go through one pass together: consecutive
// run-formatting edits, or consecutive cell-text edits up to the first that
// names a cell already among them. Returns the end of the group that starts
// at `first` (first + 1 for any other operation).
std::size_t pass_end(std::span<const BatchedOperation> operations, std::size_t first);

// A group of `pass_end` applied in one pass (any other operation alone). The
// error is the pass's, not yet named after an operation.
Result<SlideTextEdit> apply_pass(std::string_view slide, std::span<const BatchedOperation> group);

}  // namespace zandrel
