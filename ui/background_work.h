// Long work off the user-interface thread, with the toolkit's progress
// dialog when it lasts: the search, and the pattern scores of many rows.
#pragma once

#include <atomic>
#include <functional>

/// Runs work(cancel, percent) on a worker thread while the user interface
/// waits. When it takes longer than a moment, a modal progress dialog with
/// `label` and Cancel shows until it ends (work reads `cancel` and sets
/// `percent`, 0 to 100); no other window takes input meanwhile. Returns false
/// when the user cancelled. An exception of the work is rethrown here.
bool runWithProgress(
    const char* label,
    const std::function<void(const std::atomic<bool>& cancel, std::atomic<int>& percent)>& work);
