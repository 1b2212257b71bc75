#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "file_io.hpp"
#include "test_support.hpp"

namespace zandrel {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr std::uint64_t mib = 1 << 20;

std::string seeded_bytes(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// One kernel copy from `input` into a fresh output that already holds
// `lead` bytes: the output's bytes, where its position ended, and the copy's
// result.
struct Copied {
    std::string output;
    off_t position = 0;
    Result<std::uint64_t> result = std::uint64_t{0};
};

Copied copy_once(const TempDir& temp, const std::string& input, std::uint64_t offset, std::uint64_t size,
                 std::uint64_t lead) {
    const std::string out_path = temp.file("out.bin");
    const int in_fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_TRUE(in_fd >= 0 && out_fd >= 0);
    EXPECT_TRUE(write_all(out_fd, std::string(lead, 'x').data(), lead).ok());
    Copied copied;
    copied.result = copy_in_kernel(in_fd, offset, size, out_fd);
    copied.position = ::lseek(out_fd, 0, SEEK_CUR);
    ::close(in_fd);
    ::close(out_fd);
    copied.output = read_file(out_path);
    return copied;
}

// Whether the offsets agree within a page (copy_file_range, which file
// systems may share or align) or not (spliced through a pipe in rounds
// ending at the pipe's multiples in the output), in one round or several,
// the output gets exactly the bytes asked for, at its position, and its
// position moves past them.
TEST(CopyInKernel, CopiesTheRangeToTheOutputPositionWhereverTheOffsetsLie) {
    TempDir temp;
    const std::string content = seeded_bytes(5 * mib + 123);
    write_file(temp.file("in.bin"), content);
    struct Case {
        const char* label;
        std::uint64_t offset, size, lead;
    };
    const Case cases[] = {
        {"whole file, offsets agree", 0, content.size(), 0},
        {"offsets disagree within a page, several rounds", mib, 3 * mib + 7, mib + 3316},
        {"offsets disagree, round ends inside the input's pages", 65536 + 5, 2 * mib, 12345},
        {"offsets agree within a page but not a 64 KiB block", 4096, 2 * mib, 8192},
        {"short copy, offsets disagree", 100, 1000, 7},
        {"up to the end of the input", content.size() - 2 * mib, 2 * mib, 1},
        {"nothing", 10, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Copied copied = copy_once(temp, temp.file("in.bin"), c.offset, c.size, c.lead);
        ASSERT_TRUE(copied.result.ok()) << copied.result.error().display();
        EXPECT_EQ(*copied.result, c.size);
        EXPECT_EQ(copied.position, static_cast<off_t>(c.lead + c.size));
        EXPECT_TRUE(copied.output == std::string(c.lead, 'x') + content.substr(c.offset, c.size));
    }
}

// Patches take the place of the input's bytes wherever they fall: at the
// start, the end, across the end of a round, many (more than the pipe has
// room for alongside the input's pages), some larger than a page, some empty.
// A copy that does not go through the pipe writes nothing and says so.
TEST(CopyInKernel, PatchesTakeThePlaceOfTheInputsBytesOnTheWay) {
    TempDir temp;
    const std::string content = seeded_bytes(4 * mib + 555);
    write_file(temp.file("in.bin"), content);
    const std::uint64_t offset = 1000;
    const std::uint64_t size = 3 * mib + 99;
    std::vector<std::string> texts;
    std::vector<std::uint64_t> places = {0, mib - 3316 - 10, size - 40};
    for (std::uint64_t at = 5000; at < 2 * mib; at += 3000) places.push_back(at);
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < places.size(); ++i)
        texts.push_back(std::string(i % 50 == 1 ? 9000 : i % 50 == 2 ? 0 : 40, static_cast<char>('a' + i % 26)));
    std::vector<CopyPatch> patches;
    std::string expected = content.substr(offset, size);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (!patches.empty() && places[i] < patches.back().at + patches.back().bytes.size()) continue;
        patches.push_back({places[i], texts[i]});
        expected.replace(places[i], texts[i].size(), texts[i]);
    }
    ASSERT_GT(patches.size(), 300u);

    auto copy = [&](std::uint64_t lead) {
        const std::string out_path = temp.file("out.bin");
        const int in_fd = ::open(temp.file("in.bin").c_str(), O_RDONLY | O_CLOEXEC);
        const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_TRUE(write_all(out_fd, std::string(lead, 'x').data(), lead).ok());
        auto done = copy_patched_in_kernel(in_fd, offset, size, out_fd, patches);
        const off_t position = ::lseek(out_fd, 0, SEEK_CUR);
        ::close(in_fd);
        ::close(out_fd);
        EXPECT_TRUE(done.ok()) << done.error().display();
        return std::tuple{done.ok() && *done, position, read_file(out_path)};
    };
    const auto [spliced, position, output] = copy(3316);
    EXPECT_TRUE(spliced);
    EXPECT_EQ(position, static_cast<off_t>(3316 + size));
    EXPECT_TRUE(output == std::string(3316, 'x') + expected);
    // offsets that agree within a page go by copy_file_range, unpatched
    const auto [agreed, agreed_position, untouched] = copy(offset);
    EXPECT_FALSE(agreed);
    EXPECT_EQ(agreed_position, static_cast<off_t>(offset));
    EXPECT_EQ(untouched, std::string(offset, 'x'));
}

// A copy running past the end of the input fails, spliced or not.
TEST(CopyInKernel, ACopyPastTheEndOfTheInputFails) {
    TempDir temp;
    const std::string content = seeded_bytes(3 * mib);
    write_file(temp.file("in.bin"), content);
    for (const std::uint64_t lead : {std::uint64_t{0}, std::uint64_t{3316}}) {
        SCOPED_TRACE(lead);
        const Copied copied = copy_once(temp, temp.file("in.bin"), 2 * mib, 2 * mib, lead);
        ASSERT_FALSE(copied.result.ok());
        EXPECT_EQ(copied.result.error().display(), "io error: unexpected end of file");
    }
}

}  // namespace
}  // namespace zandrel
