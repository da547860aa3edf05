// A text file read line by line without holding it whole, so that a list of
// millions of lines (or an endless device) costs the memory of one line.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "core/model/failure.h"

namespace molvex {

/// Lines of the file `path` ("-": standard input), in order. Lines end in
/// "\n", "\r\n" or a lone "\r" (the last may have none); a UTF-8 byte-order
/// mark at the start is no part of the first line. A line longer than the
/// limit stops the reading with a failure naming the file and the line.
class LineReader {
  public:
    static constexpr std::size_t DEFAULT_LONGEST_LINE = 4096;

    explicit LineReader(std::string path, std::size_t longestLine = DEFAULT_LONGEST_LINE);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// The next line into `line`, without its end: true. False after the
    /// last line, or on a failure (failed() then says so).
    bool next(std::string& line);
    /// The 1-based number of the line next() gave last.
    std::size_t lineNumber() const { return lineNumber_; }
    bool failed() const { return failed_; }
    /// What went wrong: the file cannot be opened or read, or a line is too long.
    const Failure& failure() const { return failure_; }

  private:
    bool fill();
    bool fail(Failure failure);

    std::string path_;
    std::size_t longestLine_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::array<char, 65536> buffer_{};
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool afterCarriageReturn_ = false; ///< a "\n" next is the end of the line before
    bool started_ = false;
    bool failed_ = false;
    std::size_t lineNumber_ = 0;
    Failure failure_;
};

} // namespace molvex
