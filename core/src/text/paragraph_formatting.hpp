// Paragraph properties of one paragraph of one shape, while the slide
// streams through: alignment, outline level and spacing on `pPr`, and the
// paragraph's default character formatting on the `defRPr` inside it.
// Either element is created where the paragraph has none; new children go to
// their place in the element's child order.
//
// Shapes are numbered as by the text edits (every `sp` start tag of the
// slide, groups included), paragraphs by the `p` start tags inside the shape
// (self-closing ones are neither counted nor changed). No such shape or
// paragraph: the slide unchanged, count 0. A patch that sets nothing still
// gives a paragraph without properties an empty `a:pPr` (holding an empty
// `a:defRPr` for the font patch), with count 0. New elements take the prefix
// the slide binds to DrawingML at their place.
//
// Errors: first, before the slide is read, the InvalidInput texts of
// `check_xml_text` for caller text (alignment, font name, colour, fill type,
// language), and for spacing "paragraph spacing multiple out of range:
// {value}" when a multiple times 100000 is not a finite 64-bit number; then
// Xml for malformed XML and XmlText "unexpected end of XML while skipping
// element" for a slide that ends inside paragraph properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "request_fields.hpp"
#include "result.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

// One spacing of a paragraph: removed, absolute, or a multiple of a line.
struct SpacingClear {
    static constexpr std::string_view tag = "clear";
    static constexpr auto fields = field_table();
};
struct SpacingEmu {
    static constexpr std::string_view tag = "emu";
    std::int64_t value = 0;  // EMU; written as spcPts of value / 127.0, rounded half away from zero
    static constexpr auto fields = field_table(field("value", &SpacingEmu::value));
};
struct SpacingMultiple {
    static constexpr std::string_view tag = "multiple";
    double value = 0;  // 1.5 for one and a half; written as spcPct of value * 100000, rounded likewise
    static constexpr auto fields = field_table(field("value", &SpacingMultiple::value));
};
struct ParagraphSpacingValue {
    static constexpr std::string_view tag_key = "kind";
    std::variant<SpacingClear, SpacingEmu, SpacingMultiple> alternatives;
};

// Absent members are left alone; a present one (clear included) replaces
// the paragraph's element of that spacing.
struct ParagraphSpacingPatch {
    std::optional<ParagraphSpacingValue> line_spacing;  // lnSpc
    std::optional<ParagraphSpacingValue> space_before;  // spcBef
    std::optional<ParagraphSpacingValue> space_after;   // spcAft
    using P = ParagraphSpacingPatch;
    static constexpr auto fields =
        field_table(field("line_spacing", &P::line_spacing), field("space_before", &P::space_before),
                    field("space_after", &P::space_after));
};

// The alignment is untouched (nullopt) or set to a value or none; the level
// is applied only with `set_level`, and a level of 0 removes `lvl`. Count:
// 1 for the alignment when set, 1 for the level when set, 1 per spacing
// member present.
Result<SlideTextEdit> set_shape_paragraph_properties_in_slide(std::string_view slide, std::uint64_t shape_index,
                                                              std::uint64_t paragraph_index,
                                                              const std::optional<std::optional<std::string>>& alignment,
                                                              bool set_level, std::uint64_t level,
                                                              const ParagraphSpacingPatch& spacing);

// Each member untouched (nullopt) or set to a value or none.
struct ParagraphFontPatch {
    std::optional<std::optional<bool>> bold;
    std::optional<std::optional<bool>> italic;
    std::optional<std::optional<bool>> underline;
    std::optional<std::optional<std::int64_t>> size;  // EMU
    std::optional<std::optional<std::string>> name;
    std::optional<std::optional<std::string>> color;
    std::optional<std::optional<std::string>> fill_type;    // "solid", "background"; others only clear
    std::optional<std::optional<std::string>> language_id;  // lang

    // The number of members set.
    std::uint64_t set_count() const;
};

// Applies the patch to the paragraph's `defRPr` (inside its `pPr`). Count:
// the members set.
Result<SlideTextEdit> set_shape_paragraph_font_properties_in_slide(std::string_view slide,
                                                                   std::uint64_t shape_index,
                                                                   std::uint64_t paragraph_index,
                                                                   const ParagraphFontPatch& patch);

}  // namespace zandrel
