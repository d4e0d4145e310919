#pragma once
// Start-up of the discovery layer: the "Discovery" entry of the main window's device menu and
// the device menu of the discovery window, reading a GSM plant from its bus. Called once by the program (after install_users)
// and by tests in their fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_discovery();

inline constexpr family_t discovery_family{"discovery", &install_discovery, {"programming"}};

} // namespace plant
