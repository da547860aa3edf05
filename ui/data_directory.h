// The folder in which the element-table file dialogs open.
#pragma once

#include <string>

namespace molvex {

/// The default data directory: $MOLVEX_DATA_DIR when it is set and not
/// empty; otherwise the Documents folder in the user's home when it exists;
/// otherwise the home folder itself ($HOME, or the account's home when HOME
/// is not set); "." when there is no home either. Read anew on every call,
/// so a changed environment takes effect at the next dialog.
std::string defaultDataDirectory();

} // namespace molvex
