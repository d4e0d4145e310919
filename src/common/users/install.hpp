#pragma once
// Start-up of the users layer: the device types of users and cameras, their pages, menus and
// the label set-up. Called once by the program (after install_panels) and by tests in their
// fixtures; calling it again changes nothing.

#include "base/family.hpp"

namespace plant {

void install_users();

inline constexpr family_t users_family{"users", &install_users, {"panels"}};

} // namespace plant
