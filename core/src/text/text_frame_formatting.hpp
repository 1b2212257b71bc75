// Text-frame properties of one shape, while the slide streams through:
// insets, word wrap, vertical anchor and auto-fit on the `bodyPr` of the
// shape's text body, created where the body has none. The auto-fit element
// goes to its place in the body properties' child order.
//
// Shapes are numbered as by the text edits (every `sp` start tag of the
// slide, groups included). A shape that is not there, or has no text body:
// the slide unchanged, count 0.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "request_fields.hpp"
#include "result.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

struct TextFramePropertiesPatch {
    std::map<std::string, std::int64_t, std::less<>> margins;  // "lIns", "rIns", "tIns", "bIns" to EMU
    bool set_word_wrap = false;
    std::optional<std::string> word_wrap;  // "none", "square"; none removes `wrap`
    bool set_vertical_anchor = false;
    std::optional<std::string> vertical_anchor;  // "t", "ctr", "b", "just", "dist"
    bool set_auto_size = false;
    std::optional<std::string> auto_size;  // "normAutofit", "noAutofit", "spAutoFit"; none removes it

    using P = TextFramePropertiesPatch;
    static constexpr auto fields = field_table(
        defaulted_field("margins", &P::margins), defaulted_field("set_word_wrap", &P::set_word_wrap),
        field("word_wrap", &P::word_wrap), defaulted_field("set_vertical_anchor", &P::set_vertical_anchor),
        field("vertical_anchor", &P::vertical_anchor), defaulted_field("set_auto_size", &P::set_auto_size),
        field("auto_size", &P::auto_size));
};

// Count: one per margin, plus one for each of word wrap, anchor and auto-fit
// that is set; a patch that sets nothing returns the slide byte for byte.
// Errors, checked before the slide is read (InvalidInput), for each value in
// this order after the texts of `check_xml_text` for the same value:
//   "unsupported text frame margin attribute: {name}"
//   "unsupported text frame word wrap value: {value}"
//   "unsupported text frame vertical anchor value: {value}"
//   "unsupported text frame auto-size value: {value}"
// then Xml for malformed XML and XmlText "unexpected end of XML while
// skipping element" for a slide that ends inside the body properties.
Result<SlideTextEdit> set_text_frame_properties_in_slide(std::string_view slide, std::uint64_t shape_index,
                                                         const TextFramePropertiesPatch& patch);

}  // namespace zandrel
