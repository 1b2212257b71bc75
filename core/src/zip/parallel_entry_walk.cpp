#include "parallel_entry_walk.hpp"

#include <exception>
#include <optional>
#include <vector>

#include "worker_threads.hpp"

namespace zandrel {
namespace {

class PositionWalk {
public:
    PositionWalk(const ZipReader& archive, const ParallelWalk& walk,
                 const std::function<Status(const ZipReader&, std::size_t)>& visit)
        : archive_(archive), walk_(walk), visit_(visit), outcomes_(walk.positions), positions_(walk.positions) {}

    Status run() {
        {
            ScopedThreads threads;
            threads.start(static_cast<unsigned>(walk_.workers), [this] { work_on_own_reader(); });
            if (walk_.prepare_reader) work_on_own_reader();
            work(archive_);  // whatever is left, should no reader of its own be had
        }
        // every position before the first failure was taken, so each has its outcome
        for (Outcome& outcome : outcomes_) {
            if (outcome.exception) std::rethrow_exception(outcome.exception);
            if (outcome.status && !*outcome.status) return *outcome.status;
        }
        return {};
    }

private:
    struct Outcome {
        std::optional<Status> status;  // absent for a position after a failure
        std::exception_ptr exception;
    };

    void work(const ZipReader& reader) noexcept {
        while (const auto position = positions_.take()) {
            Outcome& outcome = outcomes_[*position];
            try {
                outcome.status = visit_(reader, *position);
                if (*outcome.status) continue;
            } catch (...) {
                outcome.exception = std::current_exception();
            }
            positions_.failed_at(*position);
        }
    }

    // A thread that cannot get a reader of its own takes no positions.
    void work_on_own_reader() noexcept {
        try {
            ZipReader reader = archive_.share();
            if (walk_.prepare_reader) walk_.prepare_reader(reader);
            work(reader);
        } catch (...) {
        }
    }

    const ZipReader& archive_;
    const ParallelWalk& walk_;
    const std::function<Status(const ZipReader&, std::size_t)>& visit_;
    std::vector<Outcome> outcomes_;
    PositionQueue positions_;
};

}  // namespace

Status visit_positions_in_parallel(const ZipReader& archive, const ParallelWalk& walk,
                                   const std::function<Status(const ZipReader& reader, std::size_t position)>& visit) {
    return PositionWalk(archive, walk, visit).run();
}

}  // namespace zandrel
