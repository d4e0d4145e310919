#pragma once
// Start-up of the IP layer: the IP node classes and documents, their device types, SIP accounts,
// pages, menus and programming. Called once by the program (after install_io) and by tests in
// their fixtures; calling it again changes nothing.

namespace plant {

void install_ip();

} // namespace plant
