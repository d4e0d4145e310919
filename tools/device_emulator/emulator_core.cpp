#include "emulator_core.hpp"
#include "command_help.hpp"
#include "command_words.hpp"

#include "link/framing.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace emu {

using clock_type = std::chrono::steady_clock;

namespace {

std::runtime_error system_error(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<std::string_view> split_words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A decimal or 0x-prefixed hexadecimal number of at most 32 bits.
std::optional<std::uint32_t> parse_number(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::uint32_t> parse_command_number(std::string_view text)
{
    return parse_number(text);
}

namespace {

// A byte of noise that never takes part in the framing.
std::uint8_t plain_noise_byte(std::mt19937& random)
{
    std::uint8_t byte;
    do
        byte = static_cast<std::uint8_t>(random());
    while (net::framing_needs_escape(byte));
    return byte;
}

// Replaces the checksum at the end of a frame encoded in `frame` (the checksum of
// `payload`) by a wrong one that needs no escape.
void spoil_checksum(net::packet_t& frame, const net::packet_t& payload)
{
    const std::uint8_t sum = net::framing_checksum(payload.data(), payload.size());
    net::packet_t kept(frame.data(), frame.size() - net::framing_escaped_size(sum));
    std::uint8_t wrong = static_cast<std::uint8_t>(sum + 1);
    while (net::framing_needs_escape(wrong))
        ++wrong;
    kept.push_back(wrong);
    frame = std::move(kept);
}

// Noise that a resynchronising decoder skips whole: stray bytes, a frame begun and never
// ended (the next start byte abandons it), a frame with a wrong checksum. No noise byte
// is an escape byte or an end byte outside such a frame, so the frame behind the noise is
// never swallowed.
void append_noise(net::packet_t& out, std::mt19937& random)
{
    const unsigned items = 1 + random() % 3;
    for (unsigned item = 0; item < items; ++item) {
        const unsigned length = 1 + random() % 8;
        switch (random() % 3) {
        case 0:
            for (unsigned i = 0; i < length; ++i)
                out.push_back(plain_noise_byte(random));
            break;
        case 1:
            out.push_back(net::framing::start_byte);
            for (unsigned i = 0; i < length; ++i)
                out.push_back(plain_noise_byte(random));
            break;
        default: {
            net::packet_t payload;
            for (unsigned i = 0; i < length; ++i)
                payload.push_back(plain_noise_byte(random));
            net::packet_t frame = net::encode_frame(payload);
            spoil_checksum(frame, payload);
            out.append(frame);
            break;
        }
        }
    }
}

// "name", "name on" or "name off".
bool set_switch(const std::vector<std::string_view>& words, bool& flag)
{
    if (words.size() == 1 || words[1] == "on") {
        flag = true;
        return words.size() <= 2;
    }
    if (words[1] == "off") {
        flag = false;
        return words.size() == 2;
    }
    return false;
}

// A payload written as hex digits ("0267123456"); "??" (when `wildcards`) stands for any byte,
// returned as -1. Empty when the text is not an even run of hex digits.
std::optional<std::vector<int>> parse_hex_bytes(std::string_view text, bool wildcards)
{
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::vector<int> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::string_view pair = text.substr(i, 2);
        if (wildcards && pair == "??") {
            bytes.push_back(-1);
            continue;
        }
        unsigned value = 0;
        const auto [end, error] = std::from_chars(pair.data(), pair.data() + 2, value, 16);
        if (error != std::errc{} || end != pair.data() + 2)
            return std::nullopt;
        bytes.push_back(static_cast<int>(value));
    }
    return bytes;
}

std::optional<net::packet_t> parse_payload(std::string_view text)
{
    const auto bytes = parse_hex_bytes(text, false);
    if (!bytes)
        return std::nullopt;
    net::packet_t payload;
    for (const int byte : *bytes)
        payload.push_back(static_cast<std::uint8_t>(byte));
    return payload;
}

// rule <prefix> [times <n>] [delay <ms>] -> <reply>... | -
std::optional<settings_t::rule_t> parse_rule(const std::vector<std::string_view>& words)
{
    settings_t::rule_t rule;
    if (words.size() < 4)
        return std::nullopt;
    const auto prefix = parse_hex_bytes(words[1], true);
    if (!prefix)
        return std::nullopt;
    rule.prefix = *prefix;
    std::size_t i = 2;
    for (; i + 1 < words.size() && words[i] != "->"; i += 2) {
        const auto value = parse_number(words[i + 1]);
        if (!value)
            return std::nullopt;
        if (words[i] == "times" && *value > 0)
            rule.times = *value;
        else if (words[i] == "delay" && *value <= settings_t::max_delay.count())
            rule.delay = std::chrono::milliseconds(*value);
        else
            return std::nullopt;
    }
    if (i >= words.size() || words[i] != "->" || i + 1 == words.size())
        return std::nullopt;
    if (words.size() == i + 2 && words[i + 1] == "-")
        return rule;
    for (++i; i < words.size(); ++i) {
        const auto reply = parse_payload(words[i]);
        if (!reply)
            return std::nullopt;
        rule.replies.push_back(*reply);
    }
    return rule;
}

bool rule_matches(const settings_t::rule_t& rule, const net::packet_t& payload)
{
    if (payload.size() < rule.prefix.size())
        return false;
    for (std::size_t i = 0; i < rule.prefix.size(); ++i)
        if (rule.prefix[i] >= 0 && payload[i] != rule.prefix[i])
            return false;
    return true;
}

} // namespace

action_e apply_command(std::string_view line, settings_t& settings, std::string& error)
{
    error.clear();
    const auto words = split_words(line);
    if (words.empty()) {
        error = "empty command";
        return action_e::none;
    }
    settings_t next = settings;
    action_e action = action_e::none;
    const std::string_view name = words[0];
    if (!find_device_command(name)) {
        // Every command has its help line (command_help.cpp); one without it is not taken.
        error = "unknown command \"" + std::string(name) + "\"";
        return action_e::none;
    }
    const std::optional<std::uint32_t> number =
        words.size() == 2 ? parse_number(words[1]) : std::optional<std::uint32_t>{};
    const bool is_off = words.size() == 2 && words[1] == "off";
    bool good = true;
    if (name == "id") {
        good = number.has_value();
        if (good)
            next.identifier = *number;
    } else if (name == "welcome") {
        good = number.has_value() || is_off;
        next.welcome = is_off ? std::nullopt : number;
    } else if (name == "announce") {
        good = words.size() == 1;
        action = action_e::announce;
    } else if (name == "service-version") {
        // service-version <text> | off
        good = words.size() == 2 && !words[1].empty() && words[1].size() <= 64;
        if (good)
            next.service_version = words[1] == "off" ? std::string() : std::string(words[1]);
    } else if (name == "service-pin") {
        // service-pin <kind> <code> [family <n>]
        const bool with_family = words.size() == 5 && words[3] == "family";
        const auto kind = words.size() == 3 || with_family ? parse_number(words[1]) : std::nullopt;
        const auto family = with_family ? parse_number(words[4]) : std::optional<std::uint32_t>(0);
        good = kind && *kind <= 0xFF && !words[2].empty() && words[2].size() <= settings_t::max_pin_code && family &&
               *family <= 0xFFFFFF;
        // The code goes on the wire as the characters written, and an identifier's Plim
        // announcement carries the value of its hex digits: "0x" is neither.
        if (good && *kind == net::wire::pin_kind_rfid && words[2].size() > 2 && words[2][0] == '0' &&
            (words[2][1] == 'x' || words[2][1] == 'X')) {
            error = "service-pin: write the code as the device sends it, its hex digits without \"0x\" (\"" +
                    std::string(words[2].substr(2)) + "\", not \"" + std::string(words[2]) + "\")";
            return action_e::none;
        }
        // With a family the press is a Plim device's: its identifier is 1 to 8 hex digits.
        if (good && with_family && !plim_identifier_of(words[2])) {
            error = "service-pin: a press with a family is a Plim device's, its code is its identifier: 1 to 8 hex "
                    "digits (\"" + std::string(words[2]) + "\" is not)";
            return action_e::none;
        }
        if (good) {
            next.pin_kind = static_cast<std::uint8_t>(*kind);
            next.pin_code = std::string(words[2]);
            next.pin_family = *family;
        }
        action = action_e::service_pin;
    } else if (name == "send") {
        // send <hex> [<hex>...]
        good = words.size() >= 2;
        next.to_send.clear();
        for (std::size_t i = 1; good && i < words.size(); ++i) {
            const auto payload = parse_payload(words[i]);
            good = payload.has_value();
            if (good)
                next.to_send.push_back(*payload);
        }
        action = action_e::send;
    } else if (name == "rule") {
        const auto rule = parse_rule(words);
        good = rule.has_value();
        if (good)
            next.rules.push_back(*rule);
    } else if (name == "detect-devices") {
        good = apply_detection_command(words, next.detection);
    } else if (name == "bus-node" || name == "bus-nodes") {
        good = apply_bus_node_command(words, next.bus_nodes);
    } else if (name == "rules") {
        good = words.size() == 2 && words[1] == "clear";
        if (good)
            next.rules.clear();
    } else if (name == "clear-password") {
        good = set_switch(words, next.clear_password);
    } else if (name == "silent") {
        good = set_switch(words, next.silent);
    } else if (name == "garbage") {
        good = set_switch(words, next.garbage);
    } else if (name == "bad-checksum") {
        good = set_switch(words, next.bad_checksum);
    } else if (name == "delay") {
        good = number.has_value() && *number <= settings_t::max_delay.count();
        if (good)
            next.delay = std::chrono::milliseconds(*number);
    } else if (name == "cut") {
        good = is_off || (number.has_value() && *number <= settings_t::max_cut);
        if (good && !is_off && *number == 0) {
            action = action_e::cut_now;
            next.cut_after.reset();
        } else if (good) {
            next.cut_after = is_off ? std::nullopt : number;
        }
    } else if (name == "seed") {
        good = number.has_value();
        if (good)
            next.seed = *number;
    } else if (name == "record") {
        good = words.size() == 2;
        if (good)
            next.record = is_off ? std::string() : std::string(words[1]);
        action = action_e::record;
    } else if (name == "baud") {
        good = is_off || (number.has_value() && *number >= settings_t::min_baud && *number <= settings_t::max_baud);
        if (good)
            next.baud = is_off ? 0 : *number;
    } else if (name == "gateway") {
        good = set_switch(words, next.gateway.on);
    } else if (name == "silent-after") {
        good = is_off || number.has_value();
        if (good)
            next.gateway.silent_after = is_off ? std::nullopt : number;
    } else if (name == "record-values") {
        good = words.size() == 2;
        if (good)
            next.gateway.values_file = is_off ? std::string() : std::string(words[1]);
        action = action_e::record_values;
    } else if (name == "tarn-device") {
        good = words.size() == 2;
        if (good && words[1] == "any") {
            next.gateway.tarn = gateway_settings_t::tarn_e::any;
        } else if (good && words[1] == "none") {
            next.gateway.tarn = gateway_settings_t::tarn_e::none;
        } else {
            good = number.has_value();
            if (good) {
                next.gateway.tarn = gateway_settings_t::tarn_e::one;
                next.gateway.tarn_identifier = *number;
            }
        }
    } else if (name == "tarn-silent-after") {
        good = is_off || number.has_value();
        if (good)
            next.gateway.tarn_silent_after = is_off ? std::nullopt : number;
    } else if (name == "tarn-status") {
        good = number.has_value() && *number <= 0xFF;
        if (good)
            next.gateway.tarn_status = static_cast<std::uint8_t>(*number);
    } else if (name == "tarn-refuse") {
        good = number.has_value();
        if (good)
            next.gateway.tarn_refuse = *number;
    } else if (name == "tarn-password-fail") {
        good = set_switch(words, next.gateway.tarn_password_fail);
    } else if (name == "user") {
        // user <key> <group> <name> [<RFID code in hex>]
        const auto key = words.size() >= 4 ? parse_number(words[1]) : std::nullopt;
        const auto group = words.size() >= 4 ? parse_number(words[2]) : std::nullopt;
        const bool rfid_good = words.size() < 5 || (words[4].size() % 2 == 0 && words[4].size() <= 16 &&
                                                    words[4].find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos);
        good = key && group && words.size() <= 5 && rfid_good;
        if (good)
            next.gateway.users.push_back(make_user_record(*key, *group, std::string(words[3]),
                                                          words.size() == 5 ? std::string(words[4]) : std::string()));
    } else if (name == "users") {
        good = words.size() == 2 && words[1] == "clear";
        if (good)
            next.gateway.users.clear();
    } else if (name == "users-per-part") {
        good = number.has_value() && *number >= 1 && *number <= gateway_settings_t::max_users_per_part;
        if (good)
            next.gateway.users_per_part = *number;
    } else if (name == "users-silent-after") {
        good = is_off || number.has_value();
        if (good)
            next.gateway.users_silent_after = is_off ? std::nullopt : number;
    } else if (apply_ossel_command(words, next.gateway.ossel, good)) {
        // ossel, ossel-address, ossel-reply, ossel-reject, ossel-reject-setting (ossel_gateway.hpp)
    } else if (apply_plim_panel_command(words, next.gateway.plim_panel, good)) {
        // plim-panel, plim-refuse, plim-packet-limit (plim_panel.hpp)
    } else if (apply_io_module_command(words, next.gateway.io_modules, good)) {
        // io-module, io-module-event (io_module.hpp)
    } else if (bool release = false;
               apply_module_version_command(words, next.module_version, next.to_send, release, good)) {
        if (release)
            action = action_e::send;
    } else if (apply_tarn_receiver_command(words, next.gateway.tarn_receivers, good)) {
        // tarn-receiver, tarn-receiver-fault (tarn_receiver.hpp)
    } else if (apply_tarn_block_command(words, next.gateway.tarn_block, good)) {
        // tarn-block, tarn-block-mask, tarn-block-plate, tarn-block-reply (tarn_block.hpp)
    } else if (name == "plim-door-time") {
        good = number.has_value() && *number <= 0xFFFF;
        if (good)
            next.gateway.plim_door_time = static_cast<std::uint16_t>(*number);
    } else if (name == "plim-record") {
        // plim-record <32-bit value> <16-bit value>
        const auto value = words.size() == 3 ? parse_number(words[1]) : std::nullopt;
        const auto extra = words.size() == 3 ? parse_number(words[2]) : std::nullopt;
        good = value && extra && *extra <= 0xFFFF;
        if (good)
            next.gateway.plim_records.emplace_back(*value, static_cast<std::uint16_t>(*extra));
    } else if (name == "plim-records") {
        good = words.size() == 2 && words[1] == "clear";
        if (good)
            next.gateway.plim_records.clear();
    } else if (name == "device-silent") {
        good = is_off || (number.has_value() && *number <= 0xFFFF);
        if (good)
            next.gateway.silent_device =
                is_off ? std::nullopt : std::optional<std::uint16_t>(static_cast<std::uint16_t>(*number));
    } else if (name == "factory-default") {
        using factory_e = gateway_settings_t::factory_e;
        good = words.size() == 2 && (words[1] == "on" || words[1] == "off" || words[1] == "silent");
        if (good)
            next.gateway.factory_default =
                words[1] == "on" ? factory_e::on : words[1] == "silent" ? factory_e::silent : factory_e::off;
    } else if (name == "stats") {
        good = words.size() == 1;
        action = action_e::stats;
    } else if (name == "normal") {
        good = words.size() == 1;
        next.silent = next.garbage = next.bad_checksum = false;
        next.delay = std::chrono::milliseconds(0);
        next.cut_after.reset();
        next.gateway.silent_after.reset();
        next.gateway.users_silent_after.reset();
        next.gateway.tarn_refuse = 0;
        next.gateway.tarn_password_fail = false;
        next.gateway.plim_panel.refuse_password = false;
        next.gateway.silent_device.reset();
        for (auto& receiver : next.gateway.tarn_receivers)
            receiver.second.fault = tarn_receiver_settings_t::fault_e::none;
        next.module_version.fault = module_version_settings_t::fault_e::none;
        if (next.gateway.factory_default == gateway_settings_t::factory_e::silent)
            next.gateway.factory_default = gateway_settings_t::factory_e::on;
    } else {
        error = "unknown command \"" + std::string(name) + "\"";
        return action_e::none;
    }
    if (!good) {
        error = "bad value for \"" + std::string(name) + "\": \"" + std::string(line) + "\"";
        return action_e::none;
    }
    settings = next;
    return action;
}

// Bytes waiting to leave on a link, in order; an entry with `cut` closes the link once
// everything before it has been written.
struct emulator_t::pending_t {
    clock_type::time_point due;
    net::packet_t bytes;
    std::uint32_t frames = 0; // frames among the bytes
    bool cut = false;
};

struct emulator_t::link_t {
    link_t(emulator_t& owner, int fd_, int keeper_, bool socket_)
        : fd(fd_), keeper(keeper_), socket(socket_),
          decoder([&owner, this](net::packet_t& payload) { owner.handle_frame(*this, payload); })
    {
    }
    ~link_t()
    {
        if (fd >= 0)
            ::close(fd);
        if (keeper >= 0)
            ::close(keeper);
    }
    bool open() const { return fd >= 0; }
    bool cutting() const { return cut_by.has_value(); }

    int fd;
    int keeper;  // the pseudo-terminal's own slave handle: the master never sees a hang-up
    bool socket; // a TCP connection (else a pseudo-terminal master)
    net::frame_decoder_t decoder;
    std::deque<pending_t> out;
    std::size_t written = 0; // bytes of out.front() already written
    clock_type::time_point last_write;
    // When the last write since the host's last bytes were read began (a write's bytes
    // can reach the host before the write returns): the next read ends a turnaround.
    std::optional<clock_type::time_point> answered_at;
    // The paced wire: when the last frame each way has crossed it, and when the bytes being
    // decoded were read.
    clock_type::time_point rx_free;
    clock_type::time_point tx_free;
    clock_type::time_point read_at;
    // A pseudo-terminal being cut: closing the master throws away what the host has not
    // read yet, so the close waits (until this time at most) for the host to read it.
    std::optional<clock_type::time_point> cut_by;
    // The host has asked this link for identifier collection (service pins then announce).
    bool collecting = false;
};

namespace {

// How long a pseudo-terminal cut waits for the host to read what was sent before it.
constexpr std::chrono::milliseconds cut_drain_limit{2000};
// Bytes written to a master reach the slave's queue shortly after the write returns: the
// queue counts as read only when it has been empty this long after the last write.
constexpr std::chrono::milliseconds cut_settle{10};

} // namespace

emulator_t::emulator_t(settings_t settings, device_model_t model)
    : model_(std::move(model)), settings_(std::move(settings))
{
    // The block's backup, programmed behind the gateway, lands in the block's memory (both
    // are used under mutex_).
    gateway_.plim_block().memory = [this](const std::uint8_t* items, std::size_t count) {
        tl08_.take_items(items, count);
    };
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0)
        throw system_error("eventfd");
    std::string error = open_record(settings_.record);
    if (error.empty())
        error = gateway_.open_values(settings_.gateway.values_file);
    if (!error.empty()) {
        ::close(wake_fd_);
        throw std::runtime_error(error);
    }
}

emulator_t::~emulator_t()
{
    stop();
    if (listener_ >= 0)
        ::close(listener_);
    ::close(wake_fd_);
}

std::string emulator_t::open_pty()
{
    refuse_second_link();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0)
        throw system_error("posix_openpt");
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        const auto error = system_error("pseudo-terminal");
        ::close(master);
        throw error;
    }
    const int keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (keeper < 0 || ::tcgetattr(keeper, &raw) != 0) {
        const auto error = system_error(std::string("open ") + name);
        ::close(master);
        if (keeper >= 0)
            ::close(keeper);
        throw error;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(keeper, TCSANOW, &raw);
    links_.push_back(std::make_unique<link_t>(*this, master, keeper, false));
    count(connections_);
    start();
    return name;
}

std::uint16_t emulator_t::listen_tcp(std::uint16_t port, const std::string& host)
{
    refuse_second_link();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw system_error("socket");
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const auto error = system_error("listen on " + host + ":" + std::to_string(port));
        ::close(fd);
        throw error;
    }
    listener_ = fd;
    start();
    return ntohs(address.sin_port);
}

void emulator_t::refuse_second_link() const
{
    if (thread_.joinable())
        throw std::runtime_error("the emulator serves one link only");
}

void emulator_t::start()
{
    std::lock_guard lock(mutex_);
    running_ = true;
    thread_ = std::thread([this] { serve(); });
}

std::string emulator_t::command(std::string_view line)
{
    std::string answer = "ok";
    std::unique_lock lock(mutex_);
    if (const auto words = command_words(line); !words.empty() && !find_device_command(words[0]))
        return "error: unknown command \"" + std::string(words[0]) + "\"";
    if (auto tl08 = tl08_.command(line))
        return *tl08;
    if (auto tunnel = plim_tunnel_.command(line))
        return *tunnel;
    if (auto block = gateway_.plim_block().command(line))
        return *block;
    std::string error;
    const action_e action = apply_command(line, settings_, error);
    if (!error.empty())
        return "error: " + error;
    if (action == action_e::stats) {
        const stats_t now = stats_locked();
        return answer + " received " + std::to_string(now.frames_received) + " sent " + std::to_string(now.frames_sent) + " connections " + std::to_string(now.connections) + " cuts " + std::to_string(now.cuts) + " bytes-in " + std::to_string(now.bytes_in) + " bytes-out " + std::to_string(now.bytes_out) + " wire-us " + std::to_string(now.wire_us) + " programming " + std::to_string(now.gateway.programming_frames) + " items " + std::to_string(now.gateway.items) + " assigned " + std::to_string(now.gateway.assignments) + " chunks-ok " + std::to_string(now.gateway.chunks_accepted) + " chunks-refused " + std::to_string(now.gateway.chunks_refused) + " factory-commands " + std::to_string(now.gateway.factory_commands) + " passwords-cleared " + std::to_string(now.clear_password.cleared) + " passwords-refused " + std::to_string(now.clear_password.refused) + " turnarounds " + std::to_string(now.turnarounds) + " shortest-turnaround-us " + std::to_string(now.shortest_turnaround_us);
    }
    if (action == action_e::send) {
        // The frames wait in their own queue: a later "send" does not replace them.
        sends_.insert(sends_.end(), settings_.to_send.begin(), settings_.to_send.end());
        settings_.to_send.clear();
    }
    if (!running_) {
        // Nothing is served yet: the files are opened here, for the links to come.
        sends_.clear();
        std::string failed;
        if (action == action_e::record)
            failed = open_record(settings_.record);
        else if (action == action_e::record_values)
            failed = gateway_.open_values(settings_.gateway.values_file);
        return failed.empty() ? answer : "error: " + failed;
    }
    if (action == action_e::none)
        return answer;
    const std::string failed = post_action(lock, action, line);
    return failed.empty() ? answer : "error: " + failed;
}

std::string emulator_t::post_action(std::unique_lock<std::mutex>& lock, action_e action, std::string_view line)
{
    actions_.push_back(action);
    const std::uint64_t ticket = ++actions_posted_;
    wake();
    const bool done = done_cv_.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return actions_done_ >= ticket || !running_; });
    if (!done)
        return "\"" + std::string(line) + "\" was not carried out in time";
    return std::exchange(action_error_, std::string());
}

void emulator_t::add_responder(responder_t responder)
{
    std::lock_guard lock(mutex_);
    responders_.push_back(std::move(responder));
}

void emulator_t::clear_responders()
{
    std::lock_guard lock(mutex_);
    responders_.clear();
}

void emulator_t::send(net::packet_t payload)
{
    std::unique_lock lock(mutex_);
    if (!running_)
        return;
    sends_.push_back(std::move(payload));
    const std::string failed = post_action(lock, action_e::send, "send");
    if (!failed.empty())
        throw std::runtime_error(failed);
}

settings_t emulator_t::settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

emulator_t::stats_t emulator_t::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_locked();
}

emulator_t::stats_t emulator_t::stats_locked() const
{
    return {frames_received_.load(), frames_sent_.load(), connections_.load(), cuts_.load(),
            bytes_in_.load(), bytes_out_.load(), wire_ns_.load() / 1000, collections_.load(),
            gateway_.counters(), clear_password_, turnarounds_.load(), shortest_turnaround_ns_.load() / 1000};
}

std::chrono::nanoseconds emulator_t::wire_time(std::size_t bytes, std::uint32_t baud)
{
    if (baud == 0)
        return {};
    constexpr std::uint64_t bits_per_byte = 10; // start bit, 8 data bits, stop bit
    return std::chrono::nanoseconds(bytes * bits_per_byte * 1000000000ull / baud);
}

void emulator_t::note_turnaround(clock_type::duration quiet)
{
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(quiet).count()));
    // The serving thread alone writes them; counted after the shortest is in, so a reader
    // that sees the count sees its turnaround.
    if (turnarounds_.load() == 0 || ns < shortest_turnaround_ns_.load())
        shortest_turnaround_ns_.store(ns);
    turnarounds_.fetch_add(1);
}

void emulator_t::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
}

void emulator_t::wake() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
}

void emulator_t::serve()
{
    // A paced wire keeps its times to the microsecond: the kernel would otherwise let this
    // thread's waits end up to 50 us late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<pollfd> polled;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
        }
        run_actions();
        const auto now = clock_type::now();
        // The wait until the first frame falls due, to the nanosecond (a paced wire keeps
        // its times), or for ever.
        std::optional<clock_type::duration> timeout;
        const auto wait_at_most = [&](clock_type::duration wait) {
            timeout = timeout ? std::min(*timeout, wait) : wait;
        };
        polled.assign({pollfd{wake_fd_, POLLIN, 0}});
        if (listener_ >= 0)
            polled.push_back({listener_, POLLIN, 0});
        for (const auto& link : links_) {
            short events = POLLIN;
            if (link->cutting()) {
                wait_at_most(cut_settle);
            } else if (!link->out.empty()) {
                const auto due = link->out.front().due;
                if (due <= now)
                    events |= POLLOUT;
                else
                    wait_at_most(due - now);
            }
            polled.push_back({link->fd, events, 0});
        }
        timespec pause{};
        if (timeout) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*timeout).count();
            pause.tv_sec = static_cast<time_t>(ns / 1000000000);
            pause.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        if (::ppoll(polled.data(), polled.size(), timeout ? &pause : nullptr, nullptr) < 0 && errno != EINTR)
            break;
        if (polled[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const auto got = ::read(wake_fd_, &count, sizeof count);
        }
        std::size_t next = 1;
        if (listener_ >= 0 && (polled[next++].revents & POLLIN))
            accept_links();
        // Links accepted just now are not in `polled` yet; they are flushed below.
        for (std::size_t i = 0; next + i < polled.size(); ++i) {
            link_t& link = *links_[i];
            if (!(polled[next + i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            std::uint8_t buffer[4096];
            for (;;) {
                const ssize_t n = ::read(link.fd, buffer, sizeof buffer);
                if (n > 0) {
                    bytes_in_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
                    link.read_at = clock_type::now();
                    if (link.answered_at && !link.socket)
                        note_turnaround(link.read_at - *link.answered_at);
                    link.answered_at.reset();
                    link.decoder.feed(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    record_note("the host closed the link");
                    close_link(link, false);
                }
                break;
            }
        }
        for (auto& link : links_) {
            if (link->open() && link->cutting())
                finish_cut(*link);
            else if (link->open())
                flush(*link);
        }
        std::erase_if(links_, [](const auto& link) { return !link->open(); });
    }
    links_.clear();
    std::lock_guard lock(mutex_);
    running_ = false;
    done_cv_.notify_all();
}

void emulator_t::accept_links()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        links_.push_back(std::make_unique<link_t>(*this, fd, -1, true));
        count(connections_);
        const settings_t now = settings();
        // An Ossel gateway announces its own identifier; other gateways the welcome value.
        if (now.welcome && !now.silent)
            queue_frame(*links_.back(),
                        service_message(net::wire::service_announce,
                                        now.gateway.ossel.on ? now.identifier : *now.welcome),
                        clock_type::now(),
                        std::chrono::milliseconds(0),
                        now);
    }
}

void emulator_t::handle_frame(link_t& link, net::packet_t& payload)
{
    count(frames_received_);
    if (link.cutting())
        return;
    record('>', payload);
    if (is_collection_request(payload)) {
        link.collecting = true;
        count(collections_);
    }
    settings_t now;
    bool cut_here = false;
    bool handled = false;
    std::vector<net::packet_t> replies;
    std::string note;
    std::vector<responder_t> responders;
    {
        std::lock_guard lock(mutex_);
        if (!settings_.silent)
            responders = responders_;
    }
    for (const auto& responder : responders) {
        try {
            handled = responder(payload, replies);
        } catch (const std::exception& e) {
            record_note(e.what());
            handled = true;
        }
        if (handled)
            break;
        replies.clear();
    }
    std::optional<std::chrono::milliseconds> rule_delay;
    {
        std::lock_guard lock(mutex_);
        if (settings_.cut_after && --*settings_.cut_after == 0) {
            settings_.cut_after.reset();
            cut_here = true;
        }
        if (!handled && !settings_.silent && settings_.clear_password)
            handled = take_clear_password(payload, settings_.identifier, clear_password_, note);
        if (!handled && !settings_.silent) {
            const auto rule = std::find_if(settings_.rules.begin(), settings_.rules.end(),
                                           [&](const settings_t::rule_t& r) { return rule_matches(r, payload); });
            if (rule != settings_.rules.end()) {
                handled = true;
                replies = rule->replies;
                rule_delay = rule->delay;
                if (rule->times && --*rule->times == 0)
                    settings_.rules.erase(rule);
            }
        }
        if (!handled && !settings_.silent)
            handled = answer_module_version(settings_.module_version, payload, replies);
        if (!handled && !settings_.silent && !settings_.service_version.empty() && payload.size() == 1 &&
            payload[0] == 0x05) {
            net::packet_t reply;
            reply << net::u8_t(0x00) << net::u8_t(0x06);
            for (const char c : settings_.service_version)
                reply.push_back(static_cast<std::uint8_t>(c));
            reply.push_back(0x00);
            replies.push_back(reply);
            handled = true;
        }
        if (!handled && !settings_.silent)
            handled = answer_detection(settings_.detection, payload, replies);
        if (!handled && !settings_.silent)
            handled = tl08_.answer(payload, settings_.identifier, replies, &gateway_.plim_block());
        if (!handled && !settings_.silent)
            handled = answer_bus_nodes(settings_.bus_nodes, payload, replies);
        if (!handled && !settings_.silent)
            handled = plim_tunnel_.answer(
                payload,
                [this](const net::packet_t& request, std::vector<net::packet_t>& answers) {
                    std::string bus_note;
                    gateway_.answer(request, settings_.gateway, settings_.silent, answers, bus_note);
                },
                replies, note);
        if (!handled && settings_.gateway.on)
            handled = gateway_.answer(payload, settings_.gateway, settings_.silent, replies, note, settings_.identifier);
        now = settings_;
    }
    if (!note.empty())
        record_note(note.c_str());
    // On a paced wire the frame is acted on once its last byte has crossed the wire.
    auto acted = clock_type::now();
    if (now.baud != 0) {
        const auto wire = wire_time(net::encode_frame(payload).size(), now.baud);
        wire_ns_.fetch_add(static_cast<std::uint64_t>(wire.count()), std::memory_order_relaxed);
        link.rx_free = std::max(link.rx_free, link.read_at) + wire;
        acted = std::max(acted, std::chrono::time_point_cast<clock_type::duration>(link.rx_free));
    }
    const auto delay = rule_delay.value_or(now.delay);
    const auto due = acted + delay;
    if (!now.silent && !handled) {
        try {
            replies = model_.answer(identity_t{now.identifier}, payload);
        } catch (const std::exception& e) {
            record_note(e.what()); // a handler that cannot answer leaves the device quiet
        }
    }
    for (const auto& reply : replies)
        queue_frame(link, reply, due, std::chrono::round<std::chrono::milliseconds>(delay), now);
    if (cut_here)
        link.out.push_back(pending_t{due, net::packet_t(), 0, true});
}

void emulator_t::queue_frame(link_t& link, const net::packet_t& payload, clock_type::time_point due,
                             std::chrono::milliseconds pause, const settings_t& now)
{
    if (seeded_ != now.seed) {
        random_.seed(now.seed);
        seeded_ = now.seed;
    }
    pending_t pending{due, net::packet_t(), 1, false};
    if (now.garbage)
        append_noise(pending.bytes, random_);
    net::packet_t frame = net::encode_frame(payload);
    if (now.bad_checksum)
        spoil_checksum(frame, payload);
    pending.bytes.append(frame);
    if (now.baud != 0) {
        // Frames leave one after another, each once its bytes have crossed the wire.
        const auto wire = wire_time(pending.bytes.size(), now.baud);
        wire_ns_.fetch_add(static_cast<std::uint64_t>(wire.count()), std::memory_order_relaxed);
        link.tx_free = std::max(link.tx_free, due) + wire;
        pending.due = std::chrono::time_point_cast<clock_type::duration>(link.tx_free);
    }
    if (now.garbage || now.bad_checksum || payload.empty())
        record('=', pending.bytes, pause);
    else
        record('<', payload, pause);
    link.out.push_back(std::move(pending));
}

void emulator_t::run_actions()
{
    std::vector<action_e> actions;
    std::vector<net::packet_t> sends;
    settings_t now;
    {
        std::lock_guard lock(mutex_);
        actions.swap(actions_);
        sends.swap(sends_);
        now = settings_;
    }
    if (actions.empty())
        return;
    std::string error;
    for (const action_e action : actions) {
        if (action == action_e::record)
            error = open_record(now.record);
        if (action == action_e::record_values)
            error = gateway_.open_values(now.gateway.values_file);
        for (auto& link : links_) {
            if (!link->open())
                continue;
            if (action == action_e::cut_now)
                cut_link(*link);
            else if (action == action_e::announce && !link->cutting())
                queue_frame(*link, service_message(net::wire::service_announce, now.identifier), clock_type::now(),
                            std::chrono::milliseconds(0), now);
            else if (action == action_e::service_pin && !link->cutting()) {
                queue_frame(*link, service_pin_message(now.pin_kind, now.pin_code), clock_type::now(),
                            std::chrono::milliseconds(0), now);
                // A host collecting identifiers takes the press as the Plim announcement.
                const auto identifier = now.pin_kind == net::wire::pin_kind_rfid && link->collecting
                                            ? plim_identifier_of(now.pin_code)
                                            : std::nullopt;
                if (identifier)
                    queue_frame(*link, plim_announcement_message(*identifier, now.pin_family), clock_type::now(),
                                std::chrono::milliseconds(0), now);
            }
            else if (action == action_e::send && !link->cutting())
                for (const auto& payload : sends)
                    queue_frame(*link, payload, clock_type::now(), std::chrono::milliseconds(0), now);
        }
    }
    for (auto& link : links_)
        if (link->open() && !link->cutting())
            flush(*link);
    std::erase_if(links_, [](const auto& link) { return !link->open(); });
    std::lock_guard lock(mutex_);
    actions_done_ += actions.size();
    action_error_ = error;
    done_cv_.notify_all();
}

void emulator_t::flush(link_t& link)
{
    const auto now = clock_type::now();
    while (!link.out.empty() && link.out.front().due <= now) {
        pending_t& front = link.out.front();
        if (front.cut) {
            cut_link(link);
            return;
        }
        while (link.written < front.bytes.size()) {
            const std::uint8_t* from = front.bytes.data() + link.written;
            const std::size_t left = front.bytes.size() - link.written;
            const auto began = clock_type::now();
            const ssize_t n = link.socket ? ::send(link.fd, from, left, MSG_NOSIGNAL) : ::write(link.fd, from, left);
            if (n > 0) {
                bytes_out_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
                link.written += static_cast<std::size_t>(n);
                link.last_write = clock_type::now();
                link.answered_at = began;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest when the link can take it
            close_link(link, false);
            return;
        }
        frames_sent_.fetch_add(front.frames, std::memory_order_relaxed);
        link.out.pop_front();
        link.written = 0;
    }
}

void emulator_t::cut_link(link_t& link)
{
    if (link.socket) {
        record_note("the device cuts the link");
        close_link(link, true);
        return;
    }
    link.out.clear();
    link.written = 0;
    if (!link.cutting()) {
        link.cut_by = clock_type::now() + cut_drain_limit;
        record_note("the device cuts the link");
    }
    finish_cut(link);
}

void emulator_t::finish_cut(link_t& link)
{
    const auto now = clock_type::now();
    int unread = 0;
    const bool drained = ::ioctl(link.keeper, FIONREAD, &unread) == 0 && unread == 0
                         && now - link.last_write >= cut_settle;
    if (drained || now >= *link.cut_by)
        close_link(link, true);
}

void emulator_t::close_link(link_t& link, bool cut)
{
    if (!link.open())
        return;
    if (link.socket)
        ::shutdown(link.fd, SHUT_RDWR);
    ::close(link.fd);
    link.fd = -1;
    if (link.keeper >= 0)
        ::close(link.keeper);
    link.keeper = -1;
    link.out.clear();
    if (cut)
        count(cuts_);
}

} // namespace emu

namespace emu {

std::string emulator_t::open_record(const std::string& path)
{
    record_.reset();
    if (path.empty())
        return {};
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!*file)
        return "cannot write the record file " + path + ": " + std::strerror(errno);
    *file << "# An exchange recorded by the device emulator: \">\" the host sent, \"<\" the device.\n";
    record_ = std::move(file);
    return {};
}

void emulator_t::record(char direction, const net::packet_t& bytes, std::chrono::milliseconds pause)
{
    if (!record_)
        return;
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line = direction == '=' ? "<=" : std::string(1, direction);
    for (const std::uint8_t byte : bytes) {
        line += ' ';
        line += digits[byte >> 4];
        line += digits[byte & 15];
    }
    if (pause.count() > 0)
        line += "  @" + std::to_string(pause.count());
    *record_ << line << '\n' << std::flush;
}

void emulator_t::record_note(const char* note)
{
    if (record_)
        *record_ << "# " << note << '\n' << std::flush;
}

} // namespace emu
