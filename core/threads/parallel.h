// A parallel loop over an index range for the work that reads a search's
// rows (rules, pattern scores): chunks are handed out in order to the
// calling thread and helper threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace molvex {

struct ParallelOptions {
    unsigned threads = 0;                      ///< 0: one per usable CPU (workerThreads)
    std::size_t chunk = 256;                   ///< indices per task
    const std::atomic<bool>* cancel = nullptr; ///< set to stop handing out chunks
    /// Called now and then on the calling thread with the fraction done (0 to 1).
    std::function<void(double)> progress;
};

/// Calls body(begin, end) for consecutive chunks covering [0, count). The
/// calling thread works too. When a chunk throws, no further chunks start,
/// and the first exception is rethrown here once every thread has stopped.
void parallelFor(std::size_t count, const ParallelOptions& options,
                 const std::function<void(std::size_t begin, std::size_t end)>& body);

} // namespace molvex
