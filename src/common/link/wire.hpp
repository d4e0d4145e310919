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
//   [0x00, 0x08, i0..i3, b0, b1]       the host gives the bus device with the 32-bit identifier
//                                      i (low byte first) the 16-bit bus address b (low first)
//   [0x00, 0x09, i0..i3, b0, b1]       the gateway confirms that assignment (same layout)
//   [0x00, 0x0A, kind, code bytes]     a service pin: a device sends it unasked when its service
//                                      button is pressed or a reader takes a code; the code is
//                                      UTF-8 text. Kind 0: a keypad (manual) code, kind 1: an IR
//                                      code, any other kind: an identifier (an RFID code read by a
//                                      badge reader, or the device's own identifier as hex digits)
//   Nothing else is assumed about device replies here: the programming layers define the
//   requests and replies they exchange on their selectors.
//
// Programming session (one per gateway, over the document's link)
//   Welcome: right after connecting, the session sends [0x00, 0x01]. The first answer (0x02)
//   or announcement (0x07) that arrives is the gateway's welcome; its 32-bit address is the
//   welcome value, whose top 8 bits are the gateway's device code (0 or 0xB0: a TL01 gateway).
//   No welcome within welcome_timeout_ms: the run's welcome time-out.
//   Device programming (selector 1): [b0, b1, request bytes] to the device at 16-bit bus
//   address b (low byte first); the device's reply carries the same two address bytes in
//   front. A GSM panel is its own gateway and answers at address 0. Pool packets travel in
//   the request bytes.
//   Tarn bus (selector 2): the gateway relays raw Tarn-bus bytes both ways, without an
//   address word (the bus selection does the addressing); a session programs its Tarn-bus
//   devices there.
//   Address assignment: bus devices with an identifier behind a Plim gateway get their bus
//   address through messages 0x08/0x09 (none for a GSM plant); no confirmation within
//   assign_timeout_ms fails that device.
//   Plate detection has no exchange on the wire yet.
//   The plant password (its 12-byte device form, Tarn words of code 42) is marked secret in
//   the trace wherever it is sent.
#include <cstdint>

namespace net::wire {

// The TCP port of a gateway when its address names none.
constexpr const char* gateway_port = "8002";

// Selector values.
constexpr std::uint8_t selector_service = 0;   // service and discovery
constexpr std::uint8_t selector_plim = 1;      // Plim programming
constexpr std::uint8_t selector_program = 1;   // device programming frames (bus address in front)
constexpr std::uint8_t selector_tarn = 2;      // Tarn-bus bytes relayed by the gateway
constexpr std::uint8_t selector_autotest = 5;  // autotest

// Service message kinds (the byte after the selector).
constexpr std::uint8_t service_identify = 0x01; // request from the host
constexpr std::uint8_t service_answer = 0x02;   // answer to service_identify
constexpr std::uint8_t service_announce = 0x07; // a device announcing itself
constexpr std::uint8_t service_assign = 0x08;   // bus address for an identified device
constexpr std::uint8_t service_assigned = 0x09; // the gateway's confirmation of service_assign
constexpr std::uint8_t service_pin = 0x0A;      // a device's service pin (kind, code)

// Kinds of a service pin's code.
constexpr std::uint8_t pin_kind_manual = 0; // a keypad code
constexpr std::uint8_t pin_kind_ir = 1;     // an IR code
constexpr std::uint8_t pin_kind_rfid = 2;   // an identifier: an RFID code or a device identifier
// Bytes of a service pin before its code: selector, kind of message, kind of code.
constexpr unsigned service_pin_header_size = 3;

// Bytes of a service message with its selector: selector, kind, 32-bit address.
constexpr unsigned service_message_size = 6;
// Bytes of an address assignment or its confirmation with its selector.
constexpr unsigned assign_message_size = 8;

// Device codes (top 8 bits of a welcome value) of a TL01 gateway.
constexpr std::uint8_t tl01_device_code = 0xB0;
constexpr std::uint8_t plain_device_code = 0x00;

// Bus address of a GSM panel, its own gateway.
constexpr std::uint16_t gsm_panel_address = 0;

// Waits of a programming session, in milliseconds.
constexpr std::uint32_t welcome_timeout_ms = 4096;
constexpr std::uint32_t assign_timeout_ms = 4096;

// User records of IP devices, entrance panels and bus blocks (ids of programming values; the
// payload is an encoded user: flags, the codes the flags name, key, group, name): a user to add
// (also every record of a device's user list), a user to keep in the given version, and the
// removal of a user by its 32-bit key. A device's user list is read with the start request,
// then the next-part request until an empty reply.
constexpr std::uint16_t user_add_record = 28;
constexpr std::uint16_t user_keep_record = 54;
constexpr std::uint16_t user_remove_record = 53;
constexpr std::uint16_t user_list_start = 0xC01C;
constexpr std::uint16_t user_list_next = 0x801C;

// Read-back of a Plim entrance panel after its programming (single requests in the pool's item
// form, answered with the code and the data): the door-open time (parameter 6, 16 bits, low byte
// first); the start of the panel's record list (answered with no data); the next record (32
// bits then 16 bits, both low byte first; no answer once the list has ended).
constexpr std::uint16_t plim_read_door_time = 0x8006;
constexpr std::uint16_t plim_list_start = 0xC010;
constexpr std::uint16_t plim_list_next = 0x8010;

} // namespace net::wire
