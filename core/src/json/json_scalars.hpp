// The leaves of typed JSON decoding: single values read from the tree of
// json_document.hpp, and the refusals every decoding step shares. Each
// refusal is InvalidInput ending in " at line L column C" for the value,
// key or closing brace named below.
//
// A value that is not what was expected is described as
//   null | boolean `true` | integer `5` | floating point `1.5` |
//   string "a" | map | sequence
// (floats in their shortest exact form, with ".0" when integral; strings
// with quotation marks, backslashes and control characters escaped).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json_document.hpp"
#include "result.hpp"

namespace zandrel {

std::string describe_json_value(const JsonNode& value);

// "invalid type: {description}, expected {expected}", at the value.
ZandrelError json_invalid_type(const JsonDocument& document, const JsonNode& value, std::string_view expected);
// "missing field `{name}`", at the object's closing brace.
ZandrelError json_missing_field(const JsonDocument& document, const JsonNode& object, std::string_view name);
// "duplicate field `{name}`", at the repeated key.
ZandrelError json_duplicate_field(const JsonDocument& document, const JsonKey& key);
// "unknown variant `{tag}`, expected one of `a`, `b`, …" naming `tags` in
// order, at the tag's value.
ZandrelError json_unknown_variant(const JsonDocument& document, const JsonNode& tag,
                                  std::span<const std::string_view> tags);

// Integers from 0 to 2^64-1. Otherwise "invalid value: integer `-1`,
// expected u64" for a negative integer, "invalid type: …, expected u64".
Result<std::uint64_t> read_json_u64(const JsonDocument& document, const JsonNode& value);

// Integers from `minimum` to `maximum`. Otherwise "invalid value: integer
// `…`, expected {expected}" for another integer, "invalid type: …, expected
// {expected}" for anything else.
Result<std::int64_t> read_json_i64(const JsonDocument& document, const JsonNode& value, std::int64_t minimum,
                                   std::int64_t maximum, std::string_view expected);

// Any number, integers converted. Otherwise "invalid type: …, expected f64".
Result<double> read_json_f64(const JsonDocument& document, const JsonNode& value);

// Otherwise "invalid type: …, expected a boolean".
Result<bool> read_json_bool(const JsonDocument& document, const JsonNode& value);

// Otherwise "invalid type: …, expected a string".
Result<std::string> read_json_string(const JsonDocument& document, const JsonNode& value);

}  // namespace zandrel
