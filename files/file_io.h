// Whole-file reading and crash-safe writing.
#pragma once

#include <string>
#include <string_view>

namespace molvex {

/// Reads the whole file into `contents`. On failure returns false and sets
/// `error` to a message naming the file and the system's reason.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

/// Replaces the file at `path` with `contents` so that the old file stays
/// untouched unless the new one is complete: the data go to a temporary file
/// in the same folder, are flushed to disk, and the temporary file is then
/// renamed over the target. An existing file keeps its permissions; a
/// symbolic link is followed and its target replaced. On failure returns
/// false, removes the temporary file and sets `error` to a message naming
/// the file and the system's reason.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error);

} // namespace molvex
