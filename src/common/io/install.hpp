#pragma once
// Start-up of the I/O layer: the input, relay, event and module types, their wizards, pages and
// menus, and the builders the panels call for access codes, event rules and I/O modules. Called
// once by the program (after install_receivers) and by tests in their fixtures; calling it again
// changes nothing.

#include "base/family.hpp"

namespace plant {

void install_io();

inline constexpr family_t io_family{"io", &install_io, {"receivers", "modular"}};

} // namespace plant
