/*
 * Checks slide text search and replace, and the replacement of one text piece chosen by index.
 * replace_text_nodes rewrites only the character data of elements whose local name is t, under any
 * prefix. It decodes references and CDATA as an XML reader would, matches within one element's
 * joined text, and re-encodes only the text it changed; its count is the number of matches.
 * replace_text_run_at_index_in_slide numbers text pieces across the whole slide and replaces one.
 * The error tests pin the messages for invalid UTF-8, malformed markup and characters XML does not
 * allow in caller text.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "text_rewrite_search.hpp"
#include "text_test_support.hpp"

namespace zandrel {
namespace {

using testing::edited;
using testing::error_text;

// One parameterised case: the label becomes the test name, part is the XML given, expected is the
// XML returned, and count is the number of replacements reported.
struct ReplaceCase {
    const char* label;
    std::string_view part;
    std::string_view search;
    std::string_view replacement;
    std::string_view expected;
    std::uint64_t count;
};

class TextSearchReplace : public ::testing::TestWithParam<ReplaceCase> {};

// The whole rewritten part is compared byte for byte, so any change outside a match fails the
// case, such as re-encoding an untouched reference or respacing a tag.
TEST_P(TextSearchReplace, RewritesOnlyMatchingTextPieces) {
    const ReplaceCase& c = GetParam();
    const SlideTextEdit edit = edited(replace_text_nodes(c.part, c.search, c.replacement));
    EXPECT_EQ(edit.xml, c.expected);
    EXPECT_EQ(edit.count, c.count);
}

// In "aaa" the search "aa" matches at 0, and scanning resumes at 2 and finds no second match,
// giving "ba" and count 1. Replacing "a" by "aa" in "aba" scans only the original text, so it
// stops at two. Matched text is re-encoded whole: CDATA becomes escaped character data, and a
// "]]>" formed by a replacement or removal has its ">" escaped. An unknown entity or a comment
// splits the text into pieces that cannot match across the split. Attribute values, a:tab content
// and text after a self-closing a:t stay untouched.
INSTANTIATE_TEST_SUITE_P(
    TextSearch, TextSearchReplace,
    ::testing::Values(
        ReplaceCase{"word_twice_by_shorter", "<a:p><a:r><a:t>hello world hello</a:t></a:r></a:p>", "hello", "hi",
                    "<a:p><a:r><a:t>hi world hi</a:t></a:r></a:p>", 2},
        ReplaceCase{"case_sensitive", "<a:p><a:t>Hello</a:t></a:p>", "hello", "x", "<a:p><a:t>Hello</a:t></a:p>", 0},
        ReplaceCase{"never_across_runs",
                    "<a:p><a:r><a:t>Hel</a:t></a:r><a:r><a:t>lo</a:t></a:r></a:p>", "Hello", "x",
                    "<a:p><a:r><a:t>Hel</a:t></a:r><a:r><a:t>lo</a:t></a:r></a:p>", 0},
        ReplaceCase{"piece_before_a_reference", "<a:t>A &amp; B</a:t>", "A", "Z", "<a:t>Z &amp; B</a:t>", 1},
        // text as a reader sees it: references and CDATA decoded and joined
        ReplaceCase{"entity_reference_inside_the_search", "<a:t>R&amp;D budget</a:t>", "R&D", "P&L",
                    "<a:t>P&amp;L budget</a:t>", 1},
        ReplaceCase{"less_than_sign_stored_as_a_reference", "<a:t>a &lt; b</a:t>", "<", "\xE2\x89\xA4",
                    "<a:t>a \xE2\x89\xA4 b</a:t>", 1},
        ReplaceCase{"numeric_references", "<a:t>R&#38;D or R&#x26;D</a:t>", "R&D", "Q", "<a:t>Q or Q</a:t>", 2},
        ReplaceCase{"search_spanning_a_reference_between_spaces", "<a:t>Sales &amp; Trading desk</a:t>", "s & T",
                    "s and T", "<a:t>Sales and Trading desk</a:t>", 1},
        ReplaceCase{"ampersand_in_cdata_and_reference", "<a:t><![CDATA[a&b]]></a:t><a:t>a&#38;b</a:t>", "&", "x",
                    "<a:t>axb</a:t><a:t>axb</a:t>", 2},
        ReplaceCase{"cdata_written_as_escaped_character_data", "<a:t><![CDATA[Hello <World> & co]]></a:t>", "World",
                    "Earth", "<a:t>Hello &lt;Earth> &amp; co</a:t>", 1},
        ReplaceCase{"search_across_text_and_cdata", "<a:t>ab<![CDATA[cd]]>ef</a:t>", "bcde", "-", "<a:t>a-f</a:t>", 1},
        ReplaceCase{"cdata_end_split_over_two_sections", "<a:t><![CDATA[x]]]]><![CDATA[>y]]></a:t>", "y", "z",
                    "<a:t>x]]&gt;z</a:t>", 1},
        ReplaceCase{"decoded_text_around_a_match_needs_no_references", "<a:t>&quot;A&quot; &gt; B&apos;s</a:t>", "B",
                    "C", "<a:t>\"A\" > C's</a:t>", 1},
        ReplaceCase{"unchanged_texts_keep_their_bytes",
                    "<a:t>x</a:t><a:t>&#65;&gt;<![CDATA[ q ]]></a:t><a:t><![CDATA[x]]></a:t>", "x", "y",
                    "<a:t>y</a:t><a:t>&#65;&gt;<![CDATA[ q ]]></a:t><a:t>y</a:t>", 2},
        ReplaceCase{"line_ends_read_as_a_parser_reads_them", "<a:t>a\r\nb</a:t>", "a\nb", "c", "<a:t>c</a:t>", 1},
        ReplaceCase{"carriage_return_reference_survives", "<a:t>a&#13;b c</a:t>", "c", "d", "<a:t>a&#13;b d</a:t>", 1},
        ReplaceCase{"unknown_entity_splits_the_text", "<a:t>a&nbsp;a</a:t>", "a", "b", "<a:t>b&nbsp;b</a:t>", 2},
        ReplaceCase{"no_match_across_an_unknown_entity", "<a:t>a&nbsp;a</a:t>", "a&nbsp;a", "b", "<a:t>a&nbsp;a</a:t>",
                    0},
        ReplaceCase{"comment_splits_the_text", "<a:t>ab<!--c-->cd</a:t>", "bc", "x", "<a:t>ab<!--c-->cd</a:t>", 0},
        ReplaceCase{"text_after_a_comment", "<a:t>ab<!--c-->cd</a:t>", "cd", "e", "<a:t>ab<!--c-->e</a:t>", 1},
        ReplaceCase{"replacement_ending_in_brackets", "<a:t>x></a:t>", "x", "]]", "<a:t>]]&gt;</a:t>", 1},
        ReplaceCase{"replacement_escaped", "<a:t>x</a:t>", "x", "<&>\"'", "<a:t>&lt;&amp;&gt;&quot;&apos;</a:t>", 1},
        ReplaceCase{"bytes_around_a_match_stay_as_read", "<a:t>a > \"b\"</a:t><a:t>c > 'd'</a:t>", "c", "e&",
                    "<a:t>a > \"b\"</a:t><a:t>e&amp; > 'd'</a:t>", 1},
        ReplaceCase{"removed_match_never_forms_a_cdata_end", "<a:t>]]x>]]x></a:t>", "x", "",
                    "<a:t>]]&gt;]]&gt;</a:t>", 2},
        ReplaceCase{"replacement_containing_search_does_not_loop", "<a:t>aba</a:t>", "a", "aa", "<a:t>aabaa</a:t>", 2},
        ReplaceCase{"non_overlapping_left_to_right", "<a:t>aaa</a:t>", "aa", "b", "<a:t>ba</a:t>", 1},
        ReplaceCase{"any_prefix", "<x:t>cat</x:t><t>cat</t>", "cat", "dog", "<x:t>dog</x:t><t>dog</t>", 2},
        ReplaceCase{"text_outside_text_elements_untouched",
                    "<p:sp><p:cNvPr name=\"cat\"/><a:tab>cat</a:tab><a:t/>cat</p:sp>", "cat", "dog",
                    "<p:sp><p:cNvPr name=\"cat\"/><a:tab>cat</a:tab><a:t/>cat</p:sp>", 0},
        ReplaceCase{"unchanged_part_keeps_end_tag_spacing", "<a:t >cat</a:t >", "dog", "x", "<a:t >cat</a:t >", 0},
        ReplaceCase{"empty_search_changes_nothing", "<a:t>cat</a:t >", "", "x", "<a:t>cat</a:t >", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The offset counts bytes from the start of the whole part, not of the decoded text. "<a:p><a:t>ok
// " is 13 bytes and "<a:t>ok<![CDATA[ " is 17, so the bad sequence is located in the input as
// given.
TEST(TextSearchErrors, InvalidUtf8InATextElementNamesItsOffset) {
    const std::string part = "<a:p><a:t>ok \xC3\x28</a:t></a:p>";
    EXPECT_EQ(error_text(replace_text_nodes(part, "zz", "y")),
              "xml text decode error: text is not valid UTF-8 at byte 13");
    EXPECT_EQ(error_text(replace_text_nodes("<a:t>ok<![CDATA[ \xC3\x28]]></a:t>", "zz", "y")),
              "xml text decode error: text is not valid UTF-8 at byte 17");
    // outside text elements the bytes are not inspected
    EXPECT_EQ(edited(replace_text_nodes("<a:x>\xC3\x28</a:x>", "zz", "y")).count, 0u);
}

// Failures come from three sources. Mismatched markup in the part is reported with its offset. A
// replacement holding a character XML forbids is reported by code point. A search that is not
// valid UTF-8 is reported by an offset into the search string itself, here 0.
TEST(TextSearchErrors, MalformedPartAndCallerText) {
    EXPECT_EQ(error_text(replace_text_nodes("<a:p><a:t>x</a:p>", "x", "y")),
              "xml error: mismatched end tag: expected </a:t>, found </a:p> at offset 11");
    EXPECT_EQ(error_text(replace_text_nodes("<a:t>x</a:t>", "x", "a\x01")),
              "invalid input: text contains a character that XML does not allow: U+0001");
    EXPECT_EQ(error_text(replace_text_nodes("<a:t>x</a:t>", "\xFF", "y")),
              "invalid input: text is not valid UTF-8 at byte 0");
}

// A reference separates pieces rather than belonging to one, so replacing piece 0 or 1 leaves
// &amp; in place and drops only the piece's own text. Numbering runs across paragraphs, so piece 3
// is in the second a:p. Index 4 is past the last piece, and the slide comes back unchanged with
// count 0 rather than an error.
TEST(TextRunIndex, CountsTextPiecesOverTheWholeSlide) {
    // pieces: "A " (0), " B" (1), " " (2), "C" (3); the empty element has none
    const std::string slide = "<a:p><a:t>A &amp; B</a:t><a:t></a:t><a:t> </a:t></a:p><a:p><a:t>C</a:t></a:p>";
    struct Case {
        std::uint64_t index;
        std::string expected;
        std::uint64_t count;
    };
    for (const Case& c : {
             Case{0, "<a:p><a:t>X&amp; B</a:t><a:t></a:t><a:t> </a:t></a:p><a:p><a:t>C</a:t></a:p>", 1},
             Case{1, "<a:p><a:t>A &amp;X</a:t><a:t></a:t><a:t> </a:t></a:p><a:p><a:t>C</a:t></a:p>", 1},
             Case{2, "<a:p><a:t>A &amp; B</a:t><a:t></a:t><a:t>X</a:t></a:p><a:p><a:t>C</a:t></a:p>", 1},
             Case{3, "<a:p><a:t>A &amp; B</a:t><a:t></a:t><a:t> </a:t></a:p><a:p><a:t>X</a:t></a:p>", 1},
             Case{4, slide, 0},
         }) {
        const SlideTextEdit edit = edited(replace_text_run_at_index_in_slide(slide, c.index, "X"));
        EXPECT_EQ(edit.xml, c.expected) << c.index;
        EXPECT_EQ(edit.count, c.count) << c.index;
    }
    // The new text is escaped on write, so "<b>" is stored as &lt;b&gt;.
    EXPECT_EQ(edited(replace_text_run_at_index_in_slide("<a:t>a</a:t>", 0, "<b>")).xml, "<a:t>&lt;b&gt;</a:t>");
}

// Each CDATA section is a piece, and ordinary text beside one is a separate piece, so the pieces
// here are "A & B" (0), "C" (1) and "D" (2). A replaced piece is written as escaped character
// data, so its CDATA markup disappears, while the neighbouring "C" keeps its bytes.
TEST(TextRunIndex, CdataSectionsArePieces) {
    const std::string slide = "<a:t><![CDATA[A & B]]></a:t><a:t>C<![CDATA[D]]></a:t>";
    EXPECT_EQ(edited(replace_text_run_at_index_in_slide(slide, 0, "<x>")).xml,
              "<a:t>&lt;x&gt;</a:t><a:t>C<![CDATA[D]]></a:t>");
    EXPECT_EQ(edited(replace_text_run_at_index_in_slide(slide, 2, "x")).xml,
              "<a:t><![CDATA[A & B]]></a:t><a:t>Cx</a:t>");
}

}  // namespace
}  // namespace zandrel
