#pragma once
// The bytes of the device link shared by the program, its device emulator and the trace.
//
// Transport
//   The serial bus and the TCP gateway (port "8002") carry the same escaped framing
//   (framing.hpp): 0x82, the payload with 0x1B before every 0x1B, 0x82 and 0x83, 0x83, then
//   the 8-bit sum of the unescaped payload, escaped the same way.
//
// Selector
//   Byte 0 of every frame payload is the selector: the service that the rest of the payload
//   belongs to. The selector layer (protocol_selector.hpp) lets up only the payloads of its
//   value, without that byte, and puts the byte in front of every payload sent down.
//
// Service messages (selector 0)
//   [0x00, 0x01]                       the host asks the device at the end of the link who it is
//   [0x00, 0x02, a0, a1, a2, a3]       the device's answer: its 32-bit address, low byte first
//   [0x00, 0x07, a0, a1, a2, a3]       a device announcing itself unasked (a gateway does so on
//                                      every new TCP connection, with its own identifier)
//   Nothing else is assumed about device replies here: the programming layers define the
//   requests and replies they exchange on their selectors.
#include <cstdint>

namespace net::wire {

// The TCP port of a gateway when its address names none.
constexpr const char* gateway_port = "8002";

// Selector values.
constexpr std::uint8_t selector_service = 0;   // service and discovery
constexpr std::uint8_t selector_plim = 1;      // Plim programming
constexpr std::uint8_t selector_autotest = 5;  // autotest

// Service message kinds (the byte after the selector).
constexpr std::uint8_t service_identify = 0x01; // request from the host
constexpr std::uint8_t service_answer = 0x02;   // answer to service_identify
constexpr std::uint8_t service_announce = 0x07; // a device announcing itself

// Bytes of a service message with its selector: selector, kind, 32-bit address.
constexpr unsigned service_message_size = 6;

} // namespace net::wire
