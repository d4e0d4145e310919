#include "io_module.hpp"

#include "plim_panel.hpp"

#include <cstdio>

namespace emu {

namespace {

constexpr std::uint16_t version_request = 0x8003;
constexpr std::uint16_t description_request = 0x8002;
constexpr std::uint16_t select_request = 24;
constexpr std::uint16_t time_request = 0x801A;
constexpr std::uint16_t list_start_request = 0xC019;
constexpr std::uint16_t list_next_request = 0x8019;
constexpr std::size_t relays = 3;

void put_le16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_le32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_le16(out, v);
    put_le16(out, v >> 16);
}
std::vector<std::uint8_t> text_item(std::uint16_t code, const std::string& text)
{
    std::vector<std::uint8_t> out;
    put_le16(out, code);
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}
const std::vector<std::uint8_t> end_item = {1, 0, 0};

std::string request_line(std::uint16_t address, std::uint16_t code)
{
    char text[48];
    std::snprintf(text, sizeof text, "io-request %u %04X", address, code);
    return text;
}

} // namespace

io_module_settings_t::module_t* io_module_settings_t::find(std::uint16_t address)
{
    for (auto& module : modules)
        if (module.address == address)
            return &module;
    return nullptr;
}

bool apply_io_module_command(const std::vector<std::string_view>& words, io_module_settings_t& next, bool& good)
{
    if (words.empty())
        return false;
    const std::string_view name = words[0];
    if (name == "io-module") {
        if (words.size() == 2 && words[1] == "off") {
            next.modules.clear();
            good = true;
            return true;
        }
        const auto address = words.size() >= 2 ? plim_number(words[1]) : std::nullopt;
        good = address && *address <= 0xFFFF && words.size() % 2 == 0;
        if (!good)
            return true;
        io_module_settings_t::module_t module;
        module.address = static_cast<std::uint16_t>(*address);
        for (std::size_t i = 2; good && i + 1 < words.size(); i += 2) {
            const std::string_view key = words[i], value = words[i + 1];
            if (key == "version") {
                module.version_mode = value == "none"     ? io_module_settings_t::module_t::version_e::none
                                      : value == "refuse" ? io_module_settings_t::module_t::version_e::refuse
                                                          : io_module_settings_t::module_t::version_e::text;
                module.version = std::string(value);
            } else if (key == "description") {
                module.description = std::string(value);
            } else if (key == "time") {
                const auto time = plim_number(value);
                good = time && *time <= 0xFFFF;
                if (good)
                    module.time = static_cast<std::uint16_t>(*time);
            } else if (key == "select-content") {
                const auto index = plim_number(value);
                good = index && *index < relays;
                if (good)
                    module.select_content = *index;
            } else {
                good = false;
            }
        }
        if (!good)
            return true;
        if (auto* old = next.find(module.address))
            *old = module;
        else
            next.modules.push_back(module);
        return true;
    }
    if (name == "io-module-event") {
        std::optional<std::uint32_t> n[5];
        good = words.size() == 6;
        for (std::size_t i = 0; good && i < 5; ++i)
            good = (n[i] = plim_number(words[i + 1])).has_value();
        auto* module = good && *n[0] <= 0xFFFF ? next.find(static_cast<std::uint16_t>(*n[0])) : nullptr;
        good = module && *n[1] < relays && *n[2] <= 0xFF;
        if (good)
            module->events[*n[1]].push_back({static_cast<std::uint8_t>(*n[2]), *n[3], *n[4]});
        return true;
    }
    return false;
}

std::optional<io_module_answer_t> answer_io_module(io_module_settings_t& settings, std::uint16_t address,
                                                   const std::uint8_t* items, std::size_t count)
{
    auto* module = settings.find(address);
    if (!module || count < 3 || count != 3u + items[2])
        return std::nullopt; // not one item
    const std::uint16_t code = static_cast<std::uint16_t>(items[0] | items[1] << 8);
    const std::uint8_t length = items[2];
    io_module_answer_t answer;
    answer.line = request_line(address, code);
    if (code == version_request && length == 0) {
        using version_e = io_module_settings_t::module_t::version_e;
        if (module->version_mode == version_e::refuse)
            answer.reply = end_item;
        else if (module->version_mode == version_e::text)
            answer.reply = text_item(version_request, module->version);
    } else if (code == description_request && length == 0) {
        answer.reply = text_item(description_request, module->description);
    } else if (code == select_request && length == 1) {
        module->selected = items[3];
        answer.line += " " + std::to_string(items[3]);
        answer.reply = module->select_content == items[3] ? end_item : std::vector<std::uint8_t>{};
    } else if (code == time_request && length == 0) {
        std::vector<std::uint8_t> reply;
        put_le16(reply, time_request);
        reply.push_back(2);
        put_le16(reply, module->time);
        answer.reply = reply;
    } else if (code == list_start_request && length == 0) {
        module->cursor = 0;
        answer.reply = std::vector<std::uint8_t>{};
    } else if (code == list_next_request && length == 0) {
        const auto& list = module->events[module->selected < relays ? module->selected : 0];
        if (module->cursor >= list.size()) {
            answer.reply = end_item;
        } else {
            const auto& event = list[module->cursor++];
            std::vector<std::uint8_t> reply;
            put_le16(reply, list_next_request);
            reply.push_back(9);
            reply.push_back(event.kind);
            put_le32(reply, event.value);
            put_le32(reply, event.range);
            answer.reply = reply;
        }
    } else {
        return std::nullopt;
    }
    return answer;
}

} // namespace emu
