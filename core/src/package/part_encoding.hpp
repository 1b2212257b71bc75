// Bringing a part's bytes to UTF-8, the one encoding every reader, scanner and
// rewriter of this library works on. XML also allows UTF-16 marked by a
// byte-order mark, and some producers write layouts and masters that way.
#pragma once

#include <string>

#include "result.hpp"

namespace zandrel {

// The part as UTF-8 bytes. A part that starts with a UTF-16 byte-order mark
// (either byte order) is transcoded, the mark dropped, and the encoding its XML
// declaration names becomes "UTF-8" (quotes kept), so text written back from it
// says what it is. Any other part is handed back as it came: not copied, not
// checked (the caller decides how strict to be about UTF-8).
// Io "stream did not contain valid UTF-16" for an odd number of bytes or a
// surrogate without its partner.
Result<std::string> part_bytes_as_utf8(std::string bytes);

}  // namespace zandrel
