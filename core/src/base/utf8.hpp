// UTF-8 at the bottom of the library: the archive reader checks entry names
// with it, and the XML layer builds its character handling on it.
#pragma once

#include <string>
#include <string_view>

namespace zandrel {

// True when no byte is 0x80 or above.
bool is_ascii(std::string_view bytes);

// True when the bytes are well-formed UTF-8: no overlong forms, surrogates or
// values past U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace zandrel
