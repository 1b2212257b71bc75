// Reading caller JSON into typed records, driven by the records' field
// tables (request_fields.hpp), so every record is read by the same rules and
// every refusal says what is wrong and where:
//
//   missing field `slide_index` at line 1 column 42
//   unknown variant `x`, expected one of `a`, `b`, `c` at line 1 column 12
//   duplicate field `bold` at line 3 column 9
//   invalid type: string "a", expected u64 at line 1 column 30
//   invalid value: integer `-1`, expected u64 at line 1 column 18
//   recursion limit exceeded at line 1 column 129
//
// and the reader's own description for text that is not JSON, with the same
// " at line L column C" ending. Lines and columns count from 1, columns in
// bytes; a position is that of the last character of the value, key or
// token concerned (the closing brace for a missing field, the tag's value
// for an unknown variant; one past the end for text that ends early).
//
// Members a record does not know are ignored. Nesting deeper than
// `max_json_depth` arrays and objects is refused before anything deeper is
// read, so no input can exhaust the stack.
//
// What each type reads, and the "expected …" of its refusals:
//   std::uint64_t        an integer from 0 to 2^64-1          u64
//   std::int64_t         an integer from -2^63 to 2^63-1      i64, or the
//                        field's range description for a `bounded_field`
//   double               any number, integers converted        f64
//   bool                 true or false                         a boolean
//   std::string          a string                              a string
//   std::optional<T>     null or a T (an absent member: none)
//   std::vector<T>       an array of T                         a sequence
//   std::map<std::string, T, …>  an object of T; a key given twice is refused
//                        as a duplicate field                  a map
//   a record (`fields`)  an object, members by field name       a map
//   a TaggedRecord       an object whose tag member, a string, names the
//                        alternative whose fields the other
//                        members fill                          a map
// A record member that is absent keeps its default when its field is
// `defaulted_field`, is none when it is optional (unless `required_field`:
// then absent is a missing field and null an invalid type), and is a missing
// field otherwise. `fixed_field`s are set to their value. Argument groups
// read with a table of their own (`group_field`) are flattened parameters
// of the Python binding and do not compile here.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json_document.hpp"
#include "json_scalars.hpp"
#include "request_fields.hpp"
#include "result.hpp"

namespace zandrel {

namespace json_decoding {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
inline constexpr bool is_vector = false;
template <class T, class Allocator>
inline constexpr bool is_vector<std::vector<T, Allocator>> = true;

template <class T>
inline constexpr bool is_text_map = false;
template <class T, class Compare, class Allocator>
inline constexpr bool is_text_map<std::map<std::string, T, Compare, Allocator>> = true;

template <class F>
inline constexpr bool has_own_table = false;
template <class Struct, class Member, class Table>
inline constexpr bool has_own_table<Field<Struct, Member, Table>> = std::tuple_size_v<Table> > 0;

template <class T>
inline constexpr bool dependent_false = false;

template <class T>
Result<T> read_value(const JsonDocument& document, const JsonNode& value);

// A member that may be left out of its object.
template <class F>
constexpr bool may_be_absent(const F& field) {
    return field.defaults_to_none || (is_optional<typename F::member_type> && !field.required);
}

// A record member's value, with what its field adds: the range of a
// bounded integer, null refused for a required optional.
template <class F>
Result<typename F::member_type> read_member(const JsonDocument& document, const JsonNode& value, const F& field) {
    using Member = typename F::member_type;
    if constexpr (std::is_same_v<Member, std::int64_t>) {
        return read_json_i64(document, value, field.minimum, field.maximum,
                             field.range_description.empty() ? std::string_view("i64") : field.range_description);
    } else if constexpr (is_optional<Member>) {
        if (!field.required) return read_value<Member>(document, value);
        ZANDREL_TRY(auto present, read_value<typename Member::value_type>(document, value));
        return Member(std::move(present));
    } else {
        return read_value<Member>(document, value);
    }
}

// The members of `object` into a T by its field table, in document order;
// `tag_key`, when given, names a member that belongs to no field.
template <class T>
Result<T> read_record(const JsonDocument& document, const JsonNode& object, std::string_view tag_key = {}) {
    if (object.kind != JsonKind::Object) return json_invalid_type(document, object, "a map");
    T record{};
    std::array<bool, std::tuple_size_v<std::decay_t<decltype(T::fields)>>> given{};
    std::optional<ZandrelError> error;
    for (std::size_t m = 0; m < object.items.size() && !error; ++m) {
        const JsonKey& key = object.keys[m];
        if (!tag_key.empty() && key.name == tag_key) continue;
        std::size_t index = 0;
        for_each_field(T::fields, [&](const auto& field) {
            using F = std::decay_t<decltype(field)>;
            const std::size_t i = index++;
            if constexpr (!is_fixed_field<F>) {
                static_assert(!has_own_table<F>, "a group_field is a flattened parameter list, not a JSON member");
                if (error || field.name != key.name) return;
                if (given[i]) {
                    error = json_duplicate_field(document, key);
                    return;
                }
                given[i] = true;
                auto value = read_member(document, object.items[m], field);
                if (value)
                    record.*(field.member) = std::move(value).value();
                else
                    error = value.error();
            }
        });
    }
    std::size_t index = 0;
    for_each_field(T::fields, [&](const auto& field) {
        using F = std::decay_t<decltype(field)>;
        const std::size_t i = index++;
        if constexpr (is_fixed_field<F>)
            record.*(field.member) = field.value;
        else if (!error && !given[i] && !may_be_absent(field))
            error = json_missing_field(document, object, field.name);
    });
    if (error) return std::move(*error);
    return record;
}

template <class T, std::size_t I>
Result<T> read_alternative(const JsonDocument& document, const JsonNode& object) {
    using Alternative = std::variant_alternative_t<I, decltype(T::alternatives)>;
    ZANDREL_TRY(auto fields, read_record<Alternative>(document, object, T::tag_key));
    T record{};
    record.alternatives.template emplace<I>(std::move(fields));
    return record;
}

template <class T, std::size_t... I>
Result<T> read_named_alternative(const JsonDocument& document, const JsonNode& object, const JsonNode& tag,
                                 std::index_sequence<I...>) {
    using Variant = decltype(T::alternatives);
    static constexpr std::array<std::string_view, sizeof...(I)> tags{std::variant_alternative_t<I, Variant>::tag...};
    const auto named = std::find(tags.begin(), tags.end(), tag.text);
    if (named == tags.end()) return json_unknown_variant(document, tag, tags);
    const auto chosen = static_cast<std::size_t>(named - tags.begin());
    std::optional<Result<T>> read;
    ((chosen == I ? (void)read.emplace(read_alternative<T, I>(document, object)) : (void)0), ...);
    return std::move(*read);
}

template <class T>
Result<T> read_tagged_record(const JsonDocument& document, const JsonNode& object) {
    if (object.kind != JsonKind::Object) return json_invalid_type(document, object, "a map");
    const JsonNode* tag = nullptr;
    for (std::size_t m = 0; m < object.items.size(); ++m) {
        if (object.keys[m].name != T::tag_key) continue;
        if (tag) return json_duplicate_field(document, object.keys[m]);
        tag = &object.items[m];
    }
    if (!tag) return json_missing_field(document, object, T::tag_key);
    if (tag->kind != JsonKind::String) return json_invalid_type(document, *tag, "a string");
    return read_named_alternative<T>(document, object, *tag,
                                     std::make_index_sequence<std::variant_size_v<decltype(T::alternatives)>>{});
}

template <class T>
Result<T> read_value(const JsonDocument& document, const JsonNode& value) {
    if constexpr (std::is_same_v<T, std::uint64_t>) {
        return read_json_u64(document, value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return read_json_i64(document, value, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max(), "i64");
    } else if constexpr (std::is_same_v<T, double>) {
        return read_json_f64(document, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return read_json_bool(document, value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return read_json_string(document, value);
    } else if constexpr (is_optional<T>) {
        if (value.kind == JsonKind::Null) return T{};
        ZANDREL_TRY(auto present, read_value<typename T::value_type>(document, value));
        return T(std::move(present));
    } else if constexpr (is_vector<T>) {
        if (value.kind != JsonKind::Array) return json_invalid_type(document, value, "a sequence");
        T items;
        items.reserve(value.items.size());
        for (const JsonNode& item : value.items) {
            ZANDREL_TRY(auto element, read_value<typename T::value_type>(document, item));
            items.push_back(std::move(element));
        }
        return items;
    } else if constexpr (is_text_map<T>) {
        if (value.kind != JsonKind::Object) return json_invalid_type(document, value, "a map");
        T members;
        for (std::size_t m = 0; m < value.items.size(); ++m) {
            const JsonKey& key = value.keys[m];
            if (members.find(key.name) != members.end()) return json_duplicate_field(document, key);
            ZANDREL_TRY(auto member, read_value<typename T::mapped_type>(document, value.items[m]));
            members.emplace(key.name, std::move(member));
        }
        return members;
    } else if constexpr (TaggedRecord<T>) {
        return read_tagged_record<T>(document, value);
    } else if constexpr (ArgumentGroup<T>) {
        return read_record<T>(document, value);
    } else {
        static_assert(dependent_false<T>, "the JSON decoder does not know this type");
    }
}

}  // namespace json_decoding

// The JSON text read into a T (a type listed above). Errors: InvalidInput
// whose detail is one of the messages above.
template <class T>
Result<T> decode_json(std::string_view text) {
    ZANDREL_TRY(const JsonDocument document, parse_json_document(text));
    return json_decoding::read_value<T>(document, document.root);
}

}  // namespace zandrel
