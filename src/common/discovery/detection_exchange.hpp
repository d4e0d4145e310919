#pragma once
// The detection exchange: how a search finds the devices a plant's link reaches. Shared by
// the program (device_detection.hpp) and the device emulator, header-only.
//
// The search opens the document's link to the plant's bus (no target device), puts a
// selector 0 and the service layer on it and waits at most 4096 ms for the device at the end
// of the link to identify itself (link/wire.hpp, service messages). That device is the first
// one found: its identification address names it, read as a Tarn identifier when its top
// byte is not 0 (8 hexadecimal digits, the family of a Tarn identifier) and as a Plim
// identifier otherwise (at least 6 hexadecimal digits, the family of a Plim announcement
// without value: bits 16-23); programming/announcements.hpp gives texts and families.
//
// Then, once, the host asks every device behind that device to announce itself (selector 0,
// through the identified device):
//
//   request   00 30                         detect devices
//   answer    00 31 <announcement>          one frame per announcement
//
// where <announcement> is one of the announcements a device sends when its service pin is
// pressed (the same bytes the service-pin collection decodes):
//   - the Plim announcement, 10 bytes: identifier (32 bits, low byte first), kind 06, value
//     (24 bits, low byte first), one byte, last byte; only kind 6 counts;
//   - the Tarn identifier announcement, 5 bytes: 67, identifier (32 bits, high byte first);
//   - the parts of a badge code a reader on the Tarn bus took: FF lo hi 7F 21 ('!', the first
//     four digits), FF lo hi 7F 23 ('#', four more), FF lo hi 7F 22 ('"', four more, the code
//     is complete), or the whole 24-bit code FF lo mid 7D hi.
// The identified device answers for itself as well, and for every bus device and reader it
// reaches, in the order it finds them; an announcement of a device already found (same
// type, same identifier) adds nothing. There is no closing frame: the searching window lists
// what comes until the user stops it.
#include <cstdint>
#include <vector>

namespace net::detection {

inline constexpr std::uint8_t selector = 0;       // the service selector
inline constexpr std::uint8_t request_kind = 0x30; // 00 30: detect devices
inline constexpr std::uint8_t answer_kind = 0x31;  // 00 31 <announcement>

// Bytes of the announcements an answer carries.
inline constexpr std::uint8_t plim_kind = 6;         // byte 4 of a Plim announcement
inline constexpr unsigned plim_size = 10;
inline constexpr std::uint8_t tarn_id_code = 103;    // 0x67: a Tarn identifier follows
inline constexpr unsigned tarn_size = 5;
inline constexpr std::uint8_t tarn_code_part = 0xFF; // a badge code part follows
inline constexpr std::uint8_t code_part_mark = 127;  // byte 3 of a 16-bit part
inline constexpr std::uint8_t code_24_mark = 125;    // byte 3 of a 24-bit code
inline constexpr std::uint8_t part_first = 33;       // '!'
inline constexpr std::uint8_t part_last = 34;        // '"'
inline constexpr std::uint8_t part_middle = 35;      // '#'

// The detection request as a payload with its selector.
inline std::vector<std::uint8_t> make_request() { return {selector, request_kind}; }

// An answer frame (payload with its selector) carrying the announcement.
inline std::vector<std::uint8_t> make_answer(const std::vector<std::uint8_t>& announcement)
{
    std::vector<std::uint8_t> out{selector, answer_kind};
    out.insert(out.end(), announcement.begin(), announcement.end());
    return out;
}

// The Plim announcement of an identifier.
inline std::vector<std::uint8_t> plim_announcement(std::uint32_t identifier, std::uint32_t value, std::uint8_t last)
{
    return {std::uint8_t(identifier),      std::uint8_t(identifier >> 8), std::uint8_t(identifier >> 16),
            std::uint8_t(identifier >> 24), plim_kind,                     std::uint8_t(value),
            std::uint8_t(value >> 8),       std::uint8_t(value >> 16),     0,
            last};
}

// The Tarn identifier announcement.
inline std::vector<std::uint8_t> tarn_announcement(std::uint32_t identifier)
{
    return {tarn_id_code, std::uint8_t(identifier >> 24), std::uint8_t(identifier >> 16),
            std::uint8_t(identifier >> 8), std::uint8_t(identifier)};
}

// One 16-bit part of a badge code (mark: part_first, part_middle or part_last).
inline std::vector<std::uint8_t> code_part(std::uint16_t word, std::uint8_t mark)
{
    return {tarn_code_part, std::uint8_t(word), std::uint8_t(word >> 8), code_part_mark, mark};
}

// A whole 24-bit badge code.
inline std::vector<std::uint8_t> code_24(std::uint32_t code)
{
    return {tarn_code_part, std::uint8_t(code), std::uint8_t(code >> 8), code_24_mark, std::uint8_t(code >> 16)};
}

} // namespace net::detection
