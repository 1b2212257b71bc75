#include <cstdint>
#include <limits>
#include <string>

#include "shape_builders.hpp"

namespace zandrel {
namespace {

// nlohmann's own exceptions, so callers report them like any other JSON
// error; the text says which part of the input is wrong.
[[noreturn]] void throw_type_error(const std::string& message) { throw Json::type_error::create(302, message, nullptr); }
[[noreturn]] void throw_missing_key(const std::string& message) {
    throw Json::out_of_range::create(403, message, nullptr);
}

// The value itself for a scalar, else its kind: enough to find it in the input.
std::string describe(const Json& json) { return json.is_primitive() ? json.dump() : std::string(json.type_name()); }

// A JSON integer that fits in 64 signed bits; nlohmann keeps larger ones
// unsigned and would wrap them on conversion, and floats would be cut.
std::int64_t signed_integer(const Json& json, const std::string& what) {
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const bool fits = json.is_number_integer() && (!json.is_number_unsigned() || json.get<std::uint64_t>() <= max);
    if (!fits) throw_type_error(what + " must be a signed 64-bit integer, but is " + describe(json));
    return json.get<std::int64_t>();
}

std::int64_t point_coordinate(const Json& operation, const std::string& type, const char* key) {
    const auto member = operation.find(key);
    if (member == operation.end())
        throw_missing_key("freeform path operation \"" + type + "\" needs the key \"" + key + "\"");
    return signed_integer(*member, "freeform path operation " + std::string(key));
}

}  // namespace

void from_json(const Json& json, AdjustmentGuide& guide) {
    if (!json.is_array())
        throw_type_error("adjustment guide must be a two-element array [name, value], but is " + describe(json));
    if (json.size() != 2)
        throw_type_error("adjustment guide must be a two-element array [name, value], but has " +
                         std::to_string(json.size()) + (json.size() == 1 ? " element" : " elements"));
    if (!json[0].is_string()) throw_type_error("adjustment guide name must be a string, but is " + describe(json[0]));
    guide.name = json[0].get<std::string>();
    guide.value = signed_integer(json[1], "adjustment guide value");
}

void from_json(const Json& json, FreeformPathOperation& operation) {
    if (!json.is_object()) throw_type_error("freeform path operation must be an object, but is " + describe(json));
    const auto type = json.find("type");
    if (type == json.end()) throw_missing_key("freeform path operation needs the key \"type\"");
    if (!type->is_string()) throw_type_error("freeform path operation type must be a string, but is " + describe(*type));
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "close") {
        operation = {FreeformPathOperation::Type::Close, 0, 0};
        return;
    }
    if (name != "move_to" && name != "line_to")
        throw_type_error("freeform path operation type must be \"move_to\", \"line_to\" or \"close\", but is " +
                         type->dump());
    operation.type = name == "move_to" ? FreeformPathOperation::Type::MoveTo : FreeformPathOperation::Type::LineTo;
    operation.x = point_coordinate(json, name, "x");
    operation.y = point_coordinate(json, name, "y");
}

}  // namespace zandrel
