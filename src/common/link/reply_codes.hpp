#pragma once
// The codes of the device replies every programming exchange shares. A reply is an item like a
// request: its code (16 bits, low byte first), one length byte, then that many data bytes. The
// replies a request has of its own (the answer to a read, a version text) carry the code of
// that request; these three answer any request:
#include <cstdint>

namespace net::reply_code {

// The device does not know the request or the value: a parameter it has no use for, a
// modular-bus command it does not take, a version it does not expose. Its first two data
// bytes, low byte first, are the id of the item it refused.
inline constexpr std::uint16_t unrecognized = 1;

// The acknowledgement of a request that carries a status: the first data byte is not 0 when
// the device took the request, 0 when it refused it or asks for it again.
inline constexpr std::uint16_t status = 22;

// The request or value reached the device but caused an error there: a setting out of its
// range, a module that cannot answer. Its first two data bytes, low byte first, name what
// was refused: the id of the item, or the device's reason (73: no lift control).
inline constexpr std::uint16_t error = 45;

} // namespace net::reply_code
