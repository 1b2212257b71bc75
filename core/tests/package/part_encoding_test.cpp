/*
 * Tests the decoding of package parts. part_bytes_as_utf8 converts UTF-16 that starts with a
 * byte-order mark into UTF-8 and rewrites the encoding in a leading XML declaration; any other
 * bytes pass unchanged. decode_part_text does the same, but also rejects results that are not
 * valid UTF-8. Both report the same error for broken UTF-16. The last test checks that
 * read_archive_text applies this conversion while read_archive_bytes returns the stored bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package_reader.hpp"
#include "part_encoding.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using namespace testing;

// Code units to bytes in the given order, byte-order mark first.
std::string utf16_bytes(const std::u16string& units, bool little_endian) {
    // The mark is written in the chosen byte order, which is how the decoder tells the two orders
    // apart.
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : units) {
        // For example, unit 0x00FC gives high 0x00 and low 0xFC, appended as low, high for
        // little-endian.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

struct TranscodeCase {
    std::u16string units;
    std::string utf8;
};

TEST(PartEncoding, Utf16PartsBecomeUtf8InEitherByteOrder) {
    // Only an encoding pseudo-attribute inside a leading XML declaration is rewritten to UTF-8.
    // Quote style, spacing and case do not matter, and attributes of elements or other processing
    // instructions stay as they are.
    const std::vector<TranscodeCase> cases = {
        {u"", ""},
        {u"<a>x</a>", "<a>x</a>"},
        // two-, three- and four-byte UTF-8, the last from a surrogate pair
        {u"<t>\u00FC\u2603\U0001D11E\uFFFD</t>", "<t>\xC3\xBC\xE2\x98\x83\xF0\x9D\x84\x9E\xEF\xBF\xBD</t>"},
        {u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?><a/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>"},
        {u"<?xml version='1.0' encoding = 'utf-16'?>\n<a/>", "<?xml version='1.0' encoding = 'UTF-8'?>\n<a/>"},
        {u"<?xml\tversion=\"1.0\"\tencoding=\"UTF-16LE\"?><a/>", "<?xml\tversion=\"1.0\"\tencoding=\"UTF-8\"?><a/>"},
        // no declaration, or one without an encoding: nothing to change
        {u"<?xml version=\"1.0\"?><a encoding=\"UTF-16\"/>", "<?xml version=\"1.0\"?><a encoding=\"UTF-16\"/>"},
        {u"<a encoding=\"UTF-16\"/>", "<a encoding=\"UTF-16\"/>"},
        {u"<?xml-stylesheet encoding=\"UTF-16\"?><a/>", "<?xml-stylesheet encoding=\"UTF-16\"?><a/>"},
    };
    // Every case is tried in both byte orders, with both decoders.
    for (bool little_endian : {true, false}) {
        for (const TranscodeCase& item : cases) {
            SCOPED_TRACE(item.utf8 + (little_endian ? " (LE)" : " (BE)"));
            auto text = part_bytes_as_utf8(utf16_bytes(item.units, little_endian));
            ASSERT_TRUE(text.ok()) << text.error().display();
            EXPECT_EQ(*text, item.utf8);
            auto checked = decode_part_text(utf16_bytes(item.units, little_endian));
            ASSERT_TRUE(checked.ok()) << checked.error().display();
            EXPECT_EQ(*checked, item.utf8);
        }
    }
}

TEST(PartEncoding, InvalidUtf16IsAnIoError) {
    // Odd byte counts and unpaired surrogates, placed at the end, before a letter, doubled, or low
    // without a high.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"odd length", utf16_bytes(u"<a/>", true) + "<"},
        {"mark and one byte", "\xFF\xFE<"},
        {"high surrogate at the end", utf16_bytes(u"<a>\xD834", true)},
        {"high surrogate before a letter", utf16_bytes(u"<a>\xD834x</a>", true)},
        {"two high surrogates", utf16_bytes(u"<a>\xD834\xD834\xDD1E</a>", false)},
        {"low surrogate alone", utf16_bytes(u"<a>\xDD1E</a>", false)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Both decoders must reject the input with the same message.
        for (auto decode : {part_bytes_as_utf8, decode_part_text}) {
            auto text = decode(bytes);
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.error().display(), "io error: stream did not contain valid UTF-16");
        }
    }
}

TEST(PartEncoding, OtherPartsPassUnchangedAndOnlyTheStrictDecodeChecksThem) {
    const std::vector<std::string> passed = {
        "", "<a/>", "\xEF\xBB\xBF<a>\xC3\xBC</a>", "\xFF", "<a>\xFF\xFE</a>",
        // a lone 0xFE or 0xFF first byte is no byte-order mark
        "\xFE<a/>",
    };
    for (const std::string& bytes : passed) {
        SCOPED_TRACE(bytes);
        auto text = part_bytes_as_utf8(bytes);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(*text, bytes);
        auto checked = decode_part_text(bytes);
        // The strict decoder accepts exactly what is_valid_utf8 accepts.
        if (is_valid_utf8(bytes)) {
            ASSERT_TRUE(checked.ok());
            EXPECT_EQ(*checked, bytes);
        } else {
            ASSERT_FALSE(checked.ok());
            EXPECT_EQ(checked.error().display(), "io error: stream did not contain valid UTF-8");
        }
    }
}

TEST(PartEncoding, ReadArchiveTextTranscodesWhileTheBytesStayRaw) {
    TempDir temp;
    const std::string layout = utf16_bytes(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><p:sldLayout/>", false);
    write_test_archive(temp.file("deck.pptx"), {{"ppt/slideLayouts/slideLayout1.xml", layout},
                                                 {"ppt/slides/slide1.xml", "\xFF\xFE<"}});
    auto archive = open_package(temp.file("deck.pptx"));
    ASSERT_TRUE(archive.ok()) << archive.error().display();
    auto text = read_archive_text(*archive, "ppt/slideLayouts/slideLayout1.xml");
    ASSERT_TRUE(text.ok()) << text.error().display();
    EXPECT_EQ(*text, std::optional<std::string>("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sldLayout/>"));
    auto bytes = read_archive_bytes(*archive, "ppt/slideLayouts/slideLayout1.xml");
    ASSERT_TRUE(bytes.ok()) << bytes.error().display();
    // The raw read returns the big-endian UTF-16 bytes exactly as stored.
    EXPECT_EQ(*bytes, std::optional<std::string>(layout));
    auto broken = read_archive_text(*archive, "ppt/slides/slide1.xml");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().display(), "io error: stream did not contain valid UTF-16");
}

}  // namespace
}  // namespace zandrel
