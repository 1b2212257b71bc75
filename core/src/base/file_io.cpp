#include "file_io.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

Result<std::uint64_t> copy_in_kernel(int in_fd, std::uint64_t offset, std::uint64_t size, int out_fd) {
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
