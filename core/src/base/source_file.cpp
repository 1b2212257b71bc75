/*
 * Reads caller files or built-in bytes for storage in a package. Every copy of a SourceFile shares
 * one Source. A Source holds either an open descriptor with the size fstat gave at open, or a view
 * of static bytes. open and from_static_bytes fill it. read_chunks, head and read_all read it at
 * explicit offsets, and every file read is checked against the recorded size.
 */
#include "source_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "file_io.hpp"

namespace zandrel {

namespace {

constexpr std::size_t chunk_size = 1 << 20;

}  // namespace

// Copying is deleted, so one Source owns the descriptor. It is closed when the last SourceFile
// sharing it is destroyed.
struct SourceFile::Source {
    int fd = -1;  // -1 for static bytes
    std::string path;
    std::uint64_t size = 0;
    std::string_view static_bytes;

    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (fd >= 0) ::close(fd);
    }

    ZandrelError changed() const { return ZandrelError::io(path + " changed while it was read"); }
};

SourceFile::SourceFile(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

Result<SourceFile> SourceFile::open(const std::string& path) {
    auto source = std::make_shared<Source>();
    source->path = path;
    // Non-blocking, so opening a FIFO returns at once and is refused below
    // instead of waiting for a writer.
    source->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // An empty or missing path fails here with the system's text for errno.
    if (source->fd < 0) return ZandrelError::io(system_error_text(errno));
    struct stat info {};
    if (::fstat(source->fd, &info) != 0) return ZandrelError::io(system_error_text(errno));
    // Returning here drops `source`, whose destructor closes the descriptor.
    if (!S_ISREG(info.st_mode)) return ZandrelError::io("not a regular file: " + path);
    // Fixed once. Every later read must find exactly this many bytes.
    source->size = static_cast<std::uint64_t>(info.st_size);
    return SourceFile(std::move(source));
}

SourceFile SourceFile::from_static_bytes(std::string_view bytes) {
    auto source = std::make_shared<Source>();
    source->size = bytes.size();
    source->static_bytes = bytes;
    return SourceFile(std::move(source));
}

std::uint64_t SourceFile::size() const { return source_->size; }

const std::string& SourceFile::path() const { return source_->path; }

Status SourceFile::read_chunks(const ChunkSink& sink) const {
    const Source& source = *source_;
    if (source.fd < 0) {
        // substr clamps the last slice, so 2.5 MiB of static bytes go out as 1 MiB, 1 MiB and 0.5
        // MiB.
        for (std::size_t offset = 0; offset < source.static_bytes.size(); offset += chunk_size)
            ZANDREL_CHECK(sink(source.static_bytes.substr(offset, chunk_size)));
        return {};
    }
    // The buffer takes the smaller of the file size and 1 MiB, so a 10-byte file allocates 10
    // bytes. It is reused for every chunk; an empty file skips the loop.
    std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(source.size, chunk_size)), '\0');
    for (std::uint64_t offset = 0; offset < source.size;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(source.size - offset, chunk_size));
        ZANDREL_TRY(const std::size_t got, read_up_to_at(source.fd, buffer.data(), wanted, offset));
        // A short read means the file shrank after it was opened.
        if (got < wanted) return source.changed();
        ZANDREL_CHECK(sink(std::string_view(buffer.data(), got)));
        offset += got;
    }
    // a file that grew since it was opened
    char extra = 0;
    // A one-byte read at the recorded end finds data only if the file grew.
    ZANDREL_TRY(const std::size_t beyond, read_up_to_at(source.fd, &extra, 1, source.size));
    if (beyond > 0) return source.changed();
    return {};
}

Result<std::string> SourceFile::head(std::size_t count) const {
    const Source& source = *source_;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(source.size, count));
    // Static bytes need no read and cannot change.
    if (source.fd < 0) return std::string(source.static_bytes.substr(0, wanted));
    std::string bytes(wanted, '\0');
    ZANDREL_TRY(const std::size_t got, read_up_to_at(source.fd, bytes.data(), wanted, 0));
    if (got < wanted) return source.changed();
    return bytes;
}

Result<std::string> SourceFile::read_all() const {
    std::string content;
    // Reserved from the recorded size, so a file that is unchanged fills it without reallocating.
    content.reserve(static_cast<std::size_t>(source_->size));
    ZANDREL_CHECK(read_chunks([&](std::string_view chunk) -> Status {
        content += chunk;
        return {};
    }));
    return content;
}

}  // namespace zandrel
