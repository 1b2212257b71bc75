#include "part_inventory.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "package_reader.hpp"
#include "parallel_entry_walk.hpp"
#include "sha256.hpp"
#include "worker_threads.hpp"

namespace zandrel {
namespace {

// Content from which a worker pays: starting and joining one, with a reader of
// its own, takes about as long as reading and digesting 128 KiB, half of what
// it would take over from the calling thread here.
constexpr std::uint64_t bytes_per_worker = 256 << 10;
// As many workers as cores, beside the calling thread, so that one thread can
// wait for the disk while the others hash.
constexpr unsigned max_workers = 4;
// Every thread's reader streams Deflate entries past this size through its
// window instead of inflating them whole, so the threads together never hold
// more than a few such entries' worth, whatever the package holds.
constexpr std::uint64_t whole_inflation_per_thread = 8 << 20;

Result<PartRecord> inventory_entry(const ZipReader& reader, std::size_t index) {
    ZANDREL_TRY(OpenedEntry opened, reader.open_entry(index));
    // streamed through the digest so memory stays bounded by one chunk
    Sha256 digest;
    std::uint64_t size = 0;
    ZANDREL_CHECK(reader.stream_entry(opened, [&](std::span<const char> chunk) {
        digest.update(chunk);
        size += chunk.size();
    }));
    const std::string& name = reader.entry(index).name;
    return PartRecord{name, size, digest.hex_digest(), part_kind(name)};
}

// The declared content of every entry, which the digest has to read; a lying
// size only sways the number of threads.
std::uint64_t declared_bytes(const ZipReader& archive) {
    std::uint64_t total = 0;
    for (std::size_t index = 0; index < archive.entry_count(); ++index)
        total += std::min(archive.entry(index).uncompressed_size, UINT64_MAX - total);
    return total;
}

}  // namespace

Result<std::vector<PartRecord>> inventory_entries(const ZipReader& archive) {
    const std::size_t count = archive.entry_count();
    // the calling thread takes entries too: one entry needs no worker
    const std::size_t other_entries = count == 0 ? 0 : count - 1;
    const ParallelWalk walk{
        .positions = count,
        .workers = std::min<std::size_t>(threads_worth(declared_bytes(archive), bytes_per_worker, max_workers),
                                         other_entries),
        .prepare_reader = [](ZipReader& reader) { reader.limit_whole_inflation(whole_inflation_per_thread); },
    };
    std::vector<std::optional<PartRecord>> found(count);
    ZANDREL_CHECK(visit_positions_in_parallel(archive, walk, [&](const ZipReader& reader, std::size_t index) -> Status {
        ZANDREL_TRY(PartRecord record, inventory_entry(reader, index));
        found[index] = std::move(record);
        return {};
    }));
    std::vector<PartRecord> records;
    records.reserve(count);
    for (std::optional<PartRecord>& record : found) records.push_back(std::move(*record));
    return records;
}

}  // namespace zandrel
