#include "core/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace molvex {

unsigned workerThreads(unsigned requested) {
    return requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
}

void runTasks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
              const std::function<void(std::size_t)>& afterEachOnCaller) {
    std::atomic<std::size_t> next{0}, done{0};
    auto work = [&](bool onCaller) {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            task(i);
            done.fetch_add(1);
            if (onCaller && afterEachOnCaller)
                afterEachOnCaller(done.load());
        }
    };
    const std::size_t helperCount =
        std::min<std::size_t>(threads > 1 ? threads - 1 : 0, count > 1 ? count - 1 : 0);
    std::vector<std::thread> helpers;
    for (std::size_t h = 0; h < helperCount; ++h)
        helpers.emplace_back(work, false);
    work(true);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace molvex
