#pragma once
// Start-up of the customisation layer: resource packages, the Vrel customisation window and the
// transfers to panel modules, installed into the hooks of the earlier layers. Called once by the
// program (after the firmware layer's installer) and by tests in their fixtures; calling it
// again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_customisation();

inline constexpr family_t customisation_family{"customisation", &install_customisation, {"firmware"}};

} // namespace plant
