/*
 * Tests OutputFile, which writes to a temporary file and replaces the target path only on commit.
 * Each parameterized case runs twice, once for the unnamed temporary kind and once for the named
 * one. The tests check that commit keeps the replaced file's mode, owner and group, and that a
 * writer dropped before commit leaves an existing output as it was and leaves no file where there
 * was none. They also check that symbolic links are followed and stay links, that a ZipReader can
 * read the path being replaced, and that create errors carry the system's text and leave nothing
 * behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output_file.hpp"
#include "zip_reader.hpp"
#include "zip_test_support.hpp"
#include "zip_writer.hpp"

namespace zandrel {
namespace {

using namespace testing;

// Names are sorted so that comparisons against expected vectors do not depend on directory
// iteration order; a temporary file beside the output shows up in this listing too.
std::vector<std::string> listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the process umask for one test.
class Umask {
public:
    // umask returns the mask it replaces, and the destructor puts that back; the mask is
    // process-wide, so it holds for the whole process while the object lives.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// A single write call with no retry: any short write becomes an Io error, which is enough for the
// short texts these tests write.
Status write_text(const OutputFile& file, std::string_view text) {
    return ::write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size())
               ? Status{}
               : Status{ZandrelError::io("short write")};
}

// lstat does not follow links, so a link path would describe the link itself; the tests pass paths
// that are not links, such as the target, the fifo and /dev/null.
struct stat stat_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Whether the folder's file system can hold a file without a name; where it
// cannot, the output file falls back to a named one.
bool holds_unnamed_files(const std::filesystem::path& folder) {
    // O_TMPFILE on the folder fails where its file system cannot hold an unnamed file; on success
    // the file is closed at once and leaves nothing in the folder.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

const char* kind_name(const ::testing::TestParamInfo<TemporaryFile>& info) {
    return info.param == TemporaryFile::Unnamed ? "Unnamed" : "Named";
}

class OutputFileKind : public ::testing::TestWithParam<TemporaryFile> {
protected:
    // Writes `text` through an output file for `path` and commits it.
    void write_through(const std::string& path, std::string_view text) {
        // A failing ASSERT here returns only from this helper; the calling test still records the
        // failure but carries on.
        auto file = OutputFile::create(path, GetParam());
        ASSERT_TRUE(file.ok()) << file.error().display();
        ASSERT_TRUE(write_text(*file, text).ok());
        const Status committed = file->commit();
        ASSERT_TRUE(committed.ok()) << committed.error().display();
    }

    // Only the unnamed file leaves no trace while it is written.
    bool leaves_no_name_while_writing() const {
        // The named kind, and the unnamed kind on a file system without O_TMPFILE, show one extra
        // entry in the folder until commit.
        return GetParam() == TemporaryFile::Unnamed && holds_unnamed_files(temp.path());
    }

    TempDir temp;
};

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileKind, ::testing::Values(TemporaryFile::Unnamed, TemporaryFile::Named),
                         kind_name);

TEST(OutputFile, CreatesParentDirectories) {
    TempDir temp;
    EXPECT_TRUE(create_parent_directories(temp.file("a/b/c/out.pptx")).ok());
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a/b/c"));
    EXPECT_TRUE(create_parent_directories(temp.file("a/b/c/out.pptx")).ok());  // existing is fine
    // A bare relative name has no parent directory to create, and that is not an error.
    EXPECT_TRUE(create_parent_directories("out.pptx").ok());                    // no parent at all
    write_file(temp.file("file"), "x");
    const Status blocked = create_parent_directories(temp.file("file/sub/out.pptx"));
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error().display(), "io error: Not a directory");
}

// A replaced file keeps its mode whatever the umask; a new one gets 0666
// less the umask.
TEST_P(OutputFileKind, CommitKeepsTheModeOfTheFileItReplaces) {
    struct Case {
        std::optional<mode_t> existing;
        mode_t umask;
        mode_t expected;
    };
    // For a new file, 0666 less umask 027 gives 0640, and less 002 gives 0664; an existing file
    // keeps its mode, even a read-only 0444, whatever the umask is.
    const std::vector<Case> cases = {
        {0600, 022, 0600},
        {0644, 077, 0644},
        {0755, 027, 0755},
        {0444, 022, 0444},
        {std::nullopt, 027, 0640},
        {std::nullopt, 002, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing ? "existing " + std::to_string(*c.existing) : "new file");
        const Umask mask(c.umask);
        const std::string path = temp.file("out.pptx");
        if (c.existing) {
            write_file(path, "old content");
            ::chmod(path.c_str(), *c.existing);
        }
        auto file = OutputFile::create(path, GetParam());
        ASSERT_TRUE(file.ok()) << file.error().display();
        ASSERT_TRUE(write_text(*file, "new content").ok());
        // Before commit the folder holds the existing file, if there is one, plus 0 or 1 temporary
        // files, and the existing content is still the old one.
        const std::size_t beside = leaves_no_name_while_writing() ? 0 : 1;
        EXPECT_EQ(listing(temp.path()).size(), (c.existing ? 1u : 0u) + beside);
        if (c.existing) EXPECT_EQ(read_file(path), "old content");
        ASSERT_TRUE(file->commit().ok());
        EXPECT_EQ(read_file(path), "new content");
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        EXPECT_EQ(stat_of(path).st_mode & 07777, c.expected);
        EXPECT_EQ(listing(temp.path()), std::vector<std::string>{"out.pptx"});
        // Commit cannot be repeated: a second call must fail with the Bad file descriptor text.
        const Status again = file->commit();
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error().display(), "io error: Bad file descriptor");
        // Removing the output lets the next case start either with no file at all or with a fresh
        // one under its own mode.
        std::filesystem::remove(path);
    }
}

TEST_P(OutputFileKind, CommitKeepsTheOwnerAndGroupOfTheFileItReplaces) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
    const std::string path = temp.file("out.pptx");
    write_file(path, "old content");
    // Root can give a file any numeric owner and group, so these ids need not belong to real
    // users.
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    ::chmod(path.c_str(), 0640);
    write_through(path, "new content");
    const struct stat info = stat_of(path);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_P(OutputFileKind, AFailureMidwayLeavesTheOutputUntouched) {
    ZANDREL_REQUIRE_CORPUS();
    const std::string deck = (corpus_dir / "tika__testPPT_groups.pptx").string();
    for (const bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "existing output" : "no output yet");
        const std::string path = temp.file("out.pptx");
        const std::string before = "an earlier output";
        if (existing) write_file(path, before);
        {
            auto reader = ZipReader::open(deck);
            ASSERT_TRUE(reader.ok());
            auto file = OutputFile::create(path, GetParam());
            ASSERT_TRUE(file.ok());
            ZipWriter writer(file->fd());
            // Only the first half of the entries is copied, so the archive is left unfinished.
            for (std::size_t i = 0; i < reader->entry_count() / 2; ++i) ASSERT_TRUE(writer.copy_raw(*reader, i).ok());
            // dropped here without commit, as an operation failing midway would
        }
        if (existing) {
            EXPECT_EQ(read_file(path), before);
            EXPECT_EQ(listing(temp.path()), std::vector<std::string>{"out.pptx"});
        } else {
            // With no earlier output, nothing at all may remain, not even a named temporary.
            EXPECT_TRUE(listing(temp.path()).empty());
        }
        std::filesystem::remove(path);
    }
}

TEST(OutputFile, WritingOverTheInputIsSafe) {
    ZANDREL_REQUIRE_CORPUS();
    TempDir temp;
    const std::string path = temp.file("deck.pptx");
    std::filesystem::copy_file(corpus_dir / "tika__testPPT_groups.pptx", path);
    const std::string original = read_file(path);
    {
        // The reader opens the very path the output will replace; the copies go to the temporary,
        // so the reader's input is unchanged until commit.
        auto reader = ZipReader::open(path);
        ASSERT_TRUE(reader.ok());
        auto file = OutputFile::create(path);
        ASSERT_TRUE(file.ok());
        ZipWriter writer(file->fd());
        for (std::size_t i = 0; i < reader->entry_count(); ++i) ASSERT_TRUE(writer.copy_raw(*reader, i).ok());
        // finish writes the central directory before commit makes the file visible under the path.
        ASSERT_TRUE(writer.finish().ok());
        ASSERT_TRUE(file->commit().ok());
    }
    // The deck has no archive comment and no gaps, so a full raw copy is the same file.
    EXPECT_TRUE(read_file(path) == original);
    EXPECT_EQ(listing(temp.path()), std::vector<std::string>{"deck.pptx"});
}

// The file a link leads to is replaced, keeping its mode; the links stay
// links and nothing is left beside either.
TEST_P(OutputFileKind, FollowsSymbolicLinks) {
    std::filesystem::create_directories(temp.path() / "decks/real");
    std::filesystem::create_directories(temp.path() / "links");
    const std::string target = temp.file("decks/real/deck.pptx");
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it points at
        bool target_exists;
    };
    // The relative chain resolves out.pptx to second.pptx and then, from links/, to
    // ../decks/real/deck.pptx. The dangling link makes commit create the missing target where the
    // link points.
    const std::vector<Case> cases = {
        {"absolute link", {{"links/out.pptx", target}}, true},
        {"relative chain",
         {{"links/out.pptx", "second.pptx"}, {"links/second.pptx", "../decks/real/deck.pptx"}},
         true},
        {"dangling link", {{"links/out.pptx", "../decks/real/deck.pptx"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.target_exists) {
            write_file(target, "old content");
            ::chmod(target.c_str(), 0600);
        }
        for (const auto& [link, pointee] : c.links) std::filesystem::create_symlink(pointee, temp.path() / link);
        write_through(temp.file("links/out.pptx"), "new content");
        EXPECT_EQ(read_file(target), "new content");
        // Mode 0600 differs from what a new file would get, so this check shows it was kept; it is
        // only checked when a target existed before.
        if (c.target_exists) EXPECT_EQ(stat_of(target).st_mode & 07777, 0600u);
        EXPECT_EQ(listing(temp.path() / "decks/real"), std::vector<std::string>{"deck.pptx"});
        // The links folder still holds exactly the links, so none of them was replaced by a
        // regular file.
        EXPECT_EQ(listing(temp.path() / "links").size(), c.links.size());
        for (const auto& [link, pointee] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(temp.path() / link)) << link;
            EXPECT_EQ(std::filesystem::read_symlink(temp.path() / link).string(), pointee);
        }
        // Target and links are removed so that the next case, in particular the dangling one,
        // starts without them.
        std::filesystem::remove(target);
        for (const auto& [link, pointee] : c.links) std::filesystem::remove(temp.path() / link);
    }
}

TEST_P(OutputFileKind, CreateFailsWithTheSystemTextAndLeavesTheOutputAlone) {
    std::filesystem::create_directory(temp.path() / "folder");
    ASSERT_EQ(::mkfifo(temp.file("fifo").c_str(), 0600), 0);
    // A link to a device is refused just as the device itself is, and the message names the path
    // as it was given.
    std::filesystem::create_symlink("/dev/null", temp.path() / "null-link");
    // Two links pointing at each other make resolution fail with ELOOP's text.
    std::filesystem::create_symlink("loop-b", temp.path() / "loop-a");
    std::filesystem::create_symlink("loop-a", temp.path() / "loop-b");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {temp.file("missing/out.pptx"), "io error: No such file or directory"},
        {temp.file("folder"), "io error: Is a directory"},
        {temp.file("folder") + "/", "io error: Is a directory"},
        {temp.file("folder") + "/..", "io error: Is a directory"},
        {"", "io error: No such file or directory"},
        {temp.file("fifo"), "io error: not a regular file: " + temp.file("fifo")},
        {"/dev/null", "io error: not a regular file: /dev/null"},
        {temp.file("null-link"), "io error: not a regular file: " + temp.file("null-link")},
        {temp.file("loop-a"), "io error: Too many levels of symbolic links"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        auto file = OutputFile::create(path, GetParam());
        ASSERT_FALSE(file.ok());
        EXPECT_EQ(file.error().display(), expected);
    }
    // After every failed create the folder holds only what the test made: no temporary file is
    // left behind.
    EXPECT_EQ(listing(temp.path()), (std::vector<std::string>{"fifo", "folder", "loop-a", "loop-b", "null-link"}));
    EXPECT_TRUE(S_ISFIFO(stat_of(temp.file("fifo")).st_mode));
    EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
}

}  // namespace
}  // namespace zandrel
