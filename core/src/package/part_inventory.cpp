#include "part_inventory.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

#include "package_reader.hpp"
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

class EntryInventory {
public:
    explicit EntryInventory(const ZipReader& archive)
        : archive_(archive), outcomes_(archive.entry_count()), positions_(archive.entry_count()) {}

    Result<std::vector<PartRecord>> run() {
        // the calling thread takes entries too: one entry needs no worker
        const std::size_t other_entries = outcomes_.empty() ? 0 : outcomes_.size() - 1;
        const auto workers = std::min<std::size_t>(
            threads_worth(declared_bytes(archive_), bytes_per_worker, max_workers), other_entries);
        {
            ScopedThreads threads;
            threads.start(static_cast<unsigned>(workers), [this] { work_on_shared_reader(); });
            work_on_shared_reader();
            work(archive_);  // whatever is left, should no reader of its own be had
        }
        // every position before the first failure was taken, so each has its outcome
        std::vector<PartRecord> records;
        records.reserve(outcomes_.size());
        for (Outcome& outcome : outcomes_) {
            if (outcome.exception) std::rethrow_exception(outcome.exception);
            Result<PartRecord>& record = outcome.record.value();
            if (!record) return record.error();
            records.push_back(std::move(record.value()));
        }
        return records;
    }

private:
    struct Outcome {
        std::optional<Result<PartRecord>> record;  // absent for an entry after a failure
        std::exception_ptr exception;
    };

    void work(const ZipReader& reader) noexcept {
        while (const auto position = positions_.take()) {
            Outcome& outcome = outcomes_[*position];
            try {
                outcome.record = inventory_entry(reader, *position);
                if (outcome.record->ok()) continue;
            } catch (...) {
                outcome.exception = std::current_exception();
            }
            positions_.failed_at(*position);
        }
    }

    // A thread that cannot get a reader of its own takes no entries.
    void work_on_shared_reader() noexcept {
        try {
            ZipReader reader = archive_.share();
            reader.limit_whole_inflation(whole_inflation_per_thread);
            work(reader);
        } catch (...) {
        }
    }

    const ZipReader& archive_;
    std::vector<Outcome> outcomes_;
    PositionQueue positions_;
};

}  // namespace

Result<std::vector<PartRecord>> inventory_entries(const ZipReader& archive) { return EntryInventory(archive).run(); }

}  // namespace zandrel
