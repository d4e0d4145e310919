#pragma once
// The address tools as commands of the main window.

namespace plant::addresses {

// Installs "Check integrity", "Addressing structure", "Address tree" and "Remove orphans" in
// the main window's services (at start-up, before the window is built).
void install_address_tools();

} // namespace plant::addresses
