/*
 * Prints rate-limited progress to standard error. The thread that calls update() formats the line
 * from its arguments and a row count that any thread may raise atomically. On a terminal each
 * report overwrites the last and the destructor blanks it; elsewhere reports are separate lines
 * and finish() adds a closing total.
 */
#include "cli/progress.h"

#include <cstdio>
#include <unistd.h>

#include "cli/execute.h"

namespace molvex::cli {

ProgressLine::ProgressLine(std::size_t total, bool asked, Inputs inputs)
    : total_(total), terminal_(::isatty(STDERR_FILENO) == 1), enabled_(terminal_ || asked),
      inputs_(inputs), start_(Clock::now()), last_(start_) {}

ProgressLine::~ProgressLine() {
    if (shown_ && terminal_)
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
}

double ProgressLine::seconds(Clock::time_point now) const {
    return std::chrono::duration<double>(now - start_).count();
}

void ProgressLine::update(std::size_t index, double fraction) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    const auto every = terminal_ ? std::chrono::milliseconds(200) : std::chrono::seconds(5);
    // last_ starts equal to start_, so without the shown_ test the first line in a log would wait
    // five seconds instead of one.
    if (now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < every))
        return;
    last_ = now;
    // Index 2 at fraction 0.9 of 40 inputs gives 2.9 / 40 = 0.0725, printed as "3 of 40, 7%",
    // since the cast truncates.
    const double done = (static_cast<double>(index) + fraction) / static_cast<double>(total_);
    const std::size_t rows = rows_.load(std::memory_order_relaxed);
    char text[160];
    const int length =
        std::snprintf(text, sizeof text, "%s%s: %s %zu of %zu, %d%% done, %zu rows, %.0f rows/s%s",
                      terminal_ ? "\r" : "", PROGRAM, inputs_ == masses ? "mass" : "spectrum",
                      index + 1, total_, static_cast<int>(done * 100), rows,
                      static_cast<double>(rows) / seconds(now), terminal_ ? "" : "\n");
    if (length > 0 && static_cast<std::size_t>(length) > width_)
        width_ = static_cast<std::size_t>(length);
    std::fputs(text, stderr);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::finish() {
    if (!enabled_ || terminal_)
        return;
    std::fprintf(stderr, "%s: %zu of %zu %s, %zu rows in %.2f s\n", PROGRAM, total_, total_,
                 inputs_ == masses ? "masses" : "spectra", rows_.load(std::memory_order_relaxed),
                 seconds(Clock::now()));
}

} // namespace molvex::cli
