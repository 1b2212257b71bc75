/*
 * Checks that an entry compressed ahead of time with compress_entry_data and then added with
 * add_compressed_entry produces exactly the archive bytes that add_entry writes for the same data
 * and method. archive_around builds each archive being compared: a raw copy of input entry 0, the
 * entry under test with end_aligned_with set to input entry 1's header offset, then a raw copy of
 * entry 1. Any alignment the writer adds is therefore part of what has to match. The second test
 * covers refusals: compress_entry_data rejects an unsupported method, and add_compressed_entry
 * rejects a name that differs from an earlier one only in ASCII case.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

#include "zip_reader.hpp"
#include "zip_test_support.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

using namespace testing;

// Bytes that deflate poorly, so a stored block is in play too.
std::string noise(std::size_t size) {
    // The fixed seed 5 gives the same bytes on every call, so the input archive and the noise case
    // are the same from run to run.
    std::mt19937 random(5);
    std::string bytes(size, '\0');
    // Each generator output is cut to its low byte by the cast.
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// An archive of a raw copy, the entry and another raw copy, the entry ended
// where the copy after it runs fastest; `write` adds the entry.
template <class Write>
std::string archive_around(const ZipReader& input, const std::string& path, Write write) {
    {
        // The inner scope ends writer and file before read_file runs, so the bytes read are those
        // of the finished archive.
        Output file(path);
        ZipWriter writer(file.fd());
        NewEntryOptions options{zip_method_deflate};
        EXPECT_TRUE(writer.copy_raw(input, 0).ok());
        // The alignment target is the input offset of entry 1, which is the raw copy that goes out
        // right after the new entry.
        options.end_aligned_with = input.entry(1).local_header_offset;
        const Status written = write(writer, options);
        // A failed write is reported, but the EXPECTs do not stop the function, so the copies and
        // finish still run.
        EXPECT_TRUE(written.ok()) << written.error().display();
        EXPECT_TRUE(writer.copy_raw(input, 1).ok());
        EXPECT_TRUE(writer.finish().ok());
    }
    return read_file(path);
}

TEST(ZipWriterCompressedEntries, AreWrittenAsAddEntryWritesThemByteForByte) {
    TempDir temp;
    write_test_archive(temp.file("in.zip"), {{"first.xml", std::string(70000, 'f')}, {"last.bin", noise(9000)}});
    auto input = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(input.ok());
    const std::string xml = "<p:sld>" + std::string(20000, 'x') + "</p:sld>";
    const struct {
        const char* name;
        std::string data;
        std::uint16_t method;
    } cases[] = {
        {"deflated text", xml, zip_method_deflate},
        {"deflated noise", noise(30000), zip_method_deflate},
        {"deflated nothing", "", zip_method_deflate},
        {"stored text", xml, zip_method_stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This archive, written straight through add_entry, is the reference that the
        // precompressed path must reproduce.
        const std::string direct = archive_around(*input, temp.file("direct.zip"), [&](ZipWriter& writer, NewEntryOptions options) {
            options.method = c.method;
            return writer.add_entry("part.xml", c.data, options);
        });
        // compressed on another thread, as the edit batch does
        Result<CompressedEntryData> compressed = ZandrelError::zip("not compressed");
        // join() completes before the main thread reads compressed, so the result is fully written
        // by then.
        std::thread([&] { compressed = compress_entry_data(c.data, c.method); }).join();
        ASSERT_TRUE(compressed.ok()) << compressed.error().display();
        EXPECT_EQ(compressed->method, c.method);
        EXPECT_EQ(compressed->uncompressed_size, c.data.size());
        const std::string ahead = archive_around(*input, temp.file("ahead.zip"), [&](ZipWriter& writer, NewEntryOptions options) {
            options.method = zip_method_stored;  // ignored: the data says how it was compressed
            return writer.add_compressed_entry("part.xml", *compressed, options);
        });
        // The whole file is compared, so the headers, any padding and the central directory must
        // all be identical, not just the entry data.
        EXPECT_TRUE(ahead == direct);
        auto output = ZipReader::open(temp.file("ahead.zip"));
        ASSERT_TRUE(output.ok());
        // Byte equality alone does not show the entry decodes, so its content is also read back.
        EXPECT_EQ(content_of(*output, "part.xml"), c.data);
    }
}

TEST(ZipWriterCompressedEntries, RefuseOtherMethodsAndNamesWrittenBefore) {
    // Method 12 is neither stored nor deflate, so it is refused before any data is compressed.
    const Result<CompressedEntryData> refused = compress_entry_data("x", 12);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().display(), "zip error: unsupported compression method 12");
    TempDir temp;
    Output file(temp.file("out.zip"));
    ZipWriter writer(file.fd());
    Result<CompressedEntryData> compressed = compress_entry_data("<a/>", zip_method_deflate);
    ASSERT_TRUE(compressed.ok());
    ASSERT_TRUE(writer.add_compressed_entry("a.xml", *compressed, {}).ok());
    // "A.XML" matches the earlier "a.xml" when ASCII case is ignored, so the writer refuses it
    // even though the bytes differ.
    const Status again = writer.add_compressed_entry("A.XML", *compressed, {});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().display(), "zip error: duplicate entry name A.XML");
}

}  // namespace
}  // namespace zandrel
