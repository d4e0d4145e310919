#include "plim_panel.hpp"

#include <algorithm>
#include <charconv>

namespace emu {

namespace {

constexpr std::size_t plim_item_header = 3;
constexpr std::uint8_t plim_unrecognized_item = 1;
constexpr std::uint8_t vrel_error_item = 45;

std::string plim_hex(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

} // namespace

std::optional<std::uint32_t> plim_number(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool apply_plim_panel_command(const std::vector<std::string_view>& words, plim_panel_settings_t& next, bool& good)
{
    if (words.empty())
        return false;
    const std::string_view name = words[0];
    const bool off = words.size() == 2 && words[1] == "off";
    good = false;
    if (name == "plim-panel") {
        if (off) {
            next.address.reset();
            good = true;
        } else if (words.size() == 3 && (words[2] == "plim" || words[2] == "vrel")) {
            const auto address = plim_number(words[1]);
            good = address && *address <= 0xFFFF;
            if (good) {
                next.address = static_cast<std::uint16_t>(*address);
                next.vrel = words[2] == "vrel";
            }
        }
    } else if (name == "plim-refuse") {
        if (words.size() == 2 && words[1] == "clear") {
            next.refused.clear();
            good = true;
        } else if (words.size() >= 2) {
            std::vector<std::uint16_t> ids;
            for (std::size_t i = 1; i < words.size(); ++i) {
                const auto id = plim_number(words[i]);
                if (!id || *id > 0xFFFF)
                    return true;
                ids.push_back(static_cast<std::uint16_t>(*id));
            }
            next.refused.insert(next.refused.end(), ids.begin(), ids.end());
            good = true;
        }
    } else if (name == "plim-packet-limit") {
        const auto limit = words.size() == 2 && !off ? plim_number(words[1]) : std::nullopt;
        good = off || (limit && *limit > 0);
        if (good)
            next.packet_limit = off ? 0 : *limit;
    } else {
        return false;
    }
    return true;
}

plim_panel_answer_t answer_plim_panel(const plim_panel_settings_t& settings, std::uint16_t address,
                                      const std::uint8_t* items, std::size_t count)
{
    plim_panel_answer_t answer;
    if (settings.address != address)
        return answer;
    answer.mine = true;
    if (settings.packet_limit && count > settings.packet_limit) {
        answer.line = "oversize " + std::to_string(address) + " " + plim_hex(items, count);
        return answer;
    }
    answer.answered = true;
    std::size_t item_count = 0;
    for (std::size_t at = 0; at + plim_item_header <= count; at += plim_item_header + items[at + 2]) {
        ++item_count;
        const std::uint16_t id = static_cast<std::uint16_t>(items[at] | items[at + 1] << 8);
        if (std::find(settings.refused.begin(), settings.refused.end(), id) == settings.refused.end())
            continue;
        const std::uint8_t refusal[] = {settings.vrel ? vrel_error_item : plim_unrecognized_item, 0, 2,
                                        items[at], items[at + 1]};
        answer.reply_items.insert(answer.reply_items.end(), std::begin(refusal), std::end(refusal));
    }
    answer.line = "packet " + std::to_string(address) + " " + std::to_string(item_count) + " " + plim_hex(items, count);
    return answer;
}

} // namespace emu
