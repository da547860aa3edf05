#include "core/threads/parallel.h"

#include <algorithm>

#include "core/threads/worker_pool.h"

namespace molvex {

void parallelFor(std::size_t count, const ParallelOptions& options,
                 const std::function<void(std::size_t begin, std::size_t end)>& body) {
    if (count == 0)
        return;
    const std::size_t chunk = std::max<std::size_t>(1, options.chunk);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    runTasks(
        chunks, workerThreads(options.threads),
        [&](std::size_t c) {
            if (options.cancel == nullptr || !options.cancel->load(std::memory_order_relaxed))
                body(c * chunk, std::min(count, (c + 1) * chunk));
        },
        [&](std::size_t done) {
            if (options.progress)
                options.progress(static_cast<double>(done) / static_cast<double>(chunks));
        });
}

} // namespace molvex
