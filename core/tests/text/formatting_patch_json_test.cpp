// The formatting patches as an edit list gives them in JSON: spacing values
// told apart by their "kind", text-frame patches whose members all default.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "json_decoder.hpp"
#include "paragraph_formatting.hpp"
#include "text_frame_formatting.hpp"

namespace zandrel {
namespace {

// The "kind" member picks the alternative. multiple and emu carry a value and clear carries none.
// Member order inside the object does not matter, since space_before names value first.
TEST(FormattingPatchJson, SpacingValuesOfEachKind) {
    Result<ParagraphSpacingPatch> patch = decode_json<ParagraphSpacingPatch>(
        R"({"line_spacing": {"kind": "multiple", "value": 2},
            "space_before": {"value": 76200, "kind": "emu"},
            "space_after": {"kind": "clear"}})");
    ASSERT_TRUE(patch.ok()) << patch.error().detail;
    ASSERT_TRUE(patch->line_spacing.has_value());
    const auto* multiple = std::get_if<SpacingMultiple>(&patch->line_spacing->alternatives);
    ASSERT_NE(multiple, nullptr);
    // The integer 2 is accepted for the multiple's floating value.
    EXPECT_EQ(multiple->value, 2.0);
    ASSERT_TRUE(patch->space_before.has_value());
    const auto* emu = std::get_if<SpacingEmu>(&patch->space_before->alternatives);
    ASSERT_NE(emu, nullptr);
    EXPECT_EQ(emu->value, 76200);
    ASSERT_TRUE(patch->space_after.has_value());
    EXPECT_TRUE(std::holds_alternative<SpacingClear>(patch->space_after->alternatives));

    // An explicit null decodes as absent, the same as leaving the member out.
    Result<ParagraphSpacingPatch> empty = decode_json<ParagraphSpacingPatch>(R"({"space_after": null})");
    ASSERT_TRUE(empty.ok()) << empty.error().detail;
    EXPECT_FALSE(empty->line_spacing || empty->space_before || empty->space_after);
}

TEST(FormattingPatchJson, SpacingRefusals) {
    // Each message gives the line and column where decoding stopped. An unknown kind lists the
    // accepted kinds, emu rejects a fractional value because it expects i64, and a value without a
    // kind still fails on the missing kind.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"line_spacing": {"kind": "points", "value": 1}})",
         "unknown variant `points`, expected one of `clear`, `emu`, `multiple` at line 1 column 34"},
        {R"({"space_before": {"kind": "emu"}})", "missing field `value` at line 1 column 32"},
        {R"({"space_before": {"kind": "emu", "value": 1.5}})",
         "invalid type: floating point `1.5`, expected i64 at line 1 column 45"},
        {R"({"space_after": {"value": 1}})", "missing field `kind` at line 1 column 28"},
    };
    for (const auto& [text, message] : cases) {
        Result<ParagraphSpacingPatch> patch = decode_json<ParagraphSpacingPatch>(text);
        ASSERT_FALSE(patch.ok()) << text;
        EXPECT_EQ(patch.error().detail, message) << text;
    }
}

TEST(FormattingPatchJson, TextFramePatchDefaultsEveryMember) {
    // Every member is optional. An empty object gives empty margins, false set flags and absent
    // values.
    Result<TextFramePropertiesPatch> empty = decode_json<TextFramePropertiesPatch>("{}");
    ASSERT_TRUE(empty.ok()) << empty.error().detail;
    EXPECT_TRUE(empty->margins.empty());
    EXPECT_FALSE(empty->set_word_wrap || empty->set_vertical_anchor || empty->set_auto_size);
    EXPECT_FALSE(empty->word_wrap || empty->vertical_anchor || empty->auto_size);

    // Each set flag decodes apart from its value. set_word_wrap can be true with a null word_wrap,
    // and auto_size is kept while set_auto_size is false. Margins accept any name and negative
    // numbers.
    Result<TextFramePropertiesPatch> full = decode_json<TextFramePropertiesPatch>(
        R"({"margins": {"lIns": 91440, "bIns": -1}, "set_word_wrap": true, "word_wrap": null,
            "set_vertical_anchor": true, "vertical_anchor": "ctr", "set_auto_size": false, "auto_size": "noAutofit"})");
    ASSERT_TRUE(full.ok()) << full.error().detail;
    // The margins map is ordered by name, so the expected map matches regardless of the order in
    // the JSON.
    EXPECT_EQ(full->margins, (std::map<std::string, std::int64_t, std::less<>>{{"bIns", -1}, {"lIns", 91440}}));
    EXPECT_TRUE(full->set_word_wrap);
    EXPECT_EQ(full->word_wrap, std::nullopt);
    EXPECT_TRUE(full->set_vertical_anchor);
    EXPECT_EQ(full->vertical_anchor, "ctr");
    EXPECT_FALSE(full->set_auto_size);
    EXPECT_EQ(full->auto_size, "noAutofit");

    // A boolean member rejects a string instead of interpreting it.
    Result<TextFramePropertiesPatch> wrong = decode_json<TextFramePropertiesPatch>(R"({"set_auto_size": "yes"})");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().detail, "invalid type: string \"yes\", expected a boolean at line 1 column 23");
}

}  // namespace
}  // namespace zandrel
