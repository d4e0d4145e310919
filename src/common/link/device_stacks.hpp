#pragma once
// The ready-made device stacks.
//
// A device stack is, top first:
//
//     tracer             every packet both ways goes to the trace (protocol_tracer.hpp)
//     framing + reader   the escaped framing; its reader thread pushes each payload up
//     transport          serial port, TCP connection, or a replay of a file
//
// finish_protocol_stack adds the upper two to a transport. Callers chain their own layers
// on top: selectors, the service layer, the programming layers. The stack and its transport
// end when the last holder of its top lets it go.
//
// The command-line options "serdata" (serial links) and "emulate" (serial and TCP links)
// name a replay file (replay_transport.hpp) that takes the place of the port or connection;
// "serdata" comes first for serial links. "com-strict" opens the configured serial port
// exactly instead of the first port whose name carries the bus adapters' brand.
#include "link/protocol.hpp"
#include "link/transport.hpp"

#include <memory>
#include <string>

namespace net {

// A port setting text: "<port>" or "<port>,<speed code>[,<handshake 0|1>[,<parity 0|1|2>]]".
// Without settings: speed code 0 (115200 bit/s), no handshake, no parity.
struct port_setting_t {
    std::wstring port;
    int speed_code = 0;
    bool handshake = false;
    int parity = 0;

    // Throws link_error_t "Cannot open COM port. <text>: ..." for settings that are not numbers
    // in range.
    static port_setting_t parse(const std::wstring& text);
};

// The framing layer with its reader on the transport (open already), the tracer on top.
std::shared_ptr<protocol_t> finish_protocol_stack(std::unique_ptr<transport_t> transport);

// The serial transport of a port setting (or the replay of "serdata"/"emulate"), opened.
// Throws link_error_t "Cannot open COM port. <port>: <reason>".
std::unique_ptr<transport_t> open_serial_transport(const port_setting_t& setting);

// The stack on the named serial port with the default settings.
std::shared_ptr<protocol_t> make_framed_serial_protocol(const std::wstring& port);
// The stack on the serial port of a port setting text (a port name is one).
std::shared_ptr<protocol_t> make_device_protocol(const std::wstring& port_setting);
// The stack over TCP to a gateway: "host" or "host:port", port "8002" by default. Throws
// link_error_t "Cannot connect to <host:port>: <reason>", also when no connection is made
// within the connect time-out.
std::shared_ptr<protocol_t> make_gateway_protocol(const std::wstring& address);
// A plant's link by the address of its device: an address containing "." (or an IPv6 address
// in brackets) is a gateway on the network, any other address is reached through the serial
// port of `port_setting`.
std::shared_ptr<protocol_t> make_address_protocol(const std::wstring& address, const std::wstring& port_setting);
// A stack over the device-side server layer: its own thread answers every packet sent down
// with the same packet (an echo), pushed up as a device's reply. `text` names the link in
// the trace.
std::shared_ptr<protocol_t> make_server_protocol(const std::wstring& text);

} // namespace net
