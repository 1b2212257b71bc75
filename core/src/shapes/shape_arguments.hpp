// The argument groups shape operations share: points, boxes, glue to a
// connection site, and where in a slide's shape tree a new shape goes. Each
// has a field table, so callers pass its values as flat parameters
// (`x_emu`, `y_emu`, ... or `begin_x_emu`, ... with a prefix).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "request_fields.hpp"
#include "result.hpp"

namespace zandrel {

// The schema's coordinate range (ST_Coordinate) and extent range
// (ST_PositiveCoordinate), in EMU.
inline constexpr std::int64_t max_coordinate_emu = 27273042316900;
inline constexpr std::int64_t min_coordinate_emu = -max_coordinate_emu;
inline constexpr std::int64_t max_extent_emu = max_coordinate_emu;

struct Point {
    std::uint64_t x_emu = 0;
    std::uint64_t y_emu = 0;
    static constexpr auto fields = field_table(field("x_emu", &Point::x_emu), field("y_emu", &Point::y_emu));
};

// An offset and an extent, in EMU.
template <class T>
struct BasicRect {
    T x_emu = 0;
    T y_emu = 0;
    T cx_emu = 0;
    T cy_emu = 0;
    static constexpr auto fields = field_table(field("x_emu", &BasicRect::x_emu), field("y_emu", &BasicRect::y_emu),
                                               field("cx_emu", &BasicRect::cx_emu), field("cy_emu", &BasicRect::cy_emu));
};
using Rect = BasicRect<std::uint64_t>;
using SignedRect = BasicRect<std::int64_t>;  // freeform shapes take signed values

// The two end points a connector is drawn between.
struct ConnectorEnds {
    Point begin;
    Point end;
    static constexpr auto fields = field_table(field("begin_", &ConnectorEnds::begin), field("end_", &ConnectorEnds::end));
};

// One end of a connector glued to connection site `cxn_pt_idx` of the shape
// with id `shape_id`; no glue without a shape id, site 0 when none is given.
struct Glue {
    std::optional<std::uint64_t> shape_id;
    std::optional<std::uint64_t> cxn_pt_idx;
    static constexpr auto fields =
        field_table(field("shape_id", &Glue::shape_id), field("cxn_pt_idx", &Glue::cxn_pt_idx));
};

// A group of a slide's shape tree, one to three levels deep: top-level group
// number `group_index` (counting only groups), then its child number
// `nested_group_child_index`, then that one's child number
// `deeper_group_child_index` (children counted over all shape kinds).
struct GroupAddress {
    std::uint64_t group_index = 0;
    std::optional<std::uint64_t> nested_group_child_index;
    std::optional<std::uint64_t> deeper_group_child_index;

    std::size_t depth() const { return 1 + (nested_group_child_index ? 1 : 0) + (deeper_group_child_index ? 1 : 0); }

    static constexpr auto depth_1_fields = field_table(field("group_index", &GroupAddress::group_index));
    static constexpr auto depth_2_fields =
        field_table(field("group_index", &GroupAddress::group_index),
                    required_field("nested_group_child_index", &GroupAddress::nested_group_child_index));
    static constexpr auto depth_3_fields =
        field_table(field("group_index", &GroupAddress::group_index),
                    required_field("nested_group_child_index", &GroupAddress::nested_group_child_index),
                    required_field("deeper_group_child_index", &GroupAddress::deeper_group_child_index));
};

// Where a new shape goes: last in the slide's shape tree, last in a group,
// or wrapped in a new group that goes last in a top-level group.
struct ShapeTarget {
    enum class Kind { SlideTree, Group, NewGroupInGroup };
    Kind kind = Kind::SlideTree;
    GroupAddress group;  // for Group and NewGroupInGroup

    static constexpr auto group_depth_1_fields = field_table(
        fixed_field(&ShapeTarget::kind, Kind::Group), group_field("", &ShapeTarget::group, GroupAddress::depth_1_fields));
    static constexpr auto group_depth_2_fields = field_table(
        fixed_field(&ShapeTarget::kind, Kind::Group), group_field("", &ShapeTarget::group, GroupAddress::depth_2_fields));
    static constexpr auto group_depth_3_fields = field_table(
        fixed_field(&ShapeTarget::kind, Kind::Group), group_field("", &ShapeTarget::group, GroupAddress::depth_3_fields));
    static constexpr auto new_group_fields = field_table(fixed_field(&ShapeTarget::kind, Kind::NewGroupInGroup),
                                                        group_field("", &ShapeTarget::group, GroupAddress::depth_1_fields));
};

// InvalidInput "{name} {value} is outside the range {min} to {max}" for a
// coordinate outside ±max_coordinate_emu or an extent outside
// 0..max_extent_emu; `prefix` goes before each member's name ("begin_").
Status check_rect(const Rect& rect, std::string_view prefix = "");
Status check_rect(const SignedRect& rect, std::string_view prefix = "");
Status check_point(const Point& point, std::string_view prefix);
// The same check for one coordinate or extent named `name`.
Status check_coordinate(std::string_view name, std::int64_t value);
Status check_coordinate(std::string_view name, std::uint64_t value);
Status check_extent(std::string_view name, std::int64_t value);
Status check_extent(std::string_view name, std::uint64_t value);
// An extent held in 32 bits (ST_PositiveCoordinate32: an OLE object's imgW
// and imgH), 0 to max_extent32_emu, with the same message.
inline constexpr std::int64_t max_extent32_emu = 2147483647;
Status check_extent32(std::string_view name, std::uint64_t value);

}  // namespace zandrel
