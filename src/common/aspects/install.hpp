#pragma once
// Start-up of the aspects layer: the archive registrations of its classes, the device types
// and the page makers of its pages. Called once by the program and by tests in their
// fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_aspects();

inline constexpr family_t aspects_family{"aspects", &install_aspects, {"devtypes"}};

} // namespace plant
