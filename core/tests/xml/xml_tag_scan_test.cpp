/*
 * Tests the byte-level XML scanning helpers one function at a time: tag-start and element-end
 * search under a name-boundary rule, reusable PatternCursor searches, and a TagIndex that must
 * answer for any slice as the free functions would. It also covers start-tag and attribute
 * slicing, integer parsing and escaping, the insert and replace helpers, XML character checks,
 * UTF-8 decode steps and the block-wise byte finders. Most tests are tables; the TagIndex and
 * byte-finder tests build their expected answers with plain reference loops.
 */
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "byte_scan.hpp"
#include "xml_chars.hpp"
#include "xml_tag_scan.hpp"

namespace zandrel {
namespace {

constexpr auto none = std::nullopt;

// ---- find_tag_start --------------------------------------------------------

struct TagStartCase {
    std::string text;
    std::size_t start;
    std::string tag;
    std::optional<std::size_t> expected;
};

// A match counts only when the byte after the name is '>', '/', or a Unicode White_Space character
// of one to three bytes. Another name byte, ':', a zero width space or the end of the text rejects
// it. In the first case the starts at 0 and 9 go on with "Pr" and "Tree", so the answer is 19.
TEST(TagScanFindTagStart, AcceptsOnlyWhereTheNameEnds) {
    const TagStartCase cases[] = {
        {"<p:spPr/><p:spTree><p:sp>", 0, "p:sp", 19},
        {"<p:sp>", 0, "p:sp", 0},
        {"<p:sp/>", 0, "p:sp", 0},
        {"<p:sp\n>", 0, "p:sp", 0},
        {"<p:sp\t>", 0, "p:sp", 0},
        {"<p:sp\r>", 0, "p:sp", 0},
        {"<p:sp\v>", 0, "p:sp", 0},                   // vertical tab is Unicode White_Space
        {"<p:sp\xC2\x85>", 0, "p:sp", 0},             // next line U+0085
        {"<p:sp\xC2\xA0>", 0, "p:sp", 0},             // no-break space U+00A0
        {"<p:sp\xE3\x80\x80>", 0, "p:sp", 0},         // ideographic space U+3000
        {"<p:sp\xE2\x80\x8B>", 0, "p:sp", none},      // zero width space is not White_Space
        {"<p:sp:x>", 0, "p:sp", none},
        {"<p:spX>", 0, "p:sp", none},
        {"<p:spPr><p:sp ", 0, "p:sp", 8},
        {"abc<p:sp", 0, "p:sp", none},                // the pattern is the last text
        {"<p:sp><p:sp>", 1, "p:sp", 6},
        {"<p:sp><p:sp>", 6, "p:sp", 6},
        {"<p:sp><p:sp>", 7, "p:sp", none},
        {"<P:SP>", 0, "p:sp", none},                  // case-sensitive
        {"", 0, "p:sp", none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_tag_start(c.text, c.start, c.tag), c.expected) << c.text << " from " << c.start;
}

// ---- find_element_end ------------------------------------------------------

struct ElementEndCase {
    std::string text;
    std::size_t start;
    std::string tag;
    // Offset just past the '>' of the closing tag that brings the depth back to zero, or none if
    // the text ends first.
    std::optional<std::size_t> expected;
};

// Lookalike names change no depth. In `lookalikes` the p:spPr and p:spTree pairs are skipped, and
// the result is the size minus 4, just past "</p:sp>" and before "tail". The self-closing case
// needs two closings and spans 6 + 7 + 7 + 7 = 27 bytes.
TEST(TagScanFindElementEnd, CountsDepthOfTheSameName) {
    const std::string nested = "<p:grpSp><p:grpSp><p:sp></p:sp></p:grpSp></p:grpSp>";
    const std::string lookalikes = "<p:sp><p:spPr></p:spPr><p:spTree></p:spTree></p:sp>tail";
    const ElementEndCase cases[] = {
        {nested, 0, "p:grpSp", nested.size()},
        {nested, 9, "p:grpSp", nested.size() - 10},
        {lookalikes, 0, "p:sp", lookalikes.size() - 4},
        // a nested self-closing element counts as an opening
        {"<p:sp><p:sp/></p:sp></p:sp>", 0, "p:sp", 27},
        {"<p:sp><p:sp/></p:sp>", 0, "p:sp", none},
        {"<p:sp><p:spPr/>", 0, "p:sp", none},
        {"<p:sp></p:sp >", 0, "p:sp", none},  // the closing pattern is exact
        {"<a:tbl>\n<a:tr></a:tr>\n</a:tbl>\n", 0, "a:tbl", 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_element_end(c.text, c.start, c.tag), c.expected) << c.text << " from " << c.start;
}

// Starts come out of order and 0 comes twice, so the cursors must give the same answers after
// moving forward and back. In `text` the elements open at 0, 6, 30, 43 and 49. The one at 43 is
// never closed, so both sides must give none there.
TEST(TagScanFindElementEnd, CursorsKeptAcrossElementsGiveTheSameEnds) {
    const std::string text = "<p:sp><p:sp></p:sp></p:sp><x/><p:sp></p:sp><p:sp><p:sp></p:sp>";
    auto opening = PatternCursor::opening(text, "p:sp");
    auto closing = PatternCursor::closing(text, "p:sp");
    for (std::size_t start : {0u, 6u, 30u, 43u, 49u, 0u}) {
        ASSERT_EQ(text.compare(start, 5, "<p:sp"), 0);
        EXPECT_EQ(find_element_end(opening, closing, start), find_element_end(text, start, "p:sp"))
            << "from " << start;
    }
}

// In `text` the a:tbl start at 12 fails the boundary rule, so from 13 the answer is 20. From 26,
// the text size, it is none.
TEST(TagScanPatternCursor, AnswersLikeAFreshSearchInAnyOrder) {
    const std::string text = "<a:t>x</a:t><a:tbl/><a:t/>";
    auto cursor = PatternCursor::opening(text, "a:t");
    for (std::size_t from : {0u, 1u, 13u, 20u, 21u, 5u, 0u, 26u})
        EXPECT_EQ(cursor.next_from(from), find_tag_start(text, from, "a:t")) << "from " << from;
    // An exact cursor matches the literal pattern with no boundary rule. Its one match, at 6, is
    // found from 0 and from 6 but not from 7.
    auto exact = PatternCursor::exact(text, "</a:t>");
    EXPECT_EQ(exact.next_from(0), 6u);
    EXPECT_EQ(exact.next_from(7), none);
    EXPECT_EQ(exact.next_from(6), 6u);
}

// ---- TagIndex --------------------------------------------------------------

// Every slice of a text full of near misses (longer names, a name at the very
// end, multi-byte spaces cut by the slice end, one name a prefix of another)
// answers as the free functions on the slice alone.
TEST(TagScanTagIndex, EverySliceAnswersAsAScanOfTheSliceAlone) {
    const std::string text =
        "<p:sp><p:spPr/><p:sp\xC2\xA0/></p:sp></p:sp ><p:spTree></p:spTree><mc:AC><p:sp\n>"
        "</p:sp><mc:ACX/></mc:AC><p:sp><p:sp/></p:sp></p:sp><p:sp\xE3\x80\x80></p:sp><p:sp";
    const std::array<std::string_view, 3> tags = {"p:sp", "p:spTree", "mc:AC"};
    // The index is built once over the whole text. Each query below passes an end bound and must
    // answer as if only the bytes before that end existed.
    TagIndex index(text, tags);
    const std::string_view view(text);
    // Every slice is tried, including empty ones where start equals end, so the work grows with
    // the cube of the text length.
    for (std::size_t start = 0; start <= view.size(); ++start) {
        for (std::size_t end = start; end <= view.size(); ++end) {
            const std::string_view slice = view.substr(start, end - start);
            for (std::string_view tag : tags) {
                const std::string opening = "<" + std::string(tag);
                const std::string closing = "</" + std::string(tag) + ">";
                auto shifted = [&](std::optional<std::size_t> at) {
                    return at ? std::optional<std::size_t>(*at + start) : none;
                };
                for (std::size_t from = start; from <= end; ++from) {
                    auto expected = find_tag_start(slice, from - start, tag);
                    ASSERT_EQ(index.find_tag_start(tag, from, end), shifted(expected))
                        << tag << " in " << start << ".." << end << " from " << from;
                    // The element end is checked from each start the slice search found, with the
                    // index also held to the slice end.
                    if (expected)
                        ASSERT_EQ(index.find_element_end(tag, *expected + start, end),
                                  shifted(find_element_end(slice, *expected, tag)))
                            << tag << " in " << start << ".." << end << " at " << *expected;
                }
                // Reference for the last_*_before queries: the last raw occurrence of the pattern
                // lying wholly inside the slice, with no boundary rule, shifted to whole-text
                // offsets.
                auto before = [&](std::string_view pattern) {
                    auto at = slice.rfind(pattern);
                    return at == std::string_view::npos ? none : std::optional<std::size_t>(at + start);
                };
                ASSERT_EQ(index.last_opening_before(tag, start, end), before(opening)) << start << ".." << end;
                ASSERT_EQ(index.last_closing_before(tag, start, end), before(closing)) << start << ".." << end;
            }
        }
    }
    EXPECT_EQ(index.find_tag_start("p:pic", 0, view.size()), none);  // not indexed
}

// ---- start tags ------------------------------------------------------------

TEST(TagScanElementStartTag, SlicesFromTheNameToTheFirstGreaterThan) {
    // element_start_tag takes the first boundary-matching start and ends at the first '>' after
    // it, quoted or not, so the second case stops inside the name value. A lookalike name or a
    // missing '>' gives none.
    EXPECT_EQ(element_start_tag("<p:spPr/><p:cNvPr id=\"4\" name=\"A\"/>", "p:cNvPr"),
              std::optional<std::string_view>("<p:cNvPr id=\"4\" name=\"A\"/>"));
    EXPECT_EQ(element_start_tag("<p:cNvPr name=\"a>b\" id=\"4\"/>", "p:cNvPr"),
              std::optional<std::string_view>("<p:cNvPr name=\"a>"));
    EXPECT_EQ(element_start_tag("<p:cNvPrX/>", "p:cNvPr"), none);
    EXPECT_EQ(element_start_tag("<p:cNvPr id=\"4\"", "p:cNvPr"), none);
}

TEST(TagScanFindStartTagEnd, SkipsQuotedValues) {
    // Returns the offset of the closing '>' itself and skips '>' inside double and single quotes.
    // Here the quoted '>' at 7 and at 14 are passed over and the answer is 16. A '<' before the
    // end, even a quoted one, or an unclosed quote gives none.
    EXPECT_EQ(find_start_tag_end("<a b=\"x>y\" c='>'>rest", 0), 16u);
    EXPECT_EQ(find_start_tag_end("x<a>", 1), 3u);
    EXPECT_EQ(find_start_tag_end("<a b=\"x>", 0), none);
    EXPECT_EQ(find_start_tag_end("<a b=\"x<c>\">", 0), none);  // no "<" inside a tag
    EXPECT_EQ(find_start_tag_end("<a <b>", 0), none);
}

// ---- insert_before ---------------------------------------------------------

TEST(TagScanInsertBefore, InsertsBeforeTheLastMarker) {
    // With two markers present, the new text goes before the last one.
    auto result = insert_before("<a></T><b></T>", "</T>", "<x/>");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, "<a></T><b><x/></T>");
}

TEST(TagScanInsertBefore, ReplacesIllFormedUtf8) {
    // one U+FFFD per maximal ill-formed subpart, as lossy UTF-8 decoders do
    auto result = insert_before("\xFF|\xE0\x80|\xF0\x9F\x98|\xC3\xA9</T>", "</T>", "!");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, "\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD|\xC3\xA9!</T>");
}

TEST(TagScanInsertBefore, MissingMarkerIsAnXmlTextError) {
    // "</Type>" is not the marker "</Types>", so no occurrence exists, and an XmlText error names
    // the marker that was looked for.
    auto result = insert_before("<Types></Type>", "</Types>", "<x/>");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::XmlText);
    EXPECT_EQ(result.error().display(), "xml text decode error: expected closing marker </Types>");
}

// ---- replace_element -------------------------------------------------------

struct ReplaceCase {
    std::string text;
    std::string tag;
    std::string expected;
};

// The first raw "<a:b" is taken even when it is a prefix of a longer name. The replacement ends at
// that tag's own "/>" or at the first "</a:b>" after it. With no start or no end, the text comes
// back unchanged.
TEST(TagScanReplaceElement, ReplacesTheFirstElementOrCopies) {
    const ReplaceCase cases[] = {
        {"<r><a:b x=\"1\"/><a:b/></r>", "a:b", "<r>NEW<a:b/></r>"},
        {"<r><a:b>1<a:b>2</a:b>3</a:b></r>", "a:b", "<r>NEW3</a:b></r>"},  // no depth counting
        {"<r><a:bodyPr/><a:b/></r>", "a:b", "<r>NEW<a:b/></r>"},           // no name-boundary check
        {"<r><a:c/></r>", "a:b", "<r><a:c/></r>"},
        {"<r><a:b", "a:b", "<r><a:b"},
        {"<r><a:b>never closed", "a:b", "<r><a:b>never closed"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace_element(c.text, c.tag, "NEW"), c.expected) << c.text;
}

// ---- attributes ------------------------------------------------------------

TEST(TagScanAttributeValue, FirstRawDoubleQuotedMatch) {
    // The match needs no name boundary before it, which is why "r:id" answers for "id" in the
    // second case. The value comes back undecoded and single-quoted values are not seen. An
    // unclosed value gives none, and an empty value gives an empty view rather than none.
    EXPECT_EQ(attribute_value("<p:cNvPr id=\"7\" name=\"Title 1\"/>", "id"), std::optional<std::string_view>("7"));
    EXPECT_EQ(attribute_value("<p:sldId r:id=\"rId2\" id=\"256\"/>", "id"),
              std::optional<std::string_view>("rId2"));
    EXPECT_EQ(attribute_value("<a name=\"A &amp; B\"/>", "name"), std::optional<std::string_view>("A &amp; B"));
    EXPECT_EQ(attribute_value("<a id='7'/>", "id"), none);
    EXPECT_EQ(attribute_value("<a id=\"7", "id"), none);
    EXPECT_EQ(attribute_value("<a id=\"\"/>", "id"), std::optional<std::string_view>(""));
    EXPECT_EQ(extract_string_attribute("<a id=\"x\"/>", "id"), std::optional<std::string>("x"));
    EXPECT_EQ(extract_string_attribute("<a/>", "id"), none);
}

// Any value other than an optional sign followed only by decimal digits within the int64 range
// yields 0, so a stored 0 and a failure look the same to the caller. Both ends of the range parse,
// and one past either end does not.
TEST(TagScanAttributeI64, ParsesSignedDecimalsOrGivesZero) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"<a x=\"-12\"/>", -12},
        {"<a x=\"+7\"/>", 7},
        {"<a x=\"1.5\"/>", 0},
        {"<a y=\"3\"/>", 0},
        {"<a x=\"\"/>", 0},
        {"<a x=\"-\"/>", 0},
        {"<a x=\"+-1\"/>", 0},
        {"<a x=\" 1\"/>", 0},
        {"<a x=\"9223372036854775807\"/>", INT64_MAX},
        {"<a x=\"-9223372036854775808\"/>", INT64_MIN},
        {"<a x=\"9223372036854775808\"/>", 0},
        {"<a x=\"-9223372036854775809\"/>", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(attribute_i64(text, "x"), expected) << text;
}

// At most one leading '+' is allowed, then at least one digit, with leading zeros permitted. '-'
// and stray non-digits fail. UINT64_MAX parses, while one more gives none.
TEST(TagScanParseU64, OptionalPlusThenDigitsWithoutOverflow) {
    const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
        {"0", 0}, {"007", 7}, {"+5", 5}, {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", none}, {"", none}, {"+", none}, {"-1", none}, {"++1", none},
        {"+-1", none}, {"1x", none}, {"x1", none},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_u64_decimal(text), expected) << text;
}

TEST(TagScanXmlAttr, EscapesForDoubleQuotedValues) {
    // Only &, ", < and > are escaped and the apostrophe is left as is, so the output fits
    // double-quoted attribute values only.
    EXPECT_EQ(xml_attr("a&b\"c<d>e'f"), "a&amp;b&quot;c&lt;d&gt;e'f");
    EXPECT_EQ(xml_attr("<"), "&lt;");  // "&" goes first, so the "&" of "&lt;" stays single
    // Escaping is not idempotent: already-escaped input is escaped again, so callers must pass raw
    // text.
    EXPECT_EQ(xml_attr("&amp;"), "&amp;amp;");
    EXPECT_EQ(xml_attr(""), "");
}

// ---- check_xml_text --------------------------------------------------------

TEST(XmlCharsCheck, RejectsCharactersXmlDoesNotAllow) {
    using namespace std::string_literals;
    // Every failure has kind InvalidInput. Only the first disallowed character is named, by code
    // point, so "\x0C\x0B" names U+000C. UTF-8-encoded surrogates decode and are named as
    // characters. Bytes that form no well-formed sequence are reported by the offset of their
    // first byte.
    const std::pair<std::string, std::string> failures[] = {
        {"a\x0B"s, "text contains a character that XML does not allow: U+000B"},
        {"\0"s, "text contains a character that XML does not allow: U+0000"},
        {"ok\x08"s, "text contains a character that XML does not allow: U+0008"},
        {"\x0C\x0B"s, "text contains a character that XML does not allow: U+000C"},
        {"\x1F"s, "text contains a character that XML does not allow: U+001F"},
        {"\xEF\xBF\xBE"s, "text contains a character that XML does not allow: U+FFFE"},
        {"\xEF\xBF\xBF"s, "text contains a character that XML does not allow: U+FFFF"},
        {"x\xED\xA0\x80"s, "text contains a character that XML does not allow: U+D800"},
        {"\xED\xBF\xBF"s, "text contains a character that XML does not allow: U+DFFF"},
        {"\xFF"s, "text is not valid UTF-8 at byte 0"},
        {"ab\xC3"s, "text is not valid UTF-8 at byte 2"},
        {"\xC0\xAF"s, "text is not valid UTF-8 at byte 0"},          // overlong "/"
        {"\xE0\x80\xAF"s, "text is not valid UTF-8 at byte 0"},      // overlong "/"
        {"\xF4\x90\x80\x80"s, "text is not valid UTF-8 at byte 0"},  // past U+10FFFF
        {"\xED\xA0"s, "text is not valid UTF-8 at byte 0"},          // truncated surrogate
    };
    for (const auto& [text, message] : failures) {
        auto status = check_xml_text(text);
        ASSERT_FALSE(status.ok()) << message;
        EXPECT_EQ(status.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(status.error().display(), "invalid input: " + message);
    }
}

TEST(XmlCharsCheck, AcceptsEveryXmlCharacter) {
    // Accepted are tab, LF and CR, DEL, C1 controls, U+D7FF and U+E000 on either side of the
    // surrogates, U+FFFC and U+FFFD, U+10000, U+10FFFF, and empty text.
    const std::string allowed[] = {
        "", "plain", "\t\n\r", " \x7F", "\xC2\x80\xC2\x85", "\xED\x9F\xBF", "\xEE\x80\x80",
        "\xEF\xBF\xBD", "\xEF\xBF\xBC", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF",
    };
    for (const auto& text : allowed) EXPECT_TRUE(check_xml_text(text).ok()) << text;
}

// For ill-formed input, the length is that of the maximal ill-formed subpart. A cut sequence
// covers its valid prefix: two bytes for "\xE2\x82", stopping before 'X'. A lead byte that can
// never start a sequence or cannot take the next byte covers one byte, as with 0xC1, with 0xF0
// before 0x80, or with 0xF8. code_point is checked only for valid steps.
TEST(XmlCharsDecode, StepsThroughCharactersAndIllFormedSubparts) {
    struct Case {
        std::string text;
        char32_t code_point;
        std::size_t length;
        bool valid;
    };
    const Case cases[] = {
        {"A", U'A', 1, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x82\xAC", 0x20AC, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\x80", 0, 1, false},
        {"\xC1\xBF", 0, 1, false},
        {"\xE2\x82", 0, 2, false},
        {"\xE2\x82X", 0, 2, false},
        {"\xF0\x9F\x98", 0, 3, false},
        {"\xF0\x80\x80\x80", 0, 1, false},
        {"\xF8\x88\x80\x80\x80", 0, 1, false},
    };
    for (const auto& c : cases) {
        auto step = decode_utf8_step(c.text, 0);
        EXPECT_EQ(step.valid, c.valid) << c.text;
        EXPECT_EQ(step.length, c.length) << c.text;
        if (c.valid) {
            EXPECT_EQ(step.code_point, c.code_point) << c.text;
        }
    }
}

// ---- for_each_byte ---------------------------------------------------------

// Every length around the sixteen-byte blocks, hits at every place in them.
TEST(ByteScan, FindsEveryPositionOfTheByteInOrder) {
    // A fixed seed keeps the random texts the same on every run. Lengths 0 to 70 cover empty text,
    // whole sixteen-byte blocks and every tail length, and about one byte in three is '<'.
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 70; ++length) {
        for (int round = 0; round < 20; ++round) {
            std::string text(length, 'a');
            for (char& c : text)
                if (random() % 3 == 0) c = '<';
            std::vector<std::size_t> expected;
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text[i] == '<') expected.push_back(i);
            std::vector<std::size_t> found;
            for_each_byte(text, '<', [&](std::size_t at) { found.push_back(at); });
            ASSERT_EQ(found, expected) << text;
        }
    }
}

// Every length around the blocks and the byte after each, hits and near
// misses (the byte without a follower, a follower without the byte) at
// every place in them, and the byte as the very last one.
TEST(ByteScan, FindsTheByteOnlyWhereAFollowerComesNext) {
    // A ':' counts only when the next byte is a follower, so a ':' in the last byte is never
    // reported; the reference loop stops one short of the end to match. The alphabet holds ':'
    // twice to make it more frequent. 'x' is in neither follower set, and 'e' and 'i' are
    // followers only in the second.
    std::mt19937 random(11);
    constexpr std::string_view alphabet = ":cexi:";
    for (const std::string_view followers : {std::string_view("c"), std::string_view("celi")}) {
        for (std::size_t length = 0; length <= 70; ++length) {
            for (int round = 0; round < 20; ++round) {
                std::string text(length, 'a');
                for (char& c : text)
                    if (random() % 2 == 0) c = alphabet[random() % alphabet.size()];
                std::vector<std::size_t> expected;
                for (std::size_t i = 0; i + 1 < text.size(); ++i)
                    if (text[i] == ':' && followers.find(text[i + 1]) != std::string_view::npos)
                        expected.push_back(i);
                std::vector<std::size_t> found;
                for_each_byte_followed_by(text, ':', followers, [&](std::size_t at) { found.push_back(at); });
                ASSERT_EQ(found, expected) << followers << " " << text;
            }
        }
    }
}

}  // namespace
}  // namespace zandrel
