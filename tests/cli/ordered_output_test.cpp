#include "cli/ordered_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace molvex::cli {
namespace {

/// The text of piece `piece`: its number, then up to 200 kB (some empty).
std::string pieceText(std::size_t piece) {
    std::mt19937_64 random(piece);
    if (random() % 7 == 0)
        return "";
    std::string text = "<" + std::to_string(piece) + ">";
    text.append(random() % 200000, static_cast<char>('a' + piece % 26));
    return text;
}

/// Fills `count` pieces on `threads` threads, each taking the lowest piece
/// not yet taken (as the worker pool does), finishing them in whatever order
/// the threads get to it. Every fifth piece is written as it grows, in three
/// parts, the first two once it is due.
void fillPieces(OrderedOutput& output, std::size_t count, unsigned threads) {
    std::atomic<std::size_t> next{0};
    auto work = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (std::size_t piece; (piece = next.fetch_add(1)) < count;) {
            TextBuffer& text = output.start(piece);
            for (unsigned wait = random() % 200; wait > 0; --wait)
                std::this_thread::yield();
            const std::string whole = pieceText(piece);
            if (piece % 5 == 3) {
                const std::size_t third = whole.size() / 3;
                text.append(std::string_view(whole).substr(0, third));
                output.writeWhenDue(piece);
                EXPECT_EQ(output.text(piece).size(), 0u);
                output.text(piece).append(std::string_view(whole).substr(third, third));
                output.writeWhenDue(piece);
                output.text(piece).append(std::string_view(whole).substr(2 * third));
            } else {
                text.append(whole);
            }
            output.finish(piece);
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
}

/// Everything read from `fd` until end of file.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

struct OrderCase {
    std::size_t pieces;
    unsigned threads;
    std::size_t window;
    bool nonBlocking; ///< the pipe's write end is non-blocking
};

TEST(OrderedOutput, WritesEveryPieceInNumberOrderWhicheverThreadFillsIt) {
    const OrderCase cases[] = {
        {300, 8, 3, false}, {300, 8, 64, false}, {50, 1, 1, false},
        {200, 4, 2, true},  {1, 3, 5, false},    {0, 2, 4, false},
    };
    for (const OrderCase& c : cases) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        if (c.nonBlocking) {
            ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
        }
        std::string got;
        std::thread reader([&] { got = readAll(ends[0]); });
        {
            OrderedOutput output(ends[1], c.window);
            fillPieces(output, c.pieces, c.threads);
            EXPECT_FALSE(output.failed());
        }
        ::close(ends[1]);
        reader.join();
        ::close(ends[0]);
        std::string expected;
        for (std::size_t piece = 0; piece < c.pieces; ++piece)
            expected += pieceText(piece);
        EXPECT_EQ(got.size(), expected.size()) << c.pieces << " pieces, window " << c.window;
        EXPECT_TRUE(got == expected) << c.pieces << " pieces, window " << c.window;
    }
}

TEST(OrderedOutput, AFailedWriteIsReportedAndTheRestDroppedWithoutWaiting) {
    const int readOnly = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(readOnly, 0);
    OrderedOutput output(readOnly, 2);
    fillPieces(output, 100, 4); // returns: no piece waits for a write that cannot happen
    EXPECT_TRUE(output.failed());
    EXPECT_EQ(output.error(), EBADF);
    ::close(readOnly);
}

TEST(OrderedOutput, APieceWhoseFillingThrowsStopsTheOutputBeforeIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string got;
    std::thread reader([&] { got = readAll(ends[0]); });
    {
        OrderedOutput output(ends[1], 2);
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t piece; (piece = next.fetch_add(1)) < 40;) {
                try {
                    OutputPiece filling(output, piece);
                    filling.text().append("<" + std::to_string(piece) + ">");
                    if (piece == 20)
                        throw std::runtime_error("out of memory");
                } catch (const std::runtime_error&) {
                }
            }
        };
        std::thread helper(work);
        work();
        helper.join();
        EXPECT_TRUE(output.dropped(20));
        EXPECT_TRUE(output.dropped(39));
        EXPECT_FALSE(output.dropped(19));
        EXPECT_FALSE(output.failed()); // no write failed
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    // Every piece before it went out, nothing from it on.
    std::string written;
    for (std::size_t piece = 0; piece < 20; ++piece)
        written += "<" + std::to_string(piece) + ">";
    EXPECT_EQ(got, written);
}

} // namespace
} // namespace molvex::cli
