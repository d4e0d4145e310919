#include "ossel_gateway.hpp"

#include "command_words.hpp"

#include <algorithm>

namespace emu {

namespace {

constexpr std::size_t item_header = 3;

void put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A dotted IPv4 address, high byte first; none for anything else.
std::optional<std::uint32_t> parse_ipv4(std::string_view text)
{
    std::uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const std::string_view digits = text.substr(0, dot);
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const auto number = command_number(digits);
        if (!number || *number > 255)
            return std::nullopt;
        value = value << 8 | *number;
        text.remove_prefix(std::min(text.size(), dot + 1));
    }
    return value;
}

// The 16-bit numbers of words[1..], or none when one is not.
std::optional<std::vector<std::uint16_t>> ids_of(const std::vector<std::string_view>& words)
{
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto id = command_number(words[i]);
        if (!id || *id > 0xFFFF)
            return std::nullopt;
        ids.push_back(static_cast<std::uint16_t>(*id));
    }
    if (ids.empty())
        return std::nullopt;
    return ids;
}

} // namespace

bool apply_ossel_command(const std::vector<std::string_view>& words, ossel_gateway_settings_t& next, bool& good)
{
    using reply_e = ossel_gateway_settings_t::reply_e;
    if (words.empty())
        return false;
    const std::string_view name = words[0];
    good = false;
    if (name == "ossel") {
        good = words.size() == 2 && (words[1] == "on" || words[1] == "off");
        if (good)
            next.on = words[1] == "on";
    } else if (name == "ossel-address") {
        const auto address = words.size() == 2 ? parse_ipv4(words[1]) : std::nullopt;
        good = address.has_value();
        if (good)
            next.ipv4 = *address;
    } else if (name == "ossel-reply") {
        if (words.size() == 2 && (words[1] == "address" || words[1] == "silent")) {
            next.reply = words[1] == "address" ? reply_e::address : reply_e::silent;
            good = true;
        } else if (words.size() == 3 && (words[1] == "code" || words[1] == "byte")) {
            const auto number = command_number(words[2]);
            good = number && *number <= (words[1] == "code" ? 0xFFFFu : 0xFFu);
            if (good && words[1] == "code") {
                next.reply = reply_e::code;
                next.code = static_cast<std::uint16_t>(*number);
            } else if (good) {
                next.reply = reply_e::byte;
                next.length = static_cast<std::uint8_t>(*number);
            }
        }
    } else if (name == "ossel-reject" || name == "ossel-reject-setting") {
        auto& list = name == "ossel-reject" ? next.rejected_parameters : next.rejected_settings;
        if (words.size() == 2 && words[1] == "clear") {
            list.clear();
            good = true;
        } else if (const auto ids = ids_of(words)) {
            list.insert(list.end(), ids->begin(), ids->end());
            good = true;
        }
    } else {
        return false;
    }
    return true;
}

ossel_answer_t answer_ossel(const ossel_gateway_settings_t& settings, std::uint16_t address,
                            const std::uint8_t* items, std::size_t count)
{
    using reply_e = ossel_gateway_settings_t::reply_e;
    ossel_answer_t answer;
    const std::string at = std::to_string(address);
    if (count == item_header && (items[0] | items[1] << 8) == ossel_gateway_settings_t::question_id && items[2] == 0) {
        answer.question = true;
        answer.lines.push_back("ossel-question " + at);
        if (settings.reply == reply_e::silent) {
            answer.answered = false;
            return answer;
        }
        put16(answer.items, settings.reply == reply_e::code ? settings.code : ossel_gateway_settings_t::address_code);
        answer.items.push_back(settings.reply == reply_e::byte ? settings.length : ossel_gateway_settings_t::address_length);
        for (int shift = 24; shift >= 0; shift -= 8)
            answer.items.push_back(static_cast<std::uint8_t>(settings.ipv4 >> shift));
        return answer;
    }
    if (count > ossel_gateway_settings_t::packet_limit) {
        answer.answered = false;
        answer.lines.push_back("ossel-oversize " + at + " " + std::to_string(count));
        return answer;
    }
    const auto listed = [](const std::vector<std::uint16_t>& list, std::uint16_t id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    for (std::size_t i = 0; i + item_header <= count; i += item_header + items[i + 2]) {
        const auto id = static_cast<std::uint16_t>(items[i] | items[i + 1] << 8);
        if (listed(settings.rejected_parameters, id)) {
            put16(answer.items, 1);
            answer.items.push_back(2);
            put16(answer.items, id);
        }
        if (listed(settings.rejected_settings, id)) {
            put16(answer.items, 45);
            answer.items.push_back(2);
            put16(answer.items, id);
        }
    }
    return answer;
}

} // namespace emu
