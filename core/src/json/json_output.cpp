/*
 * Pretty printing of result values, plus a check that finds, before printing, the message printing
 * would fail with: each key and string is run through the text writer, which words its errors as
 * nlohmann's dump does.
 */
#include "json_output.hpp"

#include "json_text_writer.hpp"

namespace zandrel {
namespace {

// The text writer words its errors as nlohmann's dump does.
std::optional<std::string> text_error(std::string_view text) {
    JsonTextWriter writer(text.size() + 2);
    writer.string(text);
    return std::move(writer).finish().error;
}

}  // namespace

std::string to_pretty_json(const Json& value) { return value.dump(2); }

std::optional<std::string> json_print_error(const Json& value) {
    if (value.is_string()) return text_error(value.get_ref<const std::string&>());
    if (value.is_object()) {
        // A member's key is checked before its value, so the first bad text in document order is
        // the one reported.
        for (const auto& member : value.items()) {
            if (auto error = text_error(member.key())) return error;
            if (auto error = json_print_error(member.value())) return error;
        }
    }
    if (value.is_array()) {
        for (const Json& item : value)
            if (auto error = json_print_error(item)) return error;
    }
    return std::nullopt;
}

}  // namespace zandrel
