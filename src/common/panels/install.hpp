#pragma once
// Start-up of the panels layer: the archive registrations of its classes, its pages and
// its hooks. Called once by the program (after install_aspects) and by tests in their
// fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_panels();

inline constexpr family_t panels_family{"panels", &install_panels, {"aspects"}};

} // namespace plant
