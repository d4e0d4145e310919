#include "firmware_commands.hpp"
#include "command_help.hpp"

#include "layer3_device.hpp"

#include <sstream>

namespace emu {

namespace {

using responder_t = emulator_t::responder_t;

} // namespace

std::vector<std::string> split_command_words(std::string_view line)
{
    std::istringstream in{std::string(line)};
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::optional<std::uint32_t> parse_hex_identifier(const std::string& text)
{
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// The device behind the Plim programming stack: application-programming data frames (14)
// carry its payloads after a 6-byte head, and its answers go back the same way.
responder_t plim_module_route(payload_device_t device, std::uint32_t identifier, std::uint32_t address,
                              std::shared_ptr<layer3_journal_t> journal)
{
    auto query = layer3_address_responder({{identifier, identifier, 8, address}}, journal);
    auto programming = plim_programming_responder([device](const layer3_bytes_t& body) -> std::optional<layer3_bytes_t> {
        if (body.size() < 6 || body[0] != 14)
            return std::nullopt;
        std::vector<net::packet_t> replies;
        if (!device(net::packet_t(body.data() + 6, static_cast<std::uint32_t>(body.size() - 6)), replies)
            || replies.empty())
            return std::nullopt;
        const auto n = replies[0].size();
        layer3_bytes_t out{14, 0, std::uint8_t(n), std::uint8_t(n >> 8), 0, 0};
        out.insert(out.end(), replies[0].begin(), replies[0].end());
        return out;
    }, journal);
    return [query, programming](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        return query(request, replies) || programming(request, replies);
    };
}

// A Tarn panel's module: selector 5, the autotest prefix 91 33, both ways.
responder_t autotest_module_route(payload_device_t device)
{
    return [device](const net::packet_t& p, std::vector<net::packet_t>& replies) {
        if (p.size() < 4 || p[0] != 5 || p[1] != 0x91 || p[2] != 0x33)
            return false;
        std::vector<net::packet_t> inner;
        if (!device(net::packet_t(p.data() + 3, p.size() - 3), inner))
            return false;
        for (auto& r : inner) {
            net::packet_t out;
            out << net::u8_t(5) << net::u8_t(0x91) << net::u8_t(0x33);
            out.append(r);
            replies.push_back(out);
        }
        return true;
    };
}

responder_t firmware_plim_route(firmware_target_t& target, std::uint32_t identifier, std::uint32_t address)
{
    return plim_module_route([&target](const net::packet_t& p, std::vector<net::packet_t>& r) { return target.answer(p, r); },
                             identifier, address);
}

responder_t firmware_autotest_route(firmware_target_t& target)
{
    return autotest_module_route([&target](const net::packet_t& p, std::vector<net::packet_t>& r) { return target.answer(p, r); });
}

firmware_target_t* firmware_commands_t::target() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

std::optional<std::string> firmware_commands_t::command(std::string_view line)
{
    const std::vector<std::string> words = split_command_words(line);
    if (words.empty() || !find_device_command(words[0]))
        return std::nullopt;
    std::string error;
    if (words[0] == "firmware-target")
        error = set_target(words);
    else if (words[0] == "firmware-fault")
        error = set_fault(words);
    else if (words[0] == "firmware-stats")
        return words.size() == 1 ? stats() : std::string("error: firmware-stats takes no value");
    else
        return std::nullopt;
    return error.empty() ? std::string("ok") : "error: " + error;
}

std::string firmware_commands_t::set_target(const std::vector<std::string>& words)
{
    if (words.size() == 2 && words[1] == "off") {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
        route_ = nullptr;
        return {};
    }
    enum class way_e { serial, plim, autotest } way = way_e::serial;
    firmware_target_t::settings_t settings;
    std::uint32_t identifier = 0;
    std::uint32_t address = 0x55;
    std::size_t i = 1;
    if (i < words.size() && (words[i] == "serial" || words[i] == "autotest")) {
        way = words[i] == "serial" ? way_e::serial : way_e::autotest;
        ++i;
    } else if (i < words.size() && words[i] == "plim") {
        if (i + 1 >= words.size())
            return "plim needs the device's identifier";
        const auto id = parse_hex_identifier(words[i + 1]);
        if (!id)
            return "bad identifier \"" + words[i + 1] + "\"";
        way = way_e::plim;
        identifier = *id;
        i += 2;
    }
    for (; i < words.size(); i += 2) {
        if (i + 1 >= words.size())
            return words[i] + " needs a value";
        const auto value = parse_command_number(words[i + 1]);
        if (!value)
            return "bad number \"" + words[i + 1] + "\"";
        if (words[i] == "hw" && *value <= 0xFF)
            settings.hardware_id = static_cast<std::uint8_t>(*value);
        else if (words[i] == "rev" && *value <= 0xFF)
            settings.revision = static_cast<std::uint8_t>(*value);
        else if (words[i] == "module" && *value <= 0xFF)
            settings.module_code = *value;
        else if (words[i] == "address" && way == way_e::plim)
            address = *value;
        else
            return "unexpected \"" + words[i] + " " + words[i + 1] + "\"";
    }
    auto target = std::make_unique<firmware_target_t>(settings);
    responder_t route;
    switch (way) {
    case way_e::serial:
        route = [t = target.get()](const net::packet_t& p, std::vector<net::packet_t>& r) { return t->answer(p, r); };
        break;
    case way_e::plim:
        route = firmware_plim_route(*target, identifier, address);
        break;
    case way_e::autotest:
        route = firmware_autotest_route(*target);
        break;
    }
    {
        std::lock_guard lock(mutex_);
        current_ = target.get();
        route_ = std::move(route);
        targets_.push_back(std::move(target));
    }
    if (!installed_) {
        installed_ = true;
        emulator_.add_responder([this](const net::packet_t& p, std::vector<net::packet_t>& r) { return answer(p, r); });
    }
    return {};
}

std::string firmware_commands_t::set_fault(const std::vector<std::string>& words)
{
    firmware_target_t* target = this->target();
    if (target == nullptr)
        return "no firmware target";
    if (words.size() < 2)
        return "firmware-fault needs a fault";
    const std::string& fault = words[1];
    std::optional<std::uint32_t> value;
    const bool counted = fault == "block-code" || fault == "end-code" || fault == "refuse-blocks" || fault == "silent-blocks";
    if (counted) {
        if (words.size() != 3 || !(value = parse_command_number(words[2])) || *value > 0xFFFF)
            return fault + " needs a number up to 65535";
    } else if (words.size() != 2) {
        return "unexpected \"" + words[2] + "\"";
    }
    using settings_t = firmware_target_t::settings_t;
    std::function<void(settings_t&)> edit;
    if (fault == "none")
        edit = [](settings_t& s) {
            const settings_t clean;
            s.silent = clean.silent;
            s.refuse_start = clean.refuse_start;
            s.silent_end = clean.silent_end;
            s.refuse_end = clean.refuse_end;
            s.block_code = clean.block_code;
            s.end_code = clean.end_code;
            s.refuse_blocks = clean.refuse_blocks;
            s.silent_blocks = clean.silent_blocks;
        };
    else if (fault == "silent")
        edit = [](settings_t& s) { s.silent = true; };
    else if (fault == "refuse-start")
        edit = [](settings_t& s) { s.refuse_start = true; };
    else if (fault == "silent-end")
        edit = [](settings_t& s) { s.silent_end = true; };
    else if (fault == "refuse-end")
        edit = [](settings_t& s) { s.refuse_end = true; };
    else if (fault == "block-code")
        edit = [n = std::uint16_t(*value)](settings_t& s) { s.block_code = n; };
    else if (fault == "end-code")
        edit = [n = std::uint16_t(*value)](settings_t& s) { s.end_code = n; };
    else if (fault == "refuse-blocks")
        edit = [n = int(*value)](settings_t& s) { s.refuse_blocks = n; };
    else if (fault == "silent-blocks")
        edit = [n = int(*value)](settings_t& s) { s.silent_blocks = n; };
    else
        return "unknown fault \"" + fault + "\"";
    target->change(edit);
    return {};
}

std::string firmware_commands_t::stats() const
{
    firmware_target_t* target = this->target();
    if (target == nullptr)
        return "error: no firmware target";
    const firmware_target_t::state_t s = target->state();
    std::size_t blocks = 0;
    for (const auto& c : s.commands)
        blocks += !c.empty() && c[0] == 0x14 ? 1 : 0;
    return "ok image " + std::to_string(s.image.size()) + " good " + (s.image_good ? "1" : "0") + " blocks "
           + std::to_string(blocks) + " restarts " + std::to_string(s.restarts) + " versions "
           + std::to_string(s.version_requests);
}

bool firmware_commands_t::answer(const net::packet_t& request, std::vector<net::packet_t>& replies)
{
    responder_t route;
    {
        std::lock_guard lock(mutex_);
        route = route_;
    }
    return route && route(request, replies);
}

} // namespace emu
