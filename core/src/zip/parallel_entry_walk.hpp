// Positions of one archive's work visited on several threads: each position
// is taken by whichever thread is free, the calling thread included, and
// each worker thread reads through a reader of its own; the workers are
// joined before the walk returns.
//
// Errors: the error of the earliest position whose visit failed, as a walk
// in order would report it; positions after a known failure are not visited.
// An exception thrown by a visit is rethrown on the calling thread, in the
// same order.
#pragma once

#include <cstddef>
#include <functional>

#include "result.hpp"
#include "zip_reader.hpp"

namespace zandrel {

struct ParallelWalk {
    std::size_t positions = 0;
    // Worker threads besides the calling thread.
    std::size_t workers = 0;
    // Prepares each thread's own reader. When set, the calling thread reads
    // through a prepared reader too, so that every thread reads alike.
    std::function<void(ZipReader&)> prepare_reader{};
};

// Calls `visit(reader, position)` once for every position, from any thread;
// `reader` reads `archive`. A visit keeps what it makes in the caller's
// storage for that position.
Status visit_positions_in_parallel(const ZipReader& archive, const ParallelWalk& walk,
                                   const std::function<Status(const ZipReader& reader, std::size_t position)>& visit);

}  // namespace zandrel
