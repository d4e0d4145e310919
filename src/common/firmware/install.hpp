#pragma once
// Start-up of the firmware layer: firmware versions, the firmware update, in-system
// programming, Corvane panels and the resource-script machine, installed into the hooks of the
// earlier layers. Called once by the program (after the earlier layers' installers) and by
// tests in their fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_firmware();

inline constexpr family_t firmware_family{"firmware", &install_firmware, {"ip", "discovery"}};

} // namespace plant
