#pragma once
// Start-up of the single-device services (test call, firmware version, service pin, CAN
// identifier, pools, clock, password clearing, factory default): binds them to the device
// menus and run services. Called once by the program and by tests in their fixtures;
// calling it again changes nothing.

namespace net {

void install_device_services();

} // namespace net
