// Empty placeholders added to a slide: one described by the caller, a list of
// them, or every placeholder of a slide layout. A placeholder is written
// without geometry (`<p:spPr/>`), so it takes position, size and formatting
// from the matching placeholder of the slide's layout.
//
// The output is written with the slide part replaced and every other entry
// copied raw; `part_count` and `has_vba` are the facts of that write.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json_output.hpp"
#include "request_fields.hpp"
#include "result.hpp"

namespace zandrel {

// The attributes of the new `p:ph`, each absent (or at its default) to leave
// it out.
struct PlaceholderShapeSpec {
    std::optional<std::string> placeholder_type;    // "title", "body", "dt", ...; default "obj"
    std::optional<std::string> placeholder_orient;  // default "horz"
    std::optional<std::string> placeholder_size;    // default "full"
    std::optional<std::string> placeholder_idx;     // default "0"

    using S = PlaceholderShapeSpec;
    static constexpr auto fields =
        field_table(field("placeholder_type", &S::placeholder_type), field("placeholder_orient", &S::placeholder_orient),
                    field("placeholder_size", &S::placeholder_size), field("placeholder_idx", &S::placeholder_idx));
};

// The descriptions of a layout's placeholders, in document order: each
// "<p:sp>" block (exactly that tag) holding a "<p:ph" start tag, except date,
// footer and slide-number placeholders.
std::vector<PlaceholderShapeSpec> placeholder_specs_from_layout_xml(std::string_view layout);

// The names of every `<p:cNvPr` start tag of the slide, raw.
std::set<std::string, std::less<>> shape_names_in_slide(std::string_view slide);

// The markup of one new placeholder with id `id`, named "{base name} {k}"
// ("Title 1", "Vertical Text Placeholder 3", ...) with the first k from
// id - 1 up that is not in `names`; the name is added to `names`.
std::string placeholder_shape_xml(std::uint64_t id, const PlaceholderShapeSpec& description,
                                  std::set<std::string, std::less<>>& names);

struct PlaceholderShapeAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::optional<std::string> placeholder_type;
    std::optional<std::string> placeholder_idx;
    std::uint64_t shape_id = 0;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

struct PlaceholderShapeBatchAddSummary {
    std::string path;
    std::uint64_t slide_index = 0;
    std::string slide_part;
    std::vector<std::uint64_t> shape_ids;
    std::uint64_t part_count = 0;
    bool has_vba = false;
};

void to_json(Json& out, const PlaceholderShapeAddSummary& summary);
void to_json(Json& out, const PlaceholderShapeBatchAddSummary& summary);

// The placeholders added, in list order, with ids from the slide's largest
// `p:cNvPr` id + 1 up, just before the slide's last "</p:spTree>". Errors, in
// the order they are checked (InvalidInput unless named):
//   "at least one placeholder shape is required" for an empty list, before
//     anything is opened (not for a layout's, which may be empty);
//   those of `check_xml_text` for a description's text;
//   Io or Zip opening the input; "slide index {i} was not found";
//   with a layout: XmlText "slide layout index {i} was not found", "slide
//     layout part {name} was not found";
//   "slide part {name} was not found", Zip or Io reading it;
//   "no shape id is left after 18446744073709551615";
//   "slide XML is missing </p:spTree>";
//   the writer's and `commit_output`'s.
Result<PlaceholderShapeAddSummary> add_slide_placeholder_shape(const std::string& input, const std::string& output,
                                                               std::uint64_t slide_index,
                                                               const PlaceholderShapeSpec& description);
Result<PlaceholderShapeBatchAddSummary> add_slide_placeholder_shapes(const std::string& input,
                                                                     const std::string& output,
                                                                     std::uint64_t slide_index,
                                                                     const std::vector<PlaceholderShapeSpec>& descriptions);
Result<PlaceholderShapeBatchAddSummary> add_slide_layout_placeholders(const std::string& input,
                                                                      const std::string& output,
                                                                      std::uint64_t slide_index,
                                                                      std::uint64_t layout_index);

struct AddSlidePlaceholderShape {
    Path input, output;
    std::uint64_t slide_index = 0;
    PlaceholderShapeSpec description;
    using R = AddSlidePlaceholderShape;
    static constexpr auto fields =
        field_table(field("input", &R::input), field("output", &R::output), field("slide_index", &R::slide_index),
                    field("", &R::description));
};
inline Result<PlaceholderShapeAddSummary> add_slide_placeholder_shape(const AddSlidePlaceholderShape& request) {
    return add_slide_placeholder_shape(request.input, request.output, request.slide_index, request.description);
}

struct AddSlidePlaceholderShapes {
    Path input, output;
    std::uint64_t slide_index = 0;
    JsonValue<std::vector<PlaceholderShapeSpec>> descriptions;
    using R = AddSlidePlaceholderShapes;
    static constexpr auto fields =
        field_table(field("input", &R::input), field("output", &R::output), field("slide_index", &R::slide_index),
                    field("placeholders_json", &R::descriptions));
};
inline Result<PlaceholderShapeBatchAddSummary> add_slide_placeholder_shapes(const AddSlidePlaceholderShapes& request) {
    return add_slide_placeholder_shapes(request.input, request.output, request.slide_index, request.descriptions.value);
}

struct AddSlideLayoutPlaceholders {
    Path input, output;
    std::uint64_t slide_index = 0, layout_index = 0;
    using R = AddSlideLayoutPlaceholders;
    static constexpr auto fields =
        field_table(field("input", &R::input), field("output", &R::output), field("slide_index", &R::slide_index),
                    field("layout_index", &R::layout_index));
};
inline Result<PlaceholderShapeBatchAddSummary> add_slide_layout_placeholders(
    const AddSlideLayoutPlaceholders& request) {
    return add_slide_layout_placeholders(request.input, request.output, request.slide_index, request.layout_index);
}

}  // namespace zandrel
