#include "programming/announcements.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"

namespace net {

namespace {

std::uint32_t announcement_be32(const packet_t& packet, std::uint32_t at)
{
    return (std::uint32_t(packet[at]) << 24) | (std::uint32_t(packet[at + 1]) << 16) |
           (std::uint32_t(packet[at + 2]) << 8) | std::uint32_t(packet[at + 3]);
}

std::uint32_t announcement_le(const packet_t& packet, std::uint32_t at, unsigned bytes)
{
    std::uint32_t value = 0;
    for (unsigned i = bytes; i-- > 0;)
        value = (value << 8) | packet[at + i];
    return value;
}

announcement_t announcement_code(announcement_e kind, std::uint32_t value, int digits)
{
    announcement_t result;
    result.kind = kind;
    result.text = format_number(value, 16, digits);
    result.value_kind = value_kind_badge;
    return result;
}

} // namespace

std::wstring tarn_identifier_text(std::uint32_t identifier) { return format_number(identifier, 16, 8); }

std::wstring plim_identifier_text(std::uint32_t identifier, std::uint8_t last_byte)
{
    return last_byte == plim_decimal_marker ? format_number(identifier, 10) : format_number(identifier, 16, 6);
}

std::uint32_t tarn_family(std::uint32_t identifier)
{
    const std::uint32_t top = identifier >> 20;
    if ((top >= 0x4C0 && top <= 0x4CF) || (top >= 0x4D0 && top <= 0x4DF))
        return (top & 0xF) >= 8 ? (top & 0xFF0) | 8 : top;
    return identifier >> 24;
}

std::uint32_t plim_family(std::uint32_t identifier, std::uint32_t value, std::uint8_t last_byte)
{
    if (last_byte == plim_decimal_marker)
        return value & 0xFFFFFF;
    if ((value & 0xFFFF) != 0)
        return value & 0xFFFF;
    return (identifier >> 16) & 0xFF;
}

std::wstring family_name(std::uint32_t identifier)
{
    const std::uint32_t family = tarn_family(identifier);
    if (family == 0)
        return std::wstring();
    const doc::device_type_info_t* type = doc::find_device_type_by_product_code(static_cast<int>(family));
    return type ? type->get_display_name() : std::wstring();
}

announcement_t decode_tarn_announcement(const packet_t& packet)
{
    if (packet.size() != 5)
        return {};
    if (packet[0] == tarn_identifier_command) {
        announcement_t result;
        result.kind = announcement_e::tarn_identifier;
        result.identifier = announcement_be32(packet, 1);
        result.text = tarn_identifier_text(result.identifier);
        result.family = tarn_family(result.identifier);
        return result;
    }
    if (packet[0] != 0xFF)
        return {};
    if (packet[3] == tarn_code24_subaddr)
        return announcement_code(announcement_e::code_24,
                                 (std::uint32_t(packet[4]) << 16) | (std::uint32_t(packet[2]) << 8) | packet[1], 6);
    if (packet[3] != tarn_code_subaddr)
        return {};
    const std::uint32_t word = (std::uint32_t(packet[2]) << 8) | packet[1];
    switch (packet[4]) {
    case tarn_code_first:
        return announcement_code(announcement_e::code_first, word, 4);
    case tarn_code_middle:
        return announcement_code(announcement_e::code_middle, word, 4);
    case tarn_code_last:
        return announcement_code(announcement_e::code_last, word, 4);
    default:
        return {};
    }
}

announcement_t decode_plim_announcement(const packet_t& packet)
{
    if (packet.size() < plim_announcement_size || packet[4] != plim_announce_kind)
        return {};
    announcement_t result;
    result.kind = announcement_e::plim_identifier;
    result.identifier = announcement_le(packet, 0, 4);
    const std::uint32_t value = announcement_le(packet, 5, 3);
    const std::uint8_t last = packet[9];
    result.text = plim_identifier_text(result.identifier, last);
    result.family = plim_family(result.identifier, value, last);
    return result;
}

announcement_t decode_record_announcement(const packet_t& packet)
{
    if (packet.size() < 4 || packet[0] != record_kind_code || packet[1] != record_subkind_code)
        return {};
    const std::uint8_t flag = packet[2];
    const std::uint32_t count = packet[3];
    if (packet.size() < 4 + count)
        return {};
    announcement_t result;
    result.kind = announcement_e::record;
    result.value_kind = flag;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t byte = packet[4 + i];
        if (flag != 0) {
            result.text += format_number(byte, 16, 2);
        } else {
            if (byte == 0)
                break;
            result.text += static_cast<wchar_t>(byte);
        }
    }
    return result;
}

void code_collector_t::clear()
{
    code_.clear();
    started_ = false;
    complete_ = false;
}

bool code_collector_t::take(const announcement_t& part)
{
    if (complete_)
        clear();
    switch (part.kind) {
    case announcement_e::code_first:
        code_ = part.text;
        started_ = true;
        return false;
    case announcement_e::code_middle:
        if (started_)
            code_ += part.text;
        return false;
    case announcement_e::code_last:
        if (!started_)
            return false;
        code_ += part.text;
        break;
    case announcement_e::code_24:
        // Whole by itself: parts of an interrupted code before it are dropped.
        code_ = part.text;
        break;
    default:
        return false;
    }
    started_ = false;
    complete_ = true;
    return true;
}

} // namespace net
