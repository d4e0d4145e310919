#pragma once
// Start-up of the IP device-type catalogue: the IP device types, their tables, drop handlers,
// wizards and allocation hooks. Called once by the program (after install_ip) and by tests in
// their fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_ip_catalogue();

inline constexpr family_t ip_catalogue_family{"ip_catalogue", &install_ip_catalogue, {"ip"}};

} // namespace plant
