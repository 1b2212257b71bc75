/*
 * Applies one slide's batch of operations to its XML and turns failures into errors that name the
 * batch position. `apply_slide_edit_operations` rejects a slide reorder and sets deletions aside.
 * It runs the other operations in batch order, shape by shape when `apply_shape_by_shape` accepts
 * them and otherwise in `pass_end` groups through `apply_pass` on the whole slide. The deletions
 * then run on the result. `apply_pass` sends a run-formatting or cell-text group through one batch
 * call, while `apply_to_slide` dispatches a single operation to its slide-level function, and the
 * XML, count and unused relationship ids collect in one `SlideEditOutcome` threaded through every
 * step.
 */
#include "slide_edit_operations.hpp"

#include <map>
#include <utility>
#include <vector>

#include "character_property_changes.hpp"
#include "paragraph_formatting.hpp"
#include "run_formatting.hpp"
#include "shape_by_shape_edits.hpp"
#include "shape_deletion.hpp"
#include "shape_geometry_edit.hpp"
#include "table_cell_merge.hpp"
#include "table_cells.hpp"
#include "table_structure.hpp"
#include "table_style_flags.hpp"
#include "text_frame_formatting.hpp"
#include "text_rewrite_search.hpp"
#include "text_rewrite_shape.hpp"

namespace zandrel {
namespace {

// Merges several lambdas into one callable for `std::visit`, which picks the handler whose
// parameter matches the alternative held.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// spelled out for compilers that do not deduce an aggregate's arguments
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// An attribute value as the single-attribute setter takes it.
std::optional<std::string_view> as_view(const std::optional<std::string>& value) {
    // The view points into `value`, so it lives only as long as that optional. Each caller passes
    // it straight into the setter within the same full expression, where a temporary argument is
    // still alive.
    if (!value) return std::nullopt;
    return *value;
}

// A value that applies only when its `set_` flag is on.
template <class T>
std::optional<std::optional<T>> when_set(bool set, const std::optional<T>& value) {
    // An empty outer optional means the field is left alone; otherwise the inner value is passed
    // on as given, empty or not.
    if (!set) return std::nullopt;
    return value;
}

// Aggregate initialisation is positional, so this order (bold, italic, underline, size, name,
// color) is matched against the fields of `TextRunFormattingPatch` by position.
TextRunFormattingPatch run_patch(const edits::SetTextRunFormatting& edit) {
    return {when_set(edit.set_bold, edit.bold),   when_set(edit.set_italic, edit.italic),
            when_set(edit.set_underline, edit.underline), when_set(edit.set_size, edit.size),
            when_set(edit.set_name, edit.name),   when_set(edit.set_color, edit.color)};
}

// Also positional: the six run fields in the same order, then fill type and language.
ParagraphFontPatch paragraph_font_patch(const edits::SetParagraphFontProperties& edit) {
    return {when_set(edit.set_bold, edit.bold),         when_set(edit.set_italic, edit.italic),
            when_set(edit.set_underline, edit.underline), when_set(edit.set_size, edit.size),
            when_set(edit.set_name, edit.name),         when_set(edit.set_color, edit.color),
            when_set(edit.set_fill_type, edit.fill_type), when_set(edit.set_language, edit.language_id)};
}

// Keeps the table function's XML and count, and passes its error through unchanged.
Result<SlideTextEdit> as_slide_edit(Result<TableEdit> edit) {
    if (!edit) return edit.error();
    return SlideTextEdit{std::move(edit->xml), edit->count};
}

template <class Edit>
const Edit* as(const BatchedOperation& batched) {
    // Null when the operation is of another kind, so it serves both as a test and as access.
    return std::get_if<Edit>(&batched.operation->alternatives);
}

// The operation of a failed group that fails by itself, found by applying
// the group one operation at a time (failures are rare, so the cost is no
// concern); the first of the group if none does.
ZandrelError group_error(std::string slide, std::span<const BatchedOperation> group, const ZandrelError& error) {
    // Replays the group from the slide as it was before the group; `slide` is a copy owned here,
    // so each step builds on the previous one.
    for (const BatchedOperation& batched : group) {
        Result<SlideTextEdit> edited = apply_to_slide(*batched.operation, slide);
        if (!edited) return edit_error(batched, edited.error());
        slide = std::move(edited->xml);
    }
    // Each operation succeeded alone, so the group's own error is reported against the first.
    return edit_error(group.front(), error);
}

// Shape by shape where that gives the same slide, otherwise each group of
// `pass_end` over the whole slide.
Status apply_kept_operations(std::span<const BatchedOperation> kept, SlideEditOutcome& outcome) {
    // With no operations there is nothing to change, and the shape-by-shape attempt is skipped.
    if (kept.empty()) return {};
    // On success the whole list is done at once. On refusal nothing has changed, because `outcome`
    // is written only after success.
    if (std::optional<SlideTextEdit> edited = apply_shape_by_shape(outcome.xml, kept)) {
        outcome.count += edited->count;
        outcome.xml = std::move(edited->xml);
        return {};
    }
    for (std::size_t first = 0; first < kept.size();) {
        const auto group = kept.subspan(first, pass_end(kept, first) - first);
        Result<SlideTextEdit> edited = apply_pass(outcome.xml, group);
        // A single-operation group is named directly, and a larger group is replayed by
        // `group_error` to find the failing member. `outcome.xml` is moved out only on this path,
        // which leaves with an error.
        if (!edited) return group.size() == 1 ? edit_error(group.front(), edited.error())
                                              : group_error(std::move(outcome.xml), group, edited.error());
        outcome.count += edited->count;
        outcome.xml = std::move(edited->xml);
        first += group.size();
    }
    return {};
}

// `merge` moves over the ids not already in the outcome's set; any duplicate stays behind in
// `deletion`, which is then discarded.
void take_deletion(SlideShapeDeletion deletion, SlideEditOutcome& outcome) {
    outcome.xml = std::move(deletion.xml);
    outcome.count += deletion.count;
    outcome.unreferenced_ids.merge(deletion.unreferenced_ids);
}

// Group children in batch order, then top-level shapes from the last
// position down, so every position names a shape of the slide as it was.
// Each deletion is its own pass, so a failure names its operation.
Status apply_deletions(std::span<const BatchedOperation> children, std::span<const BatchedOperation> shapes,
                       SlideEditOutcome& outcome) {
    // Duplicates of both kinds are rejected before any deletion changes the slide.
    std::set<std::pair<std::uint64_t, std::uint64_t>> deleted_children;
    for (const BatchedOperation& batched : children) {
        const auto& edit = *as<edits::DeleteGroupShapeChild>(batched);
        // Keyed by group id and child id together, so the same child id may appear under different
        // groups.
        if (!deleted_children.insert({edit.group_shape_id, edit.child_shape_id}).second)
            return edit_error(batched, ZandrelError::invalid_input(
                                           "group child shape id " + std::to_string(edit.child_shape_id) +
                                           " in group " + std::to_string(edit.group_shape_id) +
                                           " is deleted more than once"));
    }
    // Descending key order. Deleting shape 3 and then shape 1 leaves index 1 naming the shape it
    // named at first, whereas deleting 1 first could renumber the shapes after it.
    std::map<std::uint64_t, const BatchedOperation*, std::greater<>> deleted_shapes;
    for (const BatchedOperation& batched : shapes) {
        const std::uint64_t index = as<edits::DeleteShape>(batched)->shape_index;
        if (!deleted_shapes.emplace(index, &batched).second)
            return edit_error(batched, ZandrelError::invalid_input("shape index " + std::to_string(index) +
                                                                   " is deleted more than once"));
    }
    // Children are named by ids rather than positions, so they are deleted in batch order with no
    // reordering.
    for (const BatchedOperation& batched : children) {
        const auto& edit = *as<edits::DeleteGroupShapeChild>(batched);
        Result<SlideShapeDeletion> deleted =
            delete_group_shape_children_in_slide(outcome.xml, {{edit.group_shape_id, edit.child_shape_id}});
        if (!deleted) return edit_error(batched, deleted.error());
        take_deletion(std::move(deleted.value()), outcome);
    }
    for (const auto& [index, batched] : deleted_shapes) {
        Result<SlideShapeDeletion> deleted = delete_shapes_in_slide(outcome.xml, {index});
        if (!deleted) return edit_error(*batched, deleted.error());
        take_deletion(std::move(deleted.value()), outcome);
    }
    return {};
}

}  // namespace

// The error kind is kept, so callers can still tell error classes apart; only the detail gains the
// prefix.
ZandrelError edit_error(const BatchedOperation& operation, const ZandrelError& error) {
    return {error.kind, "edit " + std::to_string(operation.position) + " (" +
                            std::string(operation.operation->name()) + "): " + error.detail};
}

// `first` must be a valid index. Example for cell edits: cells A, B, A give a group of A and B
// that ends at the second A, which then starts the next group. A run-formatting group ends at the
// first operation of another kind.
std::size_t pass_end(std::span<const BatchedOperation> operations, std::size_t first) {
    std::size_t end = first + 1;
    if (as<edits::SetTextRunFormatting>(operations[first])) {
        while (end < operations.size() && as<edits::SetTextRunFormatting>(operations[end])) ++end;
    } else if (const auto* cell = as<edits::ReplaceTableCellText>(operations[first])) {
        // The cells already in the group; a failed insert marks the first repeat.
        std::set<TableCellAddress> cells{{cell->table_index, cell->row_index, cell->col_index}};
        for (; end < operations.size(); ++end) {
            const auto* next = as<edits::ReplaceTableCellText>(operations[end]);
            if (!next || !cells.insert({next->table_index, next->row_index, next->col_index}).second) break;
        }
    }
    return end;
}

Result<SlideTextEdit> apply_pass(std::string_view slide, std::span<const BatchedOperation> group) {
    // The kind is read from the front alone, because a `pass_end` group is all run-formatting, all
    // cell-text, or a single operation.
    if (as<edits::SetTextRunFormatting>(group.front())) {
        std::vector<std::pair<std::uint64_t, TextRunFormattingPatch>> patches;
        for (const BatchedOperation& batched : group) {
            const auto& edit = *as<edits::SetTextRunFormatting>(batched);
            // The pairs keep the group's order, so the batch function receives them as the list
            // had them.
            patches.emplace_back(edit.run_index, run_patch(edit));
        }
        return set_text_run_formatting_batch_in_slide(slide, patches);
    }
    if (as<edits::ReplaceTableCellText>(group.front())) {
        // Keyed by address. `pass_end` keeps the cells distinct, so `emplace` never meets a
        // repeated key here.
        std::map<TableCellAddress, std::string> cells;
        for (const BatchedOperation& batched : group) {
            const auto& edit = *as<edits::ReplaceTableCellText>(batched);
            cells.emplace(TableCellAddress{edit.table_index, edit.row_index, edit.col_index}, edit.replacement);
        }
        return replace_table_cell_texts_in_slide(slide, cells);
    }
    // Any other group is a single operation.
    return apply_to_slide(*group.front().operation, slide);
}

Result<SlideTextEdit> apply_to_slide(const EditOperation& operation, std::string_view slide) {
    using namespace edits;
    // `std::visit` needs a handler for every alternative, so a new operation kind fails to compile
    // until a handler is added here.
    return std::visit(
        Overloaded{
            [&](const ReorderSlides&) -> Result<SlideTextEdit> {
                // Reorders and deletions are routed elsewhere by `apply_slide_edit_operations`; if
                // one arrives here it is reported as invalid input instead of being applied.
                return ZandrelError::invalid_input("package-level edit reached the slide edit loop");
            },
            [&](const DeleteShape&) -> Result<SlideTextEdit> {
                return ZandrelError::invalid_input("shape deletion reached the single edit dispatch");
            },
            [&](const DeleteGroupShapeChild&) -> Result<SlideTextEdit> {
                return ZandrelError::invalid_input("shape deletion reached the single edit dispatch");
            },
            [&](const SetShapeText& e) { return set_shape_text_at_index_in_slide(slide, e.shape_index, e.replacement); },
            [&](const SetGroupShapeChildText& e) {
                return set_group_shape_child_text_in_slide(slide, e.group_index, e.child_index, e.replacement);
            },
            [&](const SetGroupShapeChildParagraphText& e) {
                return set_group_shape_child_paragraph_text_in_slide(slide, e.group_index, e.child_index,
                                                                     e.paragraph_index, e.replacement);
            },
            [&](const SetGroupShapeChildRunText& e) {
                return set_group_shape_child_run_text_in_slide(slide, e.group_index, e.child_index, e.paragraph_index,
                                                               e.run_index, e.replacement);
            },
            [&](const SetParagraphText& e) {
                return set_shape_paragraph_text_at_index_in_slide(slide, e.shape_index, e.paragraph_index,
                                                                  e.replacement);
            },
            [&](const ReplaceTextRun& e) { return replace_text_run_at_index_in_slide(slide, e.run_index, e.replacement); },
            [&](const SetTextRunBold& e) {
                // The generic single-attribute setter writes `b`, with `flag_value` choosing
                // between "1" and "0" from `e.bold`; italic below works the same way.
                return set_text_run_optional_attribute_at_index_in_slide(slide, e.run_index, "b",
                                                                         as_view(flag_value(e.bold, "1", "0")));
            },
            [&](const SetTextRunItalic& e) {
                return set_text_run_optional_attribute_at_index_in_slide(slide, e.run_index, "i",
                                                                         as_view(flag_value(e.italic, "1", "0")));
            },
            [&](const SetTextRunUnderline& e) {
                return set_text_run_underline_at_index_in_slide(slide, e.run_index, e.underline);
            },
            [&](const SetTextRunFontSize& e) {
                return set_text_run_optional_attribute_at_index_in_slide(slide, e.run_index, "sz",
                                                                         as_view(font_size_value(e.size)));
            },
            [&](const SetTextRunFontName& e) {
                return set_text_run_font_name_at_index_in_slide(slide, e.run_index, as_view(e.name));
            },
            [&](const SetTextRunFormatting& e) {
                // A lone run-formatting edit goes through the batch function with one pair, so
                // alone or grouped it takes the same path.
                return set_text_run_formatting_batch_in_slide(slide, {{e.run_index, run_patch(e)}});
            },
            [&](const AppendParagraphText& e) { return append_shape_paragraph_text_in_slide(slide, e.shape_index, e.text); },
            [&](const AppendTextRun& e) {
                return append_shape_text_run_in_slide(slide, e.shape_index, e.paragraph_index, e.text);
            },
            [&](const InsertParagraphLineBreak& e) {
                return insert_shape_paragraph_line_break_in_slide(slide, e.shape_index, e.paragraph_index, e.run_slot);
            },
            [&](const SetParagraphProperties& e) {
                // An empty outer optional leaves the alignment alone. When `set_alignment` is on,
                // the inner value is passed as given, while the level goes as a flag-and-value
                // pair instead.
                std::optional<std::optional<std::string>> alignment;
                if (e.set_alignment) alignment = e.alignment;
                return set_shape_paragraph_properties_in_slide(slide, e.shape_index, e.paragraph_index, alignment,
                                                               e.set_level, e.level, e.spacing);
            },
            [&](const SetParagraphFontProperties& e) {
                return set_shape_paragraph_font_properties_in_slide(slide, e.shape_index, e.paragraph_index,
                                                                    paragraph_font_patch(e));
            },
            [&](const SetShapeGeometry& e) {
                return set_shape_geometry_at_index_in_slide(slide, e.shape_index,
                                                            {e.x_emu, e.y_emu, e.cx_emu, e.cy_emu});
            },
            [&](const SetGroupShapeChildGeometry& e) {
                return set_group_shape_child_geometry_in_slide(slide, e.group_index, e.child_index,
                                                               {e.x_emu, e.y_emu, e.cx_emu, e.cy_emu});
            },
            [&](const SetTextFrameProperties& e) {
                return set_text_frame_properties_in_slide(slide, e.shape_index, e.properties);
            },
            [&](const ReplaceTableCellText& e) {
                return replace_table_cell_text_in_slide(slide, e.table_index, e.row_index, e.col_index, e.replacement);
            },
            [&](const SetTableCellMerge& e) {
                // The table functions return `TableEdit`, which is converted so that every handler
                // returns the same type.
                return as_slide_edit(set_table_cell_merge_in_slide(
                    slide, e.table_index, {e.row_min, e.row_max, e.col_min, e.col_max}, e.kind, e.paragraphs));
            },
            [&](const SetTableStyleFlags& e) {
                return as_slide_edit(set_table_style_flags_in_slide(slide, e.table_index, e.flags));
            },
            [&](const InsertTableRow& e) { return as_slide_edit(insert_table_row_in_slide(slide, e.table_index, e.index)); },
            [&](const DeleteTableRow& e) { return as_slide_edit(delete_table_row_in_slide(slide, e.table_index, e.index)); },
            [&](const InsertTableColumn& e) {
                return as_slide_edit(insert_table_column_in_slide(slide, e.table_index, e.index));
            },
            [&](const DeleteTableColumn& e) {
                return as_slide_edit(delete_table_column_in_slide(slide, e.table_index, e.index));
            },
        },
        operation.alternatives);
}

Result<SlideEditOutcome> apply_slide_edit_operations(std::string_view slide,
                                                     std::span<const BatchedOperation> operations) {
    // Split once up front, with each list keeping batch order.
    std::vector<BatchedOperation> kept, deleted_children, deleted_shapes;
    for (const BatchedOperation& batched : operations) {
        // A reorder fails the whole call before the slide is touched.
        if (as<edits::ReorderSlides>(batched))
            return edit_error(batched, ZandrelError::invalid_input("slide reorder reached the slide edit loop"));
        if (as<edits::DeleteShape>(batched))
            deleted_shapes.push_back(batched);
        else if (as<edits::DeleteGroupShapeChild>(batched))
            deleted_children.push_back(batched);
        else
            kept.push_back(batched);
    }
    // Starts as a copy of the slide with a zero count and no ids, and each step then edits it in
    // place.
    SlideEditOutcome outcome{std::string(slide), 0, {}};
    // The other operations run before every deletion whatever the batch order, so their indices
    // refer to the slide before any shape is removed.
    ZANDREL_CHECK(apply_kept_operations(kept, outcome));
    ZANDREL_CHECK(apply_deletions(deleted_children, deleted_shapes, outcome));
    return outcome;
}

}  // namespace zandrel
