#pragma once
// Start-up of the users layer: the device types of users and cameras, their pages, menus and
// the label set-up. Called once by the program (after install_panels) and by tests in their
// fixtures; calling it again changes nothing.

namespace plant {

void install_users();

} // namespace plant
