#include "zip_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

#include <libdeflate.h>

#include "file_io.hpp"
#include "inflate_stream.hpp"
#include "zip_entry_layout.hpp"
#include "zip_entry_names.hpp"
#include "zip_format.hpp"

namespace zandrel {

using namespace zip_format;

namespace {

constexpr std::size_t chunk_size = std::size_t{1} << 20;
// Deflate entries up to this size (compressed and inflated) are inflated whole
// by libdeflate, the fastest way; larger ones stream through a fixed window.
constexpr std::uint64_t default_whole_inflate_limit = std::uint64_t{64} << 20;
// Deflate cannot expand one compressed byte to more than 1032 bytes (a
// 258-byte match coded in two bits), so a larger declared size is a lie.
constexpr std::uint64_t max_deflate_ratio = 1032;

// Where the central directory lies, from the end records.
struct DirectoryLocation {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    // Only the end record's 16-bit count: writers that leave out the ZIP64
    // records let it wrap past 65,535 entries.
    bool count_wraps = false;
};

bool range_within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    return offset <= limit && size <= limit - offset;
}

// The directory must end where the end records begin: bytes between them
// could hold records that the count and size leave out.
Result<DirectoryLocation> directory_ending_at(DirectoryLocation location, std::uint64_t end_records) {
    if (!range_within(location.offset, location.size, end_records))
        return ZandrelError::zip("central directory lies outside the file");
    if (location.offset + location.size != end_records)
        return ZandrelError::zip("central directory ends before its end record");
    return location;
}

// Reads the ZIP64 end record that the locator at `locator_offset` points to.
Result<DirectoryLocation> read_zip64_end(int fd, std::uint64_t locator_offset,
                                         std::string_view locator) {
    const std::uint64_t record_offset = load_u64(locator, 8);
    if (!range_within(record_offset, zip64_end_record_size, locator_offset))
        return ZandrelError::zip("invalid zip64 end of central directory record");
    std::string record(zip64_end_record_size, '\0');
    ZANDREL_CHECK(read_exact_at(fd, record.data(), record.size(), record_offset));
    if (load_u32(record, 0) != zip64_end_record_signature)
        return ZandrelError::zip("invalid zip64 end of central directory record");
    return directory_ending_at({load_u64(record, 48), load_u64(record, 40), load_u64(record, 32)}, record_offset);
}

// Interprets the end record at `tail[at]`, where `tail` holds the file's last
// bytes from `tail_offset` on, and the ZIP64 records when a locator precedes it.
Result<DirectoryLocation> read_end_records(int fd, std::string_view tail,
                                           std::uint64_t tail_offset, std::size_t at) {
    const std::uint64_t end_offset = tail_offset + at;
    if (end_offset >= zip64_locator_size) {
        const std::uint64_t locator_offset = end_offset - zip64_locator_size;
        std::string locator(zip64_locator_size, '\0');
        ZANDREL_CHECK(read_exact_at(fd, locator.data(), locator.size(), locator_offset));
        if (load_u32(locator, 0) == zip64_locator_signature)
            return read_zip64_end(fd, locator_offset, locator);
    }
    return directory_ending_at({load_u32(tail, at + 16), load_u32(tail, at + 12), load_u16(tail, at + 10), true},
                               end_offset);
}

// Searches the end record backwards through the file's last `tail_size`
// bytes: an archive comment may follow it, and the comment itself may contain
// the signature, so the last candidate whose directory makes sense wins.
Result<DirectoryLocation> find_end_record_in_tail(int fd, std::uint64_t file_size, std::uint64_t tail_size) {
    tail_size = std::min(file_size, tail_size);
    const std::uint64_t tail_offset = file_size - tail_size;
    std::string tail(static_cast<std::size_t>(tail_size), '\0');
    ZANDREL_CHECK(read_exact_at(fd, tail.data(), tail.size(), tail_offset));
    std::optional<ZandrelError> first_error;
    for (std::size_t at = tail.size() < end_record_size ? 0 : tail.size() - end_record_size + 1; at-- > 0;) {
        if (load_u32(tail, at) != end_record_signature) continue;
        if (tail.size() - at - end_record_size < load_u16(tail, at + 20)) continue;
        auto location = read_end_records(fd, tail, tail_offset, at);
        if (location) return location;
        if (!first_error) first_error = location.error();
    }
    if (first_error) return *first_error;
    return ZandrelError::zip("end of central directory record not found");
}

// Most archives have no comment, and their end record is among the last few
// bytes: those are read first, and the whole stretch a comment may take only
// when no record there makes sense. The backward search meets the same
// candidates first either way, so it finds the same record or error.
constexpr std::uint64_t short_tail_size = 4 << 10;

Result<DirectoryLocation> find_central_directory(int fd, std::uint64_t file_size) {
    if (file_size > short_tail_size)
        if (auto location = find_end_record_in_tail(fd, file_size, short_tail_size)) return location;
    return find_end_record_in_tail(fd, file_size, end_record_size + max_end_comment);
}

// Encrypted packages and legacy binary presentations are OLE compound files,
// the files most often passed by mistake; they start with this signature.
bool is_ole_compound_file(int fd, std::uint64_t file_size) {
    constexpr std::string_view ole_signature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (file_size < ole_signature.size()) return false;
    std::string head(ole_signature.size(), '\0');
    return read_exact_at(fd, head.data(), head.size(), 0) && head == ole_signature;
}

// Resolves the fields that the record defers to its ZIP64 extra field, in the
// order the format fixes: uncompressed size, compressed size, offset, disk.
Status apply_zip64_extra(ZipEntry& entry) {
    if (!entry.uncompressed_size_in_zip64 && !entry.compressed_size_in_zip64 &&
        !entry.local_header_offset_in_zip64 && !entry.disk_number_start_in_zip64)
        return {};
    const auto block = find_extra_block(entry.central_extra, zip64_extra_id);
    const ZandrelError invalid = ZandrelError::zip("invalid zip64 extra field in entry " + entry.name);
    if (!block) return invalid;
    std::string_view payload = std::string_view(entry.central_extra).substr(block->offset, block->size);
    auto take_u64 = [&payload](std::uint64_t& field) {
        if (payload.size() < 8) return false;
        field = load_u64(payload, 0);
        payload.remove_prefix(8);
        return true;
    };
    if (entry.uncompressed_size_in_zip64 && !take_u64(entry.uncompressed_size)) return invalid;
    if (entry.compressed_size_in_zip64 && !take_u64(entry.compressed_size)) return invalid;
    if (entry.local_header_offset_in_zip64 && !take_u64(entry.local_header_offset)) return invalid;
    if (entry.disk_number_start_in_zip64 && payload.size() < 4) return invalid;
    return {};
}

// Reads every record in the directory's bytes. Their number must be the
// count of the end records (modulo 65,536 where that count may have wrapped),
// so a damaged directory fails instead of giving some of its entries.
Result<std::vector<ZipEntry>> parse_central_directory(std::string_view directory,
                                                      const DirectoryLocation& location) {
    if (location.count > directory.size() / central_header_size)
        return ZandrelError::zip("truncated central directory");
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(location.count));
    for (std::size_t pos = 0; pos < directory.size();) {
        if (directory.size() - pos < central_header_size) return ZandrelError::zip("truncated central directory");
        const std::string_view record = directory.substr(pos);
        if (load_u32(record, 0) != central_header_signature)
            return ZandrelError::zip("invalid central directory header");
        const std::size_t name_length = load_u16(record, 28);
        const std::size_t extra_length = load_u16(record, 30);
        const std::size_t comment_length = load_u16(record, 32);
        const std::size_t record_size = central_header_size + name_length + extra_length + comment_length;
        if (record.size() < record_size) return ZandrelError::zip("truncated central directory");
        ZipEntry entry;
        entry.version_made_by = load_u16(record, 4);
        entry.version_needed = load_u16(record, 6);
        entry.flags = load_u16(record, 8);
        entry.method = load_u16(record, 10);
        entry.dos_time = load_u16(record, 12);
        entry.dos_date = load_u16(record, 14);
        entry.crc32 = load_u32(record, 16);
        entry.compressed_size = load_u32(record, 20);
        entry.uncompressed_size = load_u32(record, 24);
        entry.disk_number_start = load_u16(record, 34);
        entry.internal_attributes = load_u16(record, 36);
        entry.external_attributes = load_u32(record, 38);
        entry.local_header_offset = load_u32(record, 42);
        const std::string_view stored_name = record.substr(central_header_size, name_length);
        ZANDREL_TRY(entry.name, decode_entry_name(stored_name, entry.flags));
        if (entry.name != stored_name) entry.cp437_name = stored_name;
        entry.central_extra = record.substr(central_header_size + name_length, extra_length);
        entry.comment = record.substr(central_header_size + name_length + extra_length, comment_length);
        entry.uncompressed_size_in_zip64 = entry.uncompressed_size == u32_saturated;
        entry.compressed_size_in_zip64 = entry.compressed_size == u32_saturated;
        entry.local_header_offset_in_zip64 = entry.local_header_offset == u32_saturated;
        entry.disk_number_start_in_zip64 = entry.disk_number_start == u16_saturated;
        ZANDREL_CHECK(apply_zip64_extra(entry));
        entries.push_back(std::move(entry));
        pos += record_size;
    }
    const std::uint64_t found = entries.size();
    if (location.count_wraps ? found % 0x10000 != location.count : found != location.count)
        return ZandrelError::zip("central directory holds " + std::to_string(found) +
                                 " entries where its end record says " + std::to_string(location.count));
    return entries;
}

// Length of the data descriptor at `tail` (the bytes after the compressed
// data): with or without its optional signature, with 4- or 8-byte sizes. The
// layout whose fields match the central record wins; otherwise the sizes are
// 8 bytes exactly when the entry uses ZIP64.
std::uint64_t data_descriptor_length(const ZipEntry& entry, std::string_view tail) {
    const bool has_signature = tail.size() >= 4 && load_u32(tail, 0) == data_descriptor_signature;
    const std::size_t start = has_signature ? 4 : 0;
    auto matches = [&](bool wide) {
        const std::size_t length = start + (wide ? 20 : 12);
        if (tail.size() < length || load_u32(tail, start) != entry.crc32) return false;
        if (wide)
            return load_u64(tail, start + 4) == entry.compressed_size &&
                   load_u64(tail, start + 12) == entry.uncompressed_size;
        return load_u32(tail, start + 4) == static_cast<std::uint32_t>(entry.compressed_size) &&
               load_u32(tail, start + 8) == static_cast<std::uint32_t>(entry.uncompressed_size);
    };
    bool wide = entry.compressed_size_in_zip64 || entry.uncompressed_size_in_zip64 ||
                entry.compressed_size >= u32_saturated || entry.uncompressed_size >= u32_saturated;
    if (matches(false))
        wide = false;
    else if (matches(true))
        wide = true;
    return start + (wide ? 20 : 12);
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// Bytes of the file read ahead. Its buffer is kept from one read to the next
// and never cleared (windows of 64 KiB are read by the hundred): only what the
// last read filled is used.
class FileWindow {
public:
    bool covers(std::uint64_t at, std::uint64_t size) const {
        return at >= offset_ && at - offset_ <= size_ && size <= size_ - (at - offset_);
    }
    // The bytes from `at` on, which `covers` holds.
    const char* bytes_at(std::uint64_t at) const { return buffer_.get() + (at - offset_); }

    // Holds bytes [offset, offset + size) of the file, or nothing when they
    // cannot be read.
    void fill(int fd, std::uint64_t offset, std::size_t size) {
        clear();
        if (capacity_ < size) {
            buffer_.reset(new (std::nothrow) char[size]);
            capacity_ = buffer_ ? size : 0;
        }
        if (capacity_ < size || !read_exact_at(fd, buffer_.get(), size, offset)) return;
        offset_ = offset;
        size_ = size;
    }
    void clear() { size_ = 0; }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::uint64_t offset_ = 0;
    std::size_t size_ = 0;
};

// An entry compressed to at most this much is read with its local header in
// one read when it is opened; for larger ones a second read costs nothing next
// to their bytes.
constexpr std::uint64_t entry_window_limit = 256 << 10;
// Read past the entry's guessed end, for a local extra field longer than the
// central one and for a data descriptor.
constexpr std::uint64_t entry_window_slack = 64;

// How far past its local header an entry's bytes are read along with it: its
// header and compressed bytes as the central record tells them, and the slack.
std::uint64_t guessed_entry_size(const ZipEntry& entry) {
    return local_header_size + entry.name_as_stored().size() + entry.central_extra.size() + entry.compressed_size +
           entry_window_slack;
}

}  // namespace

// Grown to the largest entry read and reused, so reading many entries does not
// fault in fresh pages for each one.
struct ZipReader::Buffers {
    std::unique_ptr<char[]> chunk;
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor;
    std::string compressed;
    std::unique_ptr<char[]> inflated;
    std::size_t inflated_capacity = 0;
    std::unique_ptr<InflateStream> inflate_stream;
    // Deflate entries up to this size (compressed and inflated) are inflated
    // whole; larger ones stream through the window.
    std::uint64_t whole_inflate_limit = default_whole_inflate_limit;
    // The last opened entry's local header and compressed bytes, read together.
    FileWindow entry_window;
};

namespace {

// Local headers that lie this close together are read with one read.
constexpr std::uint64_t header_window_span = 64 << 10;
// Small entries read together (`read_entries`) share one read of their span
// while no more than this lies between one and the next, whose bytes are
// read for nothing, and the span stays within the batch limit.
constexpr std::uint64_t batch_gap_limit = 16 << 10;
constexpr std::uint64_t batch_window_limit = 1 << 20;

}  // namespace

// The open file and its directory, never changed after `open`, so the readers
// that share it may use it from several threads at once.
struct ZipReader::Archive {
    int fd = -1;
    std::uint64_t file_size = 0;
    std::vector<ZipEntry> entries;
    // Where each entry's bytes must end (entry_end_limits).
    std::vector<std::uint64_t> end_limits;
    // Keys view the names held by `entries`; no two fold to the same name.
    std::unordered_map<std::string_view, std::size_t, FoldedNameHash, FoldedNameEqual> index_by_name;

    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() {
        if (fd >= 0) ::close(fd);
    }

    // Reads [offset, offset + size) chunk by chunk through one reused buffer,
    // stopping at the first failure of the read or of `use`.
    Status for_each_chunk(std::uint64_t offset, std::uint64_t size, Buffers& buffers,
                          const std::function<Status(std::span<const char>)>& use) const {
        if (!range_within(offset, size, file_size)) return ZandrelError::io("read outside the file");
        auto& chunk = buffers.chunk;
        if (!chunk) chunk.reset(new char[chunk_size]);
        while (size > 0) {
            const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk_size));
            ZANDREL_CHECK(read_exact_at(fd, chunk.get(), part, offset));
            ZANDREL_CHECK(use(std::span<const char>(chunk.get(), part)));
            offset += part;
            size -= part;
        }
        return {};
    }

    // Bytes [offset, offset + size) from `window` where it holds them, else
    // from the file.
    Status read_at(char* out, std::size_t size, std::uint64_t offset, const FileWindow& window) const {
        if (!window.covers(offset, size)) return read_exact_at(fd, out, size, offset);
        std::memcpy(out, window.bytes_at(offset), size);
        return {};
    }

    // Reads into `window` the local header of the entry at `position` of
    // `in_file_order` and of those after it that start within the span; leaves
    // it empty when they cannot be read, so that each entry reads its own
    // header and meets its own error.
    void read_headers_window(std::span<const std::size_t> in_file_order, std::size_t position,
                             FileWindow& window) const {
        fill_window(in_file_order, position, window,
                    [](const ZipEntry& entry, std::uint64_t start, std::uint64_t) -> std::optional<std::uint64_t> {
                        const std::uint64_t header = entry.local_header_offset;
                        if (header - start >= header_window_span) return std::nullopt;
                        return header + local_header_size;
                    });
    }

    // Reads into `window` the local header of entry `index` and the bytes that
    // follow it, as far as its compressed bytes and a data descriptor may
    // reach; leaves it empty for a large entry or when the read fails, so that
    // the entry reads its own bytes and meets its own error.
    void read_entry_window(std::size_t index, FileWindow& window) const {
        window.clear();
        if (index >= entries.size()) return;
        const ZipEntry& entry = entries[index];
        const std::uint64_t start = entry.local_header_offset;
        if (start >= file_size || entry.compressed_size > entry_window_limit) return;
        const std::uint64_t end = std::min(file_size, start + guessed_entry_size(entry));
        window.fill(fd, start, static_cast<std::size_t>(end - start));
    }

    // Reads into `window` the local header and compressed bytes of the entry
    // at `position` of `in_file_order` and of the small entries after it that
    // lie close together (see `batch_gap_limit`); leaves it empty for a large
    // entry or when the read fails, so that each entry reads its own bytes
    // and meets its own error.
    void read_batch_window(std::span<const std::size_t> in_file_order, std::size_t position,
                           FileWindow& window) const {
        fill_window(in_file_order, position, window,
                    [](const ZipEntry& entry, std::uint64_t start, std::uint64_t end) -> std::optional<std::uint64_t> {
                        const std::uint64_t header = entry.local_header_offset;
                        if (entry.compressed_size > entry_window_limit || header > end + batch_gap_limit)
                            return std::nullopt;
                        const std::uint64_t entry_end = header + guessed_entry_size(entry);
                        if (entry_end - start > batch_window_limit) return std::nullopt;
                        return entry_end;
                    });
    }

    // Reads into `window` the bytes from the local header of the entry at
    // `position` of `in_file_order` to the furthest end `reach` gives: asked
    // with each entry from that one on, the window's start and its end so far,
    // it gives how far that entry's bytes go, or nothing to stop before it.
    // Leaves the window empty when nothing can be read.
    template <class Reach>
    void fill_window(std::span<const std::size_t> in_file_order, std::size_t position, FileWindow& window,
                     const Reach& reach) const {
        window.clear();
        const std::uint64_t start = entries[in_file_order[position]].local_header_offset;
        if (start >= file_size) return;
        std::uint64_t end = start;
        for (std::size_t next = position; next < in_file_order.size(); ++next) {
            const std::optional<std::uint64_t> entry_end = reach(entries[in_file_order[next]], start, end);
            if (!entry_end) break;
            end = std::max(end, *entry_end);
        }
        end = std::min(end, file_size);
        if (end > start) window.fill(fd, start, static_cast<std::size_t>(end - start));
    }

    // The in-range entry indices among `indices`, ordered by where their local
    // headers lie, and where each stands in `indices`.
    std::pair<std::vector<std::size_t>, std::vector<std::size_t>> in_file_order(
        std::span<const std::size_t> indices) const {
        std::vector<std::size_t> positions;
        for (std::size_t position = 0; position < indices.size(); ++position)
            if (indices[position] < entries.size()) positions.push_back(position);
        std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
            return entries[indices[a]].local_header_offset < entries[indices[b]].local_header_offset;
        });
        std::vector<std::size_t> ordered;
        ordered.reserve(positions.size());
        for (const std::size_t position : positions) ordered.push_back(indices[position]);
        return {std::move(ordered), std::move(positions)};
    }

    Result<OpenedEntry> open_entry(std::size_t index, const FileWindow& window) const;

    Status stream_entry(const OpenedEntry& opened, Buffers& buffers,
                        const std::function<void(std::span<const char>)>& sink) const;
    Status stream_stored(const ZipEntry& entry, std::uint64_t offset, Buffers& buffers,
                         const std::function<void(std::span<const char>)>& sink) const;
    Status stream_deflated(const ZipEntry& entry, std::uint64_t offset, Buffers& buffers,
                           const std::function<void(std::span<const char>)>& sink) const;
    // The entry's compressed bytes in the buffers, valid until their next use.
    Result<std::string_view> read_compressed(const ZipEntry& entry, std::uint64_t offset, Buffers& buffers) const;
    Status inflate_checked(const ZipEntry& entry, std::string_view compressed, Buffers& buffers,
                           const std::function<void(std::span<const char>)>& sink) const;
    Status inflate_streamed(const ZipEntry& entry, std::uint64_t offset, Buffers& buffers,
                            const std::function<void(std::span<const char>)>& sink) const;
};

ZipReader::ZipReader(std::shared_ptr<const Archive> archive)
    : archive_(std::move(archive)), buffers_(std::make_unique<Buffers>()) {}
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::open(const std::string& path) {
    auto archive = std::make_shared<Archive>();
    archive->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive->fd < 0) return ZandrelError::io(system_error_text(errno));
    struct stat info {};
    if (::fstat(archive->fd, &info) != 0) return ZandrelError::io(system_error_text(errno));
    if (S_ISDIR(info.st_mode)) return ZandrelError::io(system_error_text(EISDIR));
    archive->file_size = static_cast<std::uint64_t>(info.st_size);

    auto found = find_central_directory(archive->fd, archive->file_size);
    if (!found && is_ole_compound_file(archive->fd, archive->file_size))
        return ZandrelError::zip(
            "not a ZIP package: this looks like an encrypted or legacy binary (OLE) document");
    ZANDREL_TRY(const DirectoryLocation location, std::move(found));
    // left uncleared: the read fills it whole or fails
    const auto directory_size = static_cast<std::size_t>(location.size);
    const auto directory = std::make_unique_for_overwrite<char[]>(directory_size);
    ZANDREL_CHECK(read_exact_at(archive->fd, directory.get(), directory_size, location.offset));
    ZANDREL_TRY(archive->entries,
                parse_central_directory(std::string_view(directory.get(), directory_size), location));
    archive->index_by_name.reserve(archive->entries.size());
    for (std::size_t i = 0; i < archive->entries.size(); ++i)
        if (!archive->index_by_name.emplace(archive->entries[i].name, i).second)
            return ZandrelError::zip("duplicate entry name " + archive->entries[i].name);
    ZANDREL_TRY(archive->end_limits, entry_end_limits(archive->entries, archive->file_size));
    return ZipReader(std::move(archive));
}

ZipReader ZipReader::share() const { return ZipReader(archive_); }

void ZipReader::limit_whole_inflation(std::uint64_t bytes) {
    buffers_->whole_inflate_limit = std::min(bytes, default_whole_inflate_limit);
}

std::size_t ZipReader::entry_count() const { return archive_->entries.size(); }

const ZipEntry& ZipReader::entry(std::size_t index) const {
    static const ZipEntry none;
    return index < archive_->entries.size() ? archive_->entries[index] : none;
}

std::optional<std::size_t> ZipReader::find(std::string_view name) const {
    // the index ignores case; the one name it may hold must match exactly
    const auto found = archive_->index_by_name.find(name);
    if (found == archive_->index_by_name.end() || archive_->entries[found->second].name != name)
        return std::nullopt;
    return found->second;
}

Result<OpenedEntry> ZipReader::open_entry(std::size_t index) const { return archive_->open_entry(index, {}); }

Result<OpenedEntry> ZipReader::open_entry_to_read(std::size_t index) const {
    archive_->read_entry_window(index, buffers_->entry_window);
    return archive_->open_entry(index, buffers_->entry_window);
}

Status ZipReader::open_every_entry() const {
    std::vector<std::size_t> every(entry_count());
    std::iota(every.begin(), every.end(), std::size_t{0});
    for (const Result<OpenedEntry>& opened : open_entries(every))
        if (!opened) return opened.error();
    return {};
}

std::vector<Result<OpenedEntry>> ZipReader::open_entries(std::span<const std::size_t> indices) const {
    std::vector<Result<OpenedEntry>> opened(indices.size(), OpenedEntry{});
    const auto [ordered, positions] = archive_->in_file_order(indices);
    FileWindow window;
    for (std::size_t k = 0; k < ordered.size(); ++k) {
        // a header outside the file fails without a read (a hostile directory
        // may point thousands there), so it never asks for a window
        const std::uint64_t header = archive_->entries[ordered[k]].local_header_offset;
        if (range_within(header, local_header_size, archive_->file_size) && !window.covers(header, local_header_size))
            archive_->read_headers_window(ordered, k, window);
        opened[positions[k]] = archive_->open_entry(ordered[k], window);
    }
    for (std::size_t position = 0; position < indices.size(); ++position)
        if (indices[position] >= entry_count()) opened[position] = archive_->open_entry(indices[position], {});
    return opened;
}

std::vector<Result<std::string>> ZipReader::read_entries(std::span<const std::size_t> indices) const {
    std::vector<Result<std::string>> contents(indices.size(), std::string());
    const auto [ordered, positions] = archive_->in_file_order(indices);
    // the window read_entry takes compressed bytes from, where it holds them
    FileWindow& window = buffers_->entry_window;
    window.clear();
    for (std::size_t k = 0; k < ordered.size(); ++k) {
        const ZipEntry& entry = archive_->entries[ordered[k]];
        if (!window.covers(entry.local_header_offset, guessed_entry_size(entry)))
            archive_->read_batch_window(ordered, k, window);
        auto opened = archive_->open_entry(ordered[k], window);
        contents[positions[k]] = opened ? read_entry(*opened) : Result<std::string>(opened.error());
    }
    for (std::size_t position = 0; position < indices.size(); ++position)
        if (indices[position] >= entry_count())
            contents[position] = archive_->open_entry(indices[position], {}).error();
    return contents;
}

Result<OpenedEntry> ZipReader::Archive::open_entry(std::size_t index, const FileWindow& window) const {
    if (index >= entries.size())
        return ZandrelError::zip("entry index " + std::to_string(index) + " is out of range");
    const ZipEntry& entry = entries[index];
    if (entry.flags & flag_encrypted) return ZandrelError::zip("encrypted entries are not supported");
    if (entry.method != zip_method_stored && entry.method != zip_method_deflate)
        return ZandrelError::zip("unsupported compression method " + std::to_string(entry.method));
    // built only when needed: entries are opened by the thousand
    auto outside = [&entry] { return ZandrelError::zip("entry " + entry.name + " lies outside the file"); };
    if (!range_within(entry.local_header_offset, local_header_size, file_size)) return outside();

    char header_bytes[local_header_size];
    ZANDREL_CHECK(read_at(header_bytes, local_header_size, entry.local_header_offset, window));
    const std::string_view header(header_bytes, local_header_size);
    if (load_u32(header, 0) != local_header_signature)
        return ZandrelError::zip("invalid local header of entry " + entry.name);
    OpenedEntry opened;
    opened.index = index;
    opened.local_header_offset = entry.local_header_offset;
    opened.data_offset = entry.local_header_offset + local_header_size + load_u16(header, 26) + load_u16(header, 28);
    if (!range_within(opened.data_offset, entry.compressed_size, file_size)) return outside();
    opened.data_end = opened.data_offset + entry.compressed_size;
    if (entry.flags & flag_data_descriptor) {
        std::string tail(static_cast<std::size_t>(std::min<std::uint64_t>(24, file_size - opened.data_end)), '\0');
        ZANDREL_CHECK(read_at(tail.data(), tail.size(), opened.data_end, window));
        const std::uint64_t length = data_descriptor_length(entry, tail);
        if (length > tail.size()) return outside();
        opened.data_end += length;
    }
    if (opened.data_end > end_limits[index]) return ZandrelError::zip("entries overlap");
    return opened;
}

Status ZipReader::Archive::stream_stored(const ZipEntry& entry, std::uint64_t offset,
                                       Buffers& buffers,
                                       const std::function<void(std::span<const char>)>& sink) const {
    // checked first, so no entry hands on more than its declared size
    if (entry.compressed_size != entry.uncompressed_size)
        return ZandrelError::io("size mismatch in entry " + entry.name);
    std::uint32_t crc = 0;
    ZANDREL_CHECK(for_each_chunk(offset, entry.compressed_size, buffers, [&](std::span<const char> chunk) -> Status {
        crc = libdeflate_crc32(crc, chunk.data(), chunk.size());
        sink(chunk);
        return {};
    }));
    if (crc != entry.crc32) return ZandrelError::io("crc mismatch in entry " + entry.name);
    return {};
}

Status ZipReader::Archive::stream_deflated(const ZipEntry& entry, std::uint64_t offset,
                                         Buffers& buffers,
                                         const std::function<void(std::span<const char>)>& sink) const {
    if (entry.uncompressed_size / max_deflate_ratio > entry.compressed_size)
        return ZandrelError::io("declared size of entry " + entry.name +
                                " exceeds what its compressed data can hold");
    if (entry.uncompressed_size > buffers.whole_inflate_limit || entry.compressed_size > buffers.whole_inflate_limit)
        return inflate_streamed(entry, offset, buffers, sink);
    ZANDREL_TRY(const std::string_view compressed, read_compressed(entry, offset, buffers));
    return inflate_checked(entry, compressed, buffers, sink);
}

Status ZipReader::Archive::inflate_streamed(const ZipEntry& entry, std::uint64_t offset, Buffers& buffers,
                                            const std::function<void(std::span<const char>)>& sink) const {
    auto& chunk = buffers.chunk;
    if (!chunk) chunk.reset(new char[chunk_size]);
    std::uint64_t left = entry.compressed_size;
    const DeflateSource source = [&]() -> Result<std::span<const char>> {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size));
        ZANDREL_CHECK(read_exact_at(fd, chunk.get(), part, offset));
        offset += part;
        left -= part;
        return std::span<const char>(chunk.get(), part);
    };
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    // the declared size bounds the output: a lie is stopped there, not at the end of its data
    if (!buffers.inflate_stream) buffers.inflate_stream = std::make_unique<InflateStream>();
    ZANDREL_TRY(const InflateOutcome outcome,
                buffers.inflate_stream->inflate(source, entry.uncompressed_size, [&](std::span<const char> out) {
                    crc = libdeflate_crc32(crc, out.data(), out.size());
                    produced += out.size();
                    sink(out);
                }));
    if (outcome == InflateOutcome::InvalidData) return ZandrelError::io("invalid deflate data in entry " + entry.name);
    if (outcome == InflateOutcome::OutputTooLong || produced != entry.uncompressed_size)
        return ZandrelError::io("size mismatch in entry " + entry.name);
    if (crc != entry.crc32) return ZandrelError::io("crc mismatch in entry " + entry.name);
    return {};
}

Result<std::string_view> ZipReader::Archive::read_compressed(const ZipEntry& entry, std::uint64_t offset,
                                                           Buffers& buffers) const {
    const auto size = static_cast<std::size_t>(entry.compressed_size);
    const FileWindow& window = buffers.entry_window;
    if (window.covers(offset, size)) return std::string_view(window.bytes_at(offset), size);
    try {
        if (buffers.compressed.size() < size) buffers.compressed.resize(size);
    } catch (const std::bad_alloc&) {
        return ZandrelError::io("entry " + entry.name + " is too large to hold in memory");
    }
    ZANDREL_CHECK(read_exact_at(fd, buffers.compressed.data(), size, offset));
    return std::string_view(buffers.compressed.data(), size);
}

Status ZipReader::Archive::inflate_checked(const ZipEntry& entry, std::string_view compressed,
                                         Buffers& buffers,
                                         const std::function<void(std::span<const char>)>& sink) const {
    // libdeflate inflates whole buffers only, so the declared size (small
    // here) decides the output buffer, allocated without touching the pages.
    const std::uint64_t declared_size = entry.uncompressed_size;
    const auto too_large = [&] { return ZandrelError::io("entry " + entry.name + " is too large to hold in memory"); };
    if (buffers.inflated_capacity < declared_size || !buffers.inflated) {
        const auto capacity = static_cast<std::size_t>(std::max<std::uint64_t>(declared_size, 1));
        buffers.inflated.reset(new (std::nothrow) char[capacity]);
        buffers.inflated_capacity = buffers.inflated ? capacity : 0;
        if (!buffers.inflated) return too_large();
    }
    char* output = buffers.inflated.get();

    auto& decompressor = buffers.decompressor;
    if (!decompressor) decompressor.reset(libdeflate_alloc_decompressor());
    if (!decompressor) return too_large();
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_deflate_decompress_ex(decompressor.get(), compressed.data(), compressed.size(),
                                         output, static_cast<std::size_t>(declared_size), nullptr, &produced);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE || (result == LIBDEFLATE_SUCCESS && produced != declared_size))
        return ZandrelError::io("size mismatch in entry " + entry.name);
    if (result != LIBDEFLATE_SUCCESS) return ZandrelError::io("invalid deflate data in entry " + entry.name);
    if (libdeflate_crc32(0, output, produced) != entry.crc32)
        return ZandrelError::io("crc mismatch in entry " + entry.name);
    for (std::size_t pos = 0; pos < produced; pos += chunk_size)
        sink(std::span<const char>(output + pos, std::min(chunk_size, produced - pos)));
    return {};
}

Status ZipReader::Archive::stream_entry(const OpenedEntry& opened, Buffers& buffers,
                                      const std::function<void(std::span<const char>)>& sink) const {
    if (opened.index >= entries.size())
        return ZandrelError::io("entry index " + std::to_string(opened.index) + " is out of range");
    const ZipEntry& entry = entries[opened.index];
    if (!range_within(opened.data_offset, entry.compressed_size, file_size))
        return ZandrelError::io("read outside the file");
    if (entry.method == zip_method_deflate) return stream_deflated(entry, opened.data_offset, buffers, sink);
    if (entry.method == zip_method_stored) return stream_stored(entry, opened.data_offset, buffers, sink);
    return ZandrelError::io("unsupported compression method " + std::to_string(entry.method));
}

Status ZipReader::stream_entry(const OpenedEntry& opened,
                               const std::function<void(std::span<const char>)>& sink) const {
    return archive_->stream_entry(opened, *buffers_, sink);
}

Result<std::string> ZipReader::read_entry(const OpenedEntry& opened) const {
    const ZipEntry& entry = this->entry(opened.index);
    // Refused on its declared size, before anything is allocated; streaming
    // never hands on more than that size, which bounds a lying entry too.
    if (entry.uncompressed_size > max_held_entry_size)
        return ZandrelError::zip("entry " + entry.name + " inflates to more than " +
                                 std::to_string(max_held_entry_size) + " bytes");
    std::string content;
    bool reserved = false;
    ZANDREL_CHECK(stream_entry(opened, [&](std::span<const char> chunk) {
        // reserved once data arrives, so an entry that fails at once costs nothing
        if (!reserved) content.reserve(static_cast<std::size_t>(entry.uncompressed_size));
        reserved = true;
        content.append(chunk.data(), chunk.size());
    }));
    return content;
}

Status ZipReader::verify_entry(const OpenedEntry& opened) const {
    return archive_->stream_entry(opened, *buffers_, [](std::span<const char>) {});
}

Status ZipReader::read_raw(std::uint64_t offset, std::uint64_t size,
                           const std::function<void(std::span<const char>)>& sink) const {
    return archive_->for_each_chunk(offset, size, *buffers_, [&sink](std::span<const char> chunk) -> Status {
        sink(chunk);
        return {};
    });
}

Result<bool> ZipReader::copy_raw_patched_to(std::uint64_t offset, std::uint64_t size, int fd,
                                             std::span<const CopyPatch> patches) const {
    if (!range_within(offset, size, archive_->file_size)) return ZandrelError::io("read outside the file");
    return copy_patched_in_kernel(archive_->fd, offset, size, fd, patches);
}

Status ZipReader::copy_raw_to(std::uint64_t offset, std::uint64_t size, int fd) const {
    if (!range_within(offset, size, archive_->file_size)) return ZandrelError::io("read outside the file");
    // the kernel moves the bytes where it can, as a file copy does
    ZANDREL_TRY(const std::uint64_t copied, copy_in_kernel(archive_->fd, offset, size, fd));
    return archive_->for_each_chunk(offset + copied, size - copied, *buffers_,
                                  [fd](std::span<const char> chunk) {
        return write_all(fd, chunk.data(), chunk.size());
    });
}

}  // namespace zandrel
