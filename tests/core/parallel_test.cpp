/*
 * Pins down how parallelFor splits a range into chunks: each index is handed out once, an
 * exception thrown in a chunk comes back to the caller, and a cancel flag that is already set
 * stops the work.
 */
#include "core/threads/parallel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace molvex {
namespace {

TEST(ParallelFor, VisitsEveryIndexOnceWhateverTheThreadsAndChunks) {
    for (const unsigned threads : {1u, 3u, 0u}) {
        for (const std::size_t chunk : {1u, 7u, 1000u}) {
            for (const std::size_t count : {0u, 1u, 999u}) {
                // Plain ints are enough here: chunks that do not overlap never write the same
                // element.
                std::vector<int> visits(count, 0);
                ParallelOptions options;
                options.threads = threads;
                options.chunk = chunk;
                parallelFor(count, options, [&](std::size_t begin, std::size_t end) {
                    // A fatal assertion leaves only the lambda, so an oversized chunk goes
                    // uncounted and the comparison of visits fails as well.
                    ASSERT_LE(end - begin, chunk);
                    for (std::size_t i = begin; i < end; ++i)
                        ++visits[i];
                });
                EXPECT_EQ(visits, std::vector<int>(count, 1)) << threads << " " << chunk;
            }
        }
    }
}

TEST(ParallelFor, TheFirstExceptionReachesTheCaller) {
    for (const unsigned threads : {1u, 4u}) {
        ParallelOptions options;
        options.threads = threads;
        options.chunk = 10;
        EXPECT_THROW(parallelFor(1000, options,
                                 [](std::size_t begin, std::size_t) {
                                     // With chunks of 10, the one that begins at 500 is number 50,
                                     // counted from 0.
                                     if (begin == 500)
                                         throw std::length_error("chunk 50");
                                 }),
                     std::length_error);
    }
}

TEST(ParallelFor, CancelStopsHandingOutChunks) {
    std::atomic<bool> cancel{true};
    ParallelOptions options;
    options.cancel = &cancel;
    std::atomic<int> chunks{0};
    parallelFor(1000, options, [&](std::size_t, std::size_t) { ++chunks; });
    EXPECT_EQ(chunks.load(), 0);
}

} // namespace
} // namespace molvex
