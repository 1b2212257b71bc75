/*
 * Tests write_package and its helpers write_package_with_replaced_part, roundtrip_package and
 * compress_entry_data. They cover byte-exact raw copies, alignment padding before long raw copies,
 * the dates and methods each WriteMode gives, deletion and appending, and commit semantics: the
 * output appears only through committed, and a failure leaves the previous file and no temporary
 * one. They also cover refusal of results that cannot be printed as JSON, re-timing without
 * inflation, writing over the input, and replacements compressed ahead of time. Most tests share a
 * fixture that writes a five-entry input into a fresh temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "file_io.hpp"
#include "package_reader.hpp"
#include "package_writer.hpp"
#include "package_writer_test_support.hpp"
#include "test_support.hpp"
#include "zip_test_support.hpp"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::committed;
using testing::names_of;
using testing::TestEntry;
using testing::content_of;
using testing::stored_entry_bytes;

class PackageWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Index order matters to the tests: 0 content types, 1 the directory, 2 slide1 (deflated),
        // 3 slide2 (stored), 4 the image.
        testing::write_test_archive(input_path, {
            {"[Content_Types].xml", "<Types/>"},
            {"ppt/media/", ""},
            {"ppt/slides/slide1.xml", "<p:sld>one</p:sld>"},
            {"ppt/slides/slide2.xml", "<p:sld>two</p:sld>", zip_method_stored},
            {"ppt/media/image1.png", std::string(5000, 'x')},
        });
    }
    ZipReader open_input() { return std::move(ZipReader::open(input_path).value()); }

    TempDir dir;
    std::string input_path = dir.file("in.pptx");
    std::string output_path = dir.file("out.pptx");
};

TEST_F(PackageWriterTest, ReplacedPartModeCopiesEveryOtherEntryByteForByte) {
    ZipReader input = open_input();
    auto facts = committed(write_package_with_replaced_part(input, output_path, "ppt/slides/slide2.xml", "<new/>"));
    ASSERT_TRUE(facts.ok()) << facts.error().display();
    EXPECT_EQ(facts->part_count, 5u);

    ZipReader output = std::move(ZipReader::open(output_path).value());
    ASSERT_EQ(names_of(output), names_of(input));
    for (std::size_t i = 0; i < input.entry_count(); ++i) {
        const ZipEntry& entry = output.entry(i);
        if (entry.name == "ppt/slides/slide2.xml") {
            // The replaced part keeps the stored method of the input entry it replaces.
            EXPECT_EQ(entry.method, zip_method_stored);
            EXPECT_EQ(entry.dos_date, 0x0021);
            EXPECT_EQ(entry.dos_time, 0x0000);
            EXPECT_EQ(content_of(output, entry.name), "<new/>");
        } else {
            // stored_entry_bytes compares each entry's full stored bytes, so headers, dates and
            // data must all match the input exactly.
            EXPECT_EQ(stored_entry_bytes(output, i), stored_entry_bytes(input, i)) << entry.name;
            EXPECT_EQ(entry.dos_date, input.entry(i).dos_date);
        }
    }
}

// A part written anew is padded so that the raw copy after it runs at full
// speed only when that copy is long enough to repay the padding; before a
// short one, the output grows by the part's own change alone.
TEST(PackageWriterAlignment, PadsOnlyBeforeLongRawCopies) {
    // Runs the test with a 100 KiB raw copy (short) and a 3 MiB one (long).
    for (const std::size_t run : {std::size_t{100} << 10, std::size_t{3} << 20}) {
        SCOPED_TRACE(run);
        TempDir dir;
        testing::write_test_archive(dir.file("in.zip"), {
            {"a.xml", "<a/>"},
            {"b.bin", std::string(run, 'b'), zip_method_stored},
        });
        ZipReader input = std::move(ZipReader::open(dir.file("in.zip")).value());
        // a.xml grows from 4 bytes to 3000, so b.bin is pushed back in the output.
        ASSERT_TRUE(committed(write_package_with_replaced_part(input, dir.file("out.zip"), "a.xml",
                                                               std::string(3000, 'x')))
                        .ok());
        ZipReader output = std::move(ZipReader::open(dir.file("out.zip")).value());
        // How far b.bin's local header moved between input and output.
        const std::uint64_t shift = output.entry(1).local_header_offset - input.entry(1).local_header_offset;
        if (run >= (std::size_t{2} << 20)) {
            EXPECT_EQ(shift % kernel_copy_alignment, 0u);
        } else {
            // With no padding, b.bin moves exactly by the change in a.xml's compressed size.
            EXPECT_EQ(shift, output.entry(0).compressed_size - input.entry(0).compressed_size);
        }
    }
}

TEST_F(PackageWriterTest, UnknownReplacedPartGivesARawCopy) {
    ZipReader input = open_input();
    // No entry has this name, so nothing is replaced and every entry must come out byte for byte.
    ASSERT_TRUE(committed(write_package_with_replaced_part(input, output_path, "ppt/none.xml", "x")).ok());
    ZipReader output = std::move(ZipReader::open(output_path).value());
    for (std::size_t i = 0; i < input.entry_count(); ++i)
        EXPECT_EQ(stored_entry_bytes(output, i), stored_entry_bytes(input, i));
}

// Gives PackageWriterTest a ModeCase parameter, so one test body runs for each listed mode with
// its expected date behaviour.
struct ModeCase {
    WriteMode mode;
    bool new_timestamps;       // untouched file entries get 1980-01-01
    bool directory_is_raw;     // the directory entry keeps its input date
};

class PackageWriterModeTest : public PackageWriterTest,
                              public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PackageWriterModeTest, TimestampsMethodsAndDirectoryEntries) {
    const ModeCase& mode = GetParam();
    ZipReader input = open_input();
    PackagePlan plan;
    plan.mode = mode.mode;
    plan.replaced.emplace("ppt/slides/slide1.xml", "<changed/>");
    ASSERT_TRUE(committed(write_package(input, output_path, plan)).ok());

    ZipReader output = std::move(ZipReader::open(output_path).value());
    ASSERT_EQ(names_of(output), names_of(input));
    for (std::size_t i = 0; i < output.entry_count(); ++i) {
        const ZipEntry& written = output.entry(i);
        const ZipEntry& original = input.entry(i);
        // Every entry keeps its input method in every mode, the replaced slide included.
        EXPECT_EQ(written.method, original.method) << written.name;
        bool replaced = written.name == "ppt/slides/slide1.xml";
        bool directory = written.name == "ppt/media/";
        // For example, under PatchAndAppend slide2 keeps its date while slide1 and the directory
        // get 0x0021. Under ReplaceParts only slide1 is re-dated.
        bool keeps_date = directory ? mode.directory_is_raw : !(mode.new_timestamps || replaced);
        EXPECT_EQ(written.dos_date, keeps_date ? original.dos_date : 0x0021) << written.name;
        if (!keeps_date) {
            // Time is checked only where the date was reset, because a kept date keeps its
            // original time too.
            EXPECT_EQ(written.dos_time, 0x0000) << written.name;
        }
        if (!replaced && !directory) {
            EXPECT_EQ(content_of(output, written.name), content_of(input, written.name));
        }
    }
    EXPECT_EQ(content_of(output, "ppt/slides/slide1.xml"), "<changed/>");
    EXPECT_EQ(content_of(output, "ppt/media/"), "");
}

// ReplaceParts copies everything else raw. PatchAndAppend also re-dates the directory entry.
// ReEncode and Delete re-date every entry.
INSTANTIATE_TEST_SUITE_P(Modes, PackageWriterModeTest,
                         ::testing::Values(ModeCase{WriteMode::ReplaceParts, false, true},
                                           ModeCase{WriteMode::PatchAndAppend, false, false},
                                           ModeCase{WriteMode::ReEncode, true, false},
                                           ModeCase{WriteMode::Delete, true, false}));

TEST_F(PackageWriterTest, DeleteSkipsRemovedPartsAndAppendedPartsComeLast) {
    ZipReader input = open_input();
    PackagePlan plan;
    plan.mode = WriteMode::Delete;
    plan.removed.insert("ppt/slides/slide2.xml");
    plan.appended.emplace_back("ppt/vbaProject.bin", "macro");
    auto facts = committed(write_package(input, output_path, plan));
    ASSERT_TRUE(facts.ok()) << facts.error().display();
    // Five input entries, minus the removed slide2, plus the appended vbaProject.bin.
    EXPECT_EQ(facts->part_count, 5u);
    EXPECT_TRUE(facts->has_vba);

    ZipReader output = std::move(ZipReader::open(output_path).value());
    EXPECT_EQ(names_of(output),
              (std::vector<std::string>{"[Content_Types].xml", "ppt/media/", "ppt/slides/slide1.xml",
                                        "ppt/media/image1.png", "ppt/vbaProject.bin"}));
    // The appended part comes last, is deflated, and gets the fixed date.
    EXPECT_EQ(output.entry(4).method, zip_method_deflate);
    EXPECT_EQ(output.entry(4).dos_date, 0x0021);
    EXPECT_EQ(content_of(output, "ppt/vbaProject.bin"), "macro");
}

TEST_F(PackageWriterTest, FailureLeavesExistingOutputAndNoTemporaryFile) {
    testing::write_file(output_path, "previous output");
    ZipReader input = open_input();
    PackagePlan plan;
    plan.mode = WriteMode::PatchAndAppend;
    // This name is already written from the input, so the write fails with a Zip error.
    plan.appended.emplace_back("ppt/slides/slide1.xml", "twice");  // a name already written
    auto facts = committed(write_package(input, output_path, plan));
    ASSERT_FALSE(facts.ok());
    EXPECT_EQ(facts.error().kind, ErrorKind::Zip);
    EXPECT_EQ(testing::read_file(output_path), "previous output");
    // Only in.pptx and out.pptx remain, so the temporary file was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(PackageWriterTest, AWrittenPackageAppearsOnlyWhenCommitted) {
    testing::write_file(output_path, "previous output");
    ZipReader input = open_input();
    {
        // The result exists but has not been committed, so the previous file must still be at the
        // output path.
        auto written = write_package(input, output_path, PackagePlan{});
        ASSERT_TRUE(written.ok()) << written.error().display();
        EXPECT_EQ(written->facts.part_count, 5u);
        EXPECT_EQ(testing::read_file(output_path), "previous output");
        // dropped without commit, as when building the result fails
    }
    // Dropping the uncommitted result leaves neither the new package nor a temporary file.
    EXPECT_EQ(testing::read_file(output_path), "previous output");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// The record is printed as JSON by the caller; one that cannot be must fail
// the call before the output is in place, not after.
TEST_F(PackageWriterTest, AResultThatCannotBePrintedLeavesTheOutputPathAlone) {
    // Overwrites the fixture's input with one whose second entry name holds a byte that is not
    // valid UTF-8.
    testing::write_test_archive(input_path, {{"[Content_Types].xml", "<Types/>"}, {"ppt/\xff.xml", "<x/>"}});
    const std::string good_input = dir.file("good.pptx");
    testing::write_test_archive(good_input, {{"[Content_Types].xml", "<Types/>"}});
    const std::string odd_output = dir.file("out\xfe.pptx");
    // The odd byte sits just before ".pptx", six bytes from the end, which gives the index the
    // JSON library reports.
    const std::size_t odd_byte = odd_output.size() - 6;
    struct Case {
        std::string input;
        std::string output;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // a name flagged UTF-8 that is not never reaches the record: the archive is refused at open
        {input_path, output_path, "zip error: entry name is not valid UTF-8: ppt/\\xFF.xml"},
        {good_input, odd_output,
         "invalid input: result cannot be written as JSON: [json.exception.type_error.316] "
         "invalid UTF-8 byte at index " + std::to_string(odd_byte) + ": 0xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // roundtrip_package both writes and builds the manifest, so both kinds of failure must
        // come before the output is moved into place.
        auto manifest = roundtrip_package(c.input, c.output);
        ASSERT_FALSE(manifest.ok());
        EXPECT_EQ(manifest.error().display(), c.expected);
        EXPECT_FALSE(std::filesystem::exists(c.output));
        // The directory holds only in.pptx and good.pptx: no output and no temporary file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
}

// Re-timed entries keep their stored bytes and CRC without being inflated:
// a damaged one goes out as damaged as it came in, while one whose local
// header cannot be read still fails the write, which then leaves no output.
TEST(PackageWriterRetiming, CopiesStoredBytesAndCrcUncheckedButNeedsReadableHeaders) {
    struct Case {
        const char* label;
        std::function<void(testing::RawEntry&)> damage;
        std::optional<std::string> expected_error;
    };
    const std::vector<Case> cases = {
        {"data that no longer matches its CRC", [](testing::RawEntry& e) { e.crc ^= 1; }, std::nullopt},
        {"deflate data that does not inflate", [](testing::RawEntry& e) { e.data.assign(e.data.size(), '\xff'); },
         std::nullopt},
        {"a broken local header", [](testing::RawEntry& e) { e.local_signature = 0; },
         "zip error: invalid local header of entry e1"},
    };
    // ReEncode and Delete are the modes that re-date every entry, so copied entries get new
    // headers here.
    for (const WriteMode mode : {WriteMode::ReEncode, WriteMode::Delete}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (mode == WriteMode::Delete ? ", delete" : ", re-encode"));
            TempDir dir;
            std::vector<testing::RawEntry> entries;
            // Three deflated entries, e0 to e2, each 4000 copies of a different letter. Only e1 is
            // damaged.
            for (std::size_t i = 0; i < 3; ++i)
                entries.push_back(testing::deflated_entry("e" + std::to_string(i), std::string(4000, 'a' + i)));
            c.damage(entries[1]);
            // raw_archive assembles the bytes directly, so damage that a normal writer would not
            // produce reaches the file.
            testing::replace_file(dir.file("in.zip"), testing::raw_archive(entries));
            // Opening succeeds in all three cases, so the broken local header is found only when
            // the writer reads it.
            auto input = ZipReader::open(dir.file("in.zip"));
            ASSERT_TRUE(input.ok());
            PackagePlan plan;
            plan.mode = mode;
            auto facts = committed(write_package(*input, dir.file("out.zip"), plan));
            if (c.expected_error) {
                ASSERT_FALSE(facts.ok());
                EXPECT_EQ(facts.error().display(), *c.expected_error);
                EXPECT_FALSE(std::filesystem::exists(dir.file("out.zip")));
                continue;
            }
            ASSERT_TRUE(facts.ok()) << facts.error().display();
            auto output = ZipReader::open(dir.file("out.zip"));
            ASSERT_TRUE(output.ok());
            ASSERT_EQ(output->entry_count(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                // The CRC is copied, not recomputed, so a wrong one passes through unchanged.
                EXPECT_EQ(output->entry(i).crc32, input->entry(i).crc32);
                EXPECT_EQ(output->entry(i).dos_date, 0x0021);
                EXPECT_EQ(testing::compressed_entry_bytes(*output, i), testing::compressed_entry_bytes(*input, i));
            }
            const auto opened = output->open_entry(1);
            ASSERT_TRUE(opened.ok());
            // Verification of the damaged entry fails in the output too, because its damage was
            // carried over rather than corrected.
            EXPECT_FALSE(output->verify_entry(*opened).ok());
        }
    }
}

TEST_F(PackageWriterTest, WritingOverTheInputIsSafe) {
    ZipReader input = open_input();
    std::string before = content_of(input, "ppt/media/image1.png");
    // The output path is the input path, and the input reader stays open during the write.
    ASSERT_TRUE(
        committed(write_package_with_replaced_part(input, input_path, "ppt/slides/slide1.xml", "<in-place/>")).ok());
    ZipReader rewritten = open_input();
    EXPECT_EQ(content_of(rewritten, "ppt/slides/slide1.xml"), "<in-place/>");
    // Unchanged entries keep their content after the file they were read from has been replaced.
    EXPECT_EQ(content_of(rewritten, "ppt/media/image1.png"), before);
}

TEST_F(PackageWriterTest, RoundtripCreatesDirectoriesAndCopiesExactly) {
    // The a/b directories do not exist yet, and roundtrip_package must create them.
    std::string nested = dir.file("a/b/copy.pptx");
    auto manifest = roundtrip_package(input_path, nested);
    ASSERT_TRUE(manifest.ok()) << manifest.error().display();
    EXPECT_EQ(manifest->path, nested);
    EXPECT_EQ(manifest->parts.size(), 5u);
    // A round trip with no changes reproduces the input byte for byte.
    EXPECT_EQ(testing::read_file(nested), testing::read_file(input_path));
}

TEST_F(PackageWriterTest, PartsCompressedAheadAreWrittenAsReplacedPartsAre) {
    ZipReader input = open_input();
    // slide1 is deflated in the input, slide2 stored: each keeps its method
    const std::map<std::string, std::string> parts = {{"ppt/slides/slide1.xml", "<p:sld>" + std::string(900, '1') + "</p:sld>"},
                                                      {"ppt/slides/slide2.xml", "<p:sld>new two</p:sld>"}};
    PackagePlan as_text, compressed_ahead;
    for (const auto& [name, content] : parts) {
        as_text.replaced.emplace(name, content);
        // Compressed with the method of the input entry, so each part keeps its method as a text
        // replacement would.
        Result<CompressedEntryData> compressed = compress_entry_data(content, input.entry(*input.find(name)).method);
        ASSERT_TRUE(compressed.ok());
        compressed_ahead.replaced_compressed.emplace(name, std::move(compressed.value()));
    }
    // The text-replacement output is written first and kept as the reference, then overwritten by
    // the compressed-ahead run.
    ASSERT_TRUE(committed(write_package(input, output_path, as_text)).ok());
    const std::string expected = testing::read_file(output_path);
    const auto facts = committed(write_package(input, output_path, compressed_ahead));
    ASSERT_TRUE(facts.ok()) << facts.error().display();
    EXPECT_EQ(facts->part_count, 5u);
    // Both plans must produce identical files.
    EXPECT_TRUE(testing::read_file(output_path) == expected);
    ZipReader output = std::move(ZipReader::open(output_path).value());
    EXPECT_EQ(output.entry(2).method, zip_method_deflate);
    EXPECT_EQ(output.entry(3).method, zip_method_stored);
    for (const auto& [name, content] : parts) EXPECT_EQ(content_of(output, name), content);
}

}  // namespace
}  // namespace zandrel
