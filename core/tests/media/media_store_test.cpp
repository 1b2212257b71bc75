/*
 * Tests find_identical_image, which looks through an archive's media parts for one whose bytes
 * equal a source file, and source_crc32, which checksums a source file. Before each test the
 * fixture writes a 3000-byte generated image. On every call, find_in rebuilds the archive from raw
 * entries, reopens it with the image as source and runs the search. The cases fix which entry
 * names are candidates and that directory order decides between matches. They also show that equal
 * size and CRC-32 only filter entries before a byte comparison, and that neither an entry nor the
 * source file is read before those cheap checks pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "media_store.hpp"
#include "source_file.hpp"
#include "zip_test_support.hpp"

namespace zandrel {
namespace {

using namespace testing;

// Each byte comes from the seed and the index, wrapped through char, so seeds 'a' and 'b' give
// different contents of equal length; for i = 7 the byte is seed + 217 + 1.
std::string image_bytes(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 31 + i / 7);
    return bytes;
}

// Four bytes that, appended to `prefix`, give the CRC-32 `target`: the
// register is run backwards from the final value through the table.
std::string crc_forcing_suffix(std::string_view prefix, std::uint32_t target) {
    // The byte table of the reflected CRC-32 polynomial 0xEDB88320; it must be the CRC-32 that
    // crc32_of computes, or the twin's CRC assertion below fails.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    // A finished CRC is the register complemented, so the backward run starts from ~target.
    std::uint32_t reg = ~target;
    for (int step = 0; step < 4; ++step) {
        std::uint32_t index = 0;
        while (table[index] >> 24 != reg >> 24) ++index;
        // Undoes one forward step reg' = (reg >> 8) ^ table[(reg ^ byte) & 0xFF]: the shift back
        // restores the upper 24 bits and the index fills the low byte, which still carries the
        // suffix byte xored in.
        reg = ((reg ^ table[index]) << 8) | index;
    }
    // After four steps reg is the register before the suffix xored with the four suffix bytes;
    // xoring out the register left by the prefix, ~crc32_of(prefix), leaves those bytes, the
    // lowest being the first one consumed.
    const std::uint32_t forced = reg ^ ~crc32_of(prefix);
    std::string suffix;
    zip_format::append_u32(suffix, forced);
    return suffix;
}

// Deflate data that no decoder accepts, under honest-looking header fields.
RawEntry corrupt_entry(std::string name, std::uint64_t size, std::uint32_t crc) {
    // The header fields are set apart from the six payload bytes so a test can make the size and
    // CRC filters pass or fail at will; compressed_size matches the payload's six bytes.
    RawEntry entry{std::move(name), std::string("\xff\xff\xff\xff\xff\xff", 6), zip_method_deflate};
    entry.crc = crc;
    entry.compressed_size = 6;
    entry.uncompressed_size = size;
    return entry;
}

class MediaStoreTest : public ::testing::Test {
protected:
    // Each test starts from the same image on disk, which every SourceFile below opens.
    void SetUp() override { write_file(image_path, image); }

    // Returns the search result itself so a test can check both an error and a found name; archive
    // and source failures are only non-fatal expectations.
    Result<std::optional<std::string>> find_in(const std::vector<RawEntry>& entries,
                                               std::string_view extension = "png") {
        // replace_file lets one test call find_in several times with different entry lists on the
        // same path.
        replace_file(archive_path, raw_archive(entries));
        auto archive = ZipReader::open(archive_path);
        EXPECT_TRUE(archive.ok()) << archive.error().display();
        auto source = SourceFile::open(image_path);
        EXPECT_TRUE(source.ok());
        return find_identical_image(*archive, *source, extension);
    }

    TempDir dir;
    // Members initialise in declaration order, so dir must come before the two paths that dir.file
    // derives from it.
    std::string image = image_bytes(3000, 'a');
    std::string image_path = dir.file("photo.png");
    std::string archive_path = dir.file("in.pptx");
};

TEST_F(MediaStoreTest, OnlyNumberedImagePartsOfTheExtensionAreCandidates) {
    struct Case {
        std::string name;
        bool candidate;
    };
    // Each case builds an archive holding just that name with the exact image bytes, so only the
    // name decides: names directly under ppt/media/ that start with "image" and end in ".png" of
    // the same case count, numbered or not.
    const std::vector<Case> cases = {
        {"ppt/media/image7.png", true},         {"ppt/media/image.png", true},
        {"ppt/media/image_large.png", true},    {"ppt/media/picture7.png", false},
        {"ppt/media/image7.jpg", false},        {"ppt/media/image7.PNG", false},
        {"ppt/media/image7.png.bak", false},    {"ppt/media/image7png", false},
        {"ppt/media/sub/image7.png", false},    {"xppt/media/image7.png", false},
        {"ppt/slides/media/image7.png", false}, {"PPT/media/image7.png", false},
    };
    for (const Case& c : cases) {
        auto found = find_in({stored_entry(c.name, image)});
        ASSERT_TRUE(found.ok()) << found.error().display();
        EXPECT_EQ(found->has_value(), c.candidate) << c.name;
    }
}

TEST_F(MediaStoreTest, TheFirstIdenticalImageInDirectoryOrderIsFound) {
    // picture1 has the wrong stem, image1.jpg the wrong extension for png and image2 other bytes;
    // image9, deflated, is the first true match and wins over image3 despite its higher number.
    const std::vector<RawEntry> entries = {
        stored_entry("ppt/media/picture1.png", image),
        stored_entry("ppt/media/image1.jpg", image),
        stored_entry("ppt/media/image2.png", image_bytes(3000, 'b')),
        deflated_entry("ppt/media/image9.png", image),
        stored_entry("ppt/media/image3.png", image),
    };
    EXPECT_EQ(find_in(entries).value(), "ppt/media/image9.png");
    // The same list searched for jpg yields the jpg entry, and for gif nothing.
    EXPECT_EQ(find_in(entries, "jpg").value(), "ppt/media/image1.jpg");
    EXPECT_EQ(find_in(entries, "gif").value(), std::nullopt);
}

TEST_F(MediaStoreTest, EqualSizeAndCrcWithOtherBytesIsNoMatch) {
    // 2996 bytes plus a 4-byte forced suffix give 3000 bytes with the image's CRC but other
    // content.
    std::string twin = image_bytes(image.size() - 4, 'z');
    twin += crc_forcing_suffix(twin, crc32_of(image));
    ASSERT_EQ(twin.size(), image.size());
    ASSERT_EQ(crc32_of(twin), crc32_of(image));
    ASSERT_NE(twin, image);
    // The twin passes both filters but fails the byte comparison; with a true match after it, the
    // search goes on to that match.
    EXPECT_EQ(find_in({deflated_entry("ppt/media/image1.png", twin)}).value(), std::nullopt);
    EXPECT_EQ(find_in({deflated_entry("ppt/media/image1.png", twin), stored_entry("ppt/media/image2.png", image)})
                  .value(),
              "ppt/media/image2.png");
}

TEST_F(MediaStoreTest, OnlyEntriesOfEqualSizeAndCrcAreInflated) {
    const std::uint32_t crc = crc32_of(image);
    // other size, or same size and other CRC: never read, so never a failure
    auto skipped = find_in({corrupt_entry("ppt/media/image1.png", image.size() + 1, crc),
                            corrupt_entry("ppt/media/image2.png", image.size(), crc ^ 1),
                            stored_entry("ppt/media/image3.png", image)});
    // Either corrupt entry would fail to inflate, so success here shows that neither was inflated.
    ASSERT_TRUE(skipped.ok()) << skipped.error().display();
    EXPECT_EQ(*skipped, "ppt/media/image3.png");
    // equal in both: inflated, and its damage reported
    auto read = find_in({corrupt_entry("ppt/media/image1.png", image.size(), crc),
                         stored_entry("ppt/media/image3.png", image)});
    // The matching entry's damage ends the search with an error, even though image3 after it would
    // match.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().display(), "io error: invalid deflate data in entry ppt/media/image1.png");
}

TEST_F(MediaStoreTest, TheFileIsReadOnlyOnceAnEntryOfItsSizeShowsUp) {
    // The only entry is 10 bytes while the source was 3000 bytes when opened, so the search has no
    // reason to read the file.
    replace_file(archive_path, raw_archive({stored_entry("ppt/media/image1.png", image_bytes(10, 'q'))}));
    auto archive = ZipReader::open(archive_path);
    auto source = SourceFile::open(image_path);
    ASSERT_TRUE(archive.ok() && source.ok());
    std::filesystem::resize_file(image_path, 10);  // any read of it now fails
    auto found = find_identical_image(*archive, *source, "png");
    ASSERT_TRUE(found.ok()) << found.error().display();
    // nullopt with no error shows the shrunken file was never read.
    EXPECT_EQ(*found, std::nullopt);

    // A 3000-byte entry now matches the size seen at open, so the file is read and its changed
    // length reported.
    replace_file(archive_path, raw_archive({stored_entry("ppt/media/image1.png", image)}));
    archive = ZipReader::open(archive_path);
    ASSERT_TRUE(archive.ok());
    found = find_identical_image(*archive, *source, "png");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error().display(), "io error: " + image_path + " changed while it was read");
}

TEST(MediaStore, SourceCrcCoversTheWholeFile) {
    TempDir dir;
    // (2 << 20) + 3 = 2097155 bytes, past 2 MiB with a 3-byte tail, so a checksum that stopped
    // after one block or dropped the tail would differ.
    const std::string content = image_bytes((2 << 20) + 3, 'c');
    write_file(dir.file("clip.mp4"), content);
    auto source = SourceFile::open(dir.file("clip.mp4"));
    ASSERT_TRUE(source.ok());
    EXPECT_EQ(source_crc32(*source).value(), crc32_of(content));
    // An empty source gives 0, the CRC-32 of no bytes.
    EXPECT_EQ(source_crc32(SourceFile::from_static_bytes("")).value(), 0u);
    // Shrinking the opened file to 5 bytes makes the next checksum fail rather than cover only
    // what is left.
    std::filesystem::resize_file(dir.file("clip.mp4"), 5);
    EXPECT_EQ(source_crc32(*source).error().display(),
              "io error: " + dir.file("clip.mp4") + " changed while it was read");
}

}  // namespace
}  // namespace zandrel
