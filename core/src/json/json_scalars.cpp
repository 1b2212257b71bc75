/*
 * Turns values of the decoded tree into the scalars the typed decoder asks for, and words its
 * refusals as "invalid type" or "invalid value" with a description of the value, the expected type
 * and, through json_error_at, the position of the value's last character. A value of the wrong
 * kind is an invalid type; a number of the right kind but outside the type's range is an invalid
 * value.
 */
#include "json_scalars.hpp"

#include <charconv>
#include <limits>

namespace zandrel {
namespace {

// The shortest text that reads back as the same double; it fits in 32 bytes.
std::string float_text(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    // an integral value is still shown as a float
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
}

std::string quoted(std::string_view text) {
    constexpr char hex_digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            out += "\\u{";
            if (byte >= 0x10) out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
            out += '}';
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// The sign comes from the kind, since negative and non-negative integers live in different fields.
std::string integer_text(const JsonNode& value) {
    return value.kind == JsonKind::NegativeInteger ? std::to_string(value.negative)
                                                   : std::to_string(value.unsigned_value);
}

ZandrelError invalid_value(const JsonDocument& document, const JsonNode& value, std::string_view expected) {
    return json_error_at(document.text, value.offset,
                         "invalid value: " + describe_json_value(value) + ", expected " + std::string(expected));
}

}  // namespace

// Arrays and objects are named only by their kind; their contents are not shown.
std::string describe_json_value(const JsonNode& value) {
    switch (value.kind) {
        case JsonKind::Null: return "null";
        case JsonKind::Boolean: return value.boolean ? "boolean `true`" : "boolean `false`";
        case JsonKind::NegativeInteger:
        case JsonKind::Unsigned: return "integer `" + integer_text(value) + "`";
        case JsonKind::Float: return "floating point `" + float_text(value.number) + "`";
        case JsonKind::String: return "string " + quoted(value.text);
        case JsonKind::Array: return "sequence";
        case JsonKind::Object: return "map";
    }
    // Reached only for a value outside the enumerators listed.
    return "value";
}

ZandrelError json_invalid_type(const JsonDocument& document, const JsonNode& value, std::string_view expected) {
    return json_error_at(document.text, value.offset,
                         "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

// Reported at the object's closing brace, the last character of the object.
ZandrelError json_missing_field(const JsonDocument& document, const JsonNode& object, std::string_view name) {
    return json_error_at(document.text, object.offset, "missing field `" + std::string(name) + "`");
}

ZandrelError json_duplicate_field(const JsonDocument& document, const JsonKey& key) {
    return json_error_at(document.text, key.offset, "duplicate field `" + key.name + "`");
}

ZandrelError json_unknown_variant(const JsonDocument& document, const JsonNode& tag,
                                  std::span<const std::string_view> tags) {
    std::string message = "unknown variant `" + tag.text + "`, expected one of ";
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i > 0) message += ", ";
        message += '`';
        message += tags[i];
        message += '`';
    }
    return json_error_at(document.text, tag.offset, std::move(message));
}

// A negative integer has the right kind but not the range: -1 gives "invalid value: integer `-1`,
// expected u64". A Float such as 1.0 is an invalid type.
Result<std::uint64_t> read_json_u64(const JsonDocument& document, const JsonNode& value) {
    if (value.kind == JsonKind::Unsigned) return value.unsigned_value;
    if (value.kind == JsonKind::NegativeInteger) return invalid_value(document, value, "u64");
    return json_invalid_type(document, value, "u64");
}

Result<std::int64_t> read_json_i64(const JsonDocument& document, const JsonNode& value, std::int64_t minimum,
                                   std::int64_t maximum, std::string_view expected) {
    // An unsigned value above this does not fit, so it is an invalid value rather than a cast.
    constexpr auto i64_max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::int64_t number;
    if (value.kind == JsonKind::NegativeInteger)
        number = value.negative;
    else if (value.kind == JsonKind::Unsigned && value.unsigned_value <= i64_max)
        number = static_cast<std::int64_t>(value.unsigned_value);
    else if (value.kind == JsonKind::Unsigned)
        return invalid_value(document, value, expected);
    else
        return json_invalid_type(document, value, expected);
    // A bounded field's own range, checked after the i64 fit: with minimum 0 and maximum 10, the
    // integer 11 is refused as an invalid value worded with `expected`.
    if (number < minimum || number > maximum) return invalid_value(document, value, expected);
    return number;
}

Result<double> read_json_f64(const JsonDocument& document, const JsonNode& value) {
    switch (value.kind) {
        case JsonKind::Float: return value.number;
        // Integers above 2^53 may round to the nearest double.
        case JsonKind::Unsigned: return static_cast<double>(value.unsigned_value);
        case JsonKind::NegativeInteger: return static_cast<double>(value.negative);
        default: return json_invalid_type(document, value, "f64");
    }
}

Result<bool> read_json_bool(const JsonDocument& document, const JsonNode& value) {
    if (value.kind == JsonKind::Boolean) return value.boolean;
    return json_invalid_type(document, value, "a boolean");
}

Result<std::string> read_json_string(const JsonDocument& document, const JsonNode& value) {
    if (value.kind == JsonKind::String) return value.text;
    return json_invalid_type(document, value, "a string");
}

}  // namespace zandrel
