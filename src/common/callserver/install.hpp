#pragma once
// Start-up of the call-server layer: the database generator, the duplicated-address check,
// the network probe launcher and the log collector, installed into the hooks of the earlier
// layers. Called once by the program (after the catalogues' installers) and by tests in their
// fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_callserver();

inline constexpr family_t callserver_family{"callserver", &install_callserver, {"ip_catalogue", "discovery"}};

} // namespace plant
