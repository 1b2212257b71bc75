#include "output_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "file_io.hpp"

namespace zandrel {

namespace {

constexpr int max_name_attempts = 100;
constexpr int max_link_depth = 40;  // as many as the kernel follows in one lookup

// Six random name characters; getrandom may be unavailable in odd sandboxes,
// so a clock and counter mix stands in.
std::string random_suffix() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        bits = static_cast<std::uint64_t>(now) * 0x9e3779b97f4a7c15ULL + (counter++ << 20) + ::getpid();
    }
    std::string suffix;
    for (int i = 0; i < 6; ++i, bits /= 62) suffix.push_back(alphabet[bits % 62]);
    return suffix;
}

// The directory part of `path` with its final "/", or "" for a bare name.
std::string directory_of(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() || parent.ends_with('/') ? parent : parent + "/";
}

std::string name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The file a write to `path` lands on: symbolic links followed, a relative one
// from the directory the link sits in. A dangling link names the file to
// create; a path that cannot be looked up is returned as it is.
Result<std::string> follow_links(std::string path) {
    for (int followed = 0;; ++followed) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        if (followed == max_link_depth) return ZandrelError::io(system_error_text(ELOOP));
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(path, error).string();
        if (error) return ZandrelError::io(error.message());
        path = target.starts_with('/') ? target : directory_of(path) + target;
    }
}

// Tries fresh names beside `target` until `claim` takes one; `claim` returns
// false with errno set, and only EEXIST leads to another name.
template <class Claim>
Result<std::string> claim_temporary_name(const std::string& target, Claim claim) {
    const std::string prefix = directory_of(target) + "." + name_of(target) + ".";
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        std::string name = prefix + random_suffix();
        if (claim(name)) return name;
        if (errno != EEXIST) return ZandrelError::io(system_error_text(errno));
    }
    return ZandrelError::io(system_error_text(EEXIST));
}

// An unnamed file in the directory of `target`, or -1 with errno set.
// 0666 so the kernel applies the umask as for any new file.
int open_unnamed(const std::string& target) {
    const std::string directory = directory_of(target);
    return ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// What open gives where the file system or the kernel lacks O_TMPFILE.
bool lacks_unnamed_files(int error_number) {
    return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL;
}

// The owner and group of the replaced file, where the process may set them:
// one that may not give files away still keeps the group if it belongs to it.
void take_over_owner(int fd, const struct stat& replaced) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return;
    if (::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0) return;
    // neither was allowed: the file stays the caller's
}

}  // namespace

Status create_parent_directories(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return ZandrelError::io(error.message());
    return {};
}

Result<OutputFile> OutputFile::create(const std::string& path, TemporaryFile temporary) {
    if (path.empty()) return ZandrelError::io(system_error_text(ENOENT));
    ZANDREL_TRY(std::string target, follow_links(path));
    const std::string name = name_of(target);
    if (name.empty() || name == "." || name == "..") return ZandrelError::io(system_error_text(EISDIR));

    struct stat replaced {};
    const bool replaces = ::stat(target.c_str(), &replaced) == 0;
    if (!replaces && errno != ENOENT) return ZandrelError::io(system_error_text(errno));
    if (replaces && S_ISDIR(replaced.st_mode)) return ZandrelError::io(system_error_text(EISDIR));
    // renaming over a FIFO or a device would silently swap it for a file
    if (replaces && !S_ISREG(replaced.st_mode)) return ZandrelError::io("not a regular file: " + path);

    // an unnamed file is given its name through /proc at commit
    const bool unnamed = temporary == TemporaryFile::Unnamed && ::access("/proc/self/fd", X_OK) == 0;
    int fd = unnamed ? open_unnamed(target) : -1;
    std::string temp_path;
    if (fd < 0 && (!unnamed || lacks_unnamed_files(errno))) {
        // O_EXCL makes the name ours
        ZANDREL_TRY(temp_path, claim_temporary_name(target, [&](const std::string& candidate) {
                        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                        return fd >= 0;
                    }));
    }
    if (fd < 0) return ZandrelError::io(system_error_text(errno));
    OutputFile file(std::move(target), std::move(temp_path), fd);
    if (replaces) {
        // the owner first: changing it clears the set-id bits of the mode
        take_over_owner(fd, replaced);
        if (::fchmod(fd, replaced.st_mode & 07777) != 0) return ZandrelError::io(system_error_text(errno));
    }
    return file;
}

OutputFile::OutputFile(std::string target, std::string temp_path, int fd)
    : target_(std::move(target)), temp_path_(std::move(temp_path)), fd_(fd) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(std::exchange(other.fd_, -1)),
      committed_(std::exchange(other.committed_, true)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

int OutputFile::fd() const { return fd_; }

Status OutputFile::link_unnamed_file() {
    const std::string file = "/proc/self/fd/" + std::to_string(fd_);
    ZANDREL_TRY(temp_path_, claim_temporary_name(target_, [&](const std::string& candidate) {
                    return ::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
                }));
    return {};
}

Status OutputFile::commit() {
    if (committed_ || fd_ < 0) return ZandrelError::io(system_error_text(EBADF));
    // linkat cannot replace a file, so the unnamed file gets a name of its own
    // and the rename right after puts it in place
    if (temp_path_.empty()) ZANDREL_CHECK(link_unnamed_file());
    if (::close(std::exchange(fd_, -1)) != 0) return ZandrelError::io(system_error_text(errno));
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return ZandrelError::io(system_error_text(errno));
    committed_ = true;
    return {};
}

}  // namespace zandrel
