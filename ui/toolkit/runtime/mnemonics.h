#pragma once

namespace toolkit {

// Watches Alt+letter presses so that a mnemonic shared by several controls
// of a panel acts once, on the one the user means .
void installMnemonicKeys();

} // namespace toolkit
