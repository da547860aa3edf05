#include "core/threads/worker_pool.h"

#include <gtest/gtest.h>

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
                EXPECT_EQ(runs[i].load(), 1) << threads << " threads, task " << i << " of " << count;
        }
    }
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
