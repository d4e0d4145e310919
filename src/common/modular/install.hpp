#pragma once
// Start-up of the modular panels: the archive registrations and pages of their classes, their
// device types (and the I/O types their built-in parts use). Called once by the program (after install_panel_catalogue) and by tests in their
// fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_modular();

inline constexpr family_t modular_family{"modular", &install_modular, {"panel_catalogue"}};

} // namespace plant
