#include "tarn_block.hpp"

#include "emulator_core.hpp"
#include "tarn_panel.hpp"

#include <cstdio>

namespace emu {

namespace {

constexpr std::uint8_t block_broadcast = 0xFF;
constexpr std::uint8_t block_itself = 127;
constexpr std::uint8_t block_stop_code = 5;
constexpr std::uint8_t panel_query_code = 40;
constexpr std::uint8_t session_code = 39;

} // namespace

bool apply_tarn_block_command(const std::vector<std::string_view>& words, tarn_block_settings_t& next, bool& good)
{
    if (words.empty())
        return false;
    const std::string_view name = words[0];
    good = false;
    if (name == "tarn-block") {
        if (words.size() == 2 && words[1] == "off") {
            next.identifier.reset();
            good = true;
        } else if (words.size() == 3) {
            const auto identifier = parse_command_number(words[1]);
            const auto address = parse_command_number(words[2]);
            good = identifier && address && *address <= 0xFFFF;
            if (good) {
                next.identifier = *identifier;
                next.address = static_cast<std::uint16_t>(*address);
            }
        }
    } else if (name == "tarn-block-mask") {
        const auto mask = words.size() == 2 ? parse_command_number(words[1]) : std::nullopt;
        good = mask && *mask <= 7;
        if (good)
            next.mask = static_cast<std::uint8_t>(*mask);
    } else if (name == "tarn-block-plate") {
        const auto position = words.size() == 3 ? parse_command_number(words[1]) : std::nullopt;
        const auto identifier = words.size() == 3 ? parse_command_number(words[2]) : std::nullopt;
        good = position && identifier && *position < tarn_block_settings_t::positions;
        if (good)
            next.plates[*position] = *identifier;
    } else if (name == "tarn-block-reply") {
        const auto byte = words.size() == 2 ? parse_command_number(words[1]) : std::nullopt;
        good = byte && *byte <= 0xFF;
        if (good)
            next.reply_byte = static_cast<std::uint8_t>(*byte);
    } else if (name == "tarn-block-repeat") {
        const auto repeat = words.size() == 2 ? parse_command_number(words[1]) : std::nullopt;
        good = repeat && *repeat >= 1 && *repeat <= 5;
        if (good)
            next.repeat = *repeat;
    } else {
        return false;
    }
    return true;
}

std::optional<std::array<std::uint8_t, 5>> tarn_block_t::select(const tarn_block_settings_t& settings,
                                                                 std::uint32_t identifier)
{
    if (settings.identifier != identifier)
        return std::nullopt;
    next_position_ = 0;
    return std::array<std::uint8_t, 5>{block_broadcast, static_cast<std::uint8_t>(settings.address >> 8),
                                       static_cast<std::uint8_t>(settings.address), block_stop_code, settings.mask};
}

bool tarn_block_t::command(const tarn_block_settings_t& settings, const std::uint8_t* bus,
                           std::vector<std::uint8_t>& reply, std::string& line)
{
    if (bus[0] != block_broadcast || bus[3] != block_itself || !settings.identifier)
        return false;
    const std::string who = tarn_identifier_text(*settings.identifier);
    if (bus[4] == session_code) {
        char hex[20];
        std::snprintf(hex, sizeof hex, "%02X %02X %02X %02X %02X", bus[0], bus[1], bus[2], bus[3], bus[4]);
        line = "tarn-session " + who + " " + hex;
        return true;
    }
    if (bus[4] != panel_query_code || bus[1] != 0 || bus[2] != 0)
        return false;
    while (next_position_ < tarn_block_settings_t::positions && (settings.mask & (1u << next_position_)) == 0)
        ++next_position_;
    if (next_position_ >= tarn_block_settings_t::positions) {
        line = "tarn-query " + who + " -";
        return true;
    }
    const std::uint32_t plate = settings.plates[next_position_];
    reply = {settings.reply_byte, static_cast<std::uint8_t>(plate >> 24), static_cast<std::uint8_t>(plate >> 16),
             static_cast<std::uint8_t>(plate >> 8), static_cast<std::uint8_t>(plate)};
    line = "tarn-query " + who + " " + std::to_string(next_position_);
    ++next_position_;
    return true;
}

std::string tarn_block_t::word_line(std::uint32_t identifier, const std::uint8_t* packet)
{
    char text[48];
    std::snprintf(text, sizeof text, " %04X %u %u", (packet[0] << 8) | packet[1], packet[2], packet[3]);
    return "tarn-word " + tarn_identifier_text(identifier) + text;
}

} // namespace emu
