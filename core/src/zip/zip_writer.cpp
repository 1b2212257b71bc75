#include "zip_writer.hpp"

#include <unistd.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <libdeflate.h>

#include "file_io.hpp"
#include "zip_checksum.hpp"
#include "zip_entry_names.hpp"
#include "zip_format.hpp"

namespace zandrel {

using namespace zip_format;

namespace {

// The fastest level: rewritten parts are XML that compresses within a few
// percent of the slow levels, at well under half the time.
constexpr int deflate_level = 1;
constexpr std::uint16_t version_default = 20;
constexpr std::uint16_t version_zip64 = 45;
constexpr std::uint32_t msdos_directory_attribute = 0x10;
// Where the CRC-32 lies in a local header, for entries completed in place.
constexpr std::uint64_t local_header_crc_offset = 14;
// Flags a fresh header keeps from the entry it re-times: the name encoding and
// the Deflate option bits. The data descriptor bit goes: sizes are in the header.
constexpr std::uint16_t kept_flags = flag_utf8_name | 0x0006;

// Fresh headers of re-timed copies that lie within this many bytes of each
// other go out together with the bytes between them from a buffer: reading
// and writing a few KiB costs less than a write for each header. A buffer
// holds at most `buffered_span_limit` bytes.
constexpr std::uint64_t close_header_gap = 8 << 10;
constexpr std::uint64_t buffered_span_limit = 1 << 20;

bool needs_zip64(std::uint64_t value) { return value >= u32_saturated; }

std::uint32_t fixed_u32(bool in_zip64, std::uint64_t value) {
    return in_zip64 ? u32_saturated : static_cast<std::uint32_t>(value);
}

// The central record of `entry`, whose ZIP64 flags say which fixed fields
// hold all ones; `entry.central_extra` must already carry those values.
std::string central_record(const ZipEntry& entry) {
    std::string record;
    const std::string_view name = entry.name_as_stored();
    record.reserve(central_header_size + name.size() + entry.central_extra.size() + entry.comment.size());
    append_u32(record, central_header_signature);
    append_u16(record, entry.version_made_by);
    append_u16(record, entry.version_needed);
    append_u16(record, entry.flags);
    append_u16(record, entry.method);
    append_u16(record, entry.dos_time);
    append_u16(record, entry.dos_date);
    append_u32(record, entry.crc32);
    append_u32(record, fixed_u32(entry.compressed_size_in_zip64, entry.compressed_size));
    append_u32(record, fixed_u32(entry.uncompressed_size_in_zip64, entry.uncompressed_size));
    append_u16(record, static_cast<std::uint16_t>(name.size()));
    append_u16(record, static_cast<std::uint16_t>(entry.central_extra.size()));
    append_u16(record, static_cast<std::uint16_t>(entry.comment.size()));
    append_u16(record, entry.disk_number_start_in_zip64 ? u16_saturated : entry.disk_number_start);
    append_u16(record, entry.internal_attributes);
    append_u32(record, entry.external_attributes);
    append_u32(record, fixed_u32(entry.local_header_offset_in_zip64, entry.local_header_offset));
    record += name;
    record += entry.central_extra;
    record += entry.comment;
    return record;
}

// Points a copied central record at its new local header. The offset moves
// into (or within) the ZIP64 extra field when the record already keeps it
// there or when it no longer fits 32 bits; every other byte stays.
Status relocate(ZipEntry& entry, std::uint64_t offset) {
    entry.local_header_offset = offset;
    if (!entry.local_header_offset_in_zip64 && !needs_zip64(offset)) return {};
    std::string value;
    append_u64(value, offset);
    const std::size_t position = 8 * (std::size_t{entry.uncompressed_size_in_zip64} + entry.compressed_size_in_zip64);
    std::string& extra = entry.central_extra;
    const auto block = find_extra_block(extra, zip64_extra_id);
    if (entry.local_header_offset_in_zip64 && block && block->size >= position + 8) {
        extra.replace(block->offset + position, 8, value);
        return {};
    }
    if (extra.size() + 12 > u16_saturated)
        return ZandrelError::zip("extra field of entry " + entry.name + " has no room for a zip64 offset");
    if (block && block->size >= position) {
        std::string size;
        append_u16(size, static_cast<std::uint16_t>(block->size + 8));
        extra.replace(block->header_offset + 2, 2, size);
        extra.insert(block->offset + position, value);
    } else {
        append_u16(extra, zip64_extra_id);
        append_u16(extra, 8);
        extra += value;
    }
    entry.local_header_offset_in_zip64 = true;
    return {};
}

// A header for an entry written anew: ZIP64 sizes only when they need it.
ZipEntry fresh_entry(std::string_view name, std::uint16_t method, const NewEntryOptions& options,
                     std::uint32_t crc, std::uint64_t compressed_size, std::uint64_t uncompressed_size) {
    ZipEntry entry;
    entry.name = name;
    const bool zip64 = needs_zip64(compressed_size) || needs_zip64(uncompressed_size);
    entry.version_made_by = zip64 ? version_zip64 : version_default;
    entry.version_needed = entry.version_made_by;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) entry.flags = flag_utf8_name;
    entry.method = method;
    entry.dos_time = options.dos_time;
    entry.dos_date = options.dos_date;
    entry.crc32 = crc;
    entry.compressed_size = compressed_size;
    entry.uncompressed_size = uncompressed_size;
    entry.compressed_size_in_zip64 = zip64;
    entry.uncompressed_size_in_zip64 = zip64;
    if (zip64) {
        append_u16(entry.central_extra, zip64_extra_id);
        append_u16(entry.central_extra, 16);
        append_u64(entry.central_extra, uncompressed_size);
        append_u64(entry.central_extra, compressed_size);
    }
    return entry;
}

// The local header matching a fresh entry; its extra field is the ZIP64 sizes
// of the central record, if any, and `padding` bytes of padding block.
std::string local_header(const ZipEntry& entry, std::size_t padding = 0) {
    std::string header;
    append_u32(header, local_header_signature);
    append_u16(header, entry.version_needed);
    append_u16(header, entry.flags);
    append_u16(header, entry.method);
    append_u16(header, entry.dos_time);
    append_u16(header, entry.dos_date);
    append_u32(header, entry.crc32);
    append_u32(header, fixed_u32(entry.compressed_size_in_zip64, entry.compressed_size));
    append_u32(header, fixed_u32(entry.uncompressed_size_in_zip64, entry.uncompressed_size));
    const std::string_view name = entry.name_as_stored();
    append_u16(header, static_cast<std::uint16_t>(name.size()));
    append_u16(header, static_cast<std::uint16_t>(entry.central_extra.size() + padding));
    header += name;
    header += entry.central_extra;
    if (padding > 0) {
        append_u16(header, padding_extra_id);
        append_u16(header, static_cast<std::uint16_t>(padding - 4));
        header.append(padding - 4, '\0');
    }
    return header;
}

// The length of `local_header(entry)` without padding, without building it.
std::uint64_t unpadded_header_size(const ZipEntry& entry) {
    return local_header_size + entry.name_as_stored().size() + entry.central_extra.size();
}

// Bytes of padding block that bring `end` to the place of `target` within a
// block of `kernel_copy_alignment`; 0 when that takes 1 to 3 bytes (less than
// a block header) or the extra field has no room for it.
std::size_t alignment_padding(std::uint64_t end, std::uint64_t target, std::size_t extra_size) {
    const auto padding = static_cast<std::size_t>((target - end) % kernel_copy_alignment);
    if (padding < 4 || padding > u16_saturated - extra_size) return 0;
    return padding;
}

// Bytes of padding block that make a fresh entry's local header `length`
// bytes long; none when it cannot be made that long.
std::optional<std::size_t> padding_to_length(const ZipEntry& entry, std::uint64_t length) {
    const std::uint64_t size = unpadded_header_size(entry);
    if (length < size) return std::nullopt;
    const std::uint64_t padding = length - size;
    if (padding == 0) return 0;
    if (padding < 4 || padding > u16_saturated - entry.central_extra.size()) return std::nullopt;
    return static_cast<std::size_t>(padding);
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// One compressor per thread, kept for the thread's life: allocating one costs
// more than deflating a slide, and entries are compressed on worker threads.
libdeflate_compressor* thread_compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
    if (!compressor) compressor.reset(libdeflate_alloc_compressor(deflate_level));
    return compressor.get();
}

Status check_method(std::uint16_t method) {
    if (method != zip_method_stored && method != zip_method_deflate)
        return ZandrelError::zip("unsupported compression method " + std::to_string(method));
    return {};
}

// The Deflate stream of `data`; none when libdeflate fails (it cannot with a
// buffer of its own bound, but it reports so).
Result<std::optional<std::string>> deflated(std::string_view data) {
    libdeflate_compressor* compressor = thread_compressor();
    if (!compressor) return ZandrelError::io("out of memory for the deflate compressor");
    std::string compressed(libdeflate_deflate_compress_bound(compressor, data.size()), '\0');
    const std::size_t size =
        libdeflate_deflate_compress(compressor, data.data(), data.size(), compressed.data(), compressed.size());
    if (size == 0) return std::optional<std::string>();
    compressed.resize(size);
    return std::optional<std::string>(std::move(compressed));
}

}  // namespace

Result<CompressedEntryData> compress_entry_data(std::string_view data, std::uint16_t method) {
    ZANDREL_CHECK(check_method(method));
    CompressedEntryData compressed{method, {}, libdeflate_crc32(0, data.data(), data.size()), data.size()};
    if (method == zip_method_stored) {
        compressed.bytes = data;
        return compressed;
    }
    ZANDREL_TRY(std::optional<std::string> bytes, deflated(data));
    if (!bytes) return ZandrelError::io("deflate failed");
    compressed.bytes = std::move(*bytes);
    return compressed;
}

struct ZipWriter::State {
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    std::string central_directory;
    // folded as the reader folds them, so no output holds names it refuses
    std::unordered_set<std::string, FoldedNameHash, FoldedNameEqual> names;
    bool finished = false;
    bool failed = false;

    // Refuses work after finish() or after a failure left a partial entry,
    // and a name already written.
    Status check_start(std::string_view name) const {
        if (finished) return ZandrelError::zip("the archive is already finished");
        if (failed) return ZandrelError::zip("the archive is unusable after an earlier failure");
        if (name.size() > u16_saturated) return ZandrelError::zip("entry name is too long: " + std::string(name));
        if (names.contains(name)) return ZandrelError::zip("duplicate entry name " + std::string(name));
        return {};
    }

    // Raw copies of entries that lie back to back in the input are merged and
    // handed to the kernel as one copy when something else must be written.
    struct PendingCopy {
        const ZipReader* reader = nullptr;
        std::uint64_t from = 0;
        std::uint64_t size = 0;
    } pending;

    // Fresh local headers that overwrite the input's headers of entries in a
    // raw copy, once that copy is out: (output offset, header bytes), in
    // output order.
    using HeaderPatch = std::pair<std::uint64_t, std::string>;
    std::vector<HeaderPatch> header_patches;
    // Run bytes read to go out with their fresh headers, reused.
    std::string patched_bytes;

    // A failure marks the archive unusable: part of an entry may be out.
    Status write(std::string_view bytes) {
        ZANDREL_CHECK(flush_raw_copies());
        const Status status = write_all(fd, bytes.data(), bytes.size());
        if (!status) failed = true;
        offset += bytes.size();
        return status;
    }

    Status copy_now(const ZipReader& reader, std::uint64_t from, std::uint64_t size) {
        ZANDREL_CHECK(flush_raw_copies());
        const Status status = reader.copy_raw_to(from, size, fd);
        if (!status) failed = true;
        offset += size;
        return status;
    }

    Status copy_later(const ZipReader& reader, std::uint64_t from, std::uint64_t size) {
        if (pending.size > 0 && (pending.reader != &reader || pending.from + pending.size != from))
            ZANDREL_CHECK(flush_raw_copies());
        if (pending.size == 0) pending = {&reader, from, 0};
        pending.size += size;
        offset += size;
        return {};
    }

    // A raw copy that fails is a Zip error, whichever call it surfaces in;
    // a header that cannot be written over its copy is an Io error. Headers
    // that lie close together go out with the bytes between them from a
    // buffer (one read and one write for the lot); the rest of the run goes
    // by kernel copies, which take the lone headers in on the way where they
    // can, else have them written over the copy.
    Status flush_raw_copies() {
        if (pending.size == 0) return {};
        const PendingCopy copy = std::exchange(pending, {});
        const std::vector<HeaderPatch> patches = std::exchange(header_patches, {});
        const std::uint64_t run_start = offset - copy.size;
        std::uint64_t done = 0;  // bytes of the run out so far
        std::vector<const HeaderPatch*> lone;
        for (std::size_t first = 0; first < patches.size();) {
            const std::size_t last = last_close_patch(patches, first);
            if (last == first) {
                lone.push_back(&patches[first++]);
                continue;
            }
            const std::uint64_t from = patches[first].first - run_start;
            const std::uint64_t to = patch_end(patches[last]) - run_start;
            ZANDREL_CHECK(copy_run_part(copy, run_start, done, from - done, lone));
            lone.clear();
            ZANDREL_CHECK(write_patched(copy, from, to - from,
                                        std::span(patches).subspan(first, last - first + 1), run_start));
            done = to;
            first = last + 1;
        }
        return copy_run_part(copy, run_start, done, copy.size - done, lone);
    }

    static std::uint64_t patch_end(const HeaderPatch& patch) { return patch.first + patch.second.size(); }

    // The last of the patches from `first` on that each lie within
    // `close_header_gap` of the one before, spanning at most
    // `buffered_span_limit` bytes.
    static std::size_t last_close_patch(const std::vector<HeaderPatch>& patches, std::size_t first) {
        std::size_t last = first;
        while (last + 1 < patches.size() && patches[last + 1].first - patch_end(patches[last]) <= close_header_gap &&
               patch_end(patches[last + 1]) - patches[first].first <= buffered_span_limit)
            ++last;
        return last;
    }

    // Bytes [at, at + size) of the run starting at output offset `run_start`,
    // copied by the kernel, with `headers` (inside them) in place of the
    // input's.
    Status copy_run_part(const PendingCopy& copy, std::uint64_t run_start, std::uint64_t at, std::uint64_t size,
                         const std::vector<const HeaderPatch*>& headers) {
        if (size == 0) return {};
        std::vector<CopyPatch> in_place;
        for (const HeaderPatch* header : headers) in_place.push_back({header->first - run_start - at, header->second});
        auto patched = copy.reader->copy_raw_patched_to(copy.from + at, size, fd, in_place);
        if (!patched) return failed_copy(patched.error());
        if (*patched) return {};
        ZANDREL_CHECK(failed_copy(copy.reader->copy_raw_to(copy.from + at, size, fd)));
        for (const HeaderPatch* header : headers) {
            if (Status written = write_all_at(fd, header->second.data(), header->second.size(), header->first);
                !written) {
                failed = true;
                return written;
            }
        }
        return {};
    }

    // Bytes [at, at + size) of the run, read into a buffer and written out
    // with the fresh headers in place of the input's.
    Status write_patched(const PendingCopy& copy, std::uint64_t at, std::uint64_t size,
                         std::span<const HeaderPatch> patches, std::uint64_t run_start) {
        patched_bytes.clear();
        ZANDREL_CHECK(failed_copy(copy.reader->read_raw(copy.from + at, size, [this](std::span<const char> chunk) {
            patched_bytes.append(chunk.data(), chunk.size());
        })));
        for (const auto& [header_at, header] : patches)
            patched_bytes.replace(header_at - run_start - at, header.size(), header);
        return failed_copy(write_all(fd, patched_bytes.data(), patched_bytes.size()));
    }

    Status failed_copy(const Status& status) {
        if (status) return {};
        failed = true;
        return ZandrelError::zip(status.error().detail);
    }

    // Padding block bytes for a fresh entry whose header goes out at the
    // current offset, its compressed bytes right after (see NewEntryOptions).
    std::size_t padding_for(const ZipEntry& entry, const NewEntryOptions& options) const {
        if (!options.end_aligned_with) return 0;
        const std::uint64_t end = offset + unpadded_header_size(entry) + entry.compressed_size;
        return alignment_padding(end, *options.end_aligned_with, entry.central_extra.size());
    }

    // Writes a fresh entry's local header, built before the central record
    // learns its offset (the local ZIP64 field holds sizes only).
    Status write_local_header(ZipEntry& entry, std::size_t padding = 0) {
        const std::string header = local_header(entry, padding);
        ZANDREL_CHECK(relocate(entry, offset));
        return write(header);
    }

    void add_central_record(const ZipEntry& entry) {
        central_directory += central_record(entry);
        names.insert(entry.name);
        ++count;
    }

    // Header, `stored` (the entry's data as the archive keeps it) and central
    // record of an entry written anew.
    Status write_new_entry(std::string_view name, std::uint16_t method, std::uint32_t crc, std::string_view stored,
                           std::uint64_t uncompressed_size, const NewEntryOptions& options) {
        ZipEntry entry = fresh_entry(name, method, options, crc, stored.size(), uncompressed_size);
        ZANDREL_CHECK(write_local_header(entry, padding_for(entry, options)));
        ZANDREL_CHECK(write(stored));
        add_central_record(entry);
        return {};
    }
};

ZipWriter::ZipWriter(int fd) : state_(std::make_unique<State>()) {
    state_->fd = fd;
    // Offsets count from the start of the file, wherever the caller left it.
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    state_->offset = start > 0 ? static_cast<std::uint64_t>(start) : 0;
}

ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

std::uint64_t ZipWriter::entries_written() const { return state_->count; }

Status ZipWriter::copy_raw(const ZipReader& reader, std::size_t index) {
    ZANDREL_TRY(const OpenedEntry opened, reader.open_entry(index));
    return copy_raw(reader, opened);
}

Status ZipWriter::copy_raw(const ZipReader& reader, const OpenedEntry& opened) {
    const ZipEntry& input = reader.entry(opened.index);
    ZANDREL_CHECK(state_->check_start(input.name));
    ZipEntry output = input;
    ZANDREL_CHECK(relocate(output, state_->offset));
    ZANDREL_CHECK(state_->copy_later(reader, opened.local_header_offset, opened.data_end - opened.local_header_offset));
    state_->add_central_record(output);
    return {};
}

Status ZipWriter::copy_with_new_timestamp(const ZipReader& reader, std::size_t index,
                                          const NewEntryOptions& options) {
    ZANDREL_TRY(const OpenedEntry opened, reader.open_entry(index));
    return copy_with_new_timestamp(reader, opened, options);
}

Status ZipWriter::copy_with_new_timestamp(const ZipReader& reader, const OpenedEntry& opened,
                                          const NewEntryOptions& options) {
    const ZipEntry& input = reader.entry(opened.index);
    ZANDREL_CHECK(state_->check_start(input.name));
    ZipEntry output = fresh_entry(input.name, input.method, options, input.crc32, input.compressed_size,
                                  input.uncompressed_size);
    output.flags = input.flags & kept_flags;
    output.cp437_name = input.cp437_name;
    // A fresh header as long as the input's goes out with the raw copy of the
    // entry (one kernel copy for a whole run of such entries) and is written
    // over the input's header afterwards; any data descriptor stays behind.
    const std::uint64_t input_header_size = opened.data_offset - opened.local_header_offset;
    if (const auto padding = padding_to_length(output, input_header_size)) {
        std::string header = local_header(output, *padding);
        const std::uint64_t at = state_->offset;
        ZANDREL_CHECK(relocate(output, at));
        ZANDREL_CHECK(state_->copy_later(reader, opened.local_header_offset, input_header_size + input.compressed_size));
        state_->header_patches.emplace_back(at, std::move(header));
    } else {
        ZANDREL_CHECK(state_->write_local_header(output));
        ZANDREL_CHECK(state_->copy_now(reader, opened.data_offset, input.compressed_size));
    }
    state_->add_central_record(output);
    return {};
}

Status ZipWriter::add_entry(std::string_view name, std::string_view data, const NewEntryOptions& options) {
    ZANDREL_CHECK(check_method(options.method));
    ZANDREL_CHECK(state_->check_start(name));
    const std::uint32_t crc = libdeflate_crc32(0, data.data(), data.size());
    std::optional<std::string> compressed;
    if (options.method == zip_method_deflate) {
        ZANDREL_TRY(compressed, deflated(data));
        if (!compressed) return ZandrelError::io("deflate failed for entry " + std::string(name));
    }
    return state_->write_new_entry(name, options.method, crc, compressed ? std::string_view(*compressed) : data,
                                   data.size(), options);
}

Status ZipWriter::add_compressed_entry(std::string_view name, const CompressedEntryData& data,
                                       const NewEntryOptions& options) {
    ZANDREL_CHECK(state_->check_start(name));
    return state_->write_new_entry(name, data.method, data.crc32, data.bytes, data.uncompressed_size, options);
}

Status ZipWriter::add_stored_entry_streamed(std::string_view name, std::uint64_t size, const SourceFile& source,
                                            const NewEntryOptions& options) {
    State& state = *state_;
    ZANDREL_CHECK(state.check_start(name));
    ZipEntry entry = fresh_entry(name, zip_method_stored, options, 0, size, size);
    ZANDREL_CHECK(state.write_local_header(entry, state.padding_for(entry, options)));
    std::uint32_t crc = 0;
    std::uint64_t received = 0;
    const auto wrong_amount = [&] {
        return ZandrelError::io("entry " + std::string(name) + " received " + std::to_string(received) +
                                " bytes, expected " + std::to_string(size));
    };
    Status streamed = source.read_chunks([&](std::string_view chunk) -> Status {
        received += chunk.size();
        if (received > size) return wrong_amount();  // never past the size the header gives
        crc = crc32_update(crc, chunk);
        return state.write(chunk);
    });
    if (streamed && received != size) streamed = wrong_amount();
    if (!streamed) {
        state.failed = true;  // part of the entry is out: nothing after it could be trusted
        return streamed.error();
    }
    entry.crc32 = crc;
    std::string crc_field;
    append_u32(crc_field, crc);
    if (Status completed = write_all_at(state.fd, crc_field.data(), crc_field.size(),
                                        entry.local_header_offset + local_header_crc_offset);
        !completed) {
        state.failed = true;
        return completed.error();
    }
    state.add_central_record(entry);
    return {};
}

Status ZipWriter::add_directory(std::string_view name, const NewEntryOptions& options) {
    if (name.empty() || name.back() != '/')
        return ZandrelError::zip("directory entry name must end with '/': " + std::string(name));
    ZANDREL_CHECK(state_->check_start(name));
    ZipEntry entry = fresh_entry(name, zip_method_stored, options, 0, 0, 0);
    entry.external_attributes = msdos_directory_attribute;
    ZANDREL_CHECK(state_->write_local_header(entry));
    state_->add_central_record(entry);
    return {};
}

Status ZipWriter::finish() {
    State& state = *state_;
    if (state.finished) return ZandrelError::zip("the archive is already finished");
    if (state.failed) return ZandrelError::zip("the archive is unusable after an earlier failure");
    state.finished = true;
    const std::uint64_t directory_offset = state.offset;
    const std::uint64_t directory_size = state.central_directory.size();
    std::string end;
    const bool zip64 = state.count >= u16_saturated || needs_zip64(directory_offset) || needs_zip64(directory_size);
    if (zip64) {
        const std::uint64_t zip64_end_offset = directory_offset + directory_size;
        append_u32(end, zip64_end_record_signature);
        append_u64(end, zip64_end_record_size - 12);
        append_u16(end, version_zip64);
        append_u16(end, version_zip64);
        append_u32(end, 0);  // this disk
        append_u32(end, 0);  // disk holding the directory
        append_u64(end, state.count);
        append_u64(end, state.count);
        append_u64(end, directory_size);
        append_u64(end, directory_offset);
        append_u32(end, zip64_locator_signature);
        append_u32(end, 0);
        append_u64(end, zip64_end_offset);
        append_u32(end, 1);  // total disks
    }
    const std::uint16_t count = state.count >= u16_saturated ? u16_saturated : static_cast<std::uint16_t>(state.count);
    append_u32(end, end_record_signature);
    append_u16(end, 0);
    append_u16(end, 0);
    append_u16(end, count);
    append_u16(end, count);
    append_u32(end, fixed_u32(needs_zip64(directory_size), directory_size));
    append_u32(end, fixed_u32(needs_zip64(directory_offset), directory_offset));
    append_u16(end, 0);  // no archive comment
    Status written = state.write(state.central_directory);
    if (written) written = state.write(end);
    if (!written) return ZandrelError::zip(written.error().detail);
    return {};
}

}  // namespace zandrel
