#include "cli/ordered_output.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/uio.h>

namespace molvex::cli {
namespace {

constexpr std::size_t MOST_PIECES_A_WRITE = 64;                  ///< well below IOV_MAX
constexpr std::size_t KEPT_BUFFER_BYTES = std::size_t{16} << 20; ///< larger ones are given back
/// Pieces are gathered until they come to this much (a pipe's buffer holds 64 kB).
constexpr std::size_t GATHERED_BYTES = std::size_t{128} << 10;

/// Waits until `fd` (opened non-blocking by whoever passed it on) takes data.
bool waitUntilWritable(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    while (::poll(&wanted, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

OrderedOutput::OrderedOutput(int fd, std::size_t window)
    : fd_(fd), slots_(std::max<std::size_t>(window, 1)) {}

OrderedOutput::~OrderedOutput() {
    flush();
}

void OrderedOutput::flush() {
    std::unique_lock lock(mutex_);
    pieceWritten_.wait(lock, [&] { return !writing_; });
    if (failed_)
        gathered_.clear();
    if (gathered_.size() == 0)
        return;
    writing_ = true;
    lock.unlock();
    const bool wrote = writeSlots(0, 0, false);
    const int why = errno;
    lock.lock();
    if (!wrote) {
        failed_ = true;
        error_ = why;
    }
    writing_ = false;
    pieceWritten_.notify_all();
}

TextBuffer& OrderedOutput::start(std::size_t piece) {
    std::unique_lock lock(mutex_);
    pieceWritten_.wait(lock, [&] { return piece < written_ + slots_.size(); });
    Slot& slot = slots_[piece % slots_.size()];
    slot.text.clear();
    return slot.text;
}

void OrderedOutput::dropFrom(std::size_t piece) {
    std::lock_guard lock(mutex_);
    dropFrom_ = std::min(dropFrom_, piece);
}

void OrderedOutput::finish(std::size_t piece) {
    std::unique_lock lock(mutex_);
    slots_[piece % slots_.size()].filled = true;
    if (writing_)
        return; // the writing thread takes it when its turn comes
    writing_ = true;
    const std::size_t window = slots_.size();
    while (slots_[written_ % window].filled) {
        std::size_t count = 1;
        while (count < std::min(window, MOST_PIECES_A_WRITE) &&
               slots_[(written_ + count) % window].filled)
            ++count;
        // These slots stay untouched while unlocked: none can be started
        // again before written_ has moved past it.
        const std::size_t kept =
            failed_ || dropFrom_ <= written_ ? 0 : std::min(count, dropFrom_ - written_);
        lock.unlock();
        const bool wrote = kept == 0 || writeSlots(written_ % window, kept);
        const int why = errno;
        lock.lock();
        if (!wrote) {
            failed_ = true;
            error_ = why;
        }
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = slots_[(written_ + i) % window];
            slot.filled = false;
            if (slot.text.capacity() > KEPT_BUFFER_BYTES)
                slot.text.release();
        }
        written_ += count;
        pieceWritten_.notify_all();
    }
    writing_ = false;
    pieceWritten_.notify_all(); // a writeWhenDue may wait for the writing to end
}

TextBuffer& OrderedOutput::text(std::size_t piece) {
    return slots_[piece % slots_.size()].text;
}

void OrderedOutput::writeWhenDue(std::size_t piece) {
    std::unique_lock lock(mutex_);
    // Due, and no thread writing: the pieces after it wait for it, so this
    // thread alone writes until it finishes the piece.
    pieceWritten_.wait(lock, [&] { return written_ == piece && !writing_; });
    Slot& slot = slots_[piece % slots_.size()];
    if (failed_ || dropFrom_ <= piece) {
        slot.text.clear();
        return;
    }
    writing_ = true;
    lock.unlock();
    const bool wrote = writeSlots(piece % slots_.size(), 1, false);
    const int why = errno;
    lock.lock();
    if (!wrote) {
        failed_ = true;
        error_ = why;
    }
    slot.text.clear();
    writing_ = false;
    pieceWritten_.notify_all();
}

bool OrderedOutput::writeSlots(std::size_t first, std::size_t count, bool gatherSmall) {
    std::size_t bytes = gathered_.size();
    for (std::size_t i = 0; i < count; ++i)
        bytes += slots_[(first + i) % slots_.size()].text.size();
    if (gatherSmall && bytes < GATHERED_BYTES) {
        for (std::size_t i = 0; i < count; ++i)
            gathered_.append(slots_[(first + i) % slots_.size()].text.view());
        return true;
    }
    iovec parts[MOST_PIECES_A_WRITE + 1];
    std::size_t partCount = 0;
    if (gathered_.size() > 0)
        parts[partCount++] = {const_cast<char*>(gathered_.data()), gathered_.size()};
    for (std::size_t i = 0; i < count; ++i) {
        const TextBuffer& text = slots_[(first + i) % slots_.size()].text;
        if (text.size() > 0)
            parts[partCount++] = {const_cast<char*>(text.data()), text.size()};
    }
    gathered_.clear(); // sent below, or lost with the write that fails
    iovec* next = parts;
    while (partCount > 0) {
        const ssize_t wrote = ::writev(fd_, next, static_cast<int>(partCount));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(fd_))
                continue;
            return false;
        }
        // Skip what was written: whole parts, then the start of the next.
        auto left = static_cast<std::size_t>(wrote);
        while (partCount > 0 && left >= next->iov_len) {
            left -= next->iov_len;
            ++next;
            --partCount;
        }
        if (partCount > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + left;
            next->iov_len -= left;
        }
    }
    return true;
}

bool OrderedOutput::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

bool OrderedOutput::dropped(std::size_t piece) const {
    std::lock_guard lock(mutex_);
    return failed_ || piece >= dropFrom_;
}

int OrderedOutput::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace molvex::cli
