#include "core/threads/worker_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace molvex {
namespace {

TEST(WorkerPool, RunsEveryTaskOnceWhateverTheThreads) {
    for (const unsigned threads : {1u, 2u, 7u, 64u}) {
        for (const std::size_t count : {0u, 1u, 5u, 1000u}) {
            std::vector<std::atomic<int>> runs(count);
            runTasks(count, threads, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i].load(), 1)
                    << threads << " threads, task " << i << " of " << count;
        }
    }
}

// The default follows the CPUs the thread may run on, as taskset, a cgroup's
// cpuset or a Slurm allocation set them, not every core of the machine: a
// thread narrowed to one, two and three of its CPUs gets that many threads.
TEST(WorkerPool, DefaultThreadsAreTheCpusTheThreadMayRunOn) {
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &own))
            allowed.push_back(cpu);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(workerThreads(0), allowed.size());
    for (const std::size_t narrowed : {1u, 2u, 3u}) {
        if (narrowed > allowed.size())
            break;
        int status = -1;
        unsigned threads = 0;
        std::thread([&] {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (std::size_t i = 0; i < narrowed; ++i)
                CPU_SET(allowed[i], &set);
            status = sched_setaffinity(0, sizeof set, &set);
            threads = workerThreads(0);
        }).join();
        ASSERT_EQ(status, 0) << "narrowing a thread to " << narrowed << " CPUs";
        EXPECT_EQ(threads, narrowed);
    }
    // A number asked for is taken as it is.
    EXPECT_EQ(workerThreads(5), 5u);
}

TEST(WorkerPool, ProgressIsReportedOnTheCallingThreadOnly) {
    const std::thread::id caller = std::this_thread::get_id();
    std::size_t lastDone = 0;
    bool elsewhere = false;
    runTasks(
        200, 4, [](std::size_t) {},
        [&](std::size_t done) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            EXPECT_GE(done, lastDone);
            lastDone = done;
        });
    EXPECT_FALSE(elsewhere);
    EXPECT_LE(lastDone, 200u);
}

// An exception in a helper thread (not the calling one) reaches the caller,
// without std::terminate, once every thread has stopped.
TEST(WorkerPool, AnExceptionInAHelperThreadReachesTheCaller) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool outOfMemory : {false, true}) {
        std::atomic<bool> thrown{false};
        std::atomic<int> running{0};
        auto task = [&](std::size_t) {
            ++running;
            if (std::this_thread::get_id() != caller && !thrown.exchange(true)) {
                --running;
                if (outOfMemory)
                    throw std::bad_alloc();
                throw std::length_error("helper task");
            }
            // Give a helper time to take a task.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --running;
        };
        if (outOfMemory)
            EXPECT_THROW(runTasks(10000, 4, task), std::bad_alloc);
        else
            EXPECT_THROW(runTasks(10000, 4, task), std::length_error);
        EXPECT_TRUE(thrown.load());
        EXPECT_EQ(running.load(), 0); // every thread had ended its task
    }
}

TEST(WorkerPool, AnExceptionStopsFurtherTasks) {
    std::atomic<std::size_t> started{0};
    EXPECT_THROW(runTasks(100000, 1,
                          [&](std::size_t i) {
                              ++started;
                              if (i == 10)
                                  throw std::runtime_error("task 10");
                          }),
                 std::runtime_error);
    EXPECT_EQ(started.load(), 11u);
}

} // namespace
} // namespace molvex
