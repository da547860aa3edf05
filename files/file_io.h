// Whole-file reading and crash-safe writing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace molvex {

/// Reads the whole file into `contents`. On failure returns false and sets
/// `error` to a message naming the file and the system's reason.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

/// Replaces the file at `path` with `contents` so that the old file stays
/// untouched unless the new one is complete: the data go to a temporary file
/// created exclusively in the same folder, readable by its owner only until
/// they are all written; it is then given the target's permissions (a new
/// file those that creating it gives), flushed to disk, renamed over the
/// target, and the folder is flushed too. A symbolic link is followed and
/// its target replaced. After a successful save, temporary files that
/// killed saves of the same file left beside it are removed. On failure
/// returns false, removes the temporary file and sets `error` to a message
/// naming the file and the system's reason.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error);

/// Tests only: called with the temporary file's path once the data are
/// written, before its permissions are set (an empty function: none).
void setSaveObserverForTests(std::function<void(const std::string& temporaryPath)> observer);

/// `text` without a UTF-8 byte-order mark at its start (editors on some
/// systems write one); otherwise unchanged.
std::string_view withoutByteOrderMark(std::string_view text);

} // namespace molvex
