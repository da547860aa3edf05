#include "core/threads/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace molvex {
namespace {

// Joins every helper when it goes, also while an exception unwinds, so that
// no joinable thread is ever destroyed.
struct Helpers {
    std::vector<std::thread> threads;
    Helpers() = default;
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;
    ~Helpers() { joinAll(); }
    void joinAll() {
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }
};

// The CPUs the calling thread may run on: its affinity mask, which taskset,
// a cgroup's cpuset (containers, systemd slices) and a Slurm allocation all
// narrow to the CPUs given to the job. 0 when the system does not say. The
// mask is asked for in growing sizes, since a fixed cpu_set_t holds only
// 1024 CPUs and the call fails (EINVAL) on a machine with more.
unsigned affinityCpus() {
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 22); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr)
            return 0;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool known = sched_getaffinity(0, size, set) == 0;
        const int error = errno;
        const int count = known ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (known)
            return static_cast<unsigned>(count);
        if (error != EINVAL)
            return 0;
    }
    return 0;
}

} // namespace

unsigned workerThreads(unsigned requested) {
    if (requested != 0)
        return requested;
    if (const unsigned cpus = affinityCpus(); cpus != 0)
        return cpus;
    return std::max(1u, std::thread::hardware_concurrency());
}

void runTasks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task,
              const std::function<void(std::size_t)>& afterEachOnCaller) {
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    // Never lets an exception out: a helper's would end the process.
    auto work = [&](bool onCaller) noexcept {
        try {
            while (!failed.load(std::memory_order_relaxed)) {
                const std::size_t i = next.fetch_add(1);
                if (i >= count)
                    return;
                task(i);
                done.fetch_add(1);
                if (onCaller && afterEachOnCaller)
                    afterEachOnCaller(done.load());
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(errorMutex);
            if (!firstError)
                firstError = std::current_exception();
            failed.store(true);
        }
    };
    const std::size_t helperCount =
        std::min<std::size_t>(threads > 1 ? threads - 1 : 0, count > 1 ? count - 1 : 0);
    {
        Helpers helpers;
        try {
            helpers.threads.reserve(helperCount);
            for (std::size_t h = 0; h < helperCount; ++h)
                helpers.threads.emplace_back(work, false);
        } catch (...) {
            // No more threads (or no memory for one): those running and this
            // one do the work.
        }
        work(true);
        helpers.joinAll();
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace molvex
