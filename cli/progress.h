// How far a run of molvex-search is, on standard error.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace molvex::cli {

/// "mass 3 of 40, 7% done, 5120 rows, 2300 rows/s", once the run has taken
/// a second: on a terminal one line rewritten in place and erased at the
/// end; elsewhere (a log file, a pipe) only when --progress asks, as a line
/// every few seconds and a last one when the run is done. Never on
/// standard output.
class ProgressLine {
  public:
    /// What the run's inputs are: query masses or spectra.
    enum Inputs { masses, spectra };

    ProgressLine(std::size_t total, bool asked, Inputs inputs);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// Called on one thread only: input `index` (0-based) is `fraction` done.
    void update(std::size_t index, double fraction);
    /// `rows` more rows are written (from any thread).
    void addRows(std::size_t rows) { rows_.fetch_add(rows, std::memory_order_relaxed); }
    /// Every input is searched: the last line, where the lines stay.
    void finish();

  private:
    using Clock = std::chrono::steady_clock;
    double seconds(Clock::time_point now) const;

    std::size_t total_;
    bool terminal_;
    bool enabled_;
    Inputs inputs_;
    bool shown_ = false;
    std::size_t width_ = 0;
    std::atomic<std::size_t> rows_{0};
    Clock::time_point start_;
    Clock::time_point last_;
};

} // namespace molvex::cli
