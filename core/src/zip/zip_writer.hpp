// Writing ZIP archives: raw copies of input entries (local header fields and
// compressed bytes kept verbatim), new entries deflated or stored, directory
// entries, and ZIP64 records only where sizes, offsets or counts need them.
//
// Errors: starting an entry under a name already written (ignoring ASCII case,
// as the reader does), or a raw copy that fails, gives Zip; writing entry data gives Io; finishing gives Zip.
//
// Texts: Zip "duplicate entry name {name}", "unsupported compression method
// {n}", "directory entry name must end with '/': {name}", "entry name is too
// long: {name}", "the archive is already finished", "the archive is unusable
// after an earlier failure" (once a write failed midway), and the reader's
// open_entry errors; a failed raw copy or finish gives Zip with the system's
// text.
//
// Raw copies of entries that lie back to back in the input go out as one
// kernel copy, started when the next header is written or at finish, so a
// failed raw copy may surface in a later call. Re-timed copies join such runs
// where the fresh header can take the input header's length: the header is
// written over its copy once the run is out, or, where headers lie a few KiB
// apart, the stretch holding them is read and written from a buffer with the
// fresh headers in place. Entries start at the
// descriptor's position when the writer is made; offsets count from the start
// of the file. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "result.hpp"
#include "source_file.hpp"
#include "zip_reader.hpp"

namespace zandrel {

// Header fields of an entry written anew (not copied raw).
struct NewEntryOptions {
    std::uint16_t method = zip_method_deflate;
    std::uint16_t dos_date = 0x0021;  // 1980-01-01
    std::uint16_t dos_time = 0x0000;
    // The input offset of the raw copy that follows the entry, if any: the
    // entry's local header is padded (an extra block of zeros, 4 to 65535
    // bytes) until the entry ends at the same place as that offset within a
    // block of `kernel_copy_alignment`, where the kernel copies fastest (no
    // padding when 1 to 3 bytes would be needed).
    std::optional<std::uint64_t> end_aligned_with = std::nullopt;
};

// Entry data compressed ahead of its writing, so that the compression can run
// on another thread than the writer's.
struct CompressedEntryData {
    std::uint16_t method = zip_method_deflate;
    std::string bytes;  // as stored in the archive
    std::uint32_t crc32 = 0;  // of the uncompressed data
    std::uint64_t uncompressed_size = 0;
};

// The data compressed as `ZipWriter::add_entry` compresses it, byte for byte.
// Zip "unsupported compression method {n}" for a method other than Stored or
// Deflate; Io "out of memory for the deflate compressor" or "deflate
// failed". Thread-safe: each thread keeps a compressor of its own.
Result<CompressedEntryData> compress_entry_data(std::string_view data, std::uint16_t method);

class ZipWriter {
public:
    // Writes to an already opened file descriptor; the caller owns it.
    explicit ZipWriter(int fd);
    ZipWriter(ZipWriter&&) noexcept;
    ~ZipWriter();

    // Local header, data and central record of the input entry, byte for byte,
    // except the central record's local header offset (moved into a ZIP64
    // extra field when it needs 64 bits).
    Status copy_raw(const ZipReader& reader, std::size_t index);
    // The same for an entry the caller has opened already.
    Status copy_raw(const ZipReader& reader, const OpenedEntry& opened);
    // The input entry's compressed bytes and CRC under a fresh header with
    // the given date and time and the name as stored, nothing inflated or
    // recompressed, so a damaged entry goes out as damaged as it came in.
    // Used where every entry must get a new timestamp. The method stays the
    // input's; options.method is ignored. Io when copying the bytes fails.
    Status copy_with_new_timestamp(const ZipReader& reader, std::size_t index, const NewEntryOptions& options);
    Status copy_with_new_timestamp(const ZipReader& reader, const OpenedEntry& opened,
                                   const NewEntryOptions& options);
    // The name is written as given; Deflate at the fastest level. Version 20 (45 when
    // sizes need ZIP64), external attributes 0, no data descriptor.
    Status add_entry(std::string_view name, std::string_view data, const NewEntryOptions& options);
    // The same entry from data `compress_entry_data` compressed; options.method
    // is ignored (the data's own method is written).
    Status add_compressed_entry(std::string_view name, const CompressedEntryData& data,
                                const NewEntryOptions& options);
    // A Stored entry of `size` bytes taken from `source` as it reads them,
    // never held whole: the local header goes out first with the CRC left
    // zero and is completed in place once the data is through (no data
    // descriptor). ZIP64 fields when `size` needs them. options.method is
    // ignored. Io when the source fails, or "entry {name} received {n} bytes,
    // expected {size}" when it hands over another amount.
    Status add_stored_entry_streamed(std::string_view name, std::uint64_t size, const SourceFile& source,
                                     const NewEntryOptions& options);
    // A Stored empty entry; the name must end with '/'. options.method is ignored.
    Status add_directory(std::string_view name, const NewEntryOptions& options);
    // Central directory and end records; no archive comment.
    Status finish();

    std::uint64_t entries_written() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zandrel
