// Reading caller JSON into typed records, driven by the records' field
// tables (request_fields.hpp), so every record is read by the same rules and
// every refusal says what is wrong and where:
//
//   missing field `slide_index` at line 1 column 42
//   unknown variant `x`, expected one of `a`, `b`, `c` at line 1 column 12
//   duplicate field `bold` at line 3 column 9
//   invalid type: string "a", expected u64 at line 1 column 30
//   invalid value: integer `-1`, expected u64 at line 1 column 18
//   recursion limit exceeded at line 1 column 130
//
// and the reader's own description for text that is not JSON, with the same
// " at line L column C" ending. Lines and columns count from 1, columns in
// bytes; a position is that of the last character of the value, key or
// token concerned (the closing brace for a missing field).
//
// Members a record does not know are ignored. Nesting deeper than
// `max_json_depth` arrays and objects is refused before anything deeper is
// read, so no input can exhaust the stack.
#pragma once

#include <cstddef>
#include <string_view>

#include "result.hpp"

namespace zandrel {

inline constexpr std::size_t max_json_depth = 128;

// The JSON text read into a T (a type the decoder knows, see
// request_fields.hpp). Errors: InvalidInput whose detail is one of the
// messages above.
template <class T>
Result<T> decode_json(std::string_view text);

}  // namespace zandrel
