// JSON text read into a small value tree that remembers where each value,
// key and closing bracket stands, so the typed decoder can say where a value
// is wrong. The text is read by nlohmann's parser (its SAX interface), strictly:
// one value, whitespace around it, nothing after it; strings must be UTF-8.
//
// Positions are byte offsets of the last character of the thing concerned:
// the closing quote of a string or key, the last digit of a number, the last
// letter of a literal, the closing bracket of an array or object. They become
// "line L column C" (both from 1, columns in bytes) only when a message is
// written.
//
// Nesting is bounded: a `max_json_depth` + 1st open array or object is
// refused as soon as its bracket is read, so nothing built from the tree
// (its destruction included) recurses deeper than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace zandrel {

inline constexpr std::size_t max_json_depth = 128;

enum class JsonKind : std::uint8_t { Null, Boolean, NegativeInteger, Unsigned, Float, String, Array, Object };

struct JsonKey {
    std::string name;
    std::size_t offset = 0;  // closing quote
};

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    std::int64_t negative = 0;        // NegativeInteger: below zero ("-0" is Unsigned 0)
    std::uint64_t unsigned_value = 0;  // Unsigned
    double number = 0;                 // Float: a fraction, an exponent, or an integer beyond 64 bits
    std::string text;                  // String
    std::vector<JsonNode> items;       // Array elements; Object member values
    std::vector<JsonKey> keys;         // Object: the key of each of `items`, in document order
    std::size_t offset = 0;            // the value's last character
};

struct JsonDocument {
    std::string_view text;
    JsonNode root;
};

// The text as a tree. Errors (InvalidInput), each followed by
// " at line L column C":
//   "recursion limit exceeded", at the bracket that opens one level too many;
//   nlohmann's description of text that is not JSON (its exception text
//   without the "[json.exception.…] parse error at line …, column …: "
//   lead), at the last character it read, or one past the end of the text
//   when the text ended early.
Result<JsonDocument> parse_json_document(std::string_view text);

// InvalidInput "{message} at line L column C" for the byte at `offset` of
// `text` (`offset` may be the text's size: the end of the text).
ZandrelError json_error_at(std::string_view text, std::size_t offset, std::string message);

}  // namespace zandrel
