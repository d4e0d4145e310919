#include "customisation_commands.hpp"
#include "command_help.hpp"

#include "firmware_commands.hpp"

#include <cstdio>
#include <functional>

namespace emu {

namespace {

constexpr std::size_t max_sensor_name = 32;

std::string hex_of(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    char two[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(two, sizeof two, "%02X", byte);
        out += two;
    }
    return out;
}

std::string hex32(std::uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

} // namespace

std::optional<std::string> customisation_commands_t::command(std::string_view line)
{
    const std::vector<std::string> words = split_command_words(line);
    if (words.empty() || !find_device_command(words[0]))
        return std::nullopt;
    std::string error;
    const std::string& name = words[0];
    if (name == "graphics-module")
        error = set_modules(words);
    else if (name == "graphics-fault")
        error = set_fault(words);
    else if (name == "graphics-stats")
        return stats(words);
    else if (name == "graphics-file")
        return file(words);
    else if (name == "video-sensor")
        error = set_sensor(words);
    else if (name == "pool-device")
        error = set_pool(words);
    else if (name == "pool-memory")
        error = pool_memory(words);
    else if (name == "pool-stats")
        return pool_stats(words);
    else if (name == "pool-item")
        return pool_item(words);
    else
        return std::nullopt;
    return error.empty() ? std::string("ok") : "error: " + error;
}

std::vector<graphics_module_t*> customisation_commands_t::modules() const
{
    std::lock_guard lock(mutex_);
    return current_ ? current_->modules() : std::vector<graphics_module_t*>{};
}

std::string customisation_commands_t::set_modules(const std::vector<std::string>& words)
{
    if (words.size() == 2 && words[1] == "off") {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
        routes_.clear();
        return {};
    }
    if (words.size() < 2)
        return "graphics-module needs plim, autotest, serial or off";
    enum class way_e { serial, plim, autotest } way;
    std::size_t i = 2;
    std::uint32_t identifier = 0;
    std::uint32_t address = 0x55;
    if (words[1] == "serial") {
        way = way_e::serial;
    } else if (words[1] == "autotest") {
        way = way_e::autotest;
    } else if (words[1] == "plim") {
        if (words.size() < 3)
            return "plim needs the panel's identifier";
        const auto id = parse_hex_identifier(words[2]);
        if (!id)
            return "bad identifier \"" + words[2] + "\"";
        way = way_e::plim;
        identifier = *id;
        i = 3;
    } else {
        return "unknown way \"" + words[1] + "\"";
    }
    std::vector<std::uint32_t> codes;
    bool pozz_zefra = false;
    for (; i < words.size(); ++i) {
        if (words[i] == "pozz-zefra" && way != way_e::serial) {
            pozz_zefra = true;
            continue;
        }
        if (i + 1 >= words.size())
            return words[i] + " needs a value";
        const auto value = parse_command_number(words[i + 1]);
        if (!value)
            return "bad number \"" + words[i + 1] + "\"";
        if (words[i] == "module" && way != way_e::serial && *value >= 1 && *value <= 0xFF)
            codes.push_back(*value);
        else if (words[i] == "address" && way == way_e::plim)
            address = *value;
        else
            return "unexpected \"" + words[i] + " " + words[i + 1] + "\"";
        ++i;
    }
    if (pozz_zefra && !codes.empty())
        return "a pozz-zefra module has no module code";
    if (way != way_e::serial && !pozz_zefra && codes.empty())
        codes = {6, 9};
    auto panel = std::make_unique<graphics_panel_t>();
    std::vector<responder_t> routes;
    if (way == way_e::serial) {
        routes.push_back(panel->add({}).device(graphics_route_e::serial));
    } else {
        if (pozz_zefra)
            routes.push_back(panel->add({.mode_switch = true}).device(graphics_route_e::serial));
        for (const std::uint32_t code : codes)
            panel->add({.module_code = code});
        routes.insert(routes.begin(), way == way_e::plim ? plim_module_route(panel->device(), identifier, address)
                                                         : autotest_module_route(panel->device()));
    }
    {
        std::lock_guard lock(mutex_);
        current_ = panel.get();
        routes_ = std::move(routes);
        panels_.push_back(std::move(panel));
    }
    install();
    return {};
}

std::vector<graphics_module_t*> customisation_commands_t::chosen(const std::vector<std::string>& words,
                                                                 std::size_t from, std::string& error) const
{
    std::vector<graphics_module_t*> all = modules();
    if (all.empty()) {
        error = "no graphics module";
        return {};
    }
    if (from == words.size())
        return all;
    const auto code = from + 2 == words.size() && words[from] == "module" ? parse_command_number(words[from + 1])
                                                                          : std::nullopt;
    if (!code) {
        error = "unexpected \"" + words[from] + "\"";
        return {};
    }
    for (graphics_module_t* m : all)
        if (m->settings().module_code == *code)
            return {m};
    error = "no module " + words[from + 1];
    return {};
}

std::string customisation_commands_t::set_fault(const std::vector<std::string>& words)
{
    if (words.size() < 2)
        return "graphics-fault needs a fault";
    const std::string& fault = words[1];
    const bool counted = fault == "max-size" || fault == "start-code" || fault == "block-code" || fault == "end-code"
                         || fault == "refuse-blocks" || fault == "silent-blocks";
    std::optional<std::uint32_t> value;
    if (counted) {
        const std::uint32_t most = fault == "max-size" ? 0xFFFFFFFFu : 0xFFFFu;
        if (words.size() < 3 || !(value = parse_command_number(words[2])) || *value > most)
            return fault + " needs a number up to " + std::to_string(most);
    }
    using settings_t = graphics_module_t::settings_t;
    std::function<void(settings_t&)> edit;
    if (fault == "none")
        edit = [](settings_t& s) {
            const settings_t clean;
            s.max_size = clean.max_size;
            s.silent = clean.silent;
            s.refuse_start = clean.refuse_start;
            s.start_code = clean.start_code;
            s.block_code = clean.block_code;
            s.end_code = clean.end_code;
            s.refuse_blocks = clean.refuse_blocks;
            s.silent_blocks = clean.silent_blocks;
            s.refuse_end = clean.refuse_end;
            s.silent_end = clean.silent_end;
        };
    else if (fault == "silent")
        edit = [](settings_t& s) { s.silent = true; };
    else if (fault == "refuse-start")
        edit = [](settings_t& s) { s.refuse_start = true; };
    else if (fault == "refuse-end")
        edit = [](settings_t& s) { s.refuse_end = true; };
    else if (fault == "silent-end")
        edit = [](settings_t& s) { s.silent_end = true; };
    else if (fault == "max-size")
        edit = [n = *value](settings_t& s) { s.max_size = n; };
    else if (fault == "start-code")
        edit = [n = std::uint16_t(*value)](settings_t& s) { s.start_code = n; };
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
    std::string error;
    const auto targets = chosen(words, counted ? 3 : 2, error);
    for (graphics_module_t* m : targets)
        m->change(edit);
    return error;
}

std::string customisation_commands_t::stats(const std::vector<std::string>& words) const
{
    std::string error;
    const auto targets = chosen(words, 1, error);
    if (!error.empty())
        return "error: " + error;
    if (targets.size() != 1)
        return "error: name the module (module <code>)";
    const graphics_module_t::state_t s = targets[0]->state();
    std::string out = "ok files " + std::to_string(s.files.size()) + " commands " + std::to_string(s.commands.size())
                      + " switches " + std::to_string(s.switches) + " refused-starts "
                      + std::to_string(s.refused_starts);
    if (s.files.empty())
        return out;
    const graphics_module_t::file_t& f = s.files.back();
    return out + " size " + std::to_string(f.size) + " kind " + std::to_string(f.kind) + " parameter "
           + std::to_string(f.parameter) + " message " + std::to_string(f.message) + " blocks "
           + std::to_string(f.blocks) + " refused " + std::to_string(f.refused) + " received "
           + std::to_string(f.received) + " checksum " + (f.end_checksum ? hex32(*f.end_checksum) : std::string("-"))
           + " good " + (f.good ? "1" : "0");
}

std::string customisation_commands_t::file(const std::vector<std::string>& words) const
{
    const auto index = words.size() >= 2 ? parse_command_number(words[1]) : std::nullopt;
    if (!index)
        return "error: graphics-file needs the file's index";
    std::string error;
    const auto targets = chosen(words, 2, error);
    if (!error.empty())
        return "error: " + error;
    if (targets.size() != 1)
        return "error: name the module (module <code>)";
    const graphics_module_t::state_t s = targets[0]->state();
    if (*index >= s.files.size())
        return "error: no file " + words[1];
    return "ok " + hex_of(s.files[*index].data);
}

std::string customisation_commands_t::set_sensor(const std::vector<std::string>& words)
{
    if (words.size() != 2)
        return "video-sensor needs a name or off";
    if (words[1] != "off" && words[1].size() > max_sensor_name)
        return "a sensor name has at most " + std::to_string(max_sensor_name) + " characters";
    {
        std::lock_guard lock(mutex_);
        if (words[1] == "off")
            sensor_.reset();
        else
            sensor_ = words[1];
    }
    install();
    return {};
}

std::string customisation_commands_t::set_pool(const std::vector<std::string>& words)
{
    using form_e = pool_device_t::form_e;
    if (words.size() != 2)
        return "pool-device needs bare, self-test, application or off";
    std::unique_ptr<pool_device_t> device;
    if (words[1] == "bare")
        device = std::make_unique<pool_device_t>(form_e::bare);
    else if (words[1] == "self-test")
        device = std::make_unique<pool_device_t>(form_e::self_test);
    else if (words[1] == "application")
        device = std::make_unique<pool_device_t>(form_e::application);
    else if (words[1] != "off")
        return "unknown form \"" + words[1] + "\"";
    if (device)
        device->keep_memory(true);
    {
        std::lock_guard lock(mutex_);
        pool_ = device.get();
        if (device)
            pools_.push_back(std::move(device));
    }
    install();
    return {};
}

pool_device_t* customisation_commands_t::pool() const
{
    std::lock_guard lock(mutex_);
    return pool_;
}

std::string customisation_commands_t::pool_memory(const std::vector<std::string>& words)
{
    pool_device_t* device = pool();
    if (device == nullptr)
        return "no pool device";
    const auto address = words.size() == 3 ? parse_command_number(words[1]) : std::nullopt;
    const std::string& text = words.size() == 3 ? words[2] : std::string();
    if (!address || text.empty() || text.size() % 2 != 0
        || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return "pool-memory needs an address and hex bytes";
    pool_device_t::bytes_t bytes;
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    device->write_memory(*address, bytes);
    return {};
}

std::string customisation_commands_t::pool_stats(const std::vector<std::string>& words) const
{
    pool_device_t* device = pool();
    if (device == nullptr)
        return "error: no pool device";
    if (words.size() != 1)
        return "error: pool-stats takes no value";
    return "ok items " + std::to_string(device->items().size()) + " frames " + std::to_string(device->frames().size());
}

std::string customisation_commands_t::pool_item(const std::vector<std::string>& words) const
{
    pool_device_t* device = pool();
    if (device == nullptr)
        return "error: no pool device";
    const auto index = words.size() == 2 ? parse_command_number(words[1]) : std::nullopt;
    if (!index)
        return "error: pool-item needs the item's index";
    const auto items = device->items();
    if (*index >= items.size())
        return "error: no item " + words[1];
    const auto& item = items[*index];
    std::vector<std::uint8_t> bytes{std::uint8_t(item.id), std::uint8_t(item.id >> 8), std::uint8_t(item.bytes.size())};
    bytes.insert(bytes.end(), item.bytes.begin(), item.bytes.end());
    return "ok " + hex_of(bytes);
}

void customisation_commands_t::install()
{
    std::lock_guard lock(mutex_);
    if (installed_)
        return;
    installed_ = true;
    emulator_.add_responder([this](const net::packet_t& p, std::vector<net::packet_t>& r) { return answer(p, r); });
}

bool customisation_commands_t::answer(const net::packet_t& request, std::vector<net::packet_t>& replies)
{
    std::vector<responder_t> routes;
    std::optional<std::string> sensor;
    pool_device_t* pool = nullptr;
    {
        std::lock_guard lock(mutex_);
        routes = routes_;
        sensor = sensor_;
        pool = pool_;
    }
    if (sensor && request.size() == 1 && request[0] == 8) {
        net::packet_t out;
        out << net::u8_t(0) << net::u8_t(9);
        out.append_bytes(*sensor);
        out << net::u8_t(0);
        replies.push_back(out);
        return true;
    }
    for (const responder_t& route : routes)
        if (route(request, replies))
            return true;
    return pool != nullptr && pool->answer(request, replies);
}

} // namespace emu
