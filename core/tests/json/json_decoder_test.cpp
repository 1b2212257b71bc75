// The typed JSON decoder: every refusal with its exact text and position,
// records with optional, required, defaulted, bounded and fixed fields,
// maps, tagged records, numbers at their limits, and nesting refused before
// it can exhaust the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json_decoder.hpp"

namespace zandrel {
namespace {

constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();
constexpr auto i64_min = std::numeric_limits<std::int64_t>::min();

// Lets the fixed field be checked: no JSON text names origin, yet each decoded Sample ends with
// Table.
enum class Origin { Unset, Table };

// One member of each field form. As the tests show, a missing index is refused. offset is bounded
// to -100..100 inclusive, with its description used in messages. delta, scale, flag, slots and
// margins keep their initializers when absent, so flag stays true and slots {7}. bold may be
// absent or null. name, though optional, must be present and a string.
struct Sample {
    std::uint64_t index = 0;
    std::int64_t offset = 0;
    std::int64_t delta = 0;
    double scale = 0;
    std::optional<bool> bold;
    std::optional<std::string> name;
    bool flag = true;
    std::vector<std::uint64_t> slots = {7};
    std::map<std::string, std::int64_t, std::less<>> margins;
    Origin origin = Origin::Unset;

    using S = Sample;
    static constexpr auto fields = field_table(
        field("index", &S::index), bounded_field("offset", &S::offset, -100, 100, "an offset from -100 to 100"),
        defaulted_field("delta", &S::delta), defaulted_field("scale", &S::scale), field("bold", &S::bold),
        required_field("name", &S::name), defaulted_field("flag", &S::flag), defaulted_field("slots", &S::slots),
        defaulted_field("margins", &S::margins), fixed_field(&S::origin, Origin::Table));
};

// Each alternative's tag is matched against the member named by Operation's tag_key, and the
// variant's type order is the order the unknown-variant message lists the tags in.
struct Remove {
    static constexpr std::string_view tag = "remove";
    std::uint64_t slide_index = 0, shape_index = 0;
    static constexpr auto fields =
        field_table(field("slide_index", &Remove::slide_index), field("shape_index", &Remove::shape_index));
};
struct Rename {
    static constexpr std::string_view tag = "rename";
    std::uint64_t slide_index = 0;
    std::string name;
    static constexpr auto fields = field_table(field("slide_index", &Rename::slide_index), field("name", &Rename::name));
};
struct Clear {
    // Its empty field table makes clear accept and ignore every other member, as the "anything"
    // slide_index further down shows.
    static constexpr std::string_view tag = "clear";
    static constexpr auto fields = field_table();
};
struct Operation {
    static constexpr std::string_view tag_key = "type";
    std::variant<Remove, Rename, Clear> alternatives;
};

// A record holding a tagged record, as an edit holds its spacing.
struct Step {
    // Absent and null both leave then empty.
    std::optional<Operation> then;
    static constexpr auto fields = field_table(field("then", &Step::then));
};

// Returns the detail of a refusal after checking its kind; a successful decode returns
// "(decoded)", which matches no expected message and so fails the comparison visibly.
template <class T>
std::string refusal(std::string_view text) {
    Result<T> result = decode_json<T>(text);
    if (result) return "(decoded)";
    EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput);
    return result.error().detail;
}

// decode points at one refusal instantiation, so one table can mix Sample, Operation, Step and
// vector targets.
struct RefusalCase {
    const char* what;
    std::string (*decode)(std::string_view);
    std::string text;
    std::string message;
};

TEST(JsonDecoder, RefusesWithTheMessageAndPositionOfEachForm) {
    // Columns are 1-based and name the last character of the token at fault. In
    // {"offset":0,"name":"n"} the closing brace is column 23. In {"index":1,"index":2,... the
    // second key's closing quote is column 18. In {"index":-1 the last digit is column 11. One
    // more than u64_max arrives as a float and fails at its last digit, column 29. One more than
    // the i64 maximum still fits u64 and is reported as an integer.
    const std::vector<RefusalCase> cases = {
        {"missing field at the closing brace", refusal<Sample>, R"({"offset":0,"name":"n"})",
         "missing field `index` at line 1 column 23"},
        {"required optional absent", refusal<Sample>, R"({"index":1,"offset":0})",
         "missing field `name` at line 1 column 22"},
        {"required optional null", refusal<Sample>, R"({"index":1,"offset":0,"name":null})",
         "invalid type: null, expected a string at line 1 column 33"},
        {"duplicate field at the second key", refusal<Sample>, R"({"index":1,"index":2,"offset":0,"name":"n"})",
         "duplicate field `index` at line 1 column 18"},
        {"negative u64", refusal<Sample>, R"({"index":-1,"offset":0,"name":"n"})",
         "invalid value: integer `-1`, expected u64 at line 1 column 11"},
        {"float for u64", refusal<Sample>, R"({"index":1.5,"offset":0,"name":"n"})",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 12"},
        {"string for u64", refusal<Sample>, R"({"index":"a","offset":0,"name":"n"})",
         "invalid type: string \"a\", expected u64 at line 1 column 12"},
        {"integer beyond u64 arrives as a float", refusal<Sample>, R"({"index":18446744073709551616})",
         "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 29"},
        {"exponent for u64", refusal<Sample>, R"({"index":1e30})",
         "invalid type: floating point `1e+30`, expected u64 at line 1 column 13"},
        {"bounded below its range", refusal<Sample>, R"({"index":1,"offset":-500,"name":"n"})",
         "invalid value: integer `-500`, expected an offset from -100 to 100 at line 1 column 24"},
        {"bounded above its range", refusal<Sample>, R"({"index":1,"offset":101,"name":"n"})",
         "invalid value: integer `101`, expected an offset from -100 to 100 at line 1 column 23"},
        {"bounded of the wrong type", refusal<Sample>, R"({"index":1,"offset":true,"name":"n"})",
         "invalid type: boolean `true`, expected an offset from -100 to 100 at line 1 column 24"},
        {"above i64", refusal<Sample>, R"({"delta":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 28"},
        {"string for f64", refusal<Sample>, R"({"scale":"x"})",
         "invalid type: string \"x\", expected f64 at line 1 column 12"},
        {"integer for a boolean", refusal<Sample>, R"({"bold":1})",
         "invalid type: integer `1`, expected a boolean at line 1 column 9"},
        {"null for a defaulted boolean", refusal<Sample>, R"({"flag":null})",
         "invalid type: null, expected a boolean at line 1 column 12"},
        {"map for a sequence, at its closing brace", refusal<Sample>, R"({"slots":{ }})",
         "invalid type: map, expected a sequence at line 1 column 12"},
        {"element of a sequence", refusal<Sample>, R"({"slots":[1,-2]})",
         "invalid value: integer `-2`, expected u64 at line 1 column 14"},
        {"sequence for a map, at its closing bracket", refusal<Sample>, R"({"margins":[1]})",
         "invalid type: sequence, expected a map at line 1 column 14"},
        {"duplicate map key", refusal<Sample>, R"({"margins":{"a":1,"a":2}})",
         "duplicate field `a` at line 1 column 21"},
        {"map value", refusal<Sample>, R"({"margins":{"a":false}})",
         "invalid type: boolean `false`, expected i64 at line 1 column 21"},
        {"sequence for a record", refusal<Sample>, "[]", "invalid type: sequence, expected a map at line 1 column 2"},
        {"null for a record", refusal<Sample>, "null", "invalid type: null, expected a map at line 1 column 4"},
        {"string escaped in the description", refusal<Sample>, R"({"index":"a\"b\\\n\u0001"})",
         R"(invalid type: string "a\"b\\\n\u{1}", expected u64 at line 1 column 25)"},
        {"missing tag", refusal<Operation>, R"({"slide_index":0})", "missing field `type` at line 1 column 17"},
        {"tag not a string", refusal<Operation>, R"({"type":5})",
         "invalid type: integer `5`, expected a string at line 1 column 9"},
        {"unknown variant lists every tag in order, at the tag", refusal<Operation>, R"({"type":"paint","x":1})",
         "unknown variant `paint`, expected one of `remove`, `rename`, `clear` at line 1 column 15"},
        {"duplicate tag", refusal<Operation>, R"({"type":"clear","type":"clear"})",
         "duplicate field `type` at line 1 column 22"},
        {"field of the alternative", refusal<Operation>, R"({"type":"remove","slide_index":0})",
         "missing field `shape_index` at line 1 column 33"},
        {"tagged record not an object", refusal<Operation>, R"("remove")",
         "invalid type: string \"remove\", expected a map at line 1 column 8"},
        {"tagged record in a record", refusal<Step>, R"({"then":{"type":"rename","name":7}})",
         "invalid type: integer `7`, expected a string at line 1 column 33"},
        {"sequence element on a later line", refusal<std::vector<Operation>>,
         "[{\"type\": \"clear\"},\n  {\"type\": \"rename\",\n   \"slide_index\": 0}\n]",
         "missing field `name` at line 3 column 20"},
        {"object for a sequence", refusal<std::vector<Operation>>, "{}",
         "invalid type: map, expected a sequence at line 1 column 2"},
    };
    // The row's label is printed with any mismatch.
    for (const RefusalCase& row : cases) EXPECT_EQ(row.decode(row.text), row.message) << row.what;
}

TEST(JsonDecoder, RefusesTextThatIsNotJsonWithTheReadersDescription) {
    const std::vector<RefusalCase> cases = {
        {"empty text", refusal<Sample>, "",
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 "
         "column 1"},
        {"text ending early, one past the end", refusal<Sample>, "{\"index\":1,\n",
         "syntax error while parsing object key - unexpected end of input; expected string literal at line 2 "
         "column 1"},
        {"bad literal, at the byte that ends it", refusal<Sample>, R"({"bold":tru})",
         "syntax error while parsing value - invalid literal; last read: '\"bold\":tru}' at line 1 column 12"},
        {"trailing content", refusal<Sample>, "{} x",
         "syntax error while parsing value - invalid literal; last read: '{} x'; expected end of input at line 1 "
         "column 4"},
        {"a second value", refusal<std::vector<Operation>>, "[] []",
         "syntax error while parsing value - unexpected '['; expected end of input at line 1 column 4"},
        {"trailing comma", refusal<std::vector<Operation>>, "[{\"type\":\"clear\"},\n]",
         "syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal at line 2 column 1"},
        {"invalid UTF-8 in a string", refusal<Sample>, "{\"name\":\"a\xff\"}",
         "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"a\xff' at line 1 "
         "column 11"},
        {"number too large for a double", refusal<Sample>, R"({"scale":1e999})",
         "number overflow parsing '1e999' at line 1 column 14"},
    };
    for (const RefusalCase& row : cases) EXPECT_EQ(row.decode(row.text), row.message) << row.what;
}

TEST(JsonDecoder, FillsEveryKindOfFieldAndIgnoresUnknownMembers) {
    Result<Sample> sample = decode_json<Sample>(R"( {
        "comment": {"deep": [1, {"x": null}], "more": "text"},
        "index": 18446744073709551615, "offset": -100, "delta": -9223372036854775808,
        "scale": 2, "bold": true, "name": "caf\u00e9 \"x\"",
        "flag": false, "slots": [], "margins": {"lIns": -5, "tIns": 9223372036854775807}
    } )");
    ASSERT_TRUE(sample.ok()) << sample.error().detail;
    EXPECT_EQ(sample->index, u64_max);
    EXPECT_EQ(sample->offset, -100);
    EXPECT_EQ(sample->delta, i64_min);
    EXPECT_EQ(sample->scale, 2.0);
    EXPECT_EQ(sample->bold, true);
    EXPECT_EQ(sample->name, "caf\xc3\xa9 \"x\"");
    EXPECT_FALSE(sample->flag);
    EXPECT_TRUE(sample->slots.empty());
    EXPECT_EQ(sample->margins, (std::map<std::string, std::int64_t, std::less<>>{
                                   {"lIns", -5}, {"tIns", std::numeric_limits<std::int64_t>::max()}}));
    // origin appears nowhere in the text yet is set by the fixed field.
    EXPECT_EQ(sample->origin, Origin::Table);
}

TEST(JsonDecoder, LeavesAbsentMembersAtTheirDefaults) {
    // The second text shows -0 accepted as the unsigned 0 and a null bold treated as absent;
    // offset 100 passes at the inclusive upper bound.
    for (std::string_view text : {R"({"index":0,"offset":100,"name":"n"})",
                                  R"({"index":-0,"offset":100,"name":"n","bold":null})"}) {
        Result<Sample> sample = decode_json<Sample>(text);
        ASSERT_TRUE(sample.ok()) << text << ": " << sample.error().detail;
        EXPECT_EQ(sample->index, 0u) << text;
        EXPECT_EQ(sample->offset, 100) << text;
        EXPECT_EQ(sample->delta, 0) << text;
        EXPECT_EQ(sample->scale, 0.0) << text;
        EXPECT_EQ(sample->bold, std::nullopt) << text;
        EXPECT_EQ(sample->name, "n") << text;
        EXPECT_TRUE(sample->flag) << text;
        EXPECT_EQ(sample->slots, std::vector<std::uint64_t>{7}) << text;
        EXPECT_TRUE(sample->margins.empty()) << text;
        EXPECT_EQ(sample->origin, Origin::Table) << text;
    }
}

TEST(JsonDecoder, ConvertsNumbersToDoubles) {
    const std::vector<std::pair<std::string, double>> cases = {
        {R"({"scale":2})", 2.0},     {R"({"scale":-3})", -3.0},      {R"({"scale":1.5})", 1.5},
        {R"({"scale":-2.5e-3})", -0.0025}, {R"({"scale":18446744073709551615})", 18446744073709551615.0},
    };
    for (const auto& [text, expected] : cases) {
        // substr(1) drops the case's opening brace, so its scale member follows the three required
        // members in one object; u64_max becomes the nearest double.
        Result<Sample> sample = decode_json<Sample>(R"({"index":0,"offset":0,"name":"n",)" + text.substr(1));
        ASSERT_TRUE(sample.ok()) << text << ": " << sample.error().detail;
        EXPECT_EQ(sample->scale, expected) << text;
    }
}

TEST(JsonDecoder, ReadsEachAlternativeOfATaggedRecordInOrder) {
    // type need not come first, since shape_index precedes it; note is skipped, and clear ignores
    // slide_index whatever its type.
    Result<std::vector<Operation>> operations = decode_json<std::vector<Operation>>(R"([
        {"shape_index": 3, "type": "remove", "slide_index": 1, "note": "ignored"},
        {"type": "rename", "slide_index": 2, "name": "Title"},
        {"type": "clear", "slide_index": "anything"}
    ])");
    ASSERT_TRUE(operations.ok()) << operations.error().detail;
    ASSERT_EQ(operations->size(), 3u);
    const auto* remove = std::get_if<Remove>(&(*operations)[0].alternatives);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->slide_index, 1u);
    EXPECT_EQ(remove->shape_index, 3u);
    const auto* rename = std::get_if<Rename>(&(*operations)[1].alternatives);
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->slide_index, 2u);
    EXPECT_EQ(rename->name, "Title");
    EXPECT_TRUE(std::holds_alternative<Clear>((*operations)[2].alternatives));

    // Whitespace around an empty array is ignored, giving an empty vector.
    Result<std::vector<Operation>> none = decode_json<std::vector<Operation>>(" [ ] ");
    ASSERT_TRUE(none.ok()) << none.error().detail;
    EXPECT_TRUE(none->empty());
}

TEST(JsonDecoder, AnOptionalTaggedRecordIsNoneWhenNullOrAbsent) {
    for (std::string_view text : {"{}", R"({"then":null})"}) {
        Result<Step> step = decode_json<Step>(text);
        ASSERT_TRUE(step.ok()) << text << ": " << step.error().detail;
        EXPECT_FALSE(step->then.has_value()) << text;
    }
    Result<Step> step = decode_json<Step>(R"({"then":{"type":"clear"}})");
    ASSERT_TRUE(step.ok()) << step.error().detail;
    ASSERT_TRUE(step->then.has_value());
    EXPECT_TRUE(std::holds_alternative<Clear>(step->then->alternatives));
}

// Puts depth opening brackets, then depth closing ones, between prefix and suffix: depth 3 with no
// affixes gives "[[[]]]".
std::string nested_arrays(std::size_t depth, std::string_view prefix = "", std::string_view suffix = "") {
    return std::string(prefix) + std::string(depth, '[') + std::string(depth, ']') + std::string(suffix);
}

TEST(JsonDecoder, AcceptsNestingUpToTheLimitAndRefusesOneMore) {
    static_assert(max_json_depth == 128);
    // an unknown member holding 127 arrays: 128 levels with the record's object
    Result<Sample> deepest = decode_json<Sample>(nested_arrays(127, R"({"index":0,"offset":0,"name":"n","x":)", "}"));
    EXPECT_TRUE(deepest.ok()) << deepest.error().detail;
    const std::string lead = R"({"index":0,"offset":0,"name":"n","x":)";
    EXPECT_EQ(refusal<Sample>(nested_arrays(128, lead, "}")),
              "recursion limit exceeded at line 1 column " + std::to_string(lead.size() + 128));

    // A bare document of 128 arrays parses; 129 are refused at the 129th bracket, column 129.
    EXPECT_TRUE(parse_json_document(nested_arrays(128)).ok());
    EXPECT_EQ(refusal<Sample>(nested_arrays(129)), "recursion limit exceeded at line 1 column 129");
}

TEST(JsonDecoder, RefusesHugeNestingWithoutExhaustingTheStack) {
    // The refusal comes at the 129th level instead of after all 100000 brackets. Each {"a": is
    // five characters, so the 129th object's brace is at column 128 × 5 + 1 = 641.
    EXPECT_EQ(refusal<Sample>(std::string(100000, '[')), "recursion limit exceeded at line 1 column 129");
    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_EQ(refusal<Sample>(objects), "recursion limit exceeded at line 1 column 641");
}

// Where the tree places each value, key and closing bracket: numbers end at
// their last digit whether text follows them or not.
TEST(JsonDocument, PositionsAreTheLastCharacterOfEachToken) {
    // Tree offsets are 0-based byte indexes, unlike the 1-based columns of messages. Here key "a"
    // ends at 3, 12 at 8, -3.5e1 at 16, true at 22, and null at 29 after the line break. The
    // array's bracket is at 30, "bc" at 36, "x" at 40 and the root's closing brace at 42.
    Result<JsonDocument> document = parse_json_document("{\"a\": [12, -3.5e1, true,\n null], \"bc\":\"x\" } ");
    ASSERT_TRUE(document.ok()) << document.error().detail;
    const JsonNode& root = document->root;
    ASSERT_EQ(root.kind, JsonKind::Object);
    EXPECT_EQ(root.offset, 42u);
    ASSERT_EQ(root.keys.size(), 2u);
    EXPECT_EQ(root.keys[0].name, "a");
    EXPECT_EQ(root.keys[0].offset, 3u);
    EXPECT_EQ(root.keys[1].name, "bc");
    EXPECT_EQ(root.keys[1].offset, 36u);
    // root.items holds member values in key order, so items[0] is the value of "a".
    const JsonNode& array = root.items[0];
    ASSERT_EQ(array.kind, JsonKind::Array);
    EXPECT_EQ(array.offset, 30u);
    ASSERT_EQ(array.items.size(), 4u);
    const std::vector<std::pair<JsonKind, std::size_t>> items = {
        {JsonKind::Unsigned, 8}, {JsonKind::Float, 16}, {JsonKind::Boolean, 22}, {JsonKind::Null, 29}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(array.items[i].kind, items[i].first) << i;
        EXPECT_EQ(array.items[i].offset, items[i].second) << i;
    }
    EXPECT_EQ(array.items[1].number, -35.0);
    EXPECT_EQ(root.items[1].kind, JsonKind::String);
    EXPECT_EQ(root.items[1].offset, 40u);

    for (const auto& [text, offset] : std::vector<std::pair<std::string, std::size_t>>{
             {"7", 0}, {"-12", 2}, {" 12 ", 2}, {"12\n", 1}, {"1.25", 3}, {"\"\"", 1}}) {
        Result<JsonDocument> number = parse_json_document(text);
        ASSERT_TRUE(number.ok()) << text << ": " << number.error().detail;
        EXPECT_EQ(number->root.offset, offset) << text;
    }
}

}  // namespace
}  // namespace zandrel
