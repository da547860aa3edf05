// Output formatted on many threads and written in order: numbered pieces of
// text, each filled by whichever thread, go to a file descriptor in number
// order, several pieces to one write, by the thread that completes the piece
// that is due. Small pieces are gathered into one text and written together
// once it is large enough (or at flush()), so that many small searches do
// not cost a system call each. A bounded number of pieces is under way at
// once, so the text held stays a few megabytes whatever the output's size.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "cli/row_writer.h"

namespace molvex::cli {

class OrderedOutput {
  public:
    /// Writes to `fd`; at most `window` pieces (at least 1) are filled or
    /// waiting at once.
    OrderedOutput(int fd, std::size_t window);
    /// Writes what is gathered (see flush()).
    ~OrderedOutput();
    OrderedOutput(const OrderedOutput&) = delete;
    OrderedOutput& operator=(const OrderedOutput&) = delete;

    /// The empty buffer of piece `piece`, to fill and then finish(). Waits
    /// until piece `piece - window` has been written. Every piece from 0 on
    /// is to be started and finished once.
    TextBuffer& start(std::size_t piece);
    /// Piece `piece` is filled. When it is the next to write, writes it and
    /// the filled pieces after it, on this thread.
    void finish(std::size_t piece);

    /// The text of piece `piece`, started and not yet finished.
    TextBuffer& text(std::size_t piece);
    /// Writes the text of piece `piece` so far, once every piece before it
    /// has been written (waiting for them), and empties it: a piece far
    /// larger than the others is written as it grows. The piece stays open.
    void writeWhenDue(std::size_t piece);

    /// Pieces from `piece` on are dropped unwritten (those before it are
    /// still written): the run stops there.
    void dropFrom(std::size_t piece);
    /// Whether piece `piece` will be dropped: there is no use in filling it.
    bool dropped(std::size_t piece) const;

    /// Writes the pieces written so far that are still gathered. Call it
    /// once every piece has finished, before asking failed().
    void flush();

    /// Whether a write failed; later pieces are then dropped unwritten.
    bool failed() const;
    /// errno of the write that failed.
    int error() const;

  private:
    struct Slot {
        TextBuffer text;
        bool filled = false;
    };
    /// Writes all the bytes of slots [first, first + count) (ring order)
    /// after the gathered text, or, while they are all small, gathers them
    /// too. Called only by the thread that writes.
    bool writeSlots(std::size_t first, std::size_t count, bool gatherSmall = true);

    int fd_;
    std::vector<Slot> slots_;
    TextBuffer gathered_; ///< pieces written but not yet sent, in order
    mutable std::mutex mutex_;
    std::condition_variable pieceWritten_;
    std::size_t written_ = 0; ///< pieces written (or dropped after a failure)
    bool writing_ = false;    ///< a thread is writing
    bool failed_ = false;
    std::size_t dropFrom_ = SIZE_MAX; ///< the first piece not to write
    int error_ = 0;
};

/// One piece of an OrderedOutput from start to finish: finished when it goes
/// out of scope. When that is by an exception, the output stops before it.
class OutputPiece {
  public:
    OutputPiece(OrderedOutput& output, std::size_t piece)
        : output_(output), piece_(piece), text_(output.start(piece)),
          exceptions_(std::uncaught_exceptions()) {}
    ~OutputPiece() {
        if (std::uncaught_exceptions() > exceptions_)
            output_.dropFrom(piece_);
        output_.finish(piece_);
    }
    OutputPiece(const OutputPiece&) = delete;
    OutputPiece& operator=(const OutputPiece&) = delete;

    TextBuffer& text() { return text_; }
    /// The output stops before this piece.
    void dropFromHere() { output_.dropFrom(piece_); }

  private:
    OrderedOutput& output_;
    std::size_t piece_;
    TextBuffer& text_;
    int exceptions_;
};

} // namespace molvex::cli
