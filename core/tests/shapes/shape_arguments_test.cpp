/*
 * Tests the range checks on shape arguments. check_coordinate accepts values from
 * -max_coordinate_emu to max_coordinate_emu, and check_extent accepts values from 0 to the same
 * bound, whether the value arrives as signed or unsigned. A refusal names the argument and prints
 * the value exactly as given. The group checks, check_rect and check_point, report only the first
 * out-of-range member, with an optional prefix added to its name. Each case's status is turned
 * into text by error_text and compared with the expected message, where an empty message means
 * accepted.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "shape_arguments.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::error_text;

// The expected messages spell the bound out as 27273042316900, so they are consistent only while
// max_coordinate_emu has that value.
constexpr std::int64_t max_emu = max_coordinate_emu;
constexpr std::uint64_t max_unsigned = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t min_signed = std::numeric_limits<std::int64_t>::min();
// Message endings shared by every coordinate refusal and every extent refusal.
const std::string coordinate_range = " is outside the range -27273042316900 to 27273042316900";
const std::string extent_range = " is outside the range 0 to 27273042316900";

TEST(ShapeArguments, RangesAtTheirBoundaries) {
    struct Case {
        std::string label;
        std::function<Status()> check;
        std::string expected;  // empty: accepted
    };
    // These lambdas fix the argument type, so the same number reaches the check either as
    // std::uint64_t or as std::int64_t.
    const auto u = [](std::uint64_t value) { return value; };
    const auto s = [](std::int64_t value) { return value; };
    for (const Case& c : {
             Case{"signed coordinate max", [&] { return check_coordinate("x_emu", s(max_emu)); }, ""},
             Case{"signed coordinate min", [&] { return check_coordinate("x_emu", s(-max_emu)); }, ""},
             Case{"signed coordinate above", [&] { return check_coordinate("x_emu", s(max_emu + 1)); },
                  "invalid input: x_emu 27273042316901" + coordinate_range},
             Case{"signed coordinate below", [&] { return check_coordinate("y_emu", s(-max_emu - 1)); },
                  "invalid input: y_emu -27273042316901" + coordinate_range},
             Case{"signed coordinate lowest", [&] { return check_coordinate("x_emu", s(min_signed)); },
                  "invalid input: x_emu -9223372036854775808" + coordinate_range},
             Case{"unsigned coordinate 0", [&] { return check_coordinate("x_emu", u(0)); }, ""},
             Case{"unsigned coordinate max", [&] { return check_coordinate("x_emu", u(max_emu)); }, ""},
             Case{"unsigned coordinate above", [&] { return check_coordinate("begin_x_emu", u(max_emu + 1)); },
                  "invalid input: begin_x_emu 27273042316901" + coordinate_range},
             // past the signed range: reported as given, not wrapped to a negative value
             Case{"unsigned coordinate 2^63", [&] { return check_coordinate("x_emu", u(std::uint64_t{1} << 63)); },
                  "invalid input: x_emu 9223372036854775808" + coordinate_range},
             Case{"unsigned coordinate highest", [&] { return check_coordinate("x_emu", u(max_unsigned)); },
                  "invalid input: x_emu 18446744073709551615" + coordinate_range},
             Case{"signed extent 0", [&] { return check_extent("cx_emu", s(0)); }, ""},
             Case{"signed extent max", [&] { return check_extent("cx_emu", s(max_emu)); }, ""},
             Case{"signed extent negative", [&] { return check_extent("path_w", s(-1)); },
                  "invalid input: path_w -1" + extent_range},
             Case{"signed extent above", [&] { return check_extent("cy_emu", s(max_emu + 1)); },
                  "invalid input: cy_emu 27273042316901" + extent_range},
             Case{"unsigned extent max", [&] { return check_extent("cx_emu", u(max_emu)); }, ""},
             Case{"unsigned extent above", [&] { return check_extent("cx_emu", u(max_emu + 1)); },
                  "invalid input: cx_emu 27273042316901" + extent_range},
             Case{"unsigned extent highest", [&] { return check_extent("cx_emu", u(max_unsigned)); },
                  "invalid input: cx_emu 18446744073709551615" + extent_range},
         })
        EXPECT_EQ(error_text(c.check()), c.expected) << c.label;
}

// Rect members are checked in the order x, y, cx, cy, and the first one out of range is reported.
// For example, Rect{above, above, 0, 0} names x_emu even though y is also too large.
TEST(ShapeArguments, GroupsNameTheFirstMemberOutOfRangeWithTheirPrefix) {
    struct Case {
        std::string label;
        std::function<Status()> check;
        std::string expected;
    };
    // One past the bound, held as uint64 so it fits in Rect's unsigned members.
    const std::uint64_t above = max_emu + 1;
    for (const Case& c : {
             Case{"rect in range", [&] { return check_rect(Rect{0, max_emu, max_emu, 0}); }, ""},
             Case{"rect x", [&] { return check_rect(Rect{above, above, 0, 0}); },
                  "invalid input: x_emu 27273042316901" + coordinate_range},
             Case{"rect cy with prefix", [&] { return check_rect(Rect{0, 0, 0, max_unsigned}, "begin_"); },
                  "invalid input: begin_cy_emu 18446744073709551615" + extent_range},
             Case{"signed rect negative offset", [&] { return check_rect(SignedRect{-max_emu, -1, 0, 0}); }, ""},
             Case{"signed rect negative extent", [&] { return check_rect(SignedRect{-5, -5, 10, -1}); },
                  "invalid input: cy_emu -1" + extent_range},
             Case{"signed rect y", [&] { return check_rect(SignedRect{0, -max_emu - 1, -1, 0}, "end_"); },
                  "invalid input: end_y_emu -27273042316901" + coordinate_range},
             Case{"point in range", [&] { return check_point(Point{max_emu, 0}, "begin_"); }, ""},
             Case{"point y", [&] { return check_point(Point{0, above}, "end_"); },
                  "invalid input: end_y_emu 27273042316901" + coordinate_range},
         })
        EXPECT_EQ(error_text(c.check()), c.expected) << c.label;
}

}  // namespace
}  // namespace zandrel
