#pragma once
// Start-up of the IP layer: the IP node classes and documents, their device types, SIP accounts,
// pages, menus and programming. Called once by the program (after install_io) and by tests in
// their fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_ip();

inline constexpr family_t ip_family{"ip", &install_ip, {"io"}};

} // namespace plant
