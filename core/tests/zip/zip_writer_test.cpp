/*
 * Tests ZipWriter's raw copies, re-timed copies, new entries and refusals, using archives built by
 * the test support helpers and, where present, a corpus of decks. central_fields and
 * extra_without_offset reduce an entry's central record to what a copy must keep, leaving out the
 * local header offset that moves with the copy. expect_raw_copies pairs them with a byte
 * comparison from each local header to its data end, and copy_all drives a writer over every entry
 * of a reader, then calls finish. Each writer is used inside its own scope, read back with
 * ZipReader afterwards, and often also checked with python_zipfile_accepts or unzip_accepts when
 * those tools are found. Covered cases include duplicate names ignoring ASCII case, CP437 names,
 * padding before a raw copy, layout-independent re-timing, failures that leave the writer
 * unusable, and ZIP64 for entry counts and offsets.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "sha256.hpp"
#include "zip_format.hpp"
#include "zip_reader.hpp"
#include "zip_test_support.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

using namespace testing;

// Every central-record field except the offset, for comparing copies.
std::string central_fields(const ZipEntry& e) {
    // Joining every field with '|' in a fixed order lets one comparison cover them all and shows
    // each value on a mismatch; local_header_offset and central_extra are left out.
    return e.name + "|" + std::to_string(e.version_made_by) + "|" + std::to_string(e.version_needed) + "|" +
           std::to_string(e.flags) + "|" + std::to_string(e.method) + "|" + std::to_string(e.dos_time) + "|" +
           std::to_string(e.dos_date) + "|" + std::to_string(e.crc32) + "|" + std::to_string(e.compressed_size) +
           "|" + std::to_string(e.uncompressed_size) + "|" + std::to_string(e.internal_attributes) + "|" +
           std::to_string(e.external_attributes) + "|" + std::to_string(e.disk_number_start) + "|" + e.comment;
}

// The central extra field with the ZIP64 offset blanked, for comparing copies
// whose offsets differ.
std::string extra_without_offset(const ZipEntry& e) {
    // The entry's extra is copied, so blanking below never changes the entry itself.
    std::string extra = e.central_extra;
    // Without the offset in ZIP64, the extra holds no offset, so it is compared whole.
    if (!e.local_header_offset_in_zip64) return extra;
    const auto block = zip_format::find_extra_block(extra, zip_format::zip64_extra_id);
    // The offset comes after whichever sizes the ZIP64 block carries, at 8 bytes each. With both
    // sizes present, at is block->offset + 16; with neither, it is block->offset.
    const std::size_t at = block->offset + 8 * (e.uncompressed_size_in_zip64 + e.compressed_size_in_zip64);
    // Eight '-' characters replace the offset, so copies at different positions compare equal
    // while the rest of the block must still match.
    return extra.replace(at, 8, 8, '-');
}

Status copy_all(const ZipReader& reader, ZipWriter& writer, bool retime) {
    for (std::size_t i = 0; i < reader.entry_count(); ++i)
        ZANDREL_CHECK(retime ? writer.copy_with_new_timestamp(reader, i, {}) : writer.copy_raw(reader, i));
    // The result is finish's status, so callers see an error from the final write as well.
    return writer.finish();
}

// Checks that every entry of `output` is the raw copy of the same entry of
// `input`: local header, data and descriptor bytes, and every central field.
void expect_raw_copies(const std::string& input_path, const std::string& output_path) {
    auto input = ZipReader::open(input_path);
    auto output = ZipReader::open(output_path);
    ASSERT_TRUE(input.ok() && output.ok());
    ASSERT_EQ(output->entry_count(), input->entry_count());
    const std::string input_bytes = read_file(input_path);
    const std::string output_bytes = read_file(output_path);
    for (std::size_t i = 0; i < input->entry_count(); ++i) {
        SCOPED_TRACE(input->entry(i).name);
        auto from = input->open_entry(i);
        auto to = output->open_entry(i);
        ASSERT_TRUE(from.ok() && to.ok());
        // The central records must agree field for field, apart from the offset, which is compared
        // separately.
        EXPECT_EQ(central_fields(output->entry(i)), central_fields(input->entry(i)));
        EXPECT_EQ(extra_without_offset(output->entry(i)), extra_without_offset(input->entry(i)));
        EXPECT_TRUE(byte_range(output_bytes, to->local_header_offset, to->data_end) ==
                    byte_range(input_bytes, from->local_header_offset, from->data_end));
    }
}

TEST(ZipWriterCorpus, RawCopiesAreByteIdentical) {
    ZANDREL_REQUIRE_CORPUS();
    TempDir temp;
    const bool check_unzip = tool_available("unzip");
    std::vector<std::string> outputs;
    for (const auto& deck : valid_corpus_decks()) {
        SCOPED_TRACE(deck.string());
        auto reader = ZipReader::open(deck.string());
        ASSERT_TRUE(reader.ok()) << reader.error().display();
        // Each deck gets its own output file, so one python run can check all of them after the
        // loop.
        const std::string out = temp.file("copy" + std::to_string(outputs.size()) + ".pptx");
        outputs.push_back(out);
        {
            Output file(out);
            ZipWriter writer(file.fd());
            const Status copied = copy_all(*reader, writer, false);
            ASSERT_TRUE(copied.ok()) << copied.error().display();
            // entries_written counts every raw copy, so it must equal the input's entry count.
            EXPECT_EQ(writer.entries_written(), reader->entry_count());
        }
        expect_raw_copies(deck.string(), out);
        if (check_unzip) EXPECT_TRUE(unzip_accepts(out));
    }
    // One python run covers every output; an empty list means none was rejected.
    EXPECT_EQ(python_zipfile_rejects(outputs, temp), std::vector<std::string>{});
}

TEST(ZipWriterCorpus, RawCopiesKeepZip64FieldsAndOddDates) {
    ZANDREL_REQUIRE_CORPUS();
    TempDir temp;
    for (const char* name : {"derived/derived__zip64__tika__testPPT_groups.pptx", "ooxml-parser__merged_cells.pptx"}) {
        SCOPED_TRACE(name);
        // One deck carries ZIP64 fields; both go through the same checks.
        auto reader = ZipReader::open((corpus_dir / name).string());
        ASSERT_TRUE(reader.ok());
        {
            Output file(temp.file("copy.pptx"), 1000);  // shifted, so every offset changes
            ZipWriter writer(file.fd());
            ASSERT_TRUE(copy_all(*reader, writer, false).ok());
        }
        auto copy = ZipReader::open(temp.file("copy.pptx"));
        ASSERT_TRUE(copy.ok());
        for (std::size_t i = 0; i < copy->entry_count(); ++i) {
            // Starting 1000 bytes in moves each offset by exactly 1000.
            EXPECT_EQ(copy->entry(i).local_header_offset, reader->entry(i).local_header_offset + 1000);
            // Even with every offset moved, a record that held its offset in ZIP64 still does, and
            // the extra keeps its size.
            EXPECT_EQ(copy->entry(i).local_header_offset_in_zip64, reader->entry(i).local_header_offset_in_zip64);
            EXPECT_EQ(copy->entry(i).central_extra.size(), reader->entry(i).central_extra.size());
            // A raw copy keeps the input's date, whatever value it holds.
            EXPECT_EQ(copy->entry(i).dos_date, reader->entry(i).dos_date);
        }
        expect_raw_copies((corpus_dir / name).string(), temp.file("copy.pptx"));
        EXPECT_TRUE(python_zipfile_accepts(temp.file("copy.pptx"), temp));
    }
}

TEST(ZipWriterCorpus, RetimedEntriesKeepMethodAndCompressedBytes) {
    ZANDREL_REQUIRE_CORPUS();
    TempDir temp;
    std::size_t stored_files = 0;
    std::vector<std::string> outputs;
    for (const auto& deck : valid_corpus_decks()) {
        SCOPED_TRACE(deck.string());
        auto input = ZipReader::open(deck.string());
        ASSERT_TRUE(input.ok());
        const std::string out = temp.file("retimed" + std::to_string(outputs.size()) + ".pptx");
        outputs.push_back(out);
        {
            Output file(out);
            ZipWriter writer(file.fd());
            // true selects copy_with_new_timestamp for every entry.
            const Status copied = copy_all(*input, writer, true);
            ASSERT_TRUE(copied.ok()) << copied.error().display();
        }
        auto output = ZipReader::open(out);
        ASSERT_TRUE(output.ok());
        ASSERT_EQ(output->entry_count(), input->entry_count());
        const std::string input_bytes = read_file(deck.string());
        const std::string output_bytes = read_file(out);
        for (std::size_t i = 0; i < input->entry_count(); ++i) {
            const ZipEntry& before = input->entry(i);
            const ZipEntry& after = output->entry(i);
            SCOPED_TRACE(before.name);
            EXPECT_EQ(after.name, before.name);
            EXPECT_EQ(after.method, before.method);
            // Every re-timed entry gets date 0x0021 and time 0, whatever the input had.
            EXPECT_EQ(after.dos_date, 0x0021);
            EXPECT_EQ(after.dos_time, 0x0000);
            EXPECT_EQ(after.crc32, before.crc32);
            // Re-timed entries drop the data descriptor flag, so their sizes and CRC are in the
            // local header.
            EXPECT_EQ(after.flags & zip_format::flag_data_descriptor, 0);
            auto from = input->open_entry(i);
            auto to = output->open_entry(i);
            ASSERT_TRUE(from.ok() && to.ok());
            // The input's data_end may include a descriptor, so its range stops at data_offset +
            // compressed_size. The output has no descriptor, so its data_end already ends at the
            // data.
            EXPECT_TRUE(byte_range(output_bytes, to->data_offset, to->data_end) ==
                        byte_range(input_bytes, from->data_offset, from->data_offset + before.compressed_size));
            // Stored non-directory entries are counted so the final check proves the stored path
            // was exercised at least once.
            stored_files += before.method == zip_method_stored && !before.is_directory();
        }
    }
    EXPECT_EQ(python_zipfile_rejects(outputs, temp), std::vector<std::string>{});
    EXPECT_GT(stored_files, 0u) << "no Stored entry was exercised";
}

TEST(ZipWriter, NewEntriesReadBackWithTheirHeaderFields) {
    TempDir temp;
    std::string binary;
    // The 70000 bytes each depend only on the index, so the Stored entry's content is
    // reproducible.
    for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 2654435761u) >> 13));
    // The 4000 spaces make the XML compress to under a tenth of its size, which is checked further
    // down.
    const std::string xml = "<?xml version=\"1.0\"?><p:sld>" + std::string(4000, ' ') + "</p:sld>";
    // The name has non-ASCII bytes, so its entry is expected to carry flag_utf8_name.
    const std::string utf8_name = "ppt/media/\xc3\xa9t\xc3\xa9.bin";
    {
        Output file(temp.file("new.zip"));
        ZipWriter writer(file.fd());
        ASSERT_TRUE(writer.add_entry("ppt/slides/slide1.xml", xml, {}).ok());
        // The options give a Stored method, date 0x5a86 and time 0x6000; the expectations below
        // show each one kept.
        ASSERT_TRUE(writer.add_entry(utf8_name, binary, {zip_method_stored, 0x5a86, 0x6000}).ok());
        ASSERT_TRUE(writer.add_entry("empty.xml", "", {}).ok());
        // A directory name must end in '/', which this one does.
        ASSERT_TRUE(writer.add_directory("ppt/media/", {}).ok());
        ASSERT_TRUE(writer.finish().ok());
        // The directory counts as an entry, so four were written.
        EXPECT_EQ(writer.entries_written(), 4u);
    }
    const std::string path = temp.file("new.zip");
    auto reader = ZipReader::open(path);
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader->entry_count(), 4u);
    struct Expected {
        std::string name;
        std::uint16_t method, flags, date, time;
        std::uint32_t external;
        std::string content;
    };
    // These follow the write order. Default options give deflate, date 0x0021 and time 0. Only the
    // UTF-8 name carries flag_utf8_name, and the directory is Stored with external attributes 0x10
    // and no content.
    const std::vector<Expected> expected = {
        {"ppt/slides/slide1.xml", zip_method_deflate, 0, 0x0021, 0, 0, xml},
        {utf8_name, zip_method_stored, zip_format::flag_utf8_name, 0x5a86, 0x6000, 0, binary},
        {"empty.xml", zip_method_deflate, 0, 0x0021, 0, 0, ""},
        {"ppt/media/", zip_method_stored, 0, 0x0021, 0, 0x10, ""},
    };
    std::string python_expected;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ZipEntry& entry = reader->entry(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.method, expected[i].method);
        EXPECT_EQ(entry.flags, expected[i].flags);
        EXPECT_EQ(entry.dos_date, expected[i].date);
        EXPECT_EQ(entry.dos_time, expected[i].time);
        EXPECT_EQ(entry.external_attributes, expected[i].external);
        // Every new entry records version 20 for made-by and needed, and has no central extra.
        EXPECT_EQ(entry.version_made_by, 20);
        EXPECT_EQ(entry.version_needed, 20);
        EXPECT_TRUE(entry.central_extra.empty());
        auto opened = reader->open_entry(i);
        ASSERT_TRUE(opened.ok());
        auto content = reader->read_entry(*opened);
        ASSERT_TRUE(content.ok());
        EXPECT_TRUE(*content == expected[i].content);
        // One line per entry (index, size and SHA-256 hex, tab-separated), matching what
        // python_entry_digests prints after its "== path" header line.
        python_expected += std::to_string(i) + "\t" + std::to_string(expected[i].content.size()) + "\t" +
                           sha256_hex(expected[i].content) + "\n";
    }
    EXPECT_LT(reader->entry(0).compressed_size, xml.size() / 10);
    EXPECT_TRUE(reader->entry(3).is_directory());
    // The rest needs python3, so the test is skipped without it.
    if (!tool_available("python3")) GTEST_SKIP() << "python3 not found";
    EXPECT_EQ(python_entry_digests({path}, temp), "== " + path + "\n" + python_expected);
    EXPECT_TRUE(python_zipfile_accepts(path, temp));
    if (tool_available("unzip")) EXPECT_TRUE(unzip_accepts(path));
}

TEST(ZipWriter, RefusesASecondEntryUnderAWrittenName) {
    TempDir temp;
    // One file entry and one directory entry, so directory calls have a name ending in '/' to
    // copy.
    replace_file(temp.file("in.zip"), raw_archive({stored_entry("ppt/slides/slide2.xml", "<s/>"),
                                                 stored_entry("ppt/", "")}));
    auto reader = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(reader.ok());
    using Call = std::function<Status(ZipWriter&, const std::string&)>;
    // These are the four ways to put an entry in the archive. The nested loops below try all 16
    // ordered pairs.
    const std::vector<std::pair<std::string, Call>> calls = {
        {"add_entry", [](ZipWriter& w, const std::string& name) { return w.add_entry(name, "x", {}); }},
        {"add_directory", [](ZipWriter& w, const std::string& name) { return w.add_directory(name, {}); }},
        {"copy_raw", [&](ZipWriter& w, const std::string& name) { return w.copy_raw(*reader, *reader->find(name)); }},
        {"copy_with_new_timestamp",
         [&](ZipWriter& w, const std::string& name) {
             return w.copy_with_new_timestamp(*reader, *reader->find(name), {});
         }},
    };
    for (const auto& [first_label, first] : calls) {
        for (const auto& [second_label, second] : calls) {
            SCOPED_TRACE(first_label + " then " + second_label);
            const bool first_is_directory = first_label == "add_directory";
            const bool second_is_directory = second_label == "add_directory";
            // add_directory takes only names ending in '/', so pair it with the directory entry.
            const std::string name = first_is_directory || second_is_directory ? "ppt/" : "ppt/slides/slide2.xml";
            // Each pair gets a fresh output and writer, so only the first call's entry is there
            // when the second runs.
            Output file(temp.file("out.zip"));
            ZipWriter writer(file.fd());
            ASSERT_TRUE(first(writer, name).ok());
            const Status again = second(writer, name);
            ASSERT_FALSE(again.ok());
            EXPECT_EQ(again.error().display(), "zip error: duplicate entry name " + name);
            // The refused call added nothing, so the count stays at the first entry's 1.
            EXPECT_EQ(writer.entries_written(), 1u);
        }
    }
    // part names clash ignoring ASCII case, so the reader would refuse both
    Output file(temp.file("out.zip"));
    ZipWriter writer(file.fd());
    // Only slide2.xml is copied here, so "ppt/" is not yet taken.
    ASSERT_TRUE(writer.copy_raw(*reader, 0).ok());
    // The name matches the copied "ppt/slides/slide2.xml" once ASCII case is ignored.
    EXPECT_EQ(writer.add_entry("PPT/Slides/Slide2.XML", "x", {}).error().display(),
              "zip error: duplicate entry name PPT/Slides/Slide2.XML");
    // "Ppt/" is new in this writer, because the directory entry was never copied.
    EXPECT_TRUE(writer.add_directory("Ppt/", {}).ok());
    // "pPT/" clashes with the "Ppt/" just added, again ignoring case.
    EXPECT_EQ(writer.add_directory("pPT/", {}).error().display(), "zip error: duplicate entry name pPT/");
}

TEST(ZipWriter, CopiesKeepTheStoredBytesOfCp437Names) {
    TempDir temp;
    // These UTF-8 bytes carry flag_utf8_name, so the reader keeps them as they are.
    RawEntry flagged = stored_entry("ppt/media/\xC3\xA9.png", "utf8");
    flagged.flags = zip_format::flag_utf8_name;
    replace_file(temp.file("in.zip"),
                 raw_archive({stored_entry("ppt/media/\x82\x81.png", "cp437"), flagged, stored_entry("a.xml", "<a/>")}));
    auto input = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(input.ok()) << input.error().display();
    // The reader reports the unflagged name converted to UTF-8, which differs from the bytes
    // stored in the file.
    ASSERT_EQ(input->entry(0).name, "ppt/media/\xC3\xA9\xC3\xBC.png");
    for (const bool retime : {false, true}) {
        SCOPED_TRACE(retime ? "retimed" : "raw");
        {
            Output file(temp.file("out.zip"));
            ZipWriter writer(file.fd());
            ASSERT_TRUE(copy_all(*input, writer, retime).ok());
        }
        auto output = ZipReader::open(temp.file("out.zip"));
        ASSERT_TRUE(output.ok()) << output.error().display();
        ASSERT_EQ(output->entry_count(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(output->entry(i).name, input->entry(i).name);
            // name_as_stored must match too, so neither copy kind writes the converted name back
            // into the archive.
            EXPECT_EQ(output->entry(i).name_as_stored(), input->entry(i).name_as_stored());
            EXPECT_EQ(output->entry(i).flags & zip_format::flag_utf8_name,
                      input->entry(i).flags & zip_format::flag_utf8_name);
        }
        // the local header and the central record both carry the stored bytes
        const std::string bytes = read_file(temp.file("out.zip"));
        // Finding the raw CP437 bytes twice shows both the local header and the central record
        // kept them, not the converted name.
        const std::size_t first = bytes.find("ppt/media/\x82\x81.png");
        ASSERT_NE(first, std::string::npos);
        EXPECT_NE(bytes.find("ppt/media/\x82\x81.png", first + 1), std::string::npos);
        if (tool_available("python3")) EXPECT_TRUE(python_zipfile_accepts(temp.file("out.zip"), temp));
    }
}

// A part written anew between raw copies is padded so the copy after it
// keeps its input offset's place within a 64 KiB block, unless that takes
// fewer bytes than a padding block needs; the output reads back either way.
TEST(ZipWriter, NewEntryBeforeARawCopyEndsWhereTheCopyRunsFastest) {
    TempDir temp;
    const std::string old_part(5000, 'o');
    // first.bin, part.xml and after.bin; only entries 0 and 2 are copied, and a new part.xml
    // replaces entry 1.
    write_file(temp.file("in.zip"), raw_archive({stored_entry("first.bin", std::string(70000, 'f')),
                                                 stored_entry("part.xml", old_part),
                                                 stored_entry("after.bin", std::string(90000, 'a'))}));
    auto input = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(input.ok());
    // This is where after.bin starts in the input, the offset the new part's end is aligned with.
    const std::uint64_t input_offset = input->entry(2).local_header_offset;
    struct Case {
        std::size_t shorter_by;  // the new part against the old one
        bool padded;
    };
    // At 100 bytes shorter, a 100-byte padding block restores after.bin's exact input offset. At 2
    // bytes shorter, the gap is too small for a 4-byte block header, so after.bin moves back 2
    // bytes. At equal length, nothing is needed.
    for (const Case& c : {Case{100, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.shorter_by);
        const std::string new_part(old_part.size() - c.shorter_by, 'n');
        const std::string path = temp.file("out.zip");
        {
            Output file(path);
            ZipWriter writer(file.fd());
            // Stored keeps the data size equal to the part's length, so shorter_by is exactly the
            // gap to fill.
            NewEntryOptions options{zip_method_stored};
            options.end_aligned_with = input_offset;
            ASSERT_TRUE(writer.copy_raw(*input, 0).ok());
            ASSERT_TRUE(writer.add_entry("part.xml", new_part, options).ok());
            ASSERT_TRUE(writer.copy_raw(*input, 2).ok());
            ASSERT_TRUE(writer.finish().ok());
        }
        auto output = ZipReader::open(path);
        ASSERT_TRUE(output.ok());
        const std::uint64_t output_offset = output->entry(2).local_header_offset;
        // Padded, the offset equals the input's; unpadded, it is earlier by shorter_by.
        EXPECT_EQ(output_offset, input_offset - (c.padded ? 0 : c.shorter_by));
        // the padding is one extra block of zeros in the local header only
        const std::string bytes = read_file(path);
        const std::size_t header = static_cast<std::size_t>(output->entry(1).local_header_offset);
        // Offset 28 of the local header is the extra-field length.
        const std::size_t extra_length = zip_format::load_u16(bytes, header + 28);
        EXPECT_EQ(extra_length, c.padded ? c.shorter_by : 0u);
        if (c.padded) {
            // The extra starts after the 30-byte fixed header and the 8-byte name "part.xml".
            const std::string extra = bytes.substr(header + 30 + 8, extra_length);
            EXPECT_EQ(zip_format::load_u16(extra, 0), zip_format::padding_extra_id);
            // The block's length field counts only the zeros after its 4-byte id and length
            // header: 100 - 4 = 96 in the padded case.
            EXPECT_EQ(zip_format::load_u16(extra, 2), extra_length - 4);
            EXPECT_EQ(extra.substr(4), std::string(extra_length - 4, '\0'));
        }
        // The padding exists only in the local header; the central record carries no extra.
        EXPECT_TRUE(output->entry(1).central_extra.empty());
        for (std::size_t i = 0; i < 3; ++i) {
            auto opened = output->open_entry(i);
            ASSERT_TRUE(opened.ok());
            auto content = output->read_entry(*opened);
            ASSERT_TRUE(content.ok());
            // Entry 1 must have the new part's size, and the copied entries their input sizes.
            EXPECT_EQ(content->size(), i == 1 ? new_part.size() : input->entry(i).uncompressed_size);
        }
        if (tool_available("python3")) EXPECT_TRUE(python_zipfile_accepts(path, temp));
    }
}

// Re-timed copies whose headers lie close together go out from a buffer with
// their fresh headers in place; those far apart go by kernel copy, which takes
// the headers in on the way when it splices (a long run whose output offsets
// disagree with the input's within a page) or has them written over it. Where
// the entries lie in the input must not show in the output: copied from back
// to back and from far apart, the bytes are the same, every header re-timed,
// every entry as sound as its input's.
TEST(ZipWriter, RetimedCopiesAreTheSameBytesWhereverTheirEntriesLie) {
    // Each layout sets the entry count, a size per index, whether odd entries deflate text or
    // noise, and where in the output file the writer starts.
    struct Layout {
        const char* label;
        int count;
        std::function<std::size_t(int)> size;
        bool compressible;  // Deflate entries of text, else of noise that stays as large
        std::uint64_t output_start;
    };
    // In the first layout, every 97th entry is long: index 97 gets (20 << 10) + 97 = 20577 bytes,
    // while index 1 gets 200 + 37 = 237. In the second, index 1 gets (60 << 10) + 7919 = 69359
    // bytes, and the writer starts at 3316.
    const Layout layouts[] = {
        // now and then an entry long enough to end a stretch of close headers
        {"many small entries", 1200,
         [](int i) -> std::size_t { return i % 97 == 0 ? (20 << 10) + i : 200 + (i * 37) % 2000; }, true, 0},
        {"large entries in a long run off the input's pages", 30,
         [](int i) -> std::size_t { return (60 << 10) + (i * 7919) % (80 << 10); }, false, 3316},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        TempDir temp;
        std::vector<RawEntry> entries;
        for (int i = 0; i < layout.count; ++i) {
            const std::size_t size = layout.size(i);
            const std::string name = "ppt/slides/slide" + std::to_string(i) + ".xml";
            const std::string noise = noise_bytes(size, static_cast<unsigned>(i));
            std::string text;
            // Lines are appended until the text reaches at least size bytes, so it can overshoot
            // by part of a line.
            while (layout.compressible && text.size() < size)
                text += "<a:t>slide " + std::to_string(i) + " line " + std::to_string(text.size()) + "</a:t>";
            // Even indices are Stored noise. Odd indices are deflated, from text or noise
            // depending on the layout.
            entries.push_back(i % 2 ? deflated_entry(name, layout.compressible ? text : noise)
                                    : stored_entry(name, noise));
            // Indices 149, 299 and so on, plus the middle one, carry the data descriptor flag, so
            // re-timing has to drop descriptors too.
            if (i % 150 == 149 || i == layout.count / 2) entries.back().flags = zip_format::flag_data_descriptor;
        }
        // Index count / 4 (300 in the first layout, 7 in the second) gets a wrong CRC, the only
        // entry verify_entry must flag below.
        const std::size_t damaged = entries.size() / 4;
        entries[damaged].crc ^= 1;  // copied as damaged as it is
        std::vector<RawEntry> spread;
        for (const RawEntry& entry : entries) {
            // A 24 KiB stored filler before each entry puts the entries far apart in spread.zip,
            // while close.zip keeps them back to back.
            spread.push_back(stored_entry("filler/" + entry.name, noise_bytes(24 << 10, 9)));
            spread.push_back(entry);
        }
        replace_file(temp.file("close.zip"), raw_archive(entries));
        replace_file(temp.file("spread.zip"), raw_archive(spread));
        // retime copies every step-th entry from index first into a writer that starts at the
        // layout's output_start.
        auto retime = [&](const std::string& input_name, std::size_t first, std::size_t step,
                          const std::string& output) {
            auto input = ZipReader::open(temp.file(input_name));
            ASSERT_TRUE(input.ok());
            Output file(output, layout.output_start);
            ZipWriter writer(file.fd());
            for (std::size_t i = first; i < input->entry_count(); i += step)
                ASSERT_TRUE(writer.copy_with_new_timestamp(*input, i, {}).ok());
            ASSERT_TRUE(writer.finish().ok());
        };
        retime("close.zip", 0, 1, temp.file("from_close.zip"));
        // In spread.zip the original entries sit at the odd indices, so starting at 1 with step 2
        // skips every filler.
        retime("spread.zip", 1, 2, temp.file("from_spread.zip"));
        const std::string bytes = read_file(temp.file("from_close.zip"));
        // Close and spread inputs must give byte-identical outputs, whatever copy path each one
        // took.
        EXPECT_TRUE(bytes == read_file(temp.file("from_spread.zip")));

        auto output = ZipReader::open(temp.file("from_close.zip"));
        ASSERT_TRUE(output.ok());
        ASSERT_EQ(output->entry_count(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            auto opened = output->open_entry(i);
            ASSERT_TRUE(opened.ok());
            const std::size_t header = static_cast<std::size_t>(opened->local_header_offset);
            // Offsets 10, 12 and 14 of each local header hold the time, date and CRC; the CRC
            // stays the input's, even for the damaged entry.
            EXPECT_EQ(zip_format::load_u16(bytes, header + 10), 0x0000);  // time
            EXPECT_EQ(zip_format::load_u16(bytes, header + 12), 0x0021);  // date
            EXPECT_EQ(zip_format::load_u32(bytes, header + 14), entries[i].crc);
            // The name follows the 30-byte fixed header.
            EXPECT_EQ(bytes.substr(header + 30, entries[i].name.size()), entries[i].name);
            EXPECT_TRUE(byte_range(bytes, opened->data_offset, opened->data_end) == entries[i].data);
            const Status sound = output->verify_entry(*opened);
            // Every entry verifies except the damaged one, which reports a CRC mismatch under its
            // own name.
            EXPECT_EQ(sound ? "sound" : sound.error().display(),
                      i == damaged ? "io error: crc mismatch in entry " + entries[i].name : "sound");
        }
    }
}

TEST(ZipWriter, RefusesWorkAfterFinishAndOddRequests) {
    TempDir temp;
    Output file(temp.file("out.zip"));
    ZipWriter writer(file.fd());
    // The options give method 12, date 0x21 and time 0; method 12 is refused.
    EXPECT_EQ(writer.add_entry("a", "x", {12, 0x21, 0}).error().display(), "zip error: unsupported compression method 12");
    EXPECT_EQ(writer.add_directory("ppt", {}).error().display(),
              "zip error: directory entry name must end with '/': ppt");
    // A 70000-byte name cannot fit the 16-bit name-length field of a ZIP header, so only the error
    // kind is checked.
    EXPECT_EQ(writer.add_entry(std::string(70000, 'n'), "x", {}).error().kind, ErrorKind::Zip);
    // The refusals wrote nothing, so finish still succeeds.
    ASSERT_TRUE(writer.finish().ok());
    EXPECT_EQ(writer.add_entry("b", "x", {}).error().display(), "zip error: the archive is already finished");
    // After finish, new entries and a second finish are both refused.
    EXPECT_EQ(writer.finish().error().display(), "zip error: the archive is already finished");
    auto reader = ZipReader::open(temp.file("out.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    EXPECT_EQ(reader->entry_count(), 0u);
    // The file holds only the end record, which shows none of the refused calls wrote any bytes.
    EXPECT_EQ(read_file(temp.file("out.zip")).size(), zip_format::end_record_size);
}

TEST(ZipWriter, AWriteFailureMakesTheWriterUnusable) {
    TempDir temp;
    replace_file(temp.file("in.zip"), raw_archive({stored_entry("a.txt", "alpha")}));
    auto reader = ZipReader::open(temp.file("in.zip"));
    ASSERT_TRUE(reader.ok());
    // The descriptor is opened read-only, so every write the writer attempts on it fails.
    const int read_only = ::open(temp.file("in.zip").c_str(), O_RDONLY);
    ZipWriter writer(read_only);
    // raw copies go out together when the next header is written, so the
    // failed copy surfaces there
    ASSERT_TRUE(writer.copy_raw(*reader, 0).ok());
    const Status next = writer.add_entry("b.txt", "x", {});
    ASSERT_FALSE(next.ok());
    // The first failed write returns the system's error text as a zip error.
    EXPECT_EQ(next.error().display(), "zip error: Bad file descriptor");
    // From then on every call, finish included, fails with the unusable error instead of trying to
    // write.
    EXPECT_EQ(writer.add_entry("c.txt", "x", {}).error().display(),
              "zip error: the archive is unusable after an earlier failure");
    EXPECT_EQ(writer.finish().error().display(), "zip error: the archive is unusable after an earlier failure");
    ::close(read_only);
}

TEST(ZipWriter, ManyEntriesUseTheZip64EndRecord) {
    TempDir temp;
    // 70000 entries exceed what the 16-bit entry-count fields of the end record can hold.
    constexpr std::size_t count = 70000;
    {
        Output file(temp.file("many.zip"));
        ZipWriter writer(file.fd());
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_TRUE(writer.add_entry("e" + std::to_string(i), std::to_string(i), {zip_method_stored}).ok());
        ASSERT_TRUE(writer.finish().ok());
    }
    const std::string bytes = read_file(temp.file("many.zip"));
    const std::size_t end = bytes.size() - zip_format::end_record_size;
    // Offset 10 of the end record holds the total entry count, which is saturated at 0xffff here.
    EXPECT_EQ(zip_format::load_u16(bytes, end + 10), 0xffff);
    // The ZIP64 locator sits immediately before the end record.
    EXPECT_EQ(zip_format::load_u32(bytes, end - zip_format::zip64_locator_size), zip_format::zip64_locator_signature);
    auto reader = ZipReader::open(temp.file("many.zip"));
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    ASSERT_EQ(reader->entry_count(), count);
    auto last = reader->open_entry(count - 1);
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(*reader->read_entry(*last), std::to_string(count - 1));
    // Lookup must still work for "e65535", the 65536th entry, beyond the 0xffff count held in the
    // end record.
    EXPECT_EQ(reader->find("e65535"), std::optional<std::size_t>(65535));
    EXPECT_TRUE(python_zipfile_accepts(temp.file("many.zip"), temp));
}

// Offsets past 4 GiB: the writer starts behind a sparse gap, so nothing of
// that size is ever written.
TEST(ZipWriter, OffsetsPastFourGibMoveIntoZip64ExtraFields) {
    ZANDREL_REQUIRE_CORPUS();
    TempDir temp;
    const std::string zip64_deck = (corpus_dir / "derived/derived__zip64__tika__testPPT_groups.pptx").string();
    RawEntry padded = stored_entry("plain.txt", "no zip64 field");
    padded.central_extra = std::string("\xfe\xca\x04\x00" "abcd", 8);  // a foreign block that must survive
    replace_file(temp.file("plain.zip"), raw_archive({padded, deflated_entry("other.xml", "<retimed/>")}));
    auto plain = ZipReader::open(temp.file("plain.zip"));
    auto zip64 = ZipReader::open(zip64_deck);
    ASSERT_TRUE(plain.ok() && zip64.ok());
    // 0x100000000 + 12345 is 4294979641, so every offset in the file lies past 4 GiB.
    constexpr std::uint64_t gap = 0x100000000ULL + 12345;
    const std::string far = temp.file("far.zip");
    {
        Output file(far, gap);
        ZipWriter writer(file.fd());
        // In order: a raw copy of a plain entry, a raw copy of a ZIP64 entry, a re-timed copy and
        // a new entry, so each path has to move its offset into ZIP64.
        ASSERT_TRUE(writer.copy_raw(*plain, 0).ok());
        ASSERT_TRUE(writer.copy_raw(*zip64, 0).ok());
        ASSERT_TRUE(writer.copy_with_new_timestamp(*plain, 1, {}).ok());
        ASSERT_TRUE(writer.add_entry("new.xml", "<new/>", {}).ok());
        ASSERT_TRUE(writer.finish().ok());
    }
    auto reader = ZipReader::open(far);
    ASSERT_TRUE(reader.ok()) << reader.error().display();
    ASSERT_EQ(reader->entry_count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const ZipEntry& entry = reader->entry(i);
        SCOPED_TRACE(entry.name);
        // Every record keeps its offset in a ZIP64 field, and each offset is at least the gap.
        EXPECT_TRUE(entry.local_header_offset_in_zip64);
        EXPECT_GE(entry.local_header_offset, gap);
        auto opened = reader->open_entry(i);
        ASSERT_TRUE(opened.ok()) << opened.error().display();
        EXPECT_TRUE(reader->read_entry(*opened).ok());
    }
    // The plain entry gained a ZIP64 block holding only the offset.
    EXPECT_EQ(reader->entry(0).central_extra.substr(0, 12), padded.central_extra + std::string("\x01\x00\x08\x00", 4));
    // The extra is the 8-byte foreign block, a 4-byte ZIP64 block header and the 8-byte offset: 8
    // + 4 + 8 = 20.
    EXPECT_EQ(reader->entry(0).central_extra.size(), 20u);
    // The ZIP64 entry kept its block: sizes, then the patched offset.
    EXPECT_EQ(reader->entry(1).central_extra.size(), zip64->entry(0).central_extra.size());
    EXPECT_EQ(reader->entry(1).uncompressed_size, zip64->entry(0).uncompressed_size);
    EXPECT_TRUE(python_zipfile_accepts(far, temp));
    if (tool_available("unzip")) EXPECT_TRUE(unzip_accepts(far));

    // Back to small offsets: records that keep the offset in ZIP64 keep doing so.
    {
        Output file(temp.file("near.zip"));
        ZipWriter writer(file.fd());
        // The far archive is copied back to a file starting at offset 0.
        ASSERT_TRUE(copy_all(*reader, writer, false).ok());
    }
    auto near = ZipReader::open(temp.file("near.zip"));
    ASSERT_TRUE(near.ok()) << near.error().display();
    // The first entry now starts at 0, well within 32 bits.
    EXPECT_EQ(near->entry(0).local_header_offset, 0u);
    // Entry 3, new.xml, keeps its offset in ZIP64 even though the value is now small.
    EXPECT_TRUE(near->entry(3).local_header_offset_in_zip64);
    EXPECT_TRUE(python_zipfile_accepts(temp.file("near.zip"), temp));
    // Local headers and data are the same bytes in both files.
    auto last = reader->open_entry(3);
    ASSERT_TRUE(last.ok());
    std::string far_bytes;
    // read_raw collects the far file's bytes from the gap up to the end of the last entry's data.
    ASSERT_TRUE(reader->read_raw(gap, last->data_end - gap, [&](std::span<const char> chunk) {
        far_bytes.append(chunk.data(), chunk.size());
    }).ok());
    const std::string near_bytes = read_file(temp.file("near.zip"));
    // The near file must begin with exactly those bytes, since moving the entries changes no local
    // header or data.
    EXPECT_EQ(near_bytes.substr(0, far_bytes.size()), far_bytes);
}

}  // namespace
}  // namespace zandrel
