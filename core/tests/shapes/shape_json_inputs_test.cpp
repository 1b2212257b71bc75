/*
 * Checks how JSON lists are read into adjustment guides and freeform path operations, through
 * nlohmann's `get<std::vector<T>>`. Each test first reads a good list and checks the values,
 * including both ends of the signed 64-bit range. It then feeds bad inputs through `read_error`
 * and compares the full exception text, with nlohmann's error-code prefix. Type mistakes carry
 * `type_error.302`, and missing keys carry `out_of_range.403`.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shape_builders.hpp"

namespace zandrel {
namespace {

// The message of the nlohmann error reading `text` as a list of T throws,
// or "" when it reads.
template <class T>
std::string read_error(const std::string& text) {
    // A parse failure is also a `Json::exception`, so malformed text ends up here as well. An
    // empty string means the text both parsed and converted, which is why `"[]"` gives "" below.
    try {
        (void)Json::parse(text).get<std::vector<T>>();
        return "";
    } catch (const Json::exception& error) {
        return error.what();
    }
}

// Each guide is a JSON array `[name, value]`; the good cases reach `INT64_MIN` and `INT64_MAX`
// with no loss.
TEST(ShapeJsonInputs, AdjustmentGuidesAreNameValuePairs) {
    const auto guides =
        Json::parse(R"([["adj", 50000], ["adj2", -5], ["lo", -9223372036854775808], ["hi", 9223372036854775807]])")
            .get<std::vector<AdjustmentGuide>>();
    ASSERT_EQ(guides.size(), 4u);
    EXPECT_EQ(guides[0].name, "adj");
    EXPECT_EQ(guides[0].value, 50000);
    EXPECT_EQ(guides[1].name, "adj2");
    EXPECT_EQ(guides[1].value, -5);
    EXPECT_EQ(guides[2].value, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(guides[3].value, std::numeric_limits<std::int64_t>::max());
    // An empty list is a valid input and yields no guides.
    EXPECT_EQ(read_error<AdjustmentGuide>("[]"), "");

    struct Case {
        std::string json;
        std::string message;
    };
    // Shape, element count, name type and value type are each checked in turn, and the message
    // names whatever was found: an element count, "object", the offending literal or "null". The
    // same error code, type_error.302, covers all of them.
    for (const Case& c : {
             Case{R"({"adj": 1})", "[json.exception.type_error.302] type must be array, but is object"},
             Case{R"([["adj"]])",
                  "[json.exception.type_error.302] adjustment guide must be a two-element array [name, value], but "
                  "has 1 element"},
             Case{R"([["adj", 1, 2]])",
                  "[json.exception.type_error.302] adjustment guide must be a two-element array [name, value], but "
                  "has 3 elements"},
             Case{R"([{"adj": 1}])",
                  "[json.exception.type_error.302] adjustment guide must be a two-element array [name, value], but "
                  "is object"},
             Case{R"([[1, 2]])", "[json.exception.type_error.302] adjustment guide name must be a string, but is 1"},
             Case{R"([["adj", "5"]])",
                  "[json.exception.type_error.302] adjustment guide value must be a signed 64-bit integer, but is "
                  "\"5\""},
             Case{R"([["adj", 1.5]])",
                  "[json.exception.type_error.302] adjustment guide value must be a signed 64-bit integer, but is "
                  "1.5"},
             // one past the signed range: nlohmann holds it unsigned, and it must not wrap
             Case{R"([["adj", 9223372036854775808]])",
                  "[json.exception.type_error.302] adjustment guide value must be a signed 64-bit integer, but is "
                  "9223372036854775808"},
             Case{R"([["adj", null]])",
                  "[json.exception.type_error.302] adjustment guide value must be a signed 64-bit integer, but is "
                  "null"},
         })
        EXPECT_EQ(read_error<AdjustmentGuide>(c.json), c.message) << c.json;
}

// Operations are objects tagged by `"type"`. Keys the type does not use are ignored, as `"extra"`
// and a string `"x"` on `close` show, and a `close` needs no coordinates.
TEST(ShapeJsonInputs, FreeformPathOperationsAreTaggedByType) {
    using Type = FreeformPathOperation::Type;
    const auto operations =
        Json::parse(R"([{"type": "move_to", "x": -1, "y": 2}, {"type": "line_to", "x": 9223372036854775807,
                        "y": -9223372036854775808, "extra": true}, {"type": "close", "x": "ignored"}])")
            .get<std::vector<FreeformPathOperation>>();
    ASSERT_EQ(operations.size(), 3u);
    EXPECT_EQ(operations[0].type, Type::MoveTo);
    EXPECT_EQ(operations[0].x, -1);
    EXPECT_EQ(operations[0].y, 2);
    EXPECT_EQ(operations[1].type, Type::LineTo);
    EXPECT_EQ(operations[1].x, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(operations[1].y, std::numeric_limits<std::int64_t>::min());
    // Only the type is checked for `close`; its coordinates are not read at all.
    EXPECT_EQ(operations[2].type, Type::Close);

    struct Case {
        std::string json;
        std::string message;
    };
    // The tag must match exactly, so `"Close"` is refused. A missing key is `out_of_range.403` and
    // names the operation, while a wrong type is `type_error.302`. An unsigned value past
    // `INT64_MAX`, such as 18446744073709551615, is refused rather than wrapped.
    for (const Case& c : {
             Case{R"([["move_to", 1, 2]])",
                  "[json.exception.type_error.302] freeform path operation must be an object, but is array"},
             Case{R"([{"x": 1, "y": 2}])",
                  "[json.exception.out_of_range.403] freeform path operation needs the key \"type\""},
             Case{R"([{"type": 3}])",
                  "[json.exception.type_error.302] freeform path operation type must be a string, but is 3"},
             Case{R"([{"type": "curve_to", "x": 1, "y": 2}])",
                  "[json.exception.type_error.302] freeform path operation type must be \"move_to\", \"line_to\" or "
                  "\"close\", but is \"curve_to\""},
             Case{R"([{"type": "Close"}])",
                  "[json.exception.type_error.302] freeform path operation type must be \"move_to\", \"line_to\" or "
                  "\"close\", but is \"Close\""},
             Case{R"([{"type": "move_to", "y": 2}])",
                  "[json.exception.out_of_range.403] freeform path operation \"move_to\" needs the key \"x\""},
             Case{R"([{"type": "line_to", "x": 1}])",
                  "[json.exception.out_of_range.403] freeform path operation \"line_to\" needs the key \"y\""},
             Case{R"([{"type": "move_to", "x": 1.5, "y": 0}])",
                  "[json.exception.type_error.302] freeform path operation x must be a signed 64-bit integer, but is "
                  "1.5"},
             Case{R"([{"type": "line_to", "x": 0, "y": 18446744073709551615}])",
                  "[json.exception.type_error.302] freeform path operation y must be a signed 64-bit integer, but is "
                  "18446744073709551615"},
             Case{R"([{"type": "line_to", "x": [1], "y": 0}])",
                  "[json.exception.type_error.302] freeform path operation x must be a signed 64-bit integer, but is "
                  "array"},
         })
        EXPECT_EQ(read_error<FreeformPathOperation>(c.json), c.message) << c.json;
}

}  // namespace
}  // namespace zandrel
