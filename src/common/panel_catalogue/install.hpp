#pragma once
// Start-up of the panel catalogue: its device types, archive registrations, menus, services
// and hooks. Called once by the program (after install_panels) and by tests in their
// fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_panel_catalogue();

inline constexpr family_t panel_catalogue_family{"panel_catalogue", &install_panel_catalogue, {"panels"}};

} // namespace plant
