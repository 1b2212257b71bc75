/*
 * Tests SourceFile: opening refuses anything that is not a regular file, reads hand the content to
 * a sink in pieces of at most one mebibyte, a size change after opening is reported as an error, a
 * sink error stops the read, copies read the file that was opened, and static bytes behave like a
 * file. The chunks_of helper records what a read hands over, and pattern builds content whose
 * bytes differ from one chunk to the next.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "source_file.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using testing::TempDir;

// The chunks a source hands over, and the status it ends with.
struct Chunks {
    // Chunk sizes in the order they arrive, so that tests pin where each chunk boundary falls.
    std::vector<std::size_t> sizes;
    std::string content;
    Status status;
};

Chunks chunks_of(const SourceFile& source) {
    Chunks chunks;
    // The sink accepts every chunk, so the read runs to the end unless the source itself reports
    // an error.
    chunks.status = source.read_chunks([&](std::string_view chunk) -> Status {
        chunks.sizes.push_back(chunk.size());
        chunks.content += chunk;
        return {};
    });
    return chunks;
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 251 term keeps the bytes from repeating every 256, which 1 << 20 is a multiple of.
    // Byte 0 is 0, while byte 1 << 20 is (7 << 20) + 4177 and keeps 81 as a char, so a chunk
    // handed over at the wrong offset would not match.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST(SourceFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // a FIFO nobody writes to must be refused at once, not waited on
    for (const std::string& path : {fifo, dir.path().string(), std::string("/dev/null")}) {
        auto opened = SourceFile::open(path);
        ASSERT_FALSE(opened.ok()) << path;
        EXPECT_EQ(opened.error().display(), "io error: not a regular file: " + path);
    }
    // A missing file reports only the system's error text, without the path.
    auto missing = SourceFile::open(dir.file("missing.png"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "io error: No such file or directory");
}

TEST(SourceFile, ReadsExactlyItsSizeInChunksOfAtMostOneMebibyte) {
    TempDir dir;
    struct Case {
        std::size_t size;
        std::vector<std::size_t> chunks;
    };
    const std::size_t mib = 1 << 20;
    // An empty file must call the sink no times at all, an exact mebibyte one time, and 2 MiB + 5
    // three times, the last with 5 bytes.
    for (const Case& c : std::vector<Case>{{0, {}}, {1, {1}}, {mib, {mib}}, {2 * mib + 5, {mib, mib, 5}}}) {
        const std::string path = dir.file("file" + std::to_string(c.size));
        const std::string content = pattern(c.size);
        testing::write_file(path, content);
        auto source = SourceFile::open(path);
        ASSERT_TRUE(source.ok()) << source.error().display();
        EXPECT_EQ(source->size(), c.size);
        EXPECT_EQ(source->path(), path);
        const Chunks chunks = chunks_of(*source);
        ASSERT_TRUE(chunks.status.ok()) << chunks.status.error().display();
        EXPECT_EQ(chunks.sizes, c.chunks) << c.size;
        EXPECT_TRUE(chunks.content == content) << c.size;
        auto all = source->read_all();
        ASSERT_TRUE(all.ok());
        EXPECT_TRUE(*all == content);
        // For the 0- and 1-byte files, head(3) returns what there is, just as substr shortens the
        // expected value.
        auto head = source->head(3);
        ASSERT_TRUE(head.ok());
        EXPECT_EQ(*head, content.substr(0, 3));
    }
}

TEST(SourceFile, AFileThatGrowsOrShrinksAfterOpeningIsRefused) {
    TempDir dir;
    const std::string path = dir.file("movie.mp4");
    const std::size_t size = (1 << 20) + 100;  // the last chunk is a short one
    struct Case {
        const char* what;
        std::size_t new_size;
    };
    // These sizes are one byte more, 50 bytes less so that only the short last chunk comes up
    // short, exactly 1 MiB so that the second chunk is gone entirely, and zero. Each must end in
    // an error rather than in more or fewer bytes.
    for (const Case& c : {Case{"grown", size + 1}, Case{"shrunk within the last chunk", size - 50},
                          Case{"shrunk to one chunk", 1 << 20}, Case{"emptied", 0}}) {
        // The file is rewritten on each pass because the previous case resized it.
        testing::write_file(path, pattern(size));
        auto source = SourceFile::open(path);
        ASSERT_TRUE(source.ok());
        // Resizing after open makes the file differ from the size that open recorded.
        std::filesystem::resize_file(path, c.new_size);
        const Chunks chunks = chunks_of(*source);
        ASSERT_FALSE(chunks.status.ok()) << c.what;
        EXPECT_EQ(chunks.status.error().display(), "io error: " + path + " changed while it was read") << c.what;
        // Some chunks may be handed over before the change is seen, but never more bytes than the
        // size at open.
        EXPECT_LE(chunks.content.size(), size) << c.what;
        auto all = source->read_all();
        ASSERT_FALSE(all.ok()) << c.what;
        EXPECT_EQ(all.error().display(), "io error: " + path + " changed while it was read");
    }
    // a head within what is left still reads; one past it does not
    testing::write_file(path, pattern(10));
    auto source = SourceFile::open(path);
    ASSERT_TRUE(source.ok());
    std::filesystem::resize_file(path, 4);
    EXPECT_TRUE(source->head(4).ok());
    ASSERT_FALSE(source->head(5).ok());
    EXPECT_EQ(source->head(5).error().display(), "io error: " + path + " changed while it was read");
}

TEST(SourceFile, StopsAtTheSinksFirstError) {
    TempDir dir;
    const std::string path = dir.file("big.bin");
    testing::write_file(path, pattern(3 << 20));
    auto source = SourceFile::open(path);
    ASSERT_TRUE(source.ok());
    int calls = 0;
    const Status status = source->read_chunks([&](std::string_view) -> Status {
        ++calls;
        return ZandrelError::io("disk full");
    });
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().display(), "io error: disk full");
    EXPECT_EQ(calls, 1);
}

TEST(SourceFile, CopiesReadTheSameOpenFile) {
    TempDir dir;
    const std::string path = dir.file("image.png");
    testing::write_file(path, "first");
    auto source = SourceFile::open(path);
    ASSERT_TRUE(source.ok());
    // The copy is taken while the path still names the first file.
    const SourceFile copy = *source;
    // the name now leads elsewhere; both still read the file that was opened
    std::filesystem::remove(path);
    // Because the old file is removed first, the new content is a different file and not an
    // overwrite of the bytes both objects read.
    testing::write_file(path, "other");
    EXPECT_EQ(copy.read_all().value(), "first");
    EXPECT_EQ(source->read_all().value(), "first");
}

TEST(SourceFile, StaticBytesServeAsAFile) {
    const std::string bytes = pattern((1 << 20) + 3);
    // Content of 1 MiB + 3 bytes, so that the static source too must split into one full chunk and
    // one of 3.
    const SourceFile source = SourceFile::from_static_bytes(bytes);
    EXPECT_EQ(source.size(), bytes.size());
    EXPECT_EQ(source.path(), "");
    const Chunks chunks = chunks_of(source);
    ASSERT_TRUE(chunks.status.ok());
    EXPECT_EQ(chunks.sizes, (std::vector<std::size_t>{1 << 20, 3}));
    EXPECT_TRUE(chunks.content == bytes);
    EXPECT_EQ(source.head(4).value(), bytes.substr(0, 4));
    // A head longer than the bytes returns all of them and no error.
    EXPECT_EQ(source.head(1 << 21).value().size(), bytes.size());
}

}  // namespace
}  // namespace zandrel
