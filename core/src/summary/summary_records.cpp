/*
 * Writes summary records straight into JSON text through a `JsonTextWriter`, with no value tree in
 * between. `write_value` picks the form at compile time: vectors become arrays, optionals a value
 * or null, strings, booleans and integers scalars, and any other type goes to its `write_record`
 * overload. Nested shapes are written with an explicit stack, and `ShapeSummary`'s destructor
 * frees deep trees the same way. A presentation's text is either written slide by slide into one
 * `PresentationJsonWriter`, or made of slide texts written separately and spliced in by that
 * writer in order.
 */
#include "summary_records.hpp"

#include <iterator>
#include <type_traits>
#include <utility>

namespace zandrel {
namespace {

// Records go straight to text: a value tree of a large deck cost as much to
// build, print and free as reading the deck.

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Declared ahead of `write_value`, which reaches them from lists and optionals.
void write_record(JsonTextWriter& writer, const TransformSummary& transform);
// Forward declarations let the vector and optional branches of `write_value` reach these records
// before their bodies appear.
void write_record(JsonTextWriter& writer, const TableSummary& table);
void write_record(JsonTextWriter& writer, const RelationshipSummary& relationship);
void write_record(JsonTextWriter& writer, const ShapeSummary& root);
void write_record(JsonTextWriter& writer, const SlideSummary& slide);

template <class T>
void write_value(JsonTextWriter& writer, const T& value) {
    // The branches are tried in order. `bool` must be tested before `is_integral_v`, which is also
    // true for `bool`, or flags would come out as numbers.
    if constexpr (is_vector<T>::value) {
        writer.begin_array();
        for (const auto& item : value) write_value(writer, item);
        writer.end_array();
    } else if constexpr (is_optional<T>::value) {
        // An empty optional is written as null rather than left out, so every record of a kind
        // carries the same keys.
        if (value)
            write_value(writer, *value);
        else
            writer.null();
    } else if constexpr (std::is_same_v<T, std::string>) {
        writer.string(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        writer.boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
        writer.number(value);
    } else {
        // Any other type needs a `write_record` overload visible here, or this branch does not
        // compile.
        write_record(writer, value);
    }
}

template <class T>
void write_member(JsonTextWriter& writer, const FixedJsonKey& key, const T& value) {
    writer.key(key);
    write_value(writer, value);
}

// A list per paragraph of `value(item)` for its items.
template <class Item, class Value>
void write_by_paragraph(JsonTextWriter& writer, const FixedJsonKey& key, const ParagraphItems<Item>& lists,
                        Value value) {
    // Each paragraph becomes its own inner array, empty ones included. For example, items {a, b,
    // c} with ends {2, 2, 3} give [[a, b], [], [c]].
    writer.key(key);
    writer.begin_array();
    for (std::size_t paragraph = 0; paragraph < lists.paragraph_count(); ++paragraph) {
        writer.begin_array();
        for (const Item& item : lists.paragraph(paragraph)) write_value(writer, value(item));
        writer.end_array();
    }
    writer.end_array();
}

template <class Item>
void write_by_paragraph(JsonTextWriter& writer, const FixedJsonKey& key, const ParagraphItems<Item>& lists) {
    // The identity projection returns a reference, so each item is written in place without being
    // copied.
    write_by_paragraph(writer, key, lists, [](const Item& item) -> const Item& { return item; });
}

void write_record(JsonTextWriter& writer, const TransformSummary& transform) {
    writer.begin_object();
    write_member(writer, "x", transform.x);
    write_member(writer, "y", transform.y);
    write_member(writer, "cx", transform.cx);
    write_member(writer, "cy", transform.cy);
    writer.end_object();
}

void write_record(JsonTextWriter& writer, const TableSummary& table) {
    writer.begin_object();
    write_member(writer, "rows", table.rows);
    write_member(writer, "row_count", table.row_count);
    write_member(writer, "col_count", table.col_count);
    writer.end_object();
}

void write_record(JsonTextWriter& writer, const RelationshipSummary& relationship) {
    writer.begin_object();
    write_member(writer, "id", relationship.id);
    write_member(writer, "relationship_type", relationship.relationship_type);
    write_member(writer, "target", relationship.target);
    write_member(writer, "target_mode", relationship.target_mode);
    writer.end_object();
}

// Every member of a shape up to its open "children" list.
void open_shape(JsonTextWriter& writer, const ShapeSummary& shape) {
    writer.begin_object();
    write_member(writer, "id", shape.id);
    write_member(writer, "name", shape.name);
    write_member(writer, "kind", shape.kind);
    write_member(writer, "is_placeholder", shape.is_placeholder);
    write_member(writer, "placeholder_type", shape.placeholder_type);
    write_member(writer, "placeholder_idx", shape.placeholder_idx);
    write_member(writer, "text", shape.text);
    write_member(writer, "paragraphs", shape.paragraphs);
    write_by_paragraph(writer, "paragraph_runs", shape.paragraph_runs);
    write_by_paragraph(writer, "paragraph_line_breaks", shape.paragraph_line_breaks);
    const auto& formatting = shape.paragraph_run_formatting;
    // The bool and integer projections return their optional by value, which is cheap. The font
    // name is returned by reference so that no string is copied.
    write_by_paragraph(writer, "paragraph_run_bold", formatting, [](const RunFormatting& run) { return run.bold; });
    write_by_paragraph(writer, "paragraph_run_italic", formatting, [](const RunFormatting& run) { return run.italic; });
    write_by_paragraph(writer, "paragraph_run_underline", formatting,
                       [](const RunFormatting& run) { return run.underline; });
    write_by_paragraph(writer, "paragraph_run_font_size", formatting,
                       [](const RunFormatting& run) { return run.font_size; });
    write_by_paragraph(writer, "paragraph_run_font_name", formatting,
                       [](const RunFormatting& run) -> const std::optional<std::string>& { return run.font_name; });
    write_member(writer, "tables", shape.tables);
    write_member(writer, "relationship_ids", shape.relationship_ids);
    write_member(writer, "has_chart", shape.has_chart);
    write_member(writer, "has_picture", shape.has_picture);
    write_member(writer, "has_group", shape.has_group);
    write_member(writer, "transform", shape.transform);
    write_member(writer, "effective_transform", shape.effective_transform);
    // The "children" array and the shape's object are left open. `write_record` closes both once
    // the children have been written.
    writer.key(FixedJsonKey("children"));
    writer.begin_array();
}

// Depth first with an explicit stack of the groups still open, so deep
// nesting costs no call stack.
void write_record(JsonTextWriter& writer, const ShapeSummary& root) {
    // `next_child` is the index of the next child to write under `shape`. A shape is closed only
    // when it reaches `children.size()`.
    struct Open {
        const ShapeSummary* shape;
        std::size_t next_child;
    };
    std::vector<Open> open{{&root, 0}};
    open_shape(writer, root);
    while (!open.empty()) {
        // This reference is used only before the `push_back`. After that, the loop looks up
        // `open.back()` again.
        Open& top = open.back();
        if (top.next_child < top.shape->children.size()) {
            const ShapeSummary& child = top.shape->children[top.next_child++];
            open_shape(writer, child);
            open.push_back({&child, 0});  // may move the stack: `top` is dead now
        } else {
            // With every child written, close the "children" array and the object that
            // `open_shape` left open.
            writer.end_array();
            writer.end_object();
            open.pop_back();
        }
    }
}

void write_record(JsonTextWriter& writer, const SlideSummary& slide) {
    writer.begin_object();
    write_member(writer, "part", slide.part);
    write_member(writer, "texts", slide.texts);
    write_member(writer, "shapes", slide.shapes);
    write_member(writer, "tables", slide.tables);
    write_member(writer, "notes", slide.notes);
    write_member(writer, "relationships", slide.relationships);
    write_member(writer, "image_relationships", slide.image_relationships);
    write_member(writer, "chart_relationships", slide.chart_relationships);
    write_member(writer, "comment_relationships", slide.comment_relationships);
    write_member(writer, "media_relationships", slide.media_relationships);
    write_member(writer, "ole_relationships", slide.ole_relationships);
    write_member(writer, "has_transition", slide.has_transition);
    write_member(writer, "has_timing", slide.has_timing);
    writer.end_object();
}

// The keys here are path, slide_count, slides and has_vba, the same order `PresentationJsonWriter`
// produces. This is what keeps the two ways of writing a presentation equal.
void write_record(JsonTextWriter& writer, const PresentationSummary& presentation) {
    writer.begin_object();
    write_member(writer, "path", presentation.path);
    write_member(writer, "slide_count", presentation.slide_count);
    write_member(writer, "slides", presentation.slides);
    write_member(writer, "has_vba", presentation.has_vba);
    writer.end_object();
}

// The record object and its "slides" list.
constexpr std::size_t slide_depth_in_presentation = 2;

// A fresh writer with default sizing, used for a record that stands alone.
template <class Record>
JsonText record_text(const Record& record) {
    JsonTextWriter writer;
    write_record(writer, record);
    return std::move(writer).finish();
}

}  // namespace

// Frees a shape tree without recursion. Each popped shape gives its children to `pending` and is
// cleared before it leaves scope, so its own destructor returns at once. For example, a chain
// root→A→B: A is popped and B is queued; then B is popped with no children.
ShapeSummary::~ShapeSummary() {
    if (children.empty()) return;
    std::vector<ShapeSummary> pending = std::move(children);
    while (!pending.empty()) {
        ShapeSummary last = std::move(pending.back());
        pending.pop_back();
        // `last` leaves this scope childless, so its destructor returns at once
        std::move(last.children.begin(), last.children.end(), std::back_inserter(pending));
        last.children.clear();
    }
}

JsonText to_json_text(const ShapeSummary& shape) { return record_text(shape); }
JsonText to_json_text(const SlideSummary& slide) { return record_text(slide); }
JsonText to_json_text(const PresentationSummary& presentation) { return record_text(presentation); }

JsonText slide_json_text_in_presentation(const SlideSummary& slide, std::size_t expected_size) {
    // The writer is given the slide's depth inside the presentation: the record object plus its
    // "slides" list. The text can then be spliced there by `PresentationJsonWriter::add`.
    JsonTextWriter writer(expected_size, slide_depth_in_presentation);
    write_record(writer, slide);
    return std::move(writer).finish();
}

PresentationJsonWriter::PresentationJsonWriter(const PresentationSummary& presentation, std::size_t expected_size)
    : presentation_(presentation), writer_(expected_size + 1024 + 6 * presentation.path.size()) {
    writer_.begin_object();
    write_member(writer_, "path", presentation.path);
    write_member(writer_, "slide_count", presentation.slide_count);
    // The "slides" array is left open for `add`. Calls must run in this order: construct, any
    // number of `add`, then `finish` exactly once.
    writer_.key(FixedJsonKey("slides"));
    writer_.begin_array();
}

void PresentationJsonWriter::add(const SlideSummary& slide, std::size_t expected_size) {
    // Grows the buffer once for this slide before writing, instead of in steps while writing.
    writer_.reserve(expected_size);
    write_record(writer_, slide);
}

// The text is inserted as one finished value. It must hold exactly one slide record.
void PresentationJsonWriter::add(const JsonText& slide_text) { writer_.value_text(slide_text); }

// Closes the "slides" array, writes has_vba last to match `write_record`, then closes the object.
// The rvalue qualifier makes the writer unusable afterwards.
JsonText PresentationJsonWriter::finish() && {
    writer_.end_array();
    write_member(writer_, "has_vba", presentation_.has_vba);
    writer_.end_object();
    return std::move(writer_).finish();
}

JsonText to_json_text(const PresentationSummary& presentation, std::span<const JsonText> slide_texts) {
    // every slide text is copied once into a text sized for all of them
    std::size_t expected_size = 0;
    // The sum is the slide texts plus 16 bytes each. For example, three slides of 1000 bytes
    // reserve 3048 before the constructor's own additions.
    for (const JsonText& slide : slide_texts) expected_size += slide.text.size() + 16;
    PresentationJsonWriter writer(presentation, expected_size);
    for (const JsonText& slide : slide_texts) writer.add(slide);
    return std::move(writer).finish();
}

}  // namespace zandrel
