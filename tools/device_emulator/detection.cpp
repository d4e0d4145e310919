#include "detection.hpp"

#include "discovery/detection_exchange.hpp"

#include <charconv>
#include <string>

namespace emu {

namespace {

std::optional<std::uint64_t> detection_hex(std::string_view text, std::size_t max_digits)
{
    if (text.empty() || text.size() > max_digits)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// One "<kind>:<value>[:<last>]" word as announcements.
std::optional<std::vector<std::vector<std::uint8_t>>> detection_device(std::string_view word)
{
    namespace d = net::detection;
    const std::size_t colon = word.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view kind = word.substr(0, colon);
    std::string_view value = word.substr(colon + 1);
    std::uint8_t last = 0;
    if (kind == "plim") {
        if (const std::size_t second = value.find(':'); second != std::string_view::npos) {
            const std::string_view last_text = value.substr(second + 1);
            unsigned parsed = 0;
            const auto [end, error] = std::from_chars(last_text.data(), last_text.data() + last_text.size(), parsed);
            if (error != std::errc{} || end != last_text.data() + last_text.size() || parsed > 255)
                return std::nullopt;
            last = static_cast<std::uint8_t>(parsed);
            value = value.substr(0, second);
        }
        const auto identifier = detection_hex(value, 8);
        if (!identifier)
            return std::nullopt;
        return std::vector<std::vector<std::uint8_t>>{
            d::plim_announcement(static_cast<std::uint32_t>(*identifier), 0, last)};
    }
    if (kind == "tarn") {
        const auto identifier = detection_hex(value, 8);
        if (!identifier)
            return std::nullopt;
        return std::vector<std::vector<std::uint8_t>>{d::tarn_announcement(static_cast<std::uint32_t>(*identifier))};
    }
    if (kind == "badge") {
        const auto code = value.size() == 12 ? detection_hex(value, 12) : std::nullopt;
        if (!code)
            return std::nullopt;
        return std::vector<std::vector<std::uint8_t>>{
            d::code_part(static_cast<std::uint16_t>(*code >> 32), d::part_first),
            d::code_part(static_cast<std::uint16_t>(*code >> 16), d::part_middle),
            d::code_part(static_cast<std::uint16_t>(*code), d::part_last)};
    }
    if (kind == "badge24") {
        const auto code = value.size() == 6 ? detection_hex(value, 6) : std::nullopt;
        if (!code)
            return std::nullopt;
        return std::vector<std::vector<std::uint8_t>>{d::code_24(static_cast<std::uint32_t>(*code))};
    }
    return std::nullopt;
}

} // namespace

bool apply_detection_command(const std::vector<std::string_view>& words, detection_settings_t& settings)
{
    if (words.size() == 2 && words[1] == "off") {
        settings = detection_settings_t{};
        return true;
    }
    if (words.size() < 2)
        return false;
    detection_settings_t next;
    next.on = true;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto announcements = detection_device(words[i]);
        if (!announcements)
            return false;
        next.announcements.insert(next.announcements.end(), announcements->begin(), announcements->end());
    }
    settings = std::move(next);
    return true;
}

bool answer_detection(const detection_settings_t& settings, const net::packet_t& payload,
                      std::vector<net::packet_t>& replies)
{
    namespace d = net::detection;
    if (!settings.on || payload.size() != 2 || payload[0] != d::selector || payload[1] != d::request_kind)
        return false;
    for (const auto& announcement : settings.announcements) {
        const std::vector<std::uint8_t> answer = d::make_answer(announcement);
        replies.emplace_back(answer.data(), static_cast<std::uint32_t>(answer.size()));
    }
    return true;
}

} // namespace emu
