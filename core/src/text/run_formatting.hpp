// Character formatting of runs, while the slide streams through: bold,
// italic, underline, size, Latin font and solid colour on the run's
// properties (`rPr`), created where the run has none. New children go to
// their place in the run properties' child order and take the place of the
// one they replace.
//
// Runs are numbered over the whole slide: every `r` start tag (any prefix),
// in document order, 0-based, in every shape, group and table; self-closing
// runs are not counted, runs without text are. A run index that names no run
// leaves the slide unchanged with count 0; a run reached by a patch that
// sets nothing still gets an empty `a:rPr` where it has none, with count 0.
// New elements take the prefix the slide binds to DrawingML at their place.
//
// Errors: first, before the slide is read, the InvalidInput texts of
// `check_xml_text` for caller text (attribute values, font names, colours;
// in a batch every patch's, overridden or not); then Xml for malformed XML
// and XmlText "unexpected end of XML while skipping element" for a slide
// that ends inside run properties.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

// Each member untouched (nullopt) or set, to a value or to none (which
// removes what is there).
struct TextRunFormattingPatch {
    std::optional<std::optional<bool>> bold;       // b "1" / "0"
    std::optional<std::optional<bool>> italic;     // i "1" / "0"
    std::optional<std::optional<bool>> underline;  // u "sng" / "none"
    std::optional<std::optional<std::int64_t>> size;  // EMU; sz = size / 127, truncated
    std::optional<std::optional<std::string>> name;   // the a:latin typeface
    std::optional<std::optional<std::string>> color;  // an a:solidFill of this sRGB text

    // The number of members set.
    std::uint64_t set_count() const;
};

// Sets (or, with none, removes) one attribute of the run's properties: used
// with "b", "i" and "sz". Count 1 when the run exists.
Result<SlideTextEdit> set_text_run_optional_attribute_at_index_in_slide(std::string_view slide,
                                                                        std::uint64_t run_index,
                                                                        std::string_view attribute,
                                                                        std::optional<std::string_view> value);

// `u`: true "sng", false "none", none removes it. Count 1 when the run exists.
Result<SlideTextEdit> set_text_run_underline_at_index_in_slide(std::string_view slide, std::uint64_t run_index,
                                                               std::optional<bool> underline);

// Replaces the run's Latin font (every `latin` child dropped; with a name a
// new `a:latin` in its place). Count 1 when the run exists.
Result<SlideTextEdit> set_text_run_font_name_at_index_in_slide(std::string_view slide, std::uint64_t run_index,
                                                               std::optional<std::string_view> name);

// Several runs in one pass. Patches for one run merge in list order (a later
// one overrides what it sets). Each run reached counts the members its
// merged patch sets.
Result<SlideTextEdit> set_text_run_formatting_batch_in_slide(
    std::string_view slide, const std::vector<std::pair<std::uint64_t, TextRunFormattingPatch>>& patches);

}  // namespace zandrel
