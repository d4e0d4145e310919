#pragma once
// The access lock of password clearing as the devices define it: the unlock code of a device
// and the clear-password frames. Header-only: the program and the device emulator share it.
//
// Unlock code: one 16-bit number per 32-bit device identifier,
//     x = identifier * 0x9E3779B1 (modulo 2^32)
//     code = (x >> 16) XOR (x AND 0xFFFF) XOR 0x4C5A
// The installer receives it for the device and types it in hexadecimal.
//
// Clear-password frames, sent as whole payloads on the link to the directly connected device,
// after the service self-test's 03 (app_layers.hpp):
//     Tarn-bus devices (3 bytes)   FD ch cl                   the code, high byte first as
//                                                             every Tarn-bus field
//     other devices (13 bytes)     0E 00 07 00 00 00 63 00 04 cl ch nl nh
//                                  an application-programming data frame holding the one item
//                                  {id 0x0063, 4 bytes}: the code and its complement
//                                  (n = code XOR 0xFFFF), low byte first
// The device clears its password and reboots when the code is its own; it answers nothing.
// The code is a secret: the trace masks it (clear_password.hpp).
#include "link/packet.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace net::unlock {

inline constexpr std::uint8_t tarn_command = 0xFD;
inline constexpr std::uint16_t item_id = 0x0063;
inline constexpr std::uint32_t tarn_frame_size = 3;
inline constexpr std::uint32_t frame_size = 13;
// Where the secret bytes of a frame begin, and how many there are.
inline constexpr std::uint32_t tarn_code_at = 1;
inline constexpr std::uint32_t tarn_code_size = 2;
inline constexpr std::uint32_t code_at = 9;
inline constexpr std::uint32_t code_size = 4;

// The 9 bytes in front of the code in the 13-byte frame.
inline constexpr std::uint8_t frame_head[code_at] = {0x0E, 0x00, 0x07, 0x00, 0x00, 0x00,
                                                     static_cast<std::uint8_t>(item_id & 0xFF),
                                                     static_cast<std::uint8_t>(item_id >> 8), 0x04};

inline std::uint16_t unlock_code(std::uint32_t identifier)
{
    const std::uint32_t x = identifier * 0x9E3779B1u;
    return static_cast<std::uint16_t>((x >> 16) ^ (x & 0xFFFFu) ^ 0x4C5Au);
}

// The frame carrying `code`: the 3-byte form for a Tarn-bus device, else the 13-byte form.
inline packet_t clear_password_frame(std::uint16_t code, bool tarn_bus)
{
    packet_t frame;
    if (tarn_bus) {
        frame << u8_t(tarn_command) << be16_t(code);
        return frame;
    }
    frame.append_bytes(frame_head, code_at);
    frame << le16_t(code) << le16_t(code ^ 0xFFFFu);
    return frame;
}

// The code a clear-password frame carries; none for any other payload (a 13-byte frame whose
// complement does not fit is no clear-password frame).
inline std::optional<std::uint16_t> clear_password_code(const std::uint8_t* bytes, std::size_t size)
{
    if (size == tarn_frame_size && bytes[0] == tarn_command)
        return static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
    if (size != frame_size)
        return std::nullopt;
    for (std::uint32_t i = 0; i < code_at; ++i)
        if (bytes[i] != frame_head[i])
            return std::nullopt;
    const auto code = static_cast<std::uint16_t>(bytes[9] | bytes[10] << 8);
    const auto complement = static_cast<std::uint16_t>(bytes[11] | bytes[12] << 8);
    if ((code ^ complement) != 0xFFFF)
        return std::nullopt;
    return code;
}

} // namespace net::unlock
