/*
 * Applies a slide's operations one outermost shape at a time instead of rewriting the whole slide
 * for each. `apply_shape_by_shape` first checks that every operation is of a kind
 * `visit_target_index` accepts, splits the slide into shape windows, then feeds each `pass_end`
 * group to a `ShapeByShapeEdit`. That class maps each operation's slide-wide index to a window and
 * to an index within a small document. The document is made of the window's enclosing start tags,
 * its current text and their end tags. The class runs `apply_pass` on that document and keeps the
 * edited shape text and its recounted numbers for the next group. `finish` splices every window's
 * current text back between the untouched bytes of the slide, and any refusal along the way yields
 * no result, so the caller falls back to the whole slide.
 */
#include "shape_by_shape_edits.hpp"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "slide_shape_windows.hpp"

namespace zandrel {
namespace {

// True when `Edit` is the same type as any of `Kinds`; a fold of `||` over an empty list is false.
template <class Edit, class... Kinds>
constexpr bool is_one_of = (std::is_same_v<Edit, Kinds> || ...);

// Calls `use(numbering, index)` with the member that holds the target index
// of an operation that changes nothing outside the shape of its target, and
// returns whether the operation is one.
template <class Alternatives, class Use>
bool visit_target_index(Alternatives& alternatives, Use use) {
    using namespace edits;
    // Each branch is chosen at compile time for the alternative held. `use` receives the index
    // member itself, so a `use` taking `std::uint64_t&` can rewrite it, as `locate` does on its
    // copy. The numbering tells which slide-wide count the index belongs to.
    return std::visit(
        [&](auto& edit) {
            using Edit = std::remove_cvref_t<decltype(edit)>;
            if constexpr (is_one_of<Edit, SetTextRunBold, SetTextRunItalic, SetTextRunUnderline, SetTextRunFontSize,
                                    SetTextRunFontName, SetTextRunFormatting>) {
                use(SlideNumbering::Runs, edit.run_index);
                return true;
            } else if constexpr (is_one_of<Edit, SetShapeText, SetParagraphText, AppendParagraphText, AppendTextRun,
                                           InsertParagraphLineBreak, SetParagraphProperties,
                                           SetParagraphFontProperties, SetTextFrameProperties>) {
                use(SlideNumbering::Shapes, edit.shape_index);
                return true;
            } else if constexpr (std::is_same_v<Edit, SetShapeGeometry>) {
                use(SlideNumbering::OutermostShapes, edit.shape_index);
                return true;
            } else if constexpr (std::is_same_v<Edit, ReplaceTextRun>) {
                use(SlideNumbering::TextPieces, edit.run_index);
                return true;
            } else {
                return false;
            }
        },
        alternatives);
}

// Only asks whether the kind qualifies; the empty callable ignores the index.
bool goes_shape_by_shape(const BatchedOperation& batched) {
    return visit_target_index(batched.operation->alternatives, [](SlideNumbering, std::uint64_t) {});
}

// An operation made to name its target within one shape's document.
struct ShapeOperation {
    // Index into the windows of `SlideShapeWindows` and into `edited_`.
    std::size_t window = 0;
    // A copy of the batch's operation, with its target index rewritten to count within the shape's
    // document.
    EditOperation operation;
};

class ShapeByShapeEdit {
public:
    // `edited_` starts with one empty entry per window, meaning no shape has been changed yet.
    ShapeByShapeEdit(std::string_view slide, SlideShapeWindows windows)
        : slide_(slide), windows_(std::move(windows)), edited_(windows_.windows.size()) {}

    // One group of `pass_end`; false when it cannot go shape by shape.
    bool apply(std::span<const BatchedOperation> group) {
        // Every operation of the group is located before any runs, so all are counted against the
        // shapes as they stood before this group.
        std::vector<ShapeOperation> located;
        located.reserve(group.size());
        for (const BatchedOperation& batched : group) {
            std::optional<ShapeOperation> operation = locate(*batched.operation);
            if (!operation) return false;
            located.push_back(std::move(*operation));
        }
        // a group's operations on one shape go through its pass together, in list order
        std::vector<bool> applied(located.size());
        // Example: windows [2, 0, 2] for three operations give one pass on window 2 with the first
        // and third, then one on window 0 with the second. Each pass keeps list order, and passes
        // follow the order in which a window first appears.
        for (std::size_t first = 0; first < located.size(); ++first) {
            if (applied[first]) continue;
            std::vector<BatchedOperation> same_shape;
            for (std::size_t other = first; other < located.size(); ++other) {
                if (located[other].window != located[first].window) continue;
                // The pointer refers into `located`, which is not resized after this point, so it
                // stays valid through `apply_in_shape`; the batch position is carried over
                // unchanged.
                same_shape.push_back({group[other].position, &located[other].operation});
                applied[other] = true;
            }
            // A failure in any shape abandons the whole shape-by-shape attempt, and the caller
            // drops everything this object has done.
            if (!apply_in_shape(located[first].window, same_shape)) return false;
        }
        return true;
    }

    // Example: a 100-byte slide with one window [10, 30) edited to 25 bytes reserves 100 + 25 - 20
    // = 105 bytes. Each window's original bytes are part of the slide size, so the running total
    // does not drop below zero.
    SlideTextEdit finish() const {
        std::size_t size = slide_.size();
        for (std::size_t window = 0; window < edited_.size(); ++window)
            size = size + shape_text(window).size() - (windows_.windows[window].end - windows_.windows[window].start);
        std::string xml;
        xml.reserve(size);
        std::size_t from = 0;
        // Windows come in slide order and do not overlap, so copying the gap before each window
        // and then its current text rebuilds the slide left to right.
        for (std::size_t window = 0; window < edited_.size(); ++window) {
            xml += slide_.substr(from, windows_.windows[window].start - from);
            xml += shape_text(window);
            from = windows_.windows[window].end;
        }
        // The bytes after the last window, or the whole slide when there are no windows.
        xml += slide_.substr(from);
        return {std::move(xml), count_};
    }

private:
    // The edited text if an operation changed this shape, otherwise the window's original bytes.
    std::string_view shape_text(std::size_t window) const {
        if (edited_[window]) return *edited_[window];
        const ShapeWindow& shape = windows_.windows[window];
        return slide_.substr(shape.start, shape.end - shape.start);
    }

    // The shape holding the operation's target, as the shapes stand now, and
    // the operation with its index counted in that shape's document.
    std::optional<ShapeOperation> locate(const EditOperation& operation) const {
        // Stays empty when the kind has no target index, or the index falls in a gap between
        // windows or past the last one.
        std::optional<ShapeOperation> located;
        visit_target_index(operation.alternatives, [&](SlideNumbering numbering, std::uint64_t index) {
            // `before` accumulates the items of this numbering that precede the current window.
            // Each window's `before` counts the gap ahead of it, and `inside` counts the window
            // itself, which `apply_in_shape` keeps current after edits.
            std::uint64_t before = 0;
            for (std::size_t window = 0; window < edited_.size(); ++window) {
                const ShapeWindow& shape = windows_.windows[window];
                before += shape.before[numbering];
                if (index < before) return;  // between shapes
                if (index - before < shape.inside[numbering]) {
                    // The shape's document begins with the enclosing start tags, so their own
                    // count is added. Example: windows whose before/inside runs are 2/3 and 1/4.
                    // Run 7 passes the first window, where before becomes 5. At the second window
                    // before is 6 and 7 - 6 = 1 < 4, so the target is run 1 of that window plus
                    // the context's runs.
                    const std::uint64_t in_shape = index - before + windows_.contexts[shape.context].counts[numbering];
                    located = ShapeOperation{window, operation};
                    // Writes the new index into the copy through the same member the first visit
                    // read.
                    visit_target_index(located->operation.alternatives,
                                       [&](SlideNumbering, std::uint64_t& target) { target = in_shape; });
                    return;
                }
                before += shape.inside[numbering];
            }
        });
        return located;
    }

    // The operations on the shape's document: its enclosing start tags, its
    // text as it stands, their end tags.
    bool apply_in_shape(std::size_t window, std::span<const BatchedOperation> operations) {
        // Windows sharing the same enclosing tags share one context.
        const ShapeContext& context = windows_.contexts[windows_.windows[window].context];
        std::string document;
        document.reserve(context.opening.size() + shape_text(window).size() + context.closing.size());
        document.append(context.opening).append(shape_text(window)).append(context.closing);
        const Result<SlideTextEdit> edited = apply_pass(document, operations);
        if (!edited) return false;
        const std::string_view xml = edited->xml;
        // The size test comes first so that opening and closing cannot overlap in a short result,
        // which would make the length computed below wrap around.
        if (xml.size() < context.opening.size() + context.closing.size() || !xml.starts_with(context.opening) ||
            !xml.ends_with(context.closing))
            return false;
        const std::string_view shape =
            xml.substr(context.opening.size(), xml.size() - context.opening.size() - context.closing.size());
        // The edited text must still be one shape element spanning exactly this slice. Its fresh
        // counts replace the window's, so later `locate` calls count past the edited shape
        // correctly.
        const std::optional<NumberedCounts> counts = count_shape_element(shape);
        if (!counts) return false;
        windows_.windows[window].inside = *counts;
        edited_[window] = std::string(shape);
        count_ += edited->count;
        return true;
    }

    std::string_view slide_;
    SlideShapeWindows windows_;
    std::vector<std::optional<std::string>> edited_;  // a shape's text once an operation ran on it
    // Sum of the counts reported by the shape passes.
    std::uint64_t count_ = 0;
};

}  // namespace

std::optional<SlideTextEdit> apply_shape_by_shape(std::string_view slide,
                                                  std::span<const BatchedOperation> operations) {
    // Checked up front, so a batch holding any other kind of operation does no work before falling
    // back.
    for (const BatchedOperation& batched : operations)
        if (!goes_shape_by_shape(batched)) return std::nullopt;
    std::optional<SlideShapeWindows> windows = find_shape_windows(slide);
    if (!windows) return std::nullopt;
    ShapeByShapeEdit edit(slide, std::move(*windows));
    // Groups are the same ones `pass_end` forms on the whole slide, so the shape passes mirror the
    // whole-slide passes.
    for (std::size_t first = 0; first < operations.size();) {
        const std::size_t end = pass_end(operations, first);
        if (!edit.apply(operations.subspan(first, end - first))) return std::nullopt;
        first = end;
    }
    return edit.finish();
}

}  // namespace zandrel
