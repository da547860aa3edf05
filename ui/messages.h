// Message texts the panel commands share.
#pragma once

#include <string>

/// `text` with its first letter in upper case: "cannot open ..." as the
/// start of a sentence.
std::string sentence(std::string text);

/// Reports a file dialog that failed (a negative result) in an "Error"
/// pop-up: "<notDone>: <reason>.", e.g. "The element table was not saved:
/// the chosen path is too long." A cancel (0) or a chosen file says nothing.
void reportDialogFailure(int result, const std::string& notDone);
