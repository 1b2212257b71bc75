#include "file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// The pipe a spliced copy runs through, closed at scope end.
struct SplicePipe {
    int read_end = -1;
    int write_end = -1;
    int capacity = 0;

    SplicePipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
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

// Moves every byte in the pipe to `out_fd`; Io error.
Status drain_pipe(const SplicePipe& pipe, std::size_t size, int out_fd) {
    while (size > 0) {
        const ssize_t moved = ::splice(pipe.read_end, nullptr, out_fd, nullptr, size, 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return ZandrelError::io(system_error_text(errno));
        if (moved == 0) return ZandrelError::io("unexpected end of pipe");
        size -= static_cast<std::size_t>(moved);
    }
    return {};
}

// Copies through a pipe of our own, in rounds that end at multiples of the
// pipe's size in the output, where the input and output offsets disagree
// within a page: copy_file_range would then splice through the kernel's own
// pipe of 64 KiB, and the output's page cache, written in rounds that small
// and off its page boundaries, takes about a fifth more time than written in
// rounds of 1 MiB. Returns how many bytes were copied; none when splicing is
// not supported between these files.
Result<std::uint64_t> copy_through_pipe(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd,
                                        std::uint64_t out_offset) {
    SplicePipe pipe;
    if (pipe.capacity <= 0) return std::uint64_t{0};
    const auto capacity = static_cast<std::uint64_t>(pipe.capacity);
    std::uint64_t copied = 0;
    while (copied < size) {
        loff_t from = static_cast<loff_t>(offset + copied);
        const std::uint64_t request = std::min(size - copied, capacity - (out_offset + copied) % capacity);
        const ssize_t moved = ::splice(in_fd, &from, pipe.write_end, nullptr, request, 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0 && copied == 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return std::uint64_t{0};
        if (moved < 0) return ZandrelError::io(system_error_text(errno));
        if (moved == 0) return ZandrelError::io("unexpected end of file");
        ZANDREL_CHECK(drain_pipe(pipe, static_cast<std::size_t>(moved), out_fd));
        copied += static_cast<std::uint64_t>(moved);
    }
    return copied;
}

}  // namespace

Result<std::uint64_t> copy_in_kernel(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd) {
    constexpr std::uint64_t page = 4096;
    const off_t out_offset = ::lseek(out_fd, 0, SEEK_CUR);
    if (size >= splice_pipe_size && out_offset >= 0 && (offset - static_cast<std::uint64_t>(out_offset)) % page != 0) {
        ZANDREL_TRY(const std::uint64_t spliced,
                    copy_through_pipe(in_fd, offset, size, out_fd, static_cast<std::uint64_t>(out_offset)));
        if (spliced == size) return spliced;
        // not supported: nothing was copied, and copy_file_range may do better
    }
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
