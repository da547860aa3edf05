#include "core/parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace molvex {

void parallelFor(std::size_t count, const ParallelOptions& options,
                 const std::function<void(std::size_t begin, std::size_t end)>& body) {
    if (count == 0)
        return;
    const std::size_t chunk = std::max<std::size_t>(1, options.chunk);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = options.threads != 0 ? options.threads : cores;
    const std::size_t helpers = std::min<std::size_t>(threads - 1, chunks - 1);

    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) ||
               (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed));
    };
    // Runs chunks until none are left; returns after one chunk when `once`.
    auto work = [&](bool once) {
        while (!stopped()) {
            const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks)
                return;
            try {
                body(c * chunk, std::min(count, (c + 1) * chunk));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!firstError)
                    firstError = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            done.fetch_add(1, std::memory_order_relaxed);
            if (once)
                return;
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t)
            pool.emplace_back(work, false);
    } catch (...) {
        // No more threads to be had: the ones running and this one finish the work.
    }
    while (!stopped() && next.load(std::memory_order_relaxed) < chunks) {
        work(true);
        if (options.progress)
            options.progress(static_cast<double>(done.load(std::memory_order_relaxed)) /
                             static_cast<double>(chunks));
    }
    for (std::thread& thread : pool)
        thread.join();
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace molvex
