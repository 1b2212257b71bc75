// UTF-8 and ASCII at the bottom of the library: the archive reader checks entry
// names with it, the XML layer builds its character handling on it, and part
// names fold their case with it.
#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// The text with ASCII A-Z lowered and every other byte as it is.
std::string ascii_lower(std::string_view text);

// True when no byte is 0x80 or above.
bool is_ascii(std::string_view bytes);

// True when the bytes are well-formed UTF-8: no overlong forms, surrogates or
// values past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace zandrel
