#pragma once
// Start-up of the receivers layer: the receiver classes and device types, their wizards, pages,
// menus and programming. Called once by the program (after install_blocks) and by tests in
// their fixtures; calling it again changes nothing.

namespace plant {

void install_receivers();

} // namespace plant
