#include "files/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace molvex {

namespace {

std::string systemReason(int errorNumber) {
    return std::strerror(errorNumber);
}

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

/// The folder part of `path` with its trailing slash ("" for a bare name).
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The file a write to `path` should replace: the end of a chain of symbolic
/// links, so that saving through a link updates the linked file.
std::string resolveLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1,
                           '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(length));
        current = (!target.empty() && target.front() == '/') ? target : folderOf(current) + target;
    }
    return current;
}

bool writeAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool readWholeFile(const std::string& path, std::string& contents, std::string& error) {
    contents.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + quoted(path) + ": " + systemReason(errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot read " + quoted(path) + ": " + systemReason(errno);
            ::close(fd);
            contents.clear();
            return false;
        }
        if (got == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
    if (path.empty()) {
        error = "cannot write a file without a name";
        return false;
    }
    const std::string target = resolveLinks(path);
    const std::string failure = "cannot write " + quoted(path) + ": ";

    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    if (targetExists && S_ISDIR(existing.st_mode)) {
        error = failure + systemReason(EISDIR);
        return false;
    }

    // A fresh, unguessable name beside the target; O_EXCL makes sure we never
    // write into someone else's file.
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed() ^
                           static_cast<std::uint64_t>(::getpid()));
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%016llx",
                      static_cast<unsigned long long>(random()));
        temporary = target + suffix;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = failure + systemReason(errno);
        return false;
    }

    auto fail = [&](int errorNumber) {
        ::close(fd);
        ::unlink(temporary.c_str());
        error = failure + systemReason(errorNumber);
        return false;
    };
    if (!writeAll(fd, contents))
        return fail(errno);
    if (targetExists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(errno);
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int closeError = errno;
        ::unlink(temporary.c_str());
        error = failure + systemReason(closeError);
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        error = failure + systemReason(renameError);
        return false;
    }
    return true;
}

} // namespace molvex
