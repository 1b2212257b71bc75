/*
 * Exercises add_stored_entry_streamed, which writes an entry from a SourceFile of a declared size.
 * The data always goes out as Stored, and the CRC is completed in the local header instead of
 * being carried in a data descriptor. movie_bytes and opened supply the contents and sources. The
 * tests cover four things: streamed entries read back correctly among raw copies and add_entry
 * output; end_aligned_with puts the following raw copy at its input offset modulo
 * kernel_copy_alignment; a source that hands over a different amount than declared leaves the
 * writer refusing all further work; and declared sizes from 0xFFFFFFFF up put ZIP64 fields in the
 * local header that is written before any data.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "file_io.hpp"
#include "source_file.hpp"
#include "zip_format.hpp"
#include "zip_reader.hpp"
#include "zip_test_support.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

using namespace testing;

std::string movie_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // Each byte depends only on its index, so the same size always yields the same content.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 11);
    return bytes;
}

SourceFile opened(const std::string& path) {
    auto source = SourceFile::open(path);
    EXPECT_TRUE(source.ok()) << source.error().display();
    return std::move(source).value();
}

// A streamed entry between raw copies (still pending when it starts) and a
// new entry: every entry reads back with its CRC checked, and the local
// header carries the CRC completed in place.
TEST(ZipWriterStreamed, StoredEntryReadsBackBetweenRawCopies) {
    TempDir temp;
    // The input holds one stored and one deflated entry, so both raw-copy kinds surround the
    // streamed entries.
    write_file(temp.file("in.zip"), raw_archive({stored_entry("a.xml", "<a/>"), deflated_entry("b.xml", "<b/>")}));
    auto input = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(input.ok());
    // (5 << 19) + 7 is 2621447 bytes.
    const std::string movie = movie_bytes((5 << 19) + 7);  // two full chunks and a short one
    write_file(temp.file("movie.mp4"), movie);
    const std::string path = temp.file("out.zip");
    {
        Output file(path);
        ZipWriter writer(file.fd());
        ASSERT_TRUE(writer.copy_raw(*input, 0).ok());
        const SourceFile source = opened(temp.file("movie.mp4"));
        const Status streamed =
            writer.add_stored_entry_streamed("ppt/media/media1.mp4", source.size(), source, {zip_method_deflate});
        ASSERT_TRUE(streamed.ok()) << streamed.error().display();
        const SourceFile poster = SourceFile::from_static_bytes("static bytes");
        ASSERT_TRUE(writer.add_stored_entry_streamed("ppt/media/image1.png", poster.size(), poster, {}).ok());
        const SourceFile empty = SourceFile::from_static_bytes("");
        // A declared size of 0 with an empty source covers the zero-length stream.
        ASSERT_TRUE(writer.add_stored_entry_streamed("ppt/media/empty.bin", 0, empty, {}).ok());
        ASSERT_TRUE(writer.copy_raw(*input, 1).ok());
        ASSERT_TRUE(writer.add_entry("c.xml", "<c/>", {}).ok());
        ASSERT_TRUE(writer.finish().ok());
    }
    auto output = ZipReader::open(path);
    ASSERT_TRUE(output.ok()) << output.error().display();
    // There are six entries in write order: a.xml, the three streamed entries, b.xml and c.xml.
    ASSERT_EQ(output->entry_count(), 6u);
    const std::vector<std::string> contents = {"<a/>", movie, "static bytes", "", "<b/>", "<c/>"};
    const std::string bytes = read_file(path);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const ZipEntry& entry = output->entry(i);
        SCOPED_TRACE(entry.name);
        auto entry_opened = output->open_entry(i);
        ASSERT_TRUE(entry_opened.ok());
        auto content = output->read_entry(*entry_opened);
        ASSERT_TRUE(content.ok()) << content.error().display();
        EXPECT_TRUE(*content == contents[i]);
        EXPECT_EQ(entry.crc32, crc32_of(contents[i]));
        // Under the ZIP format the CRC-32 field sits at offset 14 of a local header, so a match
        // with the central record shows the CRC was written back into the header.
        EXPECT_EQ(zip_format::load_u32(bytes, entry.local_header_offset + 14), entry.crc32);
    }
    // Indices 1, 2 and 3 are the three streamed entries.
    for (std::size_t i : {1, 2, 3}) {
        const ZipEntry& entry = output->entry(i);
        EXPECT_EQ(entry.method, zip_method_stored);  // whatever the options said
        EXPECT_EQ(entry.dos_date, 0x0021);
        EXPECT_EQ(entry.version_needed, 20);
        EXPECT_TRUE(entry.central_extra.empty());
        // Without the data descriptor flag, readers take sizes and CRC from the local header
        // itself, which is why the CRC had to be completed there.
        EXPECT_EQ(entry.flags & zip_format::flag_data_descriptor, 0);
    }
    // The external checks run only when the tool is installed; the in-process checks above always
    // run.
    if (tool_available("python3")) EXPECT_TRUE(python_zipfile_accepts(path, temp));
    if (tool_available("unzip")) EXPECT_TRUE(unzip_accepts(path));
}

TEST(ZipWriterStreamed, EndsWhereTheFollowingRawCopyRunsFastest) {
    TempDir temp;
    write_file(temp.file("in.zip"), raw_archive({stored_entry("first.bin", std::string(70000, 'f')),
                                                 stored_entry("after.bin", std::string(90000, 'a'))}));
    auto input = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(input.ok());
    // This is where after.bin starts in the input, the target for end_aligned_with.
    const std::uint64_t input_offset = input->entry(1).local_header_offset;
    const SourceFile source = SourceFile::from_static_bytes("a new part of a few bytes");
    const std::string path = temp.file("out.zip");
    {
        Output file(path);
        ZipWriter writer(file.fd());
        NewEntryOptions options{};
        options.end_aligned_with = input_offset;
        ASSERT_TRUE(writer.copy_raw(*input, 0).ok());
        ASSERT_TRUE(writer.add_stored_entry_streamed("part.bin", source.size(), source, options).ok());
        ASSERT_TRUE(writer.copy_raw(*input, 1).ok());
        ASSERT_TRUE(writer.finish().ok());
    }
    auto output = ZipReader::open(path);
    ASSERT_TRUE(output.ok());
    // A new entry now sits before after.bin, so the offset cannot stay the same; only its
    // remainder modulo kernel_copy_alignment can be kept.
    EXPECT_NE(output->entry(2).local_header_offset, input_offset);
    EXPECT_EQ(output->entry(2).local_header_offset % kernel_copy_alignment, input_offset % kernel_copy_alignment);
    auto part = output->open_entry(1);
    ASSERT_TRUE(part.ok());
    EXPECT_EQ(output->read_entry(*part).value(), "a new part of a few bytes");
    if (tool_available("python3")) EXPECT_TRUE(python_zipfile_accepts(path, temp));
}

TEST(ZipWriterStreamed, ASourceThatHandsOverAnotherAmountMakesTheWriterUnusable) {
    TempDir temp;
    const std::string path = temp.file("clip.mp4");
    struct Case {
        std::uint64_t declared;
        std::uint64_t shrink_to;  // the file after it was opened
        std::string error;
    };
    // The source is opened on 10 bytes, and the file is cut before streaming. With 11 declared, 10
    // bytes arrive, which is too few. With 9 declared, the source still hands over 10. With 10
    // declared and the file cut to 4, the source sees the file differ from the size it was opened
    // at, and the error names the path instead of the entry.
    const std::vector<Case> cases = {
        {11, 10, "io error: entry e.bin received 10 bytes, expected 11"},
        {9, 10, "io error: entry e.bin received 10 bytes, expected 9"},
        {10, 4, "io error: " + path + " changed while it was read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Each case first restores the 10-byte file, because the previous case shrank it.
        replace_file(path, "0123456789");
        const SourceFile source = opened(path);
        // The source is already open when the file shrinks, so it still holds the size it saw at
        // opening.
        std::filesystem::resize_file(path, c.shrink_to);
        Output file(temp.file("out.zip"));
        ZipWriter writer(file.fd());
        const Status streamed = writer.add_stored_entry_streamed("e.bin", c.declared, source, {});
        ASSERT_FALSE(streamed.ok());
        EXPECT_EQ(streamed.error().display(), c.error);
        // After the failed stream, both a new entry and finish are refused with the same unusable
        // error.
        EXPECT_EQ(writer.add_entry("next.xml", "x", {}).error().display(),
                  "zip error: the archive is unusable after an earlier failure");
        EXPECT_EQ(writer.finish().error().display(), "zip error: the archive is unusable after an earlier failure");
        // never more bytes than the header gives
        EXPECT_LE(read_file(temp.file("out.zip")).size(), zip_format::local_header_size + 5 + c.declared);
    }
}

// The local header goes out before any data, so its ZIP64 decision shows in
// the file even when the source then falls short; a real 4 GiB entry would
// take minutes here.
TEST(ZipWriterStreamed, SizesFromFourGibOnGetZip64FieldsInTheLocalHeader) {
    TempDir temp;
    const SourceFile source = SourceFile::from_static_bytes("short");
    struct Case {
        std::uint64_t size;
        bool zip64;
    };
    // 0xFFFFFFFE fits the 32-bit fields. 0xFFFFFFFF already counts as needing ZIP64, so the
    // boundary sits one below it. 0x100000005 is clearly past it.
    for (const Case& c : {Case{0xFFFFFFFEULL, false}, Case{0xFFFFFFFFULL, true}, Case{0x100000005ULL, true}}) {
        SCOPED_TRACE(c.size);
        {
            Output file(temp.file("big.zip"));
            ZipWriter writer(file.fd());
            // The source holds only 5 bytes, so streaming fails after the header has been written.
            EXPECT_FALSE(writer.add_stored_entry_streamed("big.bin", c.size, source, {}).ok());
        }
        const std::string bytes = read_file(temp.file("big.zip"));
        // The header must be complete: its fixed part plus the 7-byte name "big.bin".
        ASSERT_GE(bytes.size(), zip_format::local_header_size + 7);
        EXPECT_EQ(zip_format::load_u32(bytes, 0), zip_format::local_header_signature);
        // Offset 4 is version needed: 45 when ZIP64 fields are present, 20 otherwise.
        EXPECT_EQ(zip_format::load_u16(bytes, 4), c.zip64 ? 45 : 20);
        EXPECT_EQ(zip_format::load_u16(bytes, 8), zip_method_stored);
        const std::uint32_t fixed = c.zip64 ? zip_format::u32_saturated : static_cast<std::uint32_t>(c.size);
        // Offsets 18 and 22 are the compressed and uncompressed size fields, which hold the
        // saturated value when the real sizes move into ZIP64.
        EXPECT_EQ(zip_format::load_u32(bytes, 18), fixed);
        EXPECT_EQ(zip_format::load_u32(bytes, 22), fixed);
        const std::size_t extra_length = zip_format::load_u16(bytes, 28);
        // 20 bytes is a 4-byte block header followed by two 8-byte sizes.
        ASSERT_EQ(extra_length, c.zip64 ? 20u : 0u);
        if (!c.zip64) continue;
        // The extra field starts right after the 7-byte name.
        const std::size_t extra = zip_format::local_header_size + 7;
        EXPECT_EQ(zip_format::load_u16(bytes, extra), zip_format::zip64_extra_id);
        EXPECT_EQ(zip_format::load_u16(bytes, extra + 2), 16);
        // Both 8-byte sizes are the declared size, because Stored data has equal compressed and
        // uncompressed sizes.
        EXPECT_EQ(zip_format::load_u64(bytes, extra + 4), c.size);
        EXPECT_EQ(zip_format::load_u64(bytes, extra + 12), c.size);
    }
}

}  // namespace
}  // namespace zandrel
