#include "plim_panel.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace emu {

namespace {

constexpr std::size_t plim_item_header = 3;
constexpr std::uint8_t plim_unrecognized_item = 1;
constexpr std::uint8_t vrel_error_item = 45;
constexpr std::uint8_t layer3_query = 0x10;
constexpr std::uint8_t layer3_answer_kind = 8;
constexpr std::size_t layer3_query_size = 12; // MAC word, code, identifier, four zero bytes
constexpr std::uint32_t layer3_base = 0x4C330000;
constexpr std::uint16_t password_check_item = 31;

std::uint32_t le32_of(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put_le32_to(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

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

const plim_panel_settings_t::device_t* plim_panel_settings_t::find(std::uint16_t address) const
{
    for (const device_t& device : devices)
        if (device.address == address)
            return &device;
    return nullptr;
}

plim_panel_settings_t::device_t* plim_panel_settings_t::find(std::uint16_t address)
{
    return const_cast<device_t*>(std::as_const(*this).find(address));
}

bool apply_plim_panel_command(const std::vector<std::string_view>& words, plim_panel_settings_t& next, bool& good)
{
    using family_e = plim_panel_settings_t::family_e;
    if (words.empty())
        return false;
    const std::string_view name = words[0];
    const bool off = words.size() == 2 && words[1] == "off";
    good = false;
    if (name == "plim-panel") {
        if (off) {
            next.devices.clear();
            good = true;
        } else if (words.size() == 3 && (words[2] == "plim" || words[2] == "vrel" || words[2] == "pool")) {
            const auto address = plim_number(words[1]);
            good = address && *address <= 0xFFFF;
            if (good) {
                const family_e family = words[2] == "plim" ? family_e::plim
                                        : words[2] == "vrel" ? family_e::vrel
                                                             : family_e::pool;
                const auto at = static_cast<std::uint16_t>(*address);
                if (auto* known = next.find(at))
                    known->family = family;
                else
                    next.devices.push_back({at, family, std::nullopt});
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
        // plim-packet-limit <n> | off [<address>]
        if (words.size() != 2 && words.size() != 3)
            return true;
        const bool no_limit = words[1] == "off";
        const auto limit = no_limit ? std::nullopt : plim_number(words[1]);
        if (!no_limit && !(limit && *limit > 0))
            return true;
        const std::uint32_t value = no_limit ? 0 : *limit;
        if (words.size() == 2) {
            next.packet_limit = value;
            good = true;
        } else {
            const auto address = plim_number(words[2]);
            auto* device = address && *address <= 0xFFFF ? next.find(static_cast<std::uint16_t>(*address)) : nullptr;
            good = device != nullptr;
            if (good)
                device->packet_limit = value;
        }
    } else if (name == "plim-identifier") {
        const auto address = words.size() == 3 ? plim_number(words[1]) : std::nullopt;
        const auto identifier = words.size() == 3 ? plim_number(words[2]) : std::nullopt;
        auto* device = address && *address <= 0xFFFF ? next.find(static_cast<std::uint16_t>(*address)) : nullptr;
        good = device && identifier;
        if (good)
            device->identifier = *identifier;
    } else if (name == "plim-password") {
        good = words.size() == 2 && (words[1] == "accept" || words[1] == "refuse");
        if (good)
            next.refuse_password = words[1] == "refuse";
    } else {
        return false;
    }
    return true;
}

plim_panel_answer_t answer_plim_panel(const plim_panel_settings_t& settings, std::uint16_t address,
                                      const std::uint8_t* items, std::size_t count)
{
    plim_panel_answer_t answer;
    const plim_panel_settings_t::device_t* device = settings.find(address);
    if (!device)
        return answer;
    answer.mine = true;
    const std::uint32_t limit = device->packet_limit.value_or(settings.packet_limit);
    if (limit && count > limit) {
        answer.line = "oversize " + std::to_string(address) + " " + plim_hex(items, count);
        return answer;
    }
    answer.answered = true;
    const bool vrel = device->family == plim_panel_settings_t::family_e::vrel;
    std::size_t item_count = 0;
    for (std::size_t at = 0; at + plim_item_header <= count; at += plim_item_header + items[at + 2]) {
        ++item_count;
        const std::uint16_t id = static_cast<std::uint16_t>(items[at] | items[at + 1] << 8);
        if (std::find(settings.refused.begin(), settings.refused.end(), id) == settings.refused.end())
            continue;
        const std::uint8_t refusal[] = {vrel ? vrel_error_item : plim_unrecognized_item, 0, 2, items[at], items[at + 1]};
        answer.reply_items.insert(answer.reply_items.end(), std::begin(refusal), std::end(refusal));
    }
    answer.line = "packet " + std::to_string(address) + " " + std::to_string(item_count) + " " + plim_hex(items, count);
    return answer;
}

std::optional<plim_bus_answer_t> answer_plim_bus(const plim_panel_settings_t& settings, std::uint32_t gateway,
                                                 const std::uint8_t* frame, std::size_t count)
{
    if (count < 4 || le32_of(frame) != gateway)
        return std::nullopt;
    const std::uint8_t* body = frame + 4;
    plim_bus_answer_t answer;
    if (count == layer3_query_size && body[0] == layer3_query && le32_of(body + 4) == 0) {
        const std::uint32_t asked = body[1] | (body[2] << 8) | (body[3] << 16);
        for (const auto& device : settings.devices) {
            if (!device.identifier || (*device.identifier & 0xFFFFFF) != asked)
                continue;
            put_le32_to(answer.reply, *device.identifier);
            answer.reply.insert(answer.reply.end(), {layer3_answer_kind, 0, 0, 0});
            put_le32_to(answer.reply, layer3_base | device.address);
            answer.line = "layer3 " + std::to_string(device.address);
            break;
        }
        return answer;
    }
    if (count < 8 || (le32_of(body) & 0xFFFF0000) != layer3_base)
        return std::nullopt;
    const std::uint32_t layer3 = le32_of(body);
    const auto* device = settings.find(static_cast<std::uint16_t>(layer3 & 0xFFFF));
    if (!device || !device->identifier)
        return std::nullopt;
    answer.reply.assign(body, body + 4);
    const std::uint8_t* items = body + 4;
    const std::size_t size = count - 8;
    for (std::size_t at = 0; at + plim_item_header <= size; at += plim_item_header + items[at + 2]) {
        const std::uint16_t id = static_cast<std::uint16_t>(items[at] | items[at + 1] << 8);
        if (id != password_check_item)
            continue;
        answer.line = "password " + std::to_string(device->address) + (settings.refuse_password ? " refused" : " accepted");
        if (settings.refuse_password)
            answer.reply.insert(answer.reply.end(), {plim_unrecognized_item, 0, 2, items[at], items[at + 1]});
    }
    return answer;
}

} // namespace emu
