/*
 * Tests the field-table reflection that for_each_parameter walks: a member whose type has its own
 * `fields` table expands into that table's names under the member's prefix, and group_field does
 * the same with a table it is handed. The visitor receives each parameter's name, the field with
 * its required and defaults_to_none flags, and an accessor that reaches the member in a request.
 * Fixed fields name no parameter and are set only by apply_fixed_fields.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "request_fields.hpp"

namespace zandrel {
namespace {

struct Corner {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    // This table lets a member holding a Corner expand into x and y under the holder's prefix, as
    // from_x and from_y.
    static constexpr auto fields = field_table(field("x", &Corner::x), field("y", &Corner::y));
};

struct Where {
    enum class Kind { Nowhere, Here };
    Kind kind = Kind::Nowhere;
    std::optional<std::uint64_t> index;
    // fixed_field contributes no parameter name; it sets kind to Here only when apply_fixed_fields
    // runs. index is marked required.
    static constexpr auto here_fields =
        field_table(fixed_field(&Where::kind, Kind::Here), required_field("index", &Where::index));
};

struct Move {
    using core_request = Move;
    Path input;
    Corner from, to;
    Where where;
    std::optional<std::string> note;
    // defaulted_field is the only field here whose defaults_to_none flag is set.
    static constexpr auto fields = field_table(field("input", &Move::input), field("from_", &Move::from),
                                               field("to_", &Move::to), defaulted_field("note", &Move::note));
};

// Shares the struct, takes one more parameter and fixes another member.
struct MoveHere : Move {
    // MoveHere keeps Move's members but not its table: from and note are not its parameters, and
    // where expands through here_fields with an empty prefix, giving the bare name index.
    static constexpr auto fields = field_table(field("input", &Move::input), group_field("", &Move::where, Where::here_fields),
                                               field("to_", &Move::to));
};

template <class Request>
std::vector<std::string> parameter_names() {
    std::vector<std::string> names;
    for_each_parameter<Request>([&](const std::string& name, const auto&, const auto&) { names.push_back(name); });
    return names;
}

TEST(RequestFields, GroupsExpandWithTheirPrefixInTableOrder) {
    EXPECT_EQ(parameter_names<Move>(), (std::vector<std::string>{"input", "from_x", "from_y", "to_x", "to_y", "note"}));
    // The fixed field adds no name, so MoveHere has four parameters.
    EXPECT_EQ(parameter_names<MoveHere>(), (std::vector<std::string>{"input", "index", "to_x", "to_y"}));
}

TEST(RequestFields, FlagsOfAFieldReachTheVisitor) {
    std::vector<std::pair<bool, bool>> flags;  // required, defaults to none
    for_each_parameter<MoveHere>([&](const std::string&, const auto& field, const auto&) {
        flags.emplace_back(field.required, field.defaults_to_none);
    });
    // Of MoveHere's four parameters, only index is required.
    EXPECT_EQ(flags, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, false}, {false, false}}));
    std::vector<bool> defaulted;
    for_each_parameter<Move>(
        [&](const std::string&, const auto& field, const auto&) { defaulted.push_back(field.defaults_to_none); });
    EXPECT_EQ(defaulted, (std::vector<bool>{false, false, false, false, false, true}));
}

TEST(RequestFields, AccessFillsTheMemberEachParameterNames) {
    MoveHere request;
    std::uint64_t next = 10;
    for_each_parameter<MoveHere>([&](const std::string& name, const auto&, const auto& access) {
        // The lambda is generic, so each branch is chosen at compile time by the member's type.
        // input is a Path and takes its own name, and the numbers go out in visiting order: index
        // gets 10, to_x 11, to_y 12.
        auto& member = access(request);
        using Member = std::decay_t<decltype(member)>;
        if constexpr (std::is_same_v<Member, Path>) member.value = name;
        if constexpr (std::is_same_v<Member, std::uint64_t>) member = next++;
        if constexpr (std::is_same_v<Member, std::optional<std::uint64_t>>) member = next++;
    });
    EXPECT_EQ(request.input.value, "input");
    EXPECT_EQ(request.where.index, 10u);
    EXPECT_EQ(request.to.x, 11u);
    EXPECT_EQ(request.to.y, 12u);
    EXPECT_EQ(request.from.x, 0u);  // not a parameter of this entry: keeps its default
}

TEST(RequestFields, FixedFieldsAreSetInsideGroupsToo) {
    MoveHere here;
    // MoveHere's table holds here_fields, so kind becomes Here; Move's table has no fixed field,
    // so plain.where.kind keeps Nowhere.
    apply_fixed_fields(here);
    EXPECT_EQ(here.where.kind, Where::Kind::Here);
    Move plain;
    apply_fixed_fields(plain);
    EXPECT_EQ(plain.where.kind, Where::Kind::Nowhere);
}

}  // namespace
}  // namespace zandrel
