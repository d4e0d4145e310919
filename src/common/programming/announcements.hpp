#pragma once
// What a device announces unasked while the installer presses its service pin, presents a
// badge or types a code on a reader, or while a plant is searched for devices: the decoding
// of those frames into a plain record, the device family an identifier names, and the
// assembly of a badge code that arrives in parts.
//
// Frames, as they come up from the layer that receives them (bytes in hexadecimal):
//
// Tarn bus (the Tarn protocol's upper channel), five bytes:
//   67 i3 i2 i1 i0       a device's identifier i, most significant byte first
//   FF lo hi 7F 21       '!' the first four digits of a badge code: the word hi lo
//   FF lo hi 7F 23       '#' four more digits
//   FF lo hi 7F 22       '"' the last four digits: the code is complete
//   FF b0 b1 7D b2       a whole 24-bit code b2 b1 b0 (six digits)
// Plim bus (the identifier-collection layer's upper channel), ten bytes, integers least
// significant byte first:
//   i0 i1 i2 i3 06 v0 v1 v2 rr ll
//                        kind 6: the identifier i, a 24-bit value v, a reserved byte, the
//                        last byte l (other kinds are not announcements)
// Code-carrier records (selector 1):
//   02 01 ff nn c...     kind 2, sub-kind 1: a code of nn bytes with its flag f; with f set the
//                        bytes are written as two hexadecimal digits each, otherwise they are
//                        the code's characters up to a zero byte; the code's kind is f
//
// Identifier texts: a Tarn identifier as 8 hexadecimal digits; a Plim identifier in decimal
// when the last byte is 14 (0E), otherwise in hexadecimal with at least 6 digits. Code
// digits are capital hexadecimal digits.
//
// Families (the product codes of device types, doc::find_device_type_by_product_code):
//   - a Tarn identifier names its family in its top bits: bits 20 and up give 0x4C8 or 0x4D8
//     when they read 4C8-4CF or 4D8-4DF and 0x4C0-0x4C7 / 0x4D0-0x4D7 as they are (the
//     registry reads those as 0x4C and 0x4D); every other identifier's family is its top
//     byte (bits 24 and up), so "B1234567" is of family 0xB1;
//   - a Plim announcement carries its family in the 24-bit value: a device that numbers
//     itself in decimal (last byte 14) puts its product code there whole; the others put it
//     in the low 16 bits, with a hardware revision above, and an older device that leaves
//     those 16 bits 0 is of the family in its identifier's bits 16-23.
// The name of a family is the display name of the first device type with that product code;
// an identifier whose family no type has has no name.
//
// Codes are secrets: a decoded code is kept in clear only as long as it takes to encrypt it;
// nothing here writes it anywhere. The link masks the frames that carry code parts
// (link/trace_decode.hpp).
#include "link/packet.hpp"

#include <cstdint>
#include <string>

namespace net {

enum class announcement_e : std::uint8_t {
    none,            // not an announcement
    tarn_identifier, // 67 + identifier
    plim_identifier, // kind-6 Plim announcement
    code_first,      // '!' part of a badge code
    code_middle,     // '#' part
    code_last,       // '"' part: the code is complete
    code_24,         // a whole 24-bit code
    record,          // a code-carrier record (a code and its kind)
};

// The kind of an announced value: the identifier of a device, or a code of a badge user's
// field (keypad, infrared, badge).
inline constexpr int value_kind_identifier = 64;
inline constexpr int value_kind_keypad = 0;
inline constexpr int value_kind_infrared = 1;
inline constexpr int value_kind_badge = 2;

struct announcement_t {
    announcement_e kind = announcement_e::none;
    // The identifier text, the digits of a code part or the code of a record, in clear.
    std::wstring text;
    // The family an identifier names (see above); 0 for codes.
    std::uint32_t family = 0;
    // The announced identifier as a number; 0 for codes.
    std::uint32_t identifier = 0;
    // value_kind_identifier for identifiers, value_kind_badge for code parts and 24-bit
    // codes, the flag of a record.
    int value_kind = value_kind_identifier;

    bool is_code() const noexcept { return kind >= announcement_e::code_first; }
    explicit operator bool() const noexcept { return kind != announcement_e::none; }
};

// Bytes of the frames.
inline constexpr std::uint8_t tarn_identifier_command = 0x67;
inline constexpr std::uint8_t tarn_code_subaddr = 0x7F;
inline constexpr std::uint8_t tarn_code24_subaddr = 0x7D;
inline constexpr std::uint8_t tarn_code_first = 0x21;  // '!'
inline constexpr std::uint8_t tarn_code_last = 0x22;   // '"'
inline constexpr std::uint8_t tarn_code_middle = 0x23; // '#'
inline constexpr std::uint8_t plim_announce_kind = 6;
inline constexpr std::uint8_t plim_decimal_marker = 14;
inline constexpr unsigned plim_announcement_size = 10;
inline constexpr std::uint8_t record_kind_code = 2;
inline constexpr std::uint8_t record_subkind_code = 1;

// Each decoder answers a record of kind `none` for anything else.
announcement_t decode_tarn_announcement(const packet_t& packet);
announcement_t decode_plim_announcement(const packet_t& packet);
announcement_t decode_record_announcement(const packet_t& packet);

std::wstring tarn_identifier_text(std::uint32_t identifier);
std::wstring plim_identifier_text(std::uint32_t identifier, std::uint8_t last_byte);

std::uint32_t tarn_family(std::uint32_t identifier);
std::uint32_t plim_family(std::uint32_t identifier, std::uint32_t value, std::uint8_t last_byte);
// The display name of the family of a Tarn identifier (tarn_family); empty when no device
// type has it.
std::wstring family_name(std::uint32_t identifier);

// A badge code that arrives in parts: '!' starts it, '#' adds to it, '"' ends it; a 24-bit
// code is whole by itself. Parts that come without a start are dropped.
class code_collector_t {
public:
    // Takes a code announcement; true when it completed a code, which `code()` then holds
    // (until the next part).
    bool take(const announcement_t& part);
    const std::wstring& code() const noexcept { return code_; }
    void clear();

private:
    std::wstring code_;
    bool started_ = false;
    bool complete_ = false;
};

} // namespace net
