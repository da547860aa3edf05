#include "files/line_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace molvex {
namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

/// The file as messages name it.
std::string named(const std::string& path) {
    return path == "-" ? "standard input" : "\"" + path + "\"";
}

} // namespace

LineReader::LineReader(std::string path, std::size_t longestLine)
    : path_(std::move(path)), longestLine_(longestLine) {
    if (path_ == "-") {
        fd_ = STDIN_FILENO;
        return;
    }
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        fail({"cannot open " + named(path_) + ": " + std::strerror(errno), "", 0, ""});
    else
        ownsFd_ = true;
}

LineReader::~LineReader() {
    if (ownsFd_)
        ::close(fd_);
}

bool LineReader::fail(Failure failure) {
    failed_ = true;
    failure_ = std::move(failure);
    return false;
}

bool LineReader::fill() {
    at_ = 0;
    end_ = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno != EINTR)
            return fail({"cannot read " + named(path_) + ": " + std::strerror(errno), "", 0, ""});
    }
}

bool LineReader::next(std::string& line) {
    line.clear();
    if (failed_ || atEnd_)
        return false;
    bool any = false; // a byte of this line was read (or its end)
    for (;;) {
        if (at_ == end_ && !fill()) {
            if (failed_)
                return false;
            break; // the last line has no end
        }
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (buffer_[at_] == '\n')
                ++at_;
            continue;
        }
        const char* from = buffer_.data() + at_;
        const std::size_t left = end_ - at_;
        std::size_t length = 0;
        while (length < left && from[length] != '\n' && from[length] != '\r')
            ++length;
        any = true;
        if (line.size() + length > longestLine_ + BYTE_ORDER_MARK.size())
            return fail({"a line longer than " + std::to_string(longestLine_) + " bytes", path_,
                         lineNumber_ + 1, ""});
        line.append(from, length);
        at_ += length;
        if (length < left) {
            afterCarriageReturn_ = from[length] == '\r';
            ++at_;
            break;
        }
    }
    if (!any)
        return false;
    ++lineNumber_;
    if (!started_) {
        started_ = true;
        if (std::string_view(line).substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
            line.erase(0, BYTE_ORDER_MARK.size());
    }
    if (line.size() > longestLine_)
        return fail({"a line longer than " + std::to_string(longestLine_) + " bytes", path_,
                     lineNumber_, ""});
    return true;
}

} // namespace molvex
