// Request structs and their field tables. Every operation that takes plain
// parameters (from Python or from a JSON edit list) gets a struct holding
// them and one constexpr table naming each parameter and the member it
// fills, in the order callers pass them. Code that reads parameters walks
// the table; the kind of each parameter follows from the member's type:
//
//   Path                        a file-system path
//   std::string                 text
//   std::optional<std::string>  text or none (none refused when `required`)
//   std::uint64_t               unsigned 64-bit integer
//   std::optional<std::uint64_t> the same, or none
//   std::int64_t                signed 64-bit integer
//   std::vector<std::string>    a list of texts
//   std::optional<std::vector<std::string>> the same, or none
//   std::vector<std::uint64_t>  a list of unsigned integers
//   a type with `fields`        an argument group: its own table's
//                               parameters, each name prefixed with the
//                               field's name (so `begin_` + `x_emu`)
//   JsonValue<T>                text holding JSON, read into a T
//
// The JSON decoder (json_decoder.hpp) reads the same tables from JSON
// objects, and further knows double, bool, std::map<std::string, T> (an
// object), std::vector<T> of any of these, and tagged records (below). In
// JSON a member that is not optional must be given unless its field is
// `defaulted_field` (then it keeps its default); an optional one may be left
// out or null unless its field is `required_field`.
//
// Members a table does not list keep their default: that is how two entry
// points share one struct and differ in fixed arguments. Such a shared base
// struct names itself `core_request`, and the structs derived from it, which
// only replace `fields`, inherit that name: the operation takes the base.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zandrel {

// A path as the caller gave it; converts to the text the file functions take.
struct Path {
    std::string value;
    operator const std::string&() const { return value; }
};

// A parameter given as JSON text and read into `value` before the operation
// runs.
template <class T>
struct JsonValue {
    T value{};
};

template <class Struct, class Member, class Table = std::tuple<>>
struct Field {
    using struct_type = Struct;
    using member_type = Member;
    std::string_view name;
    Member Struct::*member;
    bool required = false;          // an optional member whose parameter is not
    Table table{};                  // for an argument group: its table, when not Member::fields
    bool defaults_to_none = false;  // the parameter may be left out (then none, or the default)
    // For a signed integer: the values allowed, and how a refusal names them.
    std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    std::int64_t maximum = std::numeric_limits<std::int64_t>::max();
    std::string_view range_description = {};
};

// A member set to a constant rather than read from a parameter: an entry
// point's fixed argument.
template <class Struct, class Member>
struct FixedField {
    using struct_type = Struct;
    using member_type = Member;
    Member Struct::*member;
    Member value;
};

template <class Struct, class Member>
constexpr Field<Struct, Member> field(std::string_view name, Member Struct::*member) {
    return {name, member};
}

// An optional member filled by a parameter that must be given (None is
// refused): the entry point's fixed argument is "present".
template <class Struct, class Member>
constexpr Field<Struct, Member> required_field(std::string_view name, Member Struct::*member) {
    return {name, member, true};
}

// A member whose parameter may be left out: an optional one is then none,
// any other keeps its default.
template <class Struct, class Member>
constexpr Field<Struct, Member> defaulted_field(std::string_view name, Member Struct::*member) {
    return {name, member, false, {}, true};
}

// A signed integer that must lie in [minimum, maximum]; `description` names
// the range in a refusal ("an EMU offset", ...).
template <class Struct>
constexpr Field<Struct, std::int64_t> bounded_field(std::string_view name, std::int64_t Struct::*member,
                                                    std::int64_t minimum, std::int64_t maximum,
                                                    std::string_view description) {
    return {name, member, false, {}, false, minimum, maximum, description};
}

// An argument group read with a table other than its own, as a group
// address that lists only the indices of one depth.
template <class Struct, class Member, class Table>
constexpr Field<Struct, Member, Table> group_field(std::string_view prefix, Member Struct::*member, Table table) {
    return {prefix, member, false, table};
}

template <class Struct, class Member>
constexpr FixedField<Struct, Member> fixed_field(Member Struct::*member, Member value) {
    return {member, value};
}

template <class... Fields>
constexpr auto field_table(Fields... fields) {
    return std::tuple<Fields...>{fields...};
}

template <class T>
concept ArgumentGroup = requires { T::fields; };

// A record that is one of several alternatives, told apart in JSON by the
// text of its member `T::tag_key`: `T::alternatives` is a std::variant
// whose types each name their tag text in `tag` and their fields in
// `fields`. Alternatives are listed in the variant's order wherever a
// message names them.
template <class T>
concept TaggedRecord = requires(T record) {
    T::tag_key;
    record.alternatives.index();
};

template <class F>
inline constexpr bool is_fixed_field = false;
template <class Struct, class Member>
inline constexpr bool is_fixed_field<FixedField<Struct, Member>> = true;

// The table an argument-group field is read with: the one it names, else
// its member type's own.
template <class F>
constexpr const auto& group_table(const F& field) {
    if constexpr (std::tuple_size_v<decltype(field.table)> > 0)
        return field.table;
    else
        return F::member_type::fields;
}

// Calls `visit(field)` for each field of a table, in order.
template <class Table, class Visit>
constexpr void for_each_field(const Table& table, Visit&& visit) {
    std::apply([&](const auto&... fields) { (visit(fields), ...); }, table);
}

template <class F>
inline constexpr bool is_group_field = false;
template <class Struct, class Member, class Table>
inline constexpr bool is_group_field<Field<Struct, Member, Table>> =
    ArgumentGroup<Member> || std::tuple_size_v<Table> > 0;

// Calls `visit(name, field, access)` for each parameter of a table in order,
// argument groups expanded: `name` is the parameter's full name (prefixes
// joined) and `access(request)` gives the member the parameter fills.
template <class Table, class Access, class Visit>
void for_each_parameter(const Table& table, Visit&& visit, const Access& access, const std::string& prefix = "") {
    for_each_field(table, [&](const auto& field) {
        using F = std::decay_t<decltype(field)>;
        if constexpr (!is_fixed_field<F>) {
            auto member = [&access, pointer = field.member](auto& request) -> auto& { return access(request).*pointer; };
            if constexpr (is_group_field<F>)
                for_each_parameter(group_table(field), visit, member, prefix + std::string(field.name));
            else
                visit(prefix + std::string(field.name), field, member);
        }
    });
}

template <class Request, class Visit>
void for_each_parameter(Visit&& visit) {
    for_each_parameter(Request::fields, visit, [](auto& request) -> auto& { return request; });
}

// Sets every fixed field of a table (groups included) on the request.
template <class Table, class Access, class Target>
void apply_fixed_fields(const Table& table, Target& request, const Access& access) {
    for_each_field(table, [&](const auto& field) {
        using F = std::decay_t<decltype(field)>;
        if constexpr (is_fixed_field<F>) {
            access(request).*(field.member) = field.value;
        } else if constexpr (is_group_field<F>) {
            auto member = [&access, pointer = field.member](auto& r) -> auto& { return access(r).*pointer; };
            apply_fixed_fields(group_table(field), request, member);
        }
    });
}

template <class Request>
void apply_fixed_fields(Request& request) {
    apply_fixed_fields(Request::fields, request, [](auto& r) -> auto& { return r; });
}

}  // namespace zandrel
