#include "tarn_receiver.hpp"

#include "emulator_core.hpp"
#include "tarn_panel.hpp"

#include <bzlib.h>

#include <cstdio>

namespace emu {

namespace {

constexpr std::uint8_t receiver_broadcast = 0xFF;
constexpr std::uint8_t receiver_open_code = 5;
constexpr std::uint8_t current_address_command = 4;
constexpr std::uint8_t new_address_command = 6;
constexpr std::uint8_t word_command = 26;
constexpr std::uint8_t intercom_word_command = 17;
constexpr std::uint8_t request_command = 25;
constexpr std::uint8_t intercom_request_command = 16;
constexpr std::uint8_t device_itself = 0x7F;
constexpr std::uint8_t announce_code = 0x39;
constexpr std::uint8_t block_subaddr = 125;
constexpr std::size_t record_words = 7;
constexpr std::size_t short_record_words = 6;
// The largest block a switchboard takes once decompressed.
constexpr unsigned max_plain_block = 1u << 20;

std::string hex4(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string hex_line(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty())
        return "-";
    std::string out;
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += hex;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decompress(std::vector<std::uint8_t> in)
{
    std::vector<char> out(max_plain_block);
    unsigned length = max_plain_block;
    if (BZ2_bzBuffToBuffDecompress(out.data(), &length, reinterpret_cast<char*>(in.data()),
                                   static_cast<unsigned>(in.size()), 0, 0) != BZ_OK)
        return std::nullopt;
    return std::vector<std::uint8_t>(out.begin(), out.begin() + length);
}

} // namespace

bool apply_tarn_receiver_command(const std::vector<std::string_view>& words, tarn_receivers_settings_t& next,
                                 bool& good)
{
    if (words.empty())
        return false;
    using kind_e = tarn_receiver_settings_t::kind_e;
    using fault_e = tarn_receiver_settings_t::fault_e;
    const std::string_view name = words[0];
    good = false;
    const auto identifier = words.size() >= 2 ? parse_command_number(words[1]) : std::nullopt;
    if (name == "tarn-receiver") {
        if (!identifier)
            return true;
        if (words.size() == 3 && words[2] == "off") {
            next.erase(*identifier);
            good = true;
            return true;
        }
        const auto address = words.size() >= 3 ? parse_command_number(words[2]) : std::nullopt;
        if (!address || *address > 0xFFFF || words.size() > 4)
            return true;
        tarn_receiver_settings_t receiver;
        receiver.address = static_cast<std::uint16_t>(*address);
        if (words.size() == 4) {
            if (words[3] == "short")
                receiver.kind = kind_e::short_record;
            else if (words[3] == "switchboard")
                receiver.kind = kind_e::switchboard;
            else
                return true;
        }
        next[*identifier] = receiver;
        good = true;
    } else if (name == "tarn-receiver-fault") {
        if (!identifier || !next.count(*identifier) || words.size() < 3)
            return true;
        auto& receiver = next[*identifier];
        const std::string_view fault = words[2];
        if (words.size() == 5 && fault == "word") {
            const auto index = parse_command_number(words[3]);
            const auto value = parse_command_number(words[4]);
            if (!index || *index >= record_words || !value || *value > 0xFFFF)
                return true;
            receiver.fault = fault_e::word;
            receiver.fault_index = static_cast<std::uint8_t>(*index);
            receiver.fault_value = static_cast<std::uint16_t>(*value);
            good = true;
        } else if (words.size() == 3) {
            good = true;
            if (fault == "none")
                receiver.fault = fault_e::none;
            else if (fault == "swap")
                receiver.fault = fault_e::swap;
            else if (fault == "silent")
                receiver.fault = fault_e::silent;
            else if (fault == "bad-start")
                receiver.fault = fault_e::bad_start;
            else
                good = false;
        }
    } else {
        return false;
    }
    return true;
}

std::optional<tarn_receivers_t::bytes5_t> tarn_receivers_t::select(const tarn_receivers_settings_t& settings,
                                                                    std::uint32_t identifier)
{
    const auto it = settings.find(identifier);
    if (it == settings.end())
        return std::nullopt;
    auto& state = state_[identifier];
    // A receiver set up anew (or with another address) starts from the settings' address.
    if (state.settings_address != it->second.address || !state.seen)
        state.address = state.settings_address = it->second.address;
    state.seen = true;
    state.told.reset();
    state.highest_written = -1;
    state.block.clear();
    return bytes5_t{receiver_broadcast, static_cast<std::uint8_t>(state.address >> 8),
                    static_cast<std::uint8_t>(state.address), receiver_open_code, 0};
}

bool tarn_receivers_t::command(const tarn_receivers_settings_t& settings, std::uint32_t identifier,
                               const std::uint8_t* bus, std::vector<bytes5_t>& replies, std::vector<std::string>& lines)
{
    const auto it = settings.find(identifier);
    if (it == settings.end() || bus[0] != receiver_broadcast)
        return false;
    const tarn_receiver_settings_t& receiver = it->second;
    auto& state = state_[identifier];
    const std::uint16_t value = static_cast<std::uint16_t>((bus[1] << 8) | bus[2]);
    const std::uint8_t command = bus[3];
    const std::uint8_t argument = bus[4];
    const std::string who = tarn_identifier_text(identifier);
    state.short_record = receiver.kind == tarn_receiver_settings_t::kind_e::short_record;
    const std::size_t words = state.short_record ? short_record_words : record_words;
    if (command == current_address_command && argument == 0) {
        state.told = value;
        return true;
    }
    if (command == new_address_command && argument == 0) {
        if (state.told) {
            lines.push_back("tarn-address " + who + " " + hex4(state.address) + " " + hex4(value));
            state.address = value;
            state.told.reset();
        }
        return true;
    }
    const bool switchboard = receiver.kind == tarn_receiver_settings_t::kind_e::switchboard;
    // A switchboard's command 17 carries its address, not a record word.
    if (!switchboard && (command == word_command || command == intercom_word_command) && argument < words) {
        state.words[argument] = value;
        state.record_command = command;
        state.highest_written = std::max(state.highest_written, static_cast<int>(argument));
        if (argument + 1u == words)
            lines.push_back(record_line(identifier, state));
        return true;
    }
    if ((command == request_command || command == intercom_request_command) && argument == 0) {
        lines.push_back("tarn-request " + who + " " + std::to_string(command) + " " + hex4(value));
        if (receiver.fault == tarn_receiver_settings_t::fault_e::silent)
            return true;
        auto record = state.words;
        if (receiver.fault == tarn_receiver_settings_t::fault_e::swap)
            std::swap(record[1], record[2]);
        if (receiver.fault == tarn_receiver_settings_t::fault_e::word)
            record[receiver.fault_index] = receiver.fault_value;
        const std::uint8_t first =
            receiver.fault == tarn_receiver_settings_t::fault_e::bad_start ? 0x00 : receiver_broadcast;
        for (std::size_t i = 0; i < words; ++i)
            replies.push_back({first, static_cast<std::uint8_t>(record[i] >> 8), static_cast<std::uint8_t>(record[i]), 0,
                               static_cast<std::uint8_t>(i)});
        return true;
    }
    if (command == device_itself && argument == announce_code) {
        state.announced = value;
        state.block.clear();
        return true;
    }
    return false;
}

void tarn_receivers_t::data_packet(std::uint32_t identifier, const std::uint8_t* packet)
{
    if (packet[2] != block_subaddr)
        return;
    auto& block = state_[identifier].block;
    block.insert(block.end(), {packet[0], packet[1], packet[3]});
}

std::string tarn_receivers_t::job_ended(const tarn_receivers_settings_t& settings, std::uint32_t identifier)
{
    auto& state = state_[identifier];
    std::vector<std::uint8_t> block = std::move(state.block);
    state.block.clear();
    if (block.size() > state.announced)
        block.resize(state.announced);
    const std::string who = tarn_identifier_text(identifier);
    const auto it = settings.find(identifier);
    if (it != settings.end() && it->second.kind == tarn_receiver_settings_t::kind_e::switchboard) {
        const auto plain = decompress(std::move(block));
        if (!plain)
            return "tarn-data-bad " + who;
        block = *plain;
    }
    return "tarn-data " + who + " " + hex_line(block);
}

std::string tarn_receivers_t::record_line(std::uint32_t identifier, const state_t& state)
{
    std::string line = "tarn-record " + tarn_identifier_text(identifier) + " " + std::to_string(state.record_command);
    for (int i = 0; i <= state.highest_written; ++i)
        line += " " + hex4(state.words[static_cast<std::size_t>(i)]);
    return line;
}

std::vector<std::string> tarn_receivers_t::closed(std::uint32_t identifier)
{
    std::vector<std::string> lines;
    auto& state = state_[identifier];
    // A record left without its last word.
    const std::size_t complete = state.short_record ? short_record_words : record_words;
    if (state.highest_written >= 0 && static_cast<std::size_t>(state.highest_written) + 1 != complete)
        lines.push_back(record_line(identifier, state));
    state.highest_written = -1;
    state.told.reset();
    return lines;
}

std::optional<std::uint16_t> tarn_receivers_t::address(std::uint32_t identifier) const
{
    const auto it = state_.find(identifier);
    if (it == state_.end())
        return std::nullopt;
    return it->second.address;
}

} // namespace emu
