/*
 * Checks shape arguments against the schema's EMU ranges and turns a failure into an InvalidInput
 * message naming the member. Each rectangle and point check splits the value into its members, and
 * each member goes through `check_coordinate`, `check_extent` or `check_extent32`. All of these
 * come down to `check_range`, which calls `is_within` to compare the value in its own type.
 */
#include "shape_arguments.hpp"

#include <string>
#include <type_traits>

namespace zandrel {
namespace {

template <class T>
bool is_within(T value, std::int64_t min, std::int64_t max) {
    // A signed value is tested against both bounds; for example, -27273042316901 fails the lower
    // bound of a coordinate.
    if constexpr (std::is_signed_v<T>)
        return value >= min && value <= max;
    else  // every range here includes 0, so only the top can be passed
        return value <= static_cast<std::uint64_t>(max);
}

// The value is formatted in its own type, so an unsigned value past the
// signed range is reported as given rather than wrapped.
template <class T>
Status check_range(std::string_view name, T value, std::int64_t min, std::int64_t max) {
    // An empty Status means success, so callers can chain these checks with ZANDREL_CHECK.
    if (is_within(value, min, max)) return {};
    return ZandrelError::invalid_input(std::string(name) + " " + std::to_string(value) + " is outside the range " +
                                       std::to_string(min) + " to " + std::to_string(max));
}

// Members are checked in the order x, y, cx, cy, and only the first one out of range is reported.
// With prefix "begin_" and x_emu 27273042316901, the message begins "begin_x_emu 27273042316901 is
// outside the range -27273042316900 to 27273042316900".
template <class T>
Status check_basic_rect(const BasicRect<T>& rect, std::string_view prefix) {
    const std::string name(prefix);
    ZANDREL_CHECK(check_coordinate(name + "x_emu", rect.x_emu));
    ZANDREL_CHECK(check_coordinate(name + "y_emu", rect.y_emu));
    ZANDREL_CHECK(check_extent(name + "cx_emu", rect.cx_emu));
    return check_extent(name + "cy_emu", rect.cy_emu);
}

}  // namespace

Status check_coordinate(std::string_view name, std::int64_t value) {
    return check_range(name, value, min_coordinate_emu, max_coordinate_emu);
}

Status check_coordinate(std::string_view name, std::uint64_t value) {
    return check_range(name, value, min_coordinate_emu, max_coordinate_emu);
}

Status check_extent(std::string_view name, std::int64_t value) { return check_range(name, value, 0, max_extent_emu); }

Status check_extent(std::string_view name, std::uint64_t value) { return check_range(name, value, 0, max_extent_emu); }

// The top here is 2147483647, so 2147483648 is refused even though it lies well inside the 64-bit
// extent range.
Status check_extent32(std::string_view name, std::uint64_t value) {
    return check_range(name, value, 0, max_extent32_emu);
}

Status check_rect(const Rect& rect, std::string_view prefix) { return check_basic_rect(rect, prefix); }

Status check_rect(const SignedRect& rect, std::string_view prefix) { return check_basic_rect(rect, prefix); }

// Point members are unsigned, so only the top of the coordinate range can be passed. The y member
// is checked only once x has passed.
Status check_point(const Point& point, std::string_view prefix) {
    const std::string name(prefix);
    ZANDREL_CHECK(check_coordinate(name + "x_emu", point.x_emu));
    return check_coordinate(name + "y_emu", point.y_emu);
}

}  // namespace zandrel
