#pragma once
// The termios settings of the serial port, apart from the port so they can be checked
// without a real device (pseudo-terminals ignore parity).
#include <termios.h>

namespace net::details {

// Raw mode, 8 data bits, 1 stop bit, the speed of the speed code, parity 0 none, 1 odd,
// 2 even, RTS/CTS when `handshake`; reads return at once (time-outs come from poll).
// False when the system refuses the speed.
bool set_serial_line(termios& tio, int speed_code, bool handshake, int parity);

} // namespace net::details
