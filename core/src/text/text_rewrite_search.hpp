// Text edits that address text directly, without shapes: search and replace
// over the text elements of a part, and replacing one text piece of a slide
// by its number.
//
// Both functions check the caller text first: InvalidInput "text contains a
// character that XML does not allow: U+...." or "text is not valid UTF-8 at
// byte {offset}". Malformed XML gives Xml with the reader's message.
#pragma once

#include <cstdint>
#include <string_view>

#include "result.hpp"
#include "text_rewrite.hpp"

namespace zandrel {

// Replaces every non-overlapping occurrence of `search` (byte-exact,
// case-sensitive, left to right) in the text of each text element (`t`, any
// prefix) by `replacement`; the count is the number of occurrences. The text
// is searched as a reader sees it: text pieces, CDATA sections and references
// to the predefined entities and to characters joined and decoded, so "R&D"
// is found in "R&amp;D". Comments and other entity references inside a text
// element split its text, and are kept. A text without an occurrence keeps
// its bytes; a changed one is written as plain character data (no CDATA, the
// replacement escaped with the five predefined entities, the rest escaped
// only where it must be). An empty search changes nothing. XmlText "text is
// not valid UTF-8 at byte {offset}" (offset in the part) for character data
// in a text element that is not UTF-8.
Result<SlideTextEdit> replace_text_nodes(std::string_view part, std::string_view search,
                                         std::string_view replacement);

// Replaces text piece number `run_index` by `replacement`. A text piece is
// one text event or CDATA section inside a `t` element, numbered 0-based over
// the whole slide, whitespace-only pieces included: a reference splits a text
// into two pieces and is never replaced itself. Count 1, or 0 when the slide
// has fewer pieces.
Result<SlideTextEdit> replace_text_run_at_index_in_slide(std::string_view slide,
                                                         std::uint64_t run_index,
                                                         std::string_view replacement);

}  // namespace zandrel
