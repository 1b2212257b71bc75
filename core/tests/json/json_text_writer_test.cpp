// The streaming JSON text writer against nlohmann's dump(2) of the same value
// (layout, numbers, escapes, UTF-8 and its error messages), and the summary
// records written through it: every member in order, sibling and nested
// groups, nesting without call stack, and text that is not UTF-8.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "json_output.hpp"
#include "json_text_writer.hpp"
#include "paragraph_items_test_support.hpp"
#include "summary_records.hpp"

namespace zandrel {
namespace {

constexpr auto i64_min = std::numeric_limits<std::int64_t>::min();
constexpr auto i64_max = std::numeric_limits<std::int64_t>::max();
constexpr auto u64_max = std::numeric_limits<std::uint64_t>::max();

// Sends a value tree through the writer part by part (recursive: test values
// are shallow).
void write_tree(JsonTextWriter& writer, const Json& value) {
    // Unsigned is tested before signed because nlohmann also counts an unsigned number as an
    // integer; the values built here hold no floating-point numbers, which leaves null for the
    // last branch.
    if (value.is_object()) {
        writer.begin_object();
        for (const auto& [key, member] : value.items()) {
            writer.key(key);
            write_tree(writer, member);
        }
        writer.end_object();
    } else if (value.is_array()) {
        writer.begin_array();
        for (const Json& element : value) write_tree(writer, element);
        writer.end_array();
    } else if (value.is_string()) {
        writer.string(value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
        writer.boolean(value.get<bool>());
    } else if (value.is_number_unsigned()) {
        writer.number(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        writer.number(value.get<std::int64_t>());
    } else {
        writer.null();
    }
}

JsonText written(const Json& value) {
    JsonTextWriter writer(16);
    write_tree(writer, value);
    // finish is called on an rvalue writer, taking the result out of it.
    return std::move(writer).finish();
}

JsonText dumped(const Json& value) {
    // With its default handler, dump(2) throws type_error on bytes that are not UTF-8. The message
    // becomes the error with empty text, the same form the writer's result takes on failure.
    try {
        return {value.dump(2), std::nullopt};
    } catch (const nlohmann::json::type_error& error) {
        return {{}, error.what()};
    }
}

void expect_same_as_dump(const Json& value) {
    // A case passes only with identical text and identical error, so a writer that gives text
    // where dump failed, or the reverse, is caught.
    JsonText expected = dumped(value);
    JsonText actual = written(value);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.error, expected.error);
}

// Inclusive at both ends, so bytes_from(0x20, 0x7E) gives the 95 printable ASCII bytes; the
// unsigned counter steps past 0xFF, so a range ending there still stops.
std::string bytes_from(unsigned first, unsigned last) {
    std::string bytes;
    for (unsigned byte = first; byte <= last; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}

TEST(JsonTextWriterTest, PrintsWhatDumpPrints) {
    // Each case must come out byte for byte as dump(2) writes it, or fail with the same message.
    // The cases cover escapes, control bytes, non-ASCII text, empty and nested containers, escaped
    // and empty keys, and bad UTF-8 in a nested string, at a string's end and in a key.
    const std::vector<std::pair<const char*, Json>> cases = {
        {"null", nullptr},
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"negative", -1},
        {"int64 min", i64_min},
        {"int64 max", i64_max},
        {"uint64 max", u64_max},
        {"empty string", ""},
        {"short escapes", "q\"b\\s\bf\fn\nr\rt\t/'"},
        {"control bytes and DEL", bytes_from(0x00, 0x1F) + "\x7F"},
        {"printable ASCII", bytes_from(0x20, 0x7E)},
        {"non-ASCII as is", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF"},
        {"empty array", Json::array()},
        {"empty object", Json::object()},
        {"nested empties", Json::array({Json::array(), Json::object(), Json::array({Json::array()})})},
        {"array of scalars", Json::array({1, "x", false, nullptr, u64_max})},
        {"object of every kind",
         Json{{"a", 1},
              {"b", Json::array()},
              {"c", Json::object()},
              {"d", Json{{"e", nullptr}, {"f", Json::array({Json{{"g", "h"}}, Json::object()})}}},
              {"i", Json::array({Json::array({1, 2}), Json::array({Json::array({3})})})}}},
        {"escaped and empty keys", Json{{"k\"\\\n\x01", 1}, {"\xC3\xA9", "v"}, {"", Json::array({Json::object()})}}},
        {"invalid byte deep inside", Json{{"a", Json::array({"ok", "\n\xC3\xA9x\xFFy", "\xC3"})}}},
        {"string ending inside a character", Json::array({"ab\xE2\x82"})},
        {"invalid key", Json{{"ok", 1}, {"k\xC0\xAF", 2}}},
    };
    for (const auto& [label, value] : cases) {
        // Names the case in every failure raised during this iteration.
        SCOPED_TRACE(label);
        expect_same_as_dump(value);
    }
}

// Every string of one and two bytes, and three- and four-byte strings made of
// the bytes at the limits of each lead byte's ranges, after a prefix with an
// escape, so the byte index of the error counts from the start of the string.
TEST(JsonTextWriterTest, AcceptsAndRejectsUtf8AsDumpDoes) {
    std::vector<std::string> strings;
    // Every one- and two-byte string: 256 + 65536 = 65792.
    for (unsigned first = 0; first < 256; ++first) {
        strings.push_back(std::string(1, static_cast<char>(first)));
        for (unsigned second = 0; second < 256; ++second)
            strings.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
    const std::vector<unsigned> leads = {0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5};
    const std::vector<unsigned> limits = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    // 14 lead bytes with 11 limit bytes in second and third place give 14 × 11 × 11 = 1694
    // three-byte strings. Each of these takes 11 fourth bytes, giving 18634 four-byte ones, for
    // 86120 strings in all.
    for (unsigned lead : leads)
        for (unsigned second : limits)
            for (unsigned third : limits) {
                std::string three{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
                strings.push_back(three);
                for (unsigned fourth : limits) strings.push_back(three + static_cast<char>(fourth));
            }
    std::size_t mismatches = 0;
    for (const std::string& bytes : strings) {
        Json value = "a\tb" + bytes;
        JsonText expected = dumped(value);
        JsonText actual = written(value);
        if (actual.text != expected.text || actual.error != expected.error) {
            // Only the first ten mismatches are printed, keeping the output bounded; the count
            // check at the end still fails on any.
            if (++mismatches <= 10)
                ADD_FAILURE() << ::testing::PrintToString(bytes) << ": " << actual.error.value_or(actual.text)
                              << " instead of " << expected.error.value_or(expected.text);
        }
    }
    EXPECT_EQ(mismatches, 0u);
    // Guards the generation itself, so loops that produced far fewer strings would not pass
    // silently.
    EXPECT_GT(strings.size(), 80000u);
}

TEST(JsonTextWriterTest, FirstEncodingErrorWinsAndNoTextIsGiven) {
    JsonTextWriter writer;
    writer.begin_array();
    writer.string("fine");
    // Bytes are counted from the start of this string: x is 0, the lead 0xED is 1, and 0xA0 at 2
    // is the byte reported.
    writer.string("x\xED\xA0\x80");  // an encoded surrogate
    writer.string("\xFF");
    writer.end_array();
    JsonText result = std::move(writer).finish();
    // "\xFF" would give an error of its own, but the first one recorded is kept, and no text is
    // given although the array was closed.
    EXPECT_EQ(result.error, "[json.exception.type_error.316] invalid UTF-8 byte at index 2: 0xA0");
    EXPECT_EQ(result.text, "");
}

// Members rise by one from base, so transform(i64_max - 3) puts cy at exactly i64_max.
TransformSummary transform(std::int64_t base) { return {base, base + 1, base + 2, base + 3}; }

ShapeSummary shape(std::string id, std::string kind) {
    ShapeSummary summary;
    summary.id = std::move(id);
    summary.kind = std::move(kind);
    return summary;
}

// The tree a record stands for, built member by member as the JSON value.
Json transform_tree(const std::optional<TransformSummary>& t) {
    // An absent transform is written as null.
    if (!t) return nullptr;
    return Json{{"x", t->x}, {"y", t->y}, {"cx", t->cx}, {"cy", t->cy}};
}

Json table_tree(const TableSummary& table) {
    return Json{{"rows", table.rows}, {"row_count", table.row_count}, {"col_count", table.col_count}};
}

// Recurses into children, so the expected tree for a shape holds its whole subtree.
Json shape_tree(const ShapeSummary& s) {
    Json tables = Json::array();
    for (const auto& table : s.tables) tables.push_back(table_tree(table));
    Json children = Json::array();
    for (const auto& child : s.children) children.push_back(shape_tree(child));
    return Json{{"id", s.id},
                {"name", s.name},
                {"kind", s.kind},
                {"is_placeholder", s.is_placeholder},
                {"placeholder_type", s.placeholder_type},
                {"placeholder_idx", s.placeholder_idx},
                {"text", s.text},
                {"paragraphs", s.paragraphs},
                {"paragraph_runs", testing::nested(s.paragraph_runs)},
                {"paragraph_line_breaks", testing::nested(s.paragraph_line_breaks)},
                {"paragraph_run_bold", testing::nested(s.paragraph_run_formatting, &RunFormatting::bold)},
                {"paragraph_run_italic", testing::nested(s.paragraph_run_formatting, &RunFormatting::italic)},
                {"paragraph_run_underline", testing::nested(s.paragraph_run_formatting, &RunFormatting::underline)},
                {"paragraph_run_font_size", testing::nested(s.paragraph_run_formatting, &RunFormatting::font_size)},
                {"paragraph_run_font_name", testing::nested(s.paragraph_run_formatting, &RunFormatting::font_name)},
                {"tables", tables},
                {"relationship_ids", s.relationship_ids},
                {"has_chart", s.has_chart},
                {"has_picture", s.has_picture},
                {"has_group", s.has_group},
                {"transform", transform_tree(s.transform)},
                {"effective_transform", transform_tree(s.effective_transform)},
                {"children", children}};
}

Json relationships_tree(const std::vector<RelationshipSummary>& relationships) {
    Json list = Json::array();
    for (const auto& r : relationships)
        list.push_back(Json{{"id", r.id},
                            {"relationship_type", r.relationship_type},
                            {"target", r.target},
                            {"target_mode", r.target_mode}});
    return list;
}

// Each relationship list appears as its own array, even when empty.
Json slide_tree(const SlideSummary& slide) {
    Json shapes = Json::array();
    for (const auto& s : slide.shapes) shapes.push_back(shape_tree(s));
    Json tables = Json::array();
    for (const auto& table : slide.tables) tables.push_back(table_tree(table));
    return Json{{"part", slide.part},
                {"texts", slide.texts},
                {"shapes", shapes},
                {"tables", tables},
                {"notes", slide.notes},
                {"relationships", relationships_tree(slide.relationships)},
                {"image_relationships", relationships_tree(slide.image_relationships)},
                {"chart_relationships", relationships_tree(slide.chart_relationships)},
                {"comment_relationships", relationships_tree(slide.comment_relationships)},
                {"media_relationships", relationships_tree(slide.media_relationships)},
                {"ole_relationships", relationships_tree(slide.ole_relationships)},
                {"has_transition", slide.has_transition},
                {"has_timing", slide.has_timing}};
}

// A slide with every member set somewhere: a group whose first child is a
// group again, so children come out in order after a deeper sibling.
SlideSummary full_slide() {
    // The name, text and run strings carry quotes, tabs, line breaks and non-ASCII bytes, and the
    // line breaks include u64_max, so escapes and number limits are tested inside nested records.
    ShapeSummary text = shape("4", "shape");
    text.name = "Title \"1\"";
    text.is_placeholder = true;
    text.placeholder_type = "title";
    text.placeholder_idx = "0";
    text.text = "Caf\xC3\xA9\nline\ttwo";
    text.paragraphs = {"Caf\xC3\xA9", "line\ttwo"};
    text.paragraph_runs = testing::flat<std::string>({{"Caf\xC3\xA9"}, {"line", "\ttwo"}});
    text.paragraph_line_breaks = testing::flat<std::uint64_t>({{}, {1, u64_max}});
    // one run in the first paragraph, two in the second
    text.paragraph_run_formatting = {{{true, std::nullopt, false, 1800, "Arial"},
                                      {false, true, std::nullopt, i64_min, std::nullopt},
                                      {std::nullopt, false, true, std::nullopt, "\xE6\xA5\xB7"}},
                                     {1, 3}};
    text.relationship_ids = {"rId2", "rId3"};
    text.transform = transform(i64_max - 3);
    text.effective_transform = transform(-7);

    ShapeSummary frame = shape("5", "graphic_frame");
    // Two tables: one with two rows of unequal length, one cell an empty string, and one with no
    // rows and zero counts.
    frame.tables = {{{{"a", ""}, {"b"}}, 2, 2}, {{}, 0, 0}};
    frame.has_chart = true;
    frame.has_picture = true;

    ShapeSummary inner = shape("3", "group");
    inner.has_group = true;
    inner.children.push_back(std::move(text));
    ShapeSummary outer = shape("2", "group");
    outer.has_group = true;
    outer.transform = transform(10);
    outer.children.push_back(std::move(inner));
    outer.children.push_back(std::move(frame));
    outer.children.push_back(shape("6", "picture"));

    SlideSummary slide;
    slide.part = "ppt/slides/slide1.xml";
    slide.texts = {"Caf\xC3\xA9", "a\\b"};
    slide.shapes.push_back(std::move(outer));
    // A default shape beside the group puts every member at its empty value.
    slide.shapes.push_back(ShapeSummary{});
    slide.tables = {{{{"x"}}, 1, 1}};
    slide.notes = {"note"};
    // The hyperlink target holds quotes that must be escaped, and the second relationship sets the
    // target mode that the first leaves absent.
    slide.relationships = {{"rId1", "http://t/slideLayout", "../slideLayouts/slideLayout1.xml", std::nullopt},
                           {"rId9", "http://t/hyperlink", "http://example.com/?a=1&b=\"2\"", "External"}};
    slide.image_relationships = {{"rId2", "http://t/image", "../media/image1.png", std::nullopt}};
    slide.media_relationships = {{"rId4", "http://t/media", "file:///m.mp4", "External"}};
    slide.has_transition = true;
    return slide;
}

TEST(SummaryJsonTextTest, SlideIsWrittenAsItsValueTreeIsDumped) {
    SlideSummary slide = full_slide();
    // Slide, presentation and single shape each have a to_json_text whose text must equal dump(2)
    // of the tree built for it.
    JsonText text = to_json_text(slide);
    ASSERT_FALSE(text.error) << *text.error;
    EXPECT_EQ(text.text, slide_tree(slide).dump(2));

    // A presentation holds path, slide_count, slides and has_vba; a default slide follows the full
    // one.
    PresentationSummary presentation{"/decks/a.pptx", 2, {slide, SlideSummary{}}, true};
    Json slides = Json::array({slide_tree(slide), slide_tree(SlideSummary{})});
    Json expected{{"path", "/decks/a.pptx"}, {"slide_count", 2}, {"slides", slides}, {"has_vba", true}};
    EXPECT_EQ(to_json_text(presentation).text, expected.dump(2));
    EXPECT_EQ(to_json_text(slide.shapes[0]).text, shape_tree(slide.shapes[0]).dump(2));
}

std::vector<JsonText> slide_texts_apart(const std::vector<SlideSummary>& slides) {
    std::vector<JsonText> texts;
    // a small reservation, so that the text must grow
    for (const SlideSummary& slide : slides) texts.push_back(slide_json_text_in_presentation(slide, 16));
    return texts;
}

TEST(SummaryJsonTextTest, SlidesWrittenApartMakeTheSameText) {
    PresentationSummary presentation{"/decks/a.pptx", 3, {full_slide(), SlideSummary{}, full_slide()}, false};
    const JsonText whole = to_json_text(presentation);
    ASSERT_FALSE(whole.error) << *whole.error;
    // Given slide texts made apart, to_json_text must splice them into the very text it writes for
    // the whole presentation, and an empty list must match for a presentation without slides.
    EXPECT_EQ(to_json_text(presentation, slide_texts_apart(presentation.slides)).text, whole.text);

    PresentationSummary empty{"/decks/none.pptx", 0, {}, true};
    EXPECT_EQ(to_json_text(empty, {}).text, to_json_text(empty).text);
}

// Records and texts made apart, alternately, as a caller without workers and
// one with them would give them; small reservations, so the text must grow.
JsonText written_slide_by_slide(const PresentationSummary& presentation) {
    // Even indexes pass a record for the writer to write itself, and odd ones a text written
    // beforehand: of four slides, 0 and 2 go as records, 1 and 3 as texts.
    PresentationJsonWriter writer(presentation, 0);
    for (std::size_t i = 0; i < presentation.slides.size(); ++i) {
        if (i % 2 == 0)
            writer.add(presentation.slides[i], 8);
        else
            writer.add(slide_json_text_in_presentation(presentation.slides[i], 8));
    }
    return std::move(writer).finish();
}

TEST(SummaryJsonTextTest, SlidesWrittenOneByOneMakeTheSameText) {
    PresentationSummary presentation{"/decks/a.pptx", 4, {full_slide(), SlideSummary{}, full_slide(), full_slide()},
                                     true};
    const JsonText whole = to_json_text(presentation);
    ASSERT_FALSE(whole.error) << *whole.error;
    EXPECT_EQ(written_slide_by_slide(presentation).text, whole.text);
    PresentationSummary empty{"/decks/none.pptx", 0, {}, false};
    EXPECT_EQ(written_slide_by_slide(empty).text, to_json_text(empty).text);
}

TEST(SummaryJsonTextTest, FirstErrorInTextOrderWinsWhenSlidesAreWrittenApart) {
    auto slide_with_text = [](std::string text) {
        SlideSummary slide = full_slide();
        slide.texts.push_back(std::move(text));
        return slide;
    };
    struct Case {
        std::string path;
        std::vector<std::string> slide_texts;
        std::string error;
    };
    // In text order the path precedes the slides, and each slide its successors. So the bad path's
    // 0xFF at index 7 ("/tmp/ab" is seven bytes) beats the cut slide text. With a clean path, the
    // cut "x\xC3" of the second slide beats the third's 0xFF. With the order swapped, the first
    // slide's 0xFF at index 2 wins.
    const std::vector<Case> cases = {
        {"/tmp/ab\xFF.pptx", {"x\xC3"}, "[json.exception.type_error.316] invalid UTF-8 byte at index 7: 0xFF"},
        {"/ok.pptx", {"fine", "x\xC3", "ab\xFF"}, "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xC3"},
        {"/ok.pptx", {"ab\xFF", "x\xC3"}, "[json.exception.type_error.316] invalid UTF-8 byte at index 2: 0xFF"},
    };
    for (const Case& c : cases) {
        PresentationSummary presentation{c.path, c.slide_texts.size(), {}, false};
        for (const std::string& text : c.slide_texts) presentation.slides.push_back(slide_with_text(text));
        const JsonText apart = to_json_text(presentation, slide_texts_apart(presentation.slides));
        // Written apart, as a whole and slide by slide, the same first error must come out, each
        // time with no text.
        EXPECT_EQ(apart.error, c.error) << c.path;
        EXPECT_EQ(apart.text, "");
        EXPECT_EQ(to_json_text(presentation).error, c.error);
        EXPECT_EQ(written_slide_by_slide(presentation).error, c.error);
    }
}

// A small thread stack: a writer that recursed once per level would overrun
// it long before the innermost shape.
constexpr std::size_t small_stack = 16 * 1024;

// Carries the shape in and the result out through the thread's single void pointer argument.
struct WriteJob {
    const ShapeSummary* shape;
    JsonText result;
};

void* write_in_thread(void* job) {
    auto* write = static_cast<WriteJob*>(job);
    // Runs on the small-stack thread; the test reads the result only after pthread_join.
    write->result = to_json_text(*write->shape);
    return nullptr;
}

TEST(SummaryJsonTextTest, NestedGroupsAreWrittenWithoutCallStack) {
    // the text grows with the square of the depth, by its indentation
    constexpr int depth = 1000;
    ShapeSummary root = shape("1", "shape");
    root.text = "core";
    // Each pass wraps the current root in a new group, so ids 2 to 1001 go outward and the
    // outermost group is 1001.
    for (int i = 0; i < depth; ++i) {
        ShapeSummary group = shape(std::to_string(i + 2), "group");
        group.children.push_back(std::move(root));
        root = std::move(group);
    }

    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, small_stack), 0);
    WriteJob job{&root, {}};
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, write_in_thread, &job), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);

    const JsonText& text = job.result;
    ASSERT_FALSE(text.error) << *text.error;
    // members of the innermost shape sit two spaces in, four more per level
    std::string innermost = "\n" + std::string(2 + 4 * depth, ' ') + "\"text\": \"core\",\n";
    EXPECT_NE(text.text.find(innermost), std::string::npos);
    // Parsing and dumping again must give back the exact text, which checks the indentation at
    // every level, not only the innermost.
    Json parsed = Json::parse(text.text);
    EXPECT_EQ(parsed.dump(2), text.text);
    const Json* level = &parsed;
    for (int i = 0; i < depth; ++i) {
        // Ids fall from the outside in: i = 0 expects 1001, i = 999 expects 2.
        ASSERT_EQ(level->at("id"), std::to_string(depth + 1 - i));
        ASSERT_EQ(level->at("children").size(), 1u);
        level = &level->at("children")[0];
    }
    EXPECT_EQ(level->at("kind"), "shape");
    EXPECT_EQ(level->at("children"), Json::array());
}

TEST(SummaryJsonTextTest, TextThatIsNotUtf8GivesTheWriterError) {
    PresentationSummary presentation{"/tmp/ab\xFF.pptx", 0, {}, false};
    JsonText bad_path = to_json_text(presentation);
    // 0xFF sits at index 7 of the path, after the seven bytes of "/tmp/ab".
    EXPECT_EQ(bad_path.error, "[json.exception.type_error.316] invalid UTF-8 byte at index 7: 0xFF");
    EXPECT_EQ(bad_path.text, "");

    SlideSummary slide = full_slide();
    // the second run of the second paragraph
    slide.shapes[0].children[0].children[0].paragraph_run_formatting.items[2].font_name = "\xE6\xA5";
    JsonText cut_name = to_json_text(slide);
    // A string ending inside a character is reported as incomplete, naming its last byte.
    EXPECT_EQ(cut_name.error, "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0xA5");
    EXPECT_EQ(cut_name.text, "");
}

}  // namespace
}  // namespace zandrel
