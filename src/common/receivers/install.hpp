#pragma once
// Start-up of the receivers layer: the receiver classes and device types, their wizards, pages,
// menus and programming. Called once by the program (after install_blocks) and by tests in
// their fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_receivers();

inline constexpr family_t receivers_family{"receivers", &install_receivers, {"blocks"}};

} // namespace plant
