/*
 * Sizes and manages a call's helper threads: threads_worth picks how many, ScopedThreads starts
 * and later joins them, and PositionQueue hands threads distinct positions while skipping any
 * after the earliest recorded failure.
 */
#include "worker_threads.hpp"

#include <algorithm>
#include <system_error>

namespace zandrel {

unsigned threads_worth(std::uint64_t units, std::uint64_t units_per_thread, unsigned max_threads) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // For 2500 units at 1000 per thread, 8 cores and a cap of 4, the result is min(2, 8, 4) = 2.
    return static_cast<unsigned>(std::min<std::uint64_t>({units / units_per_thread, cores, max_threads}));
}

unsigned other_cores() { return std::max(1u, std::thread::hardware_concurrency()) - 1; }

void ScopedThreads::start(unsigned count, const std::function<void()>& work) {
    for (unsigned i = 0; i < count; ++i) {
        try {
            threads_.emplace_back(work);
        } catch (const std::system_error&) {
            return;
        }
    }
}

void ScopedThreads::join() {
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

std::optional<std::size_t> PositionQueue::take() {
    for (std::size_t position = next_++; position < count_; position = next_++)
        if (position < first_failed_) return position;
    return std::nullopt;
}

void PositionQueue::failed_at(std::size_t position) {
    std::size_t known = first_failed_;
    // A lost race reloads known, so the loop ends once first_failed_ is at most position and only
    // the smallest failure stays.
    while (position < known && !first_failed_.compare_exchange_weak(known, position)) {
    }
}

}  // namespace zandrel
