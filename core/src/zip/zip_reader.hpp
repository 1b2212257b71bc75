// Reading ZIP archives: the central directory, entry lookup by name, whole or
// streamed entry reads with CRC and size checks, and the raw bytes of an entry
// for byte-faithful copies. Stored and Deflate entries only.
//
// Errors: opening the file gives Io (the operating system's text); a file that
// is not a ZIP archive or whose directory is damaged gives Zip. Opening an entry
// (bad local header, unsupported method, encryption) gives Zip; reading it
// (inflate failure, size or CRC mismatch) gives Io.
//
// Texts: ZipReader::open gives Zip "not a ZIP package: this looks like an
// encrypted or legacy binary (OLE) document" for a file that starts with the
// OLE compound file signature and has no usable end record, otherwise
// "end of central directory record not found" for a file that is not an
// archive, "central directory lies outside the file", "central directory
// ends before its end record", "truncated central directory", "invalid
// central directory header", "central directory holds {n} entries where its
// end record says {count}" (a 16-bit count that wrapped past 65,535 entries
// agrees modulo 65,536), "invalid zip64 end of central directory record",
// "invalid zip64 extra field in entry {name}", "entry name is not valid
// UTF-8: {name}", "duplicate entry name {name}" (the later of two names equal
// ignoring ASCII case), "entries overlap". open_entry gives Zip "entry index {i} is out of range",
// "encrypted entries are not supported", "unsupported compression method {n}",
// "invalid local header of entry {name}", "entry {name} lies outside the file",
// "entries overlap" (its local header or data descriptor reaches the next).
// Reads give Io "crc mismatch in entry {name}", "size mismatch in entry
// {name}", "invalid deflate data in entry {name}", "declared size of entry
// {name} exceeds what its compressed data can hold", "entry {name} is too
// large to hold in memory" (no memory for an entry of at most 64 MiB), "read
// outside the file", or the system's text. read_entry gives Zip "entry {name}
// inflates to more than 536870912 bytes" for an entry declared larger than
// `max_held_entry_size`.
//
// Memory: entries of at most 64 MiB (compressed and inflated) are inflated
// whole into a buffer that the reader keeps for the next one; larger entries
// stream through a window of about 1 MiB, so streaming, verifying and raw
// copies run in bounded memory whatever an entry inflates to. No entry ever
// hands on more than its declared size.
//
// Every record in the directory's bytes is an entry, so none is lost or
// doubled. Names are UTF-8: one without the UTF-8 flag is read as CP437.
//
// One reader serves one thread; `share` gives each further thread a reader of
// its own over the same open file and directory. Nothing is mapped; entries are read with positioned reads, so
// memory stays bounded by what the caller keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.hpp"
#include "result.hpp"

namespace zandrel {

inline constexpr std::uint16_t zip_method_stored = 0;
inline constexpr std::uint16_t zip_method_deflate = 8;
// The largest entry read whole into memory (`read_entry`): 512 MiB.
inline constexpr std::uint64_t max_held_entry_size = std::uint64_t{512} << 20;

// One central-directory record, with every field kept so a raw copy can
// reproduce it exactly.
struct ZipEntry {
    std::string name;  // UTF-8: what the library looks up and reports
    // The stored bytes of a name without the UTF-8 flag that are not ASCII
    // (CP437, which `name` holds decoded), else empty; copies write these.
    std::string cp437_name;
    std::uint16_t version_made_by = 0;
    std::uint16_t version_needed = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint16_t internal_attributes = 0;
    std::uint32_t external_attributes = 0;
    std::uint64_t local_header_offset = 0;
    std::string central_extra;  // raw extra field of the central record
    std::string comment;        // raw entry comment
    std::uint16_t disk_number_start = 0;
    // Which fields the central record defers to its ZIP64 extra field (the
    // fixed field then holds all ones). Writers differ here, and a raw copy
    // keeps the record's own choice.
    bool uncompressed_size_in_zip64 = false;
    bool compressed_size_in_zip64 = false;
    bool local_header_offset_in_zip64 = false;
    bool disk_number_start_in_zip64 = false;

    bool is_directory() const { return !name.empty() && name.back() == '/'; }
    std::string_view name_as_stored() const { return cp437_name.empty() ? name : cp437_name; }
};

// An entry whose local header was checked: where its compressed bytes lie.
struct OpenedEntry {
    std::size_t index = 0;
    std::uint64_t local_header_offset = 0;  // start of the local header
    std::uint64_t data_offset = 0;          // start of the compressed bytes
    std::uint64_t data_end = 0;             // end of compressed bytes and any data descriptor
};

class ZipReader {
public:
    static Result<ZipReader> open(const std::string& path);
    // Another reader of the same open file and directory, with buffers of its
    // own, for another thread. The file stays open while any of them lives.
    ZipReader share() const;
    // Lowers the size up to which this reader inflates a Deflate entry whole
    // for `stream_entry` and `verify_entry` (64 MiB otherwise): larger ones
    // stream through the window, so readers working side by side can be kept
    // from holding a large entry each (`read_entry` still holds the whole
    // content it returns).
    void limit_whole_inflation(std::uint64_t bytes);

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    std::size_t entry_count() const;
    // An index past the end gives an empty entry.
    const ZipEntry& entry(std::size_t index) const;
    // The entry with exactly this name.
    std::optional<std::size_t> find(std::string_view name) const;

    // Zip error when the entry cannot be opened.
    Result<OpenedEntry> open_entry(std::size_t index) const;
    // Opens the entry as `open_entry` does, with the same errors, for a read
    // on this reader that follows: an entry compressed to at most 256 KiB is
    // read along with its local header, and that read takes its bytes from
    // there instead of reading them again.
    Result<OpenedEntry> open_entry_to_read(std::size_t index) const;
    // Opens every entry as `open_entry` does, reading the local headers of
    // entries that lie close together with one read; the error of the first
    // entry, in directory order, that cannot be opened.
    Status open_every_entry() const;
    // Opens the entries as `open_entry` does, each with its own result in the
    // order given, reading the local headers of entries that lie close
    // together with one read.
    std::vector<Result<OpenedEntry>> open_entries(std::span<const std::size_t> indices) const;
    // Reads the entries whole as `open_entry` and `read_entry` do, each with
    // its own result in the order given; small entries that lie close
    // together are read, headers and compressed bytes, with one read.
    std::vector<Result<std::string>> read_entries(std::span<const std::size_t> indices) const;
    // The whole uncompressed content; Zip error when the entry declares more
    // than `max_held_entry_size`, Io error on any read failure.
    Result<std::string> read_entry(const OpenedEntry& entry) const;
    // Streams the uncompressed content in chunks of at most 1 MiB; Io error
    // on any read failure (reported after the last chunk when the CRC does not
    // match). A declared size that the compressed bytes cannot hold, or a
    // Stored entry whose sizes differ, fails before any chunk. Deflate entries
    // of at most 64 MiB are inflated whole and handed over only once
    // verified; larger ones are handed over as they inflate, and stopped
    // where they pass their declared size.
    Status stream_entry(const OpenedEntry& entry,
                        const std::function<void(std::span<const char>)>& sink) const;
    // Checks the CRC and size by inflating without keeping the bytes, in the
    // memory `stream_entry` takes.
    Status verify_entry(const OpenedEntry& entry) const;
    // Copies bytes [offset, offset + size) of the archive file; Io error.
    Status read_raw(std::uint64_t offset, std::uint64_t size,
                    const std::function<void(std::span<const char>)>& sink) const;
    // Copies bytes [offset, offset + size) of the archive file to `fd` at its
    // current position, stopping at the first failure; Io error.
    Status copy_raw_to(std::uint64_t offset, std::uint64_t size, int fd) const;
    // The same copy with `patches` put in place of the archive's bytes on the
    // way, where the kernel can take them in (`copy_patched_in_kernel`):
    // false, with nothing written, where it cannot. Io error.
    Result<bool> copy_raw_patched_to(std::uint64_t offset, std::uint64_t size, int fd,
                                     std::span<const CopyPatch> patches) const;

private:
    struct Archive;
    struct Buffers;
    explicit ZipReader(std::shared_ptr<const Archive> archive);
    std::shared_ptr<const Archive> archive_;
    // Reused from entry to entry; the reason a reader serves one thread.
    std::unique_ptr<Buffers> buffers_;
};

}  // namespace zandrel
