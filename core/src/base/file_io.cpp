#include "file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace zandrel {

std::string system_error_text(int error_number) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in `buffer`.
    return ::strerror_r(error_number, buffer, sizeof buffer);
}

Result<std::size_t> read_up_to_at(int fd, char* out, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return ZandrelError::io(system_error_text(errno));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

Status read_exact_at(int fd, char* out, std::size_t size, std::uint64_t offset) {
    ZANDREL_TRY(const std::size_t got, read_up_to_at(fd, out, size, offset));
    if (got < size) return ZandrelError::io("unexpected end of file");
    return {};
}

Status write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return ZandrelError::io(system_error_text(errno));
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return {};
}

Status write_all_at(int fd, const char* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR) continue;
            return ZandrelError::io(system_error_text(errno));
        }
        data += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return {};
}

namespace {

// The largest pipe an unprivileged process may ask for by default.
constexpr int splice_pipe_size = 1 << 20;
constexpr std::uint64_t page_size = 4096;

// The non-blocking pipe a spliced copy runs through, closed at scope end.
struct SplicePipe {
    int read_end = -1;
    int write_end = -1;
    int capacity = 0;

    SplicePipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        read_end = ends[0];
        write_end = ends[1];
        // a smaller pipe works too, only in more rounds
        capacity = std::max(::fcntl(write_end, F_SETPIPE_SZ, splice_pipe_size), ::fcntl(write_end, F_GETPIPE_SZ));
    }
    SplicePipe(const SplicePipe&) = delete;
    SplicePipe& operator=(const SplicePipe&) = delete;
    ~SplicePipe() {
        if (read_end >= 0) ::close(read_end);
        if (write_end >= 0) ::close(write_end);
    }
};

// Moves `size` bytes, all the pipe holds, to `out_fd`; Io error.
Status drain_pipe(const SplicePipe& pipe, std::uint64_t size, int out_fd) {
    while (size > 0) {
        const ssize_t moved = ::splice(pipe.read_end, nullptr, out_fd, nullptr, static_cast<std::size_t>(size), 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return ZandrelError::io(system_error_text(errno));
        if (moved == 0) return ZandrelError::io("unexpected end of pipe");
        size -= static_cast<std::uint64_t>(moved);
    }
    return {};
}

// Where the output stands when a copy of `size` bytes from `offset` is better
// spliced through a pipe of our own than left to copy_file_range: 1 MiB or
// more, between offsets that disagree within a page, which no file system
// can share or align. copy_file_range would splice those through the
// kernel's own pipe of 64 KiB, and the output's page cache, written in
// rounds that small and off its page boundaries, takes about a fifth more
// time than written in rounds of 1 MiB.
std::optional<std::uint64_t> spliced_output_offset(std::uint64_t offset, std::uint64_t size, int out_fd) {
    if (size < splice_pipe_size) return std::nullopt;
    const off_t out_offset = ::lseek(out_fd, 0, SEEK_CUR);
    if (out_offset < 0 || (offset - static_cast<std::uint64_t>(out_offset)) % page_size == 0) return std::nullopt;
    return static_cast<std::uint64_t>(out_offset);
}

// Copies through the pipe, `patches` taking the place of input bytes on the
// way, in rounds that end at multiples of the pipe's size in the output (or
// earlier, when the pipe fills). False, with nothing written, when splicing
// is not supported between these files.
Result<bool> splice_through_pipe(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd,
                                 std::uint64_t out_offset, std::span<const CopyPatch> patches) {
    SplicePipe pipe;
    if (pipe.capacity <= 0) return false;
    const auto capacity = static_cast<std::uint64_t>(pipe.capacity);
    std::uint64_t fed = 0;  // bytes of the copy put into the pipe
    std::uint64_t out = 0;  // bytes of the copy written out
    std::size_t patch = 0;  // the next patch not wholly fed
    while (out < size) {
        const std::uint64_t round_end = std::min(size, out + capacity - (out_offset + out) % capacity);
        bool full = false;
        while (fed < round_end && !full) {
            ssize_t moved = 0;
            if (patch < patches.size() && fed >= patches[patch].at) {
                const std::string_view rest = patches[patch].bytes.substr(fed - patches[patch].at);
                moved = ::write(pipe.write_end, rest.data(), std::min<std::uint64_t>(rest.size(), round_end - fed));
            } else {
                const std::uint64_t piece_end =
                    std::min(round_end, patch < patches.size() ? patches[patch].at : size);
                loff_t from = static_cast<loff_t>(offset + fed);
                moved = ::splice(in_fd, &from, pipe.write_end, nullptr, piece_end - fed, SPLICE_F_NONBLOCK);
                if (moved == 0) return ZandrelError::io("unexpected end of file");
            }
            if (moved < 0 && errno == EINTR) continue;
            full = moved < 0 && errno == EAGAIN;
            if (full) continue;
            if (moved < 0 && out == 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) return false;
            if (moved < 0) return ZandrelError::io(system_error_text(errno));
            fed += static_cast<std::uint64_t>(moved);
            if (patch < patches.size() && fed == patches[patch].at + patches[patch].bytes.size()) ++patch;
        }
        if (fed == out) return ZandrelError::io("the pipe takes no bytes");
        ZANDREL_CHECK(drain_pipe(pipe, fed - out, out_fd));
        out = fed;
    }
    return true;
}

}  // namespace

Result<bool> copy_patched_in_kernel(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd,
                                    std::span<const CopyPatch> patches) {
    const auto out_offset = spliced_output_offset(offset, size, out_fd);
    if (!out_offset) return false;
    return splice_through_pipe(in_fd, offset, size, out_fd, *out_offset, patches);
}

Result<std::uint64_t> copy_in_kernel(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd) {
    ZANDREL_TRY(const bool spliced, copy_patched_in_kernel(in_fd, offset, size, out_fd, {}));
    if (spliced) return size;
    std::uint64_t copied = 0;
    // up to the input's next block boundary first, the rest from there
    const std::uint64_t lead = (kernel_copy_alignment - offset % kernel_copy_alignment) % kernel_copy_alignment;
    while (copied < size) {
        loff_t from = static_cast<loff_t>(offset + copied);
        const std::uint64_t request = copied < lead ? std::min(lead - copied, size - copied) : size - copied;
        const ssize_t moved = ::copy_file_range(in_fd, &from, out_fd, nullptr, request, 0);
        if (moved < 0 && errno == EINTR) continue;
        // not supported between these files: the caller falls back to reading
        if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return copied;
        if (moved < 0) return ZandrelError::io(system_error_text(errno));
        if (moved == 0) return ZandrelError::io("unexpected end of file");
        copied += static_cast<std::uint64_t>(moved);
    }
    return copied;
}

}  // namespace zandrel
