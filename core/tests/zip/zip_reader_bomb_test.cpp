// Entries that inflate to far more than their archive: read whole they are
// refused, streamed they pass in bounded chunks, and an entry that lies about
// its size is stopped at the size it declares.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "deflate_test_support.hpp"
#include "zip_reader.hpp"
#include "zip_test_support.hpp"

namespace zandrel {
namespace {

using namespace testing;

constexpr std::uint64_t mib = 1 << 20;
// 600 MiB of zeros, more than may be held, in about 4 MB
constexpr std::uint64_t bomb_size = 600 * mib;

const std::string& bomb_stream() {
    static const std::string stream = zeros_stream(bomb_size);
    return stream;
}

RawEntry zeros_entry(std::string name, std::uint64_t declared_size) {
    RawEntry entry{std::move(name), bomb_stream(), zip_method_deflate};
    entry.crc = zeros_crc(declared_size);
    entry.compressed_size = entry.data.size();
    entry.uncompressed_size = declared_size;
    return entry;
}

// `size` zeros deflated, with true headers.
RawEntry honest_zeros_entry(std::string name, std::uint64_t size) {
    RawEntry entry{std::move(name), zeros_stream(size), zip_method_deflate};
    entry.crc = zeros_crc(size);
    entry.compressed_size = entry.data.size();
    entry.uncompressed_size = size;
    return entry;
}

struct StreamedEntry {
    std::string error = "success";  // the display text of the failure
    std::uint64_t size = 0;
    std::size_t largest_chunk = 0;
};

StreamedEntry stream_first_entry(const std::string& path, std::optional<std::uint64_t> whole_limit = std::nullopt) {
    StreamedEntry result;
    auto reader = ZipReader::open(path);
    EXPECT_TRUE(reader.ok());
    if (whole_limit) reader->limit_whole_inflation(*whole_limit);
    auto opened = reader->open_entry(0);
    EXPECT_TRUE(opened.ok());
    const Status streamed = reader->stream_entry(*opened, [&](std::span<const char> chunk) {
        result.size += chunk.size();
        result.largest_chunk = std::max(result.largest_chunk, chunk.size());
    });
    if (!streamed) result.error = streamed.error().display();
    return result;
}

std::string read_first_entry(const std::string& path) {
    auto reader = ZipReader::open(path);
    EXPECT_TRUE(reader.ok());
    auto opened = reader->open_entry(0);
    EXPECT_TRUE(opened.ok());
    auto content = reader->read_entry(*opened);
    return content ? "read " + std::to_string(content->size()) + " bytes" : content.error().display();
}

TEST(ZipReaderBomb, HonestBombIsRefusedWholeAndStreamedInChunks) {
    TempDir temp;
    replace_file(temp.file("bomb.zip"), raw_archive({zeros_entry("ppt/slides/slide1.xml", bomb_size)}));
    EXPECT_EQ(read_first_entry(temp.file("bomb.zip")),
              "zip error: entry ppt/slides/slide1.xml inflates to more than 536870912 bytes");
    const StreamedEntry streamed = stream_first_entry(temp.file("bomb.zip"));
    EXPECT_EQ(streamed.error, "success");
    EXPECT_EQ(streamed.size, bomb_size);
    EXPECT_LE(streamed.largest_chunk, mib);
}

// Data that inflates to 600 MiB under headers that say less: each is stopped
// where it passes its declared size, whichever inflater reads it.
TEST(ZipReaderBomb, LyingBombIsStoppedAtItsDeclaredSize) {
    // inflated whole, and streamed
    const std::vector<std::uint64_t> declared_sizes = {1000, 100 * mib};
    TempDir temp;
    for (const std::uint64_t declared : declared_sizes) {
        SCOPED_TRACE(declared);
        replace_file(temp.file("lie.zip"), raw_archive({zeros_entry("ppt/media/lie.bin", declared)}));
        EXPECT_EQ(read_first_entry(temp.file("lie.zip")), "io error: size mismatch in entry ppt/media/lie.bin");
        const StreamedEntry streamed = stream_first_entry(temp.file("lie.zip"));
        EXPECT_EQ(streamed.error, "io error: size mismatch in entry ppt/media/lie.bin");
        EXPECT_LE(streamed.size, declared);
    }
}

TEST(ZipReaderBomb, StoredEntryWhoseSizesDifferHandsNothingOn) {
    TempDir temp;
    RawEntry entry = stored_entry("a.bin", std::string(3 * mib, 'a'));
    entry.uncompressed_size = 10;
    replace_file(temp.file("s.zip"), raw_archive({entry}));
    const StreamedEntry streamed = stream_first_entry(temp.file("s.zip"));
    EXPECT_EQ(streamed.error, "io error: size mismatch in entry a.bin");
    EXPECT_EQ(streamed.size, 0u);
}

// The streamed path checks what the whole-buffer path checks.
TEST(ZipReaderBomb, LargeEntriesAreCheckedLikeSmallOnes) {
    const std::vector<std::pair<std::string, std::function<void(RawEntry&)>>> cases = {
        {"success", [](RawEntry&) {}},
        {"io error: crc mismatch in entry big.bin", [](RawEntry& e) { e.crc ^= 1; }},
        {"io error: size mismatch in entry big.bin", [](RawEntry& e) { e.uncompressed_size += 1; }},
        {"io error: invalid deflate data in entry big.bin", [](RawEntry& e) { e.data[0] = '\x07'; }},  // block type 3
        {"io error: invalid deflate data in entry big.bin",
         [](RawEntry& e) {
             e.data.resize(e.data.size() - 10);
             e.compressed_size = e.data.size();
         }},
    };
    TempDir temp;
    for (const auto& [expected, spoil] : cases) {
        SCOPED_TRACE(expected);
        RawEntry entry = honest_zeros_entry("big.bin", 80 * mib);
        spoil(entry);
        replace_file(temp.file("big.zip"), raw_archive({entry}));
        EXPECT_EQ(stream_first_entry(temp.file("big.zip")).error, expected);
        auto reader = ZipReader::open(temp.file("big.zip"));
        ASSERT_TRUE(reader.ok());
        const Status verified = reader->verify_entry(*reader->open_entry(0));
        EXPECT_EQ(verified ? "success" : verified.error().display(), expected);
    }
}

// A reader whose whole inflation is limited streams smaller entries through
// its window, with the same checks and the same bytes.
TEST(ZipReaderBomb, ALimitedReaderStreamsWhatItWouldHaveInflatedWhole) {
    const std::vector<std::pair<std::string, std::function<void(RawEntry&)>>> cases = {
        {"success", [](RawEntry&) {}},
        {"io error: crc mismatch in entry mid.bin", [](RawEntry& e) { e.crc ^= 1; }},
        {"io error: size mismatch in entry mid.bin", [](RawEntry& e) { e.uncompressed_size += 1; }},
    };
    TempDir temp;
    for (const auto& [expected, spoil] : cases) {
        SCOPED_TRACE(expected);
        RawEntry entry = honest_zeros_entry("mid.bin", 3 * mib);
        spoil(entry);
        replace_file(temp.file("mid.zip"), raw_archive({entry}));
        const StreamedEntry whole = stream_first_entry(temp.file("mid.zip"));
        const StreamedEntry limited = stream_first_entry(temp.file("mid.zip"), mib);
        EXPECT_EQ(whole.error, expected);
        EXPECT_EQ(limited.error, expected);
        EXPECT_LE(limited.largest_chunk, mib);
        if (expected == "success") EXPECT_EQ(limited.size, 3 * mib);
    }
    // streamed, the bytes go on as they inflate: a bad CRC shows only at the
    // end, where whole inflation hands on nothing unchecked
    RawEntry entry = honest_zeros_entry("mid.bin", 3 * mib);
    entry.crc ^= 1;
    replace_file(temp.file("mid.zip"), raw_archive({entry}));
    EXPECT_EQ(stream_first_entry(temp.file("mid.zip")).size, 0u);
    EXPECT_EQ(stream_first_entry(temp.file("mid.zip"), mib).size, 3 * mib);
}

}  // namespace
}  // namespace zandrel
