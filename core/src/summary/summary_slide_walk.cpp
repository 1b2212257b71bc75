/*
 * Works out how many worker threads a slide walk gets and runs it. The count is set by the slides'
 * total uncompressed size, and is capped by the free cores, by the slide count less one, and by a
 * fixed ceiling. The positions then go to the shared parallel position walk.
 */
#include "summary_slide_walk.hpp"

#include <algorithm>

#include "parallel_entry_walk.hpp"
#include "worker_threads.hpp"

namespace zandrel {
namespace {

// The most worker threads a walk starts, however large the deck; the calling thread works beside
// them.
constexpr unsigned max_slide_workers = 3;

}  // namespace

std::size_t slide_walk_workers(const ZipReader& archive, std::span<const std::string> slide_parts,
                               const SlideWalkOptions& options) {
    std::uint64_t bytes = 0;
    // A part the archive does not hold adds nothing to the total.
    for (const auto& part : slide_parts)
        if (auto index = archive.find(part)) bytes += archive.entry(*index).uncompressed_size;
    // the calling thread takes slides too: one slide needs no worker, and a
    // worker needs a core of its own
    const std::size_t other_slides = slide_parts.empty() ? 0 : slide_parts.size() - 1;
    return std::min<std::size_t>(
        {threads_worth(bytes, options.slide_bytes_per_worker, max_slide_workers), other_cores(), other_slides});
}

Status visit_slides_in_parallel(const ZipReader& archive, std::span<const std::string> slide_parts,
                                const std::function<Status(const ZipReader& reader, std::size_t position)>& visit,
                                const SlideWalkOptions& options) {
    const ParallelWalk walk{.positions = slide_parts.size(),
                            .workers = slide_walk_workers(archive, slide_parts, options)};
    return visit_positions_in_parallel(archive, walk, visit);
}

}  // namespace zandrel
