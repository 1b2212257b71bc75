/*
 * Tests how write_package takes parts from files on disk, each given as a FilePart holding an
 * opened SourceFile and a compression method. A part whose name is already in the input replaces
 * that entry where it stands. A new name, or one the plan also removes, goes after the in-memory
 * appended parts. The fixture builds a five-entry input archive and three source files in a fresh
 * temporary directory for every test. Each test opens the input, fills a PackagePlan, passes
 * write_package's result through committed, and reads the output back with ZipReader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file_io.hpp"
#include "package_writer.hpp"
#include "package_writer_test_support.hpp"
#include "source_file.hpp"
#include "test_support.hpp"
#include "zip_test_support.hpp"

namespace zandrel {
namespace {

using testing::TempDir;
using testing::committed;
using testing::names_of;
using testing::content_of;

class PackageWriterFilePartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Entry indices 0 to 4 follow this order, and the tests rely on them: image1.png is index
        // 2, and the stored slide1 of just over 3 MiB is index 3. That slide is longer than the 3
        // MiB run the alignment test treats as long, so rewriting image1 ahead of it is expected
        // to bring padding.
        testing::write_test_archive(input_path, {
            {"[Content_Types].xml", "<Types/>"},
            {"ppt/media/", ""},
            {"ppt/media/image1.png", std::string(5000, 'x'), zip_method_deflate},
            // long enough for the part written before it to be aligned with it
            {"ppt/slides/slide1.xml", "<p:sld>" + std::string(3 << 20, 'o') + "</p:sld>", zip_method_stored},
            {"ppt/slides/slide2.xml", "<p:sld>two</p:sld>"},
        });
        testing::write_file(new_image, std::string(3000, 'n'));
        // One MiB plus 17 bytes, an odd length that crosses a power-of-two boundary.
        testing::write_file(movie, std::string((1 << 20) + 17, 'm'));
        // Nine thousand identical bytes, so a deflated copy is easy to tell from a stored one by
        // its size.
        testing::write_file(object, std::string(9000, 'b'));
    }
    ZipReader open_input() { return std::move(ZipReader::open(input_path).value()); }
    FilePart part(std::string name, const std::string& path, std::uint16_t method) {
        // The source file is opened here, when the plan is built, but read only later by
        // write_package. The change-detection test relies on this gap and truncates the file in
        // between.
        return FilePart{std::move(name), SourceFile::open(path).value(), method};
    }

    // Declared before the paths because members initialise in declaration order, and each path
    // below calls dir.file.
    TempDir dir;
    std::string input_path = dir.file("in.pptx");
    std::string output_path = dir.file("out.pptx");
    std::string new_image = dir.file("photo.png");
    std::string movie = dir.file("clip.mp4");
    std::string object = dir.file("report.xlsx");
};

class PackageWriterFilePartsModeTest : public PackageWriterFilePartsTest,
                                       public ::testing::WithParamInterface<WriteMode> {};

TEST_P(PackageWriterFilePartsModeTest, InPlaceAndAppendedPartsComeFromTheirFiles) {
    const WriteMode mode = GetParam();
    ZipReader input = open_input();
    PackagePlan plan;
    plan.mode = mode;
    // Gives PackageWriterFilePartsTest a WriteMode parameter, so one test body runs under each
    // mode listed in INSTANTIATE_TEST_SUITE_P.
    plan.appended.emplace_back("ppt/slides/_rels/slide1.xml.rels", "<Relationships/>");
    plan.file_parts.push_back(part("ppt/media/media1.mp4", movie, zip_method_stored));
    // image1.png already exists at index 2, so this part replaces it there and switches it from
    // deflate to stored. The other two names are new and are appended.
    plan.file_parts.push_back(part("ppt/media/image1.png", new_image, zip_method_stored));
    plan.file_parts.push_back(part("ppt/embeddings/oleObject1.bin", object, zip_method_deflate));
    auto facts = committed(write_package(input, output_path, plan));
    ASSERT_TRUE(facts.ok()) << facts.error().display();
    // Five input entries plus one appended text part plus two new file parts gives 8. The image
    // part replaces an entry and adds nothing.
    EXPECT_EQ(facts->part_count, 8u);

    ZipReader output = std::move(ZipReader::open(output_path).value());
    std::vector<std::string> expected_names = names_of(input);
    // Expected order: the input names, then the in-memory appended parts, then the new file parts
    // in plan order. This puts the rels file at 5, media1.mp4 at 6 and oleObject1.bin at 7.
    for (const char* name :
         {"ppt/slides/_rels/slide1.xml.rels", "ppt/media/media1.mp4", "ppt/embeddings/oleObject1.bin"})
        expected_names.push_back(name);
    ASSERT_EQ(names_of(output), expected_names);

    struct FileEntry {
        std::size_t index;
        std::string path;
        std::uint16_t method;
    };
    for (const FileEntry& file : {FileEntry{2, new_image, zip_method_stored}, FileEntry{6, movie, zip_method_stored},
                                  FileEntry{7, object, zip_method_deflate}}) {
        const ZipEntry& entry = output.entry(file.index);
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.method, file.method);
        // Every part written from a file gets the fixed date 0x0021 and time zero, whatever the
        // source file's own timestamps.
        EXPECT_EQ(entry.dos_date, 0x0021);
        EXPECT_EQ(entry.dos_time, 0x0000);
        EXPECT_TRUE(content_of(output, entry.name) == testing::read_file(file.path));
    }
    // Shows that the deflate method was really applied to the 9000-byte object, not just recorded
    // in the header.
    EXPECT_LT(output.entry(7).compressed_size, 1000u);

    // untouched file entries keep their bytes: whole in the raw modes, the
    // compressed data under a fresh header when re-encoding
    for (std::size_t i : {0, 3, 4}) {
        SCOPED_TRACE(input.entry(i).name);
        if (mode == WriteMode::ReEncode) {
            EXPECT_TRUE(testing::compressed_entry_bytes(output, i) == testing::compressed_entry_bytes(input, i));
            EXPECT_EQ(output.entry(i).dos_date, 0x0021);
        } else {
            EXPECT_TRUE(testing::stored_entry_bytes(output, i) == testing::stored_entry_bytes(input, i));
        }
    }
    // the part written in place ends where the raw copy after it runs fastest
    if (mode != WriteMode::ReEncode) {
        // The new image is stored at 3000 bytes where the input held the 5000-byte image deflated,
        // so slide1 would shift. Padding restores its header offset modulo kernel_copy_alignment.
        // ReEncode is excluded because it writes fresh headers instead of copying raw.
        EXPECT_EQ(output.entry(3).local_header_offset % kernel_copy_alignment,
                  input.entry(3).local_header_offset % kernel_copy_alignment);
    }
    // An independent check by a second zip reader, run only where python3 is installed.
    if (testing::tool_available("python3")) EXPECT_TRUE(testing::python_zipfile_accepts(output_path, dir));
}

INSTANTIATE_TEST_SUITE_P(Modes, PackageWriterFilePartsModeTest,
                         ::testing::Values(WriteMode::ReplaceParts, WriteMode::PatchAndAppend, WriteMode::ReEncode));

TEST_F(PackageWriterFilePartsTest, APartForARemovedEntryIsAppendedAndCountedOnce) {
    ZipReader input = open_input();
    PackagePlan plan;
    plan.mode = WriteMode::PatchAndAppend;
    plan.removed.insert("ppt/media/image1.png");
    // The plan both removes image1.png and supplies it from a file, so it leaves index 2 and is
    // appended. The count is 5 - 1 + 2 = 6, with the name listed only once.
    plan.file_parts.push_back(part("ppt/media/image1.png", new_image, zip_method_stored));
    plan.file_parts.push_back(part("ppt/vbaProject.bin", object, zip_method_deflate));
    auto facts = committed(write_package(input, output_path, plan));
    ASSERT_TRUE(facts.ok()) << facts.error().display();
    EXPECT_EQ(facts->part_count, 6u);
    // Set by the appended ppt/vbaProject.bin part, which the input lacks.
    EXPECT_TRUE(facts->has_vba);
    ZipReader output = std::move(ZipReader::open(output_path).value());
    EXPECT_EQ(names_of(output),
              (std::vector<std::string>{"[Content_Types].xml", "ppt/media/", "ppt/slides/slide1.xml",
                                        "ppt/slides/slide2.xml", "ppt/media/image1.png", "ppt/vbaProject.bin"}));
    EXPECT_TRUE(content_of(output, "ppt/media/image1.png") == testing::read_file(new_image));
}

// The process's peak resident memory in KiB, restarted from the current
// level by `reset_peak_memory`.
std::uint64_t peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6));
    // Zero means the figure is not available: the file could not be read or has no VmHWM line.
    return 0;
}

// Returns false where the write to clear_refs fails, and the memory test then skips.
bool reset_peak_memory() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

TEST_F(PackageWriterFilePartsTest, AStoredPartStreamsThroughBoundedMemory) {
    // Skips on systems where the peak cannot be reset or read, since the test would measure
    // nothing.
    if (!reset_peak_memory() || peak_memory_kib() == 0) GTEST_SKIP() << "no peak memory figures in /proc";
    ZipReader input = open_input();
    const std::uint64_t size = std::uint64_t{160} << 20;
    testing::write_file(movie, "");
    // Extending an empty file leaves a zero-filled sparse file, so 160 MiB costs little disk space
    // or read time.
    std::filesystem::resize_file(movie, size);  // sparse: cheap to make and to read
    PackagePlan plan;
    plan.mode = WriteMode::PatchAndAppend;
    plan.file_parts.push_back(part("ppt/media/media1.mp4", movie, zip_method_stored));
    // Reset again just before the write, so that opening the input and building the plan do not
    // count toward the measured peak.
    ASSERT_TRUE(reset_peak_memory());
    const std::uint64_t before = peak_memory_kib();
    auto facts = committed(write_package(input, output_path, plan));
    const std::uint64_t after = peak_memory_kib();
    ASSERT_TRUE(facts.ok()) << facts.error().display();
    // The peak may grow by less than 16 MiB, a tenth of the file, so the writer cannot have held
    // the whole part in memory.
    EXPECT_LT(after - before, std::uint64_t{16} << 10) << "KiB more at the peak";
    ZipReader output = std::move(ZipReader::open(output_path).value());
    // The appended movie is the last entry, and its recorded size must be the full 160 MiB.
    EXPECT_EQ(output.entry(output.entry_count() - 1).uncompressed_size, size);
}

TEST_F(PackageWriterFilePartsTest, AFileThatChangesFailsTheWriteAndLeavesTheOutputPathAlone) {
    testing::write_file(output_path, "previous output");
    ZipReader input = open_input();
    for (const std::uint16_t method : {zip_method_stored, zip_method_deflate}) {
        // Rewritten on each pass because the previous pass truncated it.
        testing::write_file(movie, std::string(5000, 'm'));
        PackagePlan plan;
        plan.mode = WriteMode::PatchAndAppend;
        plan.file_parts.push_back(part("ppt/media/media1.mp4", movie, method));
        // The part was opened at 5000 bytes and now holds 100. The writer must notice the
        // difference for both the stored and the deflate path.
        std::filesystem::resize_file(movie, 100);
        auto facts = committed(write_package(input, output_path, plan));
        ASSERT_FALSE(facts.ok());
        EXPECT_EQ(facts.error().display(), "io error: " + movie + " changed while it was read");
        // The earlier file at the output path must survive every failed write.
        EXPECT_EQ(testing::read_file(output_path), "previous output");
    }
}

}  // namespace
}  // namespace zandrel
