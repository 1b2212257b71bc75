/*
 * Exercises the media helpers for image formats. sniff_image_format maps the leading bytes of a
 * buffer to an extension and a content type. media_part_method chooses whether a part is stored or
 * deflated from its extension and size. builtin_poster_png returns a PNG that one test walks chunk
 * by chunk. Most tests drive a helper from a table of cases and tag each failure with the case.
 * The corpus test, gated by ZANDREL_REQUIRE_CORPUS, reads the head of each picture part in real
 * decks through ZipReader and checks that the sniffed format matches the part's extension.
 */
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <optional>
#include <string>
#include <vector>

#include "media_formats.hpp"
#include "test_support.hpp"
#include "zip_checksum.hpp"
#include "zip_format.hpp"
#include "zip_reader.hpp"

namespace zandrel {
namespace {

// Builds a head from explicit byte values, so zero and high bytes need no escapes and zeros are
// kept. A literal converted to std::string through const char* stops at its first zero byte.
std::string bytes(std::initializer_list<unsigned char> values) { return std::string(values.begin(), values.end()); }

// Returns head with value written over the four bytes at offset, in the byte order
// zip_format::append_u32 uses. For example, with_u32_at("BM", 14, 40) gives 18 bytes: "BM", twelve
// zero bytes, then the four bytes of 40.
std::string with_u32_at(std::string head, std::size_t offset, std::uint32_t value) {
    // Resizes only when the head is too short, so bytes already set elsewhere survive. This lets
    // calls be nested to set two fields, as the emf cases do.
    if (head.size() < offset + 4) head.resize(offset + 4, '\0');
    std::string le;
    zip_format::append_u32(le, value);
    return head.replace(offset, 4, le);
}

// Each format's positive case sits beside near misses: a damaged signature, a head cut short, or
// text that happens to share the first bytes. Together they pin down how much of each signature
// the sniffer checks.
TEST(MediaFormats, SniffsEachFormatFromItsLeadingBytes) {
    // A byte order mark, leading whitespace, an XML declaration, a comment that contains <svg>, a
    // processing instruction and a DOCTYPE. The sniffer has to pass over all of these before it
    // reaches the root element.
    const std::string svg_prolog =
        "\xEF\xBB\xBF\n  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand <svg> -->\n"
        "<?xml-stylesheet href=\"a.css\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    struct Case {
        std::string what;
        std::string head;
        std::optional<std::string> extension;  // none: not an image we know
    };
    // The tiff heads pass an explicit length so that their zero bytes survive. In the last
    // svg-negative case, the comment is padded with image_sniff_length dashes, which pushes <svg>
    // past the window the sniffer reads. That case must therefore fail even though the markup is
    // valid.
    const std::vector<Case> cases = {
        {"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", "png"},
        {"png without its line ends", "\x89PNG\n\x1A\n", std::nullopt},
        {"jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}), "jpg"},
        {"jpeg marker alone", bytes({0xFF, 0xD8}), std::nullopt},
        {"gif87a", "GIF87a\x01\0", "gif"},
        {"gif89a", "GIF89a", "gif"},
        {"gif of no version", "GIF88a", std::nullopt},
        {"bmp", with_u32_at("BM", 14, 40), "bmp"},
        {"bmp with a core header", with_u32_at("BM", 14, 12), "bmp"},
        {"text starting BM", "BMW drivers and their cars", std::nullopt},
        {"bmp cut short", "BM\0\0\0\0", std::nullopt},
        {"tiff little-endian", std::string("II*\0\x08\0\0\0", 8), "tiff"},
        {"tiff big-endian", std::string("MM\0*\0\0\0\x08", 8), "tiff"},
        {"tiff of no order", std::string("IM*\0", 4), std::nullopt},
        {"emf", with_u32_at(with_u32_at("", 0, 1), 40, 0x464D4520), "emf"},
        {"emf without signature", with_u32_at(with_u32_at("", 0, 1), 40, 0x464D4521), std::nullopt},
        {"emf signature, other record", with_u32_at(with_u32_at("", 0, 2), 40, 0x464D4520), std::nullopt},
        {"placeable wmf", bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0}), "wmf"},
        {"wmf in memory, version 3", bytes({1, 0, 9, 0, 0, 3, 0x10, 0}), "wmf"},
        {"wmf on disk, version 1", bytes({2, 0, 9, 0, 0, 1}), "wmf"},
        {"wmf of an odd header size", bytes({1, 0, 8, 0, 0, 3}), std::nullopt},
        {"wmf of an odd version", bytes({1, 0, 9, 0, 0, 2}), std::nullopt},
        {"bare svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "svg"},
        {"svg closed at once", "<svg/>", "svg"},
        {"svg after its prolog", svg_prolog + "<svg\n width=\"1\">", "svg"},
        {"doctype with an internal subset", "<!DOCTYPE svg [<!ENTITY e \"x\">]><svg>", "svg"},
        {"another root", svg_prolog + "<html><svg>", std::nullopt},
        {"a longer element name", "<svgx>", std::nullopt},
        {"svg prefix cut short", "<svg", std::nullopt},
        {"unterminated comment", "<!-- <svg>", std::nullopt},
        {"unterminated declaration", "<?xml version=\"1.0\" <svg>", std::nullopt},
        {"svg past the bytes looked at", "<!--" + std::string(image_sniff_length, '-') + "--><svg>", std::nullopt},
        {"text", "hello", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    // Presence is asserted first, so the extension is compared only when both sides hold a value.
    // An ASSERT failure ends the whole test at the first bad case.
    for (const Case& c : cases) {
        const std::optional<ImageFormat> format = sniff_image_format(c.head);
        ASSERT_EQ(format.has_value(), c.extension.has_value()) << c.what;
        if (format) EXPECT_EQ(format->extension, *c.extension) << c.what;
    }
}

// heads[i] is paired with expected[i] by position, so the two lists must keep the same order and
// length.
TEST(MediaFormats, EachFormatHasItsContentType) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"png", "image/png"},   {"jpg", "image/jpeg"},   {"gif", "image/gif"},   {"bmp", "image/bmp"},
        {"tiff", "image/tiff"}, {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"svg", "image/svg+xml"},
    };
    const std::vector<std::string> heads = {
        "\x89PNG\r\n\x1A\n", bytes({0xFF, 0xD8, 0xFF}), "GIF89a",
        with_u32_at("BM", 14, 124), std::string("MM\0*", 4), with_u32_at(with_u32_at("", 0, 1), 40, 0x464D4520),
        bytes({0xD7, 0xCD, 0xC6, 0x9A}), "<svg>",
    };
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const auto format = sniff_image_format(heads[i]);
        ASSERT_TRUE(format.has_value()) << expected[i].first;
        EXPECT_EQ(format->extension, expected[i].first);
        EXPECT_EQ(format->content_type, expected[i].second);
    }
}

// Compressed image formats, video, audio and zip-based files are stored at any size. Other
// extensions, including an empty one, are deflated up to max_deflated_media_size inclusive and
// stored above it. PNG and png give the same result. The 2^33 case is a size that does not fit in
// 32 bits.
TEST(MediaFormats, CompressedFormatsAndLargeFilesAreStored) {
    struct Case {
        std::string extension;
        std::uint64_t size;
        std::uint16_t method;
    };
    const std::vector<Case> cases = {
        {"png", 100, zip_method_stored},       {"PNG", 100, zip_method_stored},
        {"jpg", 100, zip_method_stored},       {"jpeg", 100, zip_method_stored},
        {"gif", 100, zip_method_stored},       {"mp4", 10, zip_method_stored},
        {"mov", 10, zip_method_stored},        {"wmv", 10, zip_method_stored},
        {"mp3", 10, zip_method_stored},        {"xlsx", 10, zip_method_stored},
        {"docx", 10, zip_method_stored},       {"zip", 10, zip_method_stored},
        {"bmp", 100, zip_method_deflate},      {"tiff", 100, zip_method_deflate},
        {"emf", 100, zip_method_deflate},      {"svg", 100, zip_method_deflate},
        {"bin", 100, zip_method_deflate},      {"avi", 100, zip_method_deflate},
        {"wav", 100, zip_method_deflate},      {"", 0, zip_method_deflate},
        {"bin", max_deflated_media_size, zip_method_deflate},
        {"bin", max_deflated_media_size + 1, zip_method_stored},
        {"avi", std::uint64_t{1} << 33, zip_method_stored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(media_part_method(c.extension, c.size), c.method) << c.extension << " " << c.size;
}

// Decodes the built-in PNG chunk by chunk: every CRC, the header of a 1x1
// RGBA image, and pixel data of exactly one filtered row.
TEST(MediaFormats, BuiltinPosterIsAOnePixelRgbaPng) {
    const std::string_view png = builtin_poster_png();
    ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1A\n"));
    std::vector<std::string> types;
    std::string pixels;
    // Chunks begin after the 8-byte PNG signature. Each chunk is a 4-byte big-endian length, a
    // 4-byte type, length bytes of data and a 4-byte CRC, so it spans 12 + length bytes.
    std::size_t at = 8;
    // The loop runs while at least an empty chunk still fits. The ASSERT below stops a declared
    // length that would run past the end of the buffer.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = (std::uint32_t{static_cast<unsigned char>(png[at])} << 24) |
                                     (static_cast<unsigned char>(png[at + 1]) << 16) |
                                     (static_cast<unsigned char>(png[at + 2]) << 8) |
                                     static_cast<unsigned char>(png[at + 3]);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string_view type_and_data = png.substr(at + 4, 4 + length);
        const std::string_view stored_crc = png.substr(at + 8 + length, 4);
        // The CRC covers the type and data but not the length field. PNG stores it big-endian, so
        // it is compared with the four bytes built high byte first.
        const std::uint32_t crc = crc32_update(0, type_and_data);
        EXPECT_EQ(stored_crc, bytes({static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
                                     static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)}))
            << type_and_data.substr(0, 4);
        const std::string type(type_and_data.substr(0, 4));
        const std::string_view data = type_and_data.substr(4);
        types.push_back(type);
        // IHDR data is width 1 and height 1 as big-endian words, bit depth 8, colour type 6
        // (RGBA), then zero compression, filter and interlace methods.
        if (type == "IHDR") EXPECT_EQ(data, bytes({0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
        // IDAT data is concatenated because a PNG may split its zlib stream across several IDAT
        // chunks.
        if (type == "IDAT") pixels += data;
        at += 12 + length;
    }
    // Landing exactly on the end shows there are no trailing bytes after IEND.
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    // The buffer is larger than the 5 bytes expected. Because a pointer for the actual size is
    // passed, libdeflate accepts shorter output and reports its length in row_size.
    std::string row(16, '\0');
    std::size_t row_size = 0;
    const auto result = libdeflate_zlib_decompress(decompressor, pixels.data(), pixels.size(), row.data(),
                                                   row.size(), &row_size);
    libdeflate_free_decompressor(decompressor);
    ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
    EXPECT_EQ(row_size, 5u);  // filter byte and one RGBA pixel
    // Filter type 0 means the row's bytes are stored unfiltered.
    EXPECT_EQ(row[0], '\0');
    EXPECT_EQ(sniff_image_format(png)->extension, "png");
}

// Real decks as the oracle: every picture part of the corpus sniffs as the
// format its extension names, except the parts some producers blank out
// (their leading bytes all zero).
TEST(MediaFormatsCorpus, PicturePartsSniffAsTheirExtensionSays) {
    ZANDREL_REQUIRE_CORPUS();
    const std::vector<std::pair<std::string, std::string>> extensions = {
        {".png", "png"}, {".jpg", "jpg"}, {".jpeg", "jpg"}, {".gif", "gif"}, {".bmp", "bmp"},
        {".tif", "tiff"}, {".tiff", "tiff"}, {".emf", "emf"}, {".wmf", "wmf"}, {".svg", "svg"},
    };
    // Counts the parts actually checked. The final bound then fails if the filters below skip
    // nearly everything.
    std::size_t sniffed = 0;
    for (const auto& deck : testing::valid_corpus_decks()) {
        auto reader = ZipReader::open(deck.string());
        if (!reader) continue;
        for (std::size_t i = 0; i < reader->entry_count(); ++i) {
            const std::string& name = reader->entry(i).name;
            const auto known =
                std::ranges::find_if(extensions, [&](const auto& e) { return name.ends_with(e.first); });
            // Only parts under ppt/media/ with a listed extension are checked. ends_with is
            // case-sensitive, so names such as .PNG are not matched. .jpeg and .tif map to the jpg
            // and tiff formats.
            if (!name.starts_with("ppt/media/") || known == extensions.end()) continue;
            auto opened = reader->open_entry(i);
            if (!opened) continue;
            std::string head;
            // Chunks are appended until head reaches image_sniff_length. The last chunk may
            // overshoot that length, and the sniffer receives the whole head.
            const Status read = reader->stream_entry(*opened, [&](std::span<const char> chunk) {
                if (head.size() < image_sniff_length) head.append(chunk.data(), chunk.size());
            });
            // Skips parts that failed to stream or whose first min(size, 16) bytes are all zero.
            // In the all-zero case find_first_not_of returns npos, which is never below the bound.
            // An empty head gives a bound of 0 and is skipped as well.
            if (!read || head.find_first_not_of('\0', 0) >= std::min<std::size_t>(head.size(), 16)) continue;
            const auto format = sniff_image_format(head);
            EXPECT_TRUE(format && format->extension == known->second) << deck.filename() << " " << name;
            ++sniffed;
        }
    }
    EXPECT_GT(sniffed, 300u);
}

}  // namespace
}  // namespace zandrel
