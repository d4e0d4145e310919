#include "gateway.hpp"

#include "link/wire.hpp"

#include <boost/crc.hpp>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace emu {

namespace {

using net::wire::selector_tarn;
using net::wire::service_assign;
using net::wire::service_assigned;
constexpr std::uint8_t selector_devices = net::wire::selector_program;
constexpr std::size_t assign_size = net::wire::assign_message_size;

// Tarn bus bytes.
constexpr std::uint8_t tarn_broadcast = 0xFF;
constexpr std::uint8_t tarn_select = 0xFE;
constexpr std::uint8_t tarn_device_itself = 127;
constexpr std::uint8_t tarn_stop_code = 5;
constexpr std::uint8_t tarn_legacy_code = 17; // FF 00 00 11 00: plants with old units
constexpr std::uint8_t tarn_start_code = 28;
constexpr std::uint8_t tarn_end_code = 24;
constexpr std::uint8_t tarn_ack_code = 25;
// The data packet that closes a job: value 0, the device itself, code 11.
constexpr std::uint8_t tarn_job_end[] = {0x00, 0x00, tarn_device_itself, 11};
constexpr std::size_t tarn_command_size = 5;
constexpr std::size_t tarn_select_size = 5;
constexpr std::size_t tarn_chunk_packets = 8;
constexpr std::size_t tarn_packet_size = 4;

// Item form: id (16 bits), length (8 bits), bytes.
constexpr std::size_t item_header = 3;

// User records and the user list requests.
using net::wire::user_list_next;
using net::wire::user_list_start;
constexpr std::uint16_t user_add_tag = net::wire::user_add_record;
constexpr std::uint16_t user_keep_tag = net::wire::user_keep_record;
constexpr std::uint16_t user_remove_tag = net::wire::user_remove_record;
constexpr std::uint8_t user_flag_rfid = 0x01;
constexpr std::uint8_t user_flags_always = 0x08;
constexpr std::uint8_t user_flag_key = 0x10;
constexpr std::size_t user_code_bytes = 8;
constexpr std::size_t user_name_bytes = 23;

std::string hex_bytes(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string hex_identifier(std::uint32_t identifier)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", identifier);
    return text;
}

std::uint32_t le32_at(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

std::uint16_t crc16_xmodem(const std::uint8_t* bytes, std::size_t count) noexcept
{
    // Boost's crc_xmodem_type is a reflected variant; crc_xmodem_t has the XMODEM parameters.
    boost::crc_xmodem_t crc;
    crc.process_bytes(bytes, count);
    return static_cast<std::uint16_t>(crc.checksum());
}

bool gateway_t::answer(const net::packet_t& request, gateway_settings_t& settings, bool& silent,
                       std::vector<net::packet_t>& replies, std::string& note, std::uint32_t identifier)
{
    if (request.empty())
        return false;
    if (request[0] == selector_devices)
        ++counters_.programming_frames;
    if (silent)
        return true;
    switch (request[0]) {
    case net::wire::selector_service:
        return answer_assignment(request, replies);
    case selector_devices:
        if (const auto bus = answer_plim_bus(settings.plim_panel, identifier, request.data() + 1, request.size() - 1)) {
            if (!bus->line.empty())
                write_line(bus->line);
            if (!bus->reply.empty()) {
                replies.emplace_back(request.data(), 1u);
                replies.back().append_bytes(bus->reply.data(), static_cast<std::uint32_t>(bus->reply.size()));
            }
            return true;
        }
        if (settings.silent_after) {
            if (*settings.silent_after == 0) {
                settings.silent_after.reset();
                silent = true;
                note = "the device goes silent";
                return true;
            }
            --*settings.silent_after;
        }
        return answer_device(request, settings, replies, note);
    case selector_tarn:
        answer_tarn(request, settings, replies, note);
        return true;
    default:
        return false;
    }
}

bool gateway_t::answer_assignment(const net::packet_t& request, std::vector<net::packet_t>& replies)
{
    if (request.size() != assign_size || request[1] != service_assign)
        return false;
    net::packet_t confirmation(request);
    confirmation[1] = service_assigned;
    replies.push_back(confirmation);
    ++counters_.assignments;
    const std::uint8_t* p = request.data() + 2;
    write_line("assign " + hex_identifier(le32_at(p)) + " " + std::to_string(p[4] | (p[5] << 8)));
    return true;
}

bool gateway_t::answer_device(const net::packet_t& request, gateway_settings_t& settings,
                              std::vector<net::packet_t>& replies, std::string& note)
{
    if (request.size() < 3) {
        note = "a programming frame without a device address";
        return true;
    }
    const unsigned address = request[1] | (request[2] << 8);
    if (settings.silent_device == address)
        return true;
    const bool block = plim_block_.is_at(static_cast<std::uint16_t>(address));
    if (block && plim_block_.silent())
        return true;
    if (block && request.size() == 6 && request[5] == 0) {
        if (auto reply = plim_block_.answer_request(static_cast<std::uint16_t>(request[3] | (request[4] << 8)))) {
            ++counters_.readback_requests;
            replies.emplace_back(request.data(), 3u);
            replies.back().append_bytes(reply->data(), static_cast<std::uint32_t>(reply->size()));
            return true;
        }
    }
    if (auto io = answer_io_module(settings.io_modules, static_cast<std::uint16_t>(address), request.data() + 3,
                                   request.size() - 3)) {
        write_line(io->line);
        if (io->reply) {
            replies.emplace_back(request.data(), 3u);
            replies.back().append_bytes(io->reply->data(), static_cast<std::uint32_t>(io->reply->size()));
        }
        return true;
    }
    if (answer_factory_default(request, settings, replies))
        return true;
    if (answer_user_list(request, settings, replies, note) || answer_plim_readback(request, settings, replies))
        return true;
    // The whole packet must be items, or the device takes none of it.
    std::vector<std::string> lines;
    std::size_t at = 3;
    while (at < request.size()) {
        if (request.size() - at < item_header || request.size() - at - item_header < request[at + 2]) {
            note = "a programming frame whose last item is cut short";
            return true;
        }
        const unsigned id = request[at] | (request[at + 1] << 8);
        const std::size_t length = request[at + 2];
        std::string line = "item ";
        line += std::to_string(address);
        line += ' ';
        line += std::to_string(id);
        if (length > 0) {
            line += ' ';
            line += hex_bytes(request.data() + at + item_header, length);
        }
        lines.push_back(std::move(line));
        at += item_header + length;
    }
    ossel_answer_t ossel;
    if (settings.ossel.on) {
        ossel = answer_ossel(settings.ossel, static_cast<std::uint16_t>(address), request.data() + 3, request.size() - 3);
        for (const auto& line : ossel.lines)
            write_line(line);
        if (ossel.question || !ossel.answered) {
            if (ossel.answered) {
                replies.emplace_back(request.data(), 3u);
                replies.back().append_bytes(ossel.items.data(), static_cast<std::uint32_t>(ossel.items.size()));
            }
            return true;
        }
    }
    const plim_panel_answer_t panel =
        answer_plim_panel(settings.plim_panel, static_cast<std::uint16_t>(address), request.data() + 3, request.size() - 3);
    if (panel.mine) {
        write_line(panel.line);
        if (!panel.answered)
            return true;
    }
    for (at = 3; at < request.size(); at += item_header + request[at + 2])
        take_user_item(static_cast<std::uint16_t>(request[at] | (request[at + 1] << 8)), request.data() + at + item_header,
                       request[at + 2], settings);
    for (const auto& line : lines)
        write_line(line);
    counters_.items += lines.size();
    replies.emplace_back(request.data(), 3u); // selector and address: an empty item list
    if (block) {
        const auto items = plim_block_.take_items(request.data() + 3, request.size() - 3);
        replies.back().append_bytes(items.data(), static_cast<std::uint32_t>(items.size()));
    }
    if (!panel.reply_items.empty())
        replies.back().append_bytes(panel.reply_items.data(), static_cast<std::uint32_t>(panel.reply_items.size()));
    if (!ossel.items.empty())
        replies.back().append_bytes(ossel.items.data(), static_cast<std::uint32_t>(ossel.items.size()));
    return true;
}

bool gateway_t::answer_factory_default(const net::packet_t& request, const gateway_settings_t& settings,
                                       std::vector<net::packet_t>& replies)
{
    constexpr std::size_t command_size = 3 + 6; // selector, address, command, argument
    constexpr unsigned reset_command = 19;
    if (settings.factory_default == gateway_settings_t::factory_e::off || request.size() != command_size)
        return false;
    const unsigned address = request[1] | (request[2] << 8);
    const unsigned command = request[3] | (request[4] << 8);
    const std::uint32_t argument = request[5] | (request[6] << 8) | (request[7] << 16)
                                   | (static_cast<std::uint32_t>(request[8]) << 24);
    ++counters_.factory_commands;
    write_line("command " + std::to_string(address) + ' ' + std::to_string(command) + ' ' + std::to_string(argument));
    if (command == reset_command && settings.factory_default == gateway_settings_t::factory_e::on)
        replies.emplace_back(request.data(), 3u);
    return true;
}

void gateway_t::answer_tarn(const net::packet_t& request, gateway_settings_t& settings,
                            std::vector<net::packet_t>& replies, std::string& note)
{
    const std::uint8_t* bus = request.data() + 1;
    const std::size_t size = request.size() - 1;
    const auto reply_bytes = [&](const std::uint8_t* bytes, std::size_t count) {
        net::packet_t out;
        out.push_back(selector_tarn);
        out.append_bytes(bytes, static_cast<std::uint32_t>(count));
        replies.push_back(std::move(out));
    };
    const auto reply = [&](std::initializer_list<std::uint8_t> bytes) { reply_bytes(bytes.begin(), bytes.size()); };
    if (size == tarn_select_size && bus[0] == tarn_select) {
        const std::uint32_t identifier = (static_cast<std::uint32_t>(bus[1]) << 24) | (bus[2] << 16) | (bus[3] << 8) | bus[4];
        bool present = settings.tarn == gateway_settings_t::tarn_e::any
                       || (settings.tarn == gateway_settings_t::tarn_e::one && settings.tarn_identifier == identifier);
        if (present && settings.tarn_silent_after) {
            if (*settings.tarn_silent_after == 0) {
                settings.tarn = gateway_settings_t::tarn_e::none; // silent from now on
                settings.tarn_silent_after.reset();
                present = false;
            } else {
                --*settings.tarn_silent_after;
            }
        }
        receiving_ = false;
        chunk_.clear();
        selected_.reset();
        block_selected_ = false;
        receiver_selected_ = false;
        if (const auto answer = tarn_receivers_.select(settings.tarn_receivers, identifier)) {
            selected_ = identifier;
            receiver_selected_ = true;
            tarn_panel_.selected(tarn_panel_t::clock_t::now());
            reply_bytes(answer->data(), answer->size());
            return;
        }
        if (const auto answer = tarn_block_.select(settings.tarn_block, identifier)) {
            selected_ = identifier;
            block_selected_ = true;
            tarn_panel_.selected(tarn_panel_t::clock_t::now());
            reply_bytes(answer->data(), answer->size());
            return;
        }
        if (!present)
            return;
        selected_ = identifier;
        tarn_panel_.selected(tarn_panel_t::clock_t::now());
        reply({tarn_broadcast, static_cast<std::uint8_t>(identifier >> 8), static_cast<std::uint8_t>(identifier),
               tarn_stop_code, settings.tarn_status});
        return;
    }
    if (size != tarn_command_size || bus[0] != tarn_broadcast) {
        note = "a Tarn bus frame of no known form";
        return;
    }
    const std::uint8_t sub = bus[3];
    const std::uint8_t code = bus[4];
    // Broadcasts carry their code in the fourth byte: FF 00 00 code 00.
    if (bus[1] == 0 && bus[2] == 0 && bus[3] == tarn_stop_code && bus[4] == 0) {
        // A receiver's block ends with its job: the stop broadcast after it.
        if (selected_ && receiver_selected_ && receiving_)
            write_line(tarn_receivers_.job_ended(settings.tarn_receivers, *selected_));
        if (selected_ && receiver_selected_)
            for (const auto& line : tarn_receivers_.closed(*selected_))
                write_line(line);
        if (selected_)
            write_line(tarn_panel_.closed(*selected_));
        selected_.reset();
        block_selected_ = false;
        receiver_selected_ = false;
        receiving_ = false;
        chunk_.clear();
        return;
    }
    if (bus[1] == 0 && bus[2] == 0 && bus[3] == tarn_legacy_code && bus[4] == 0)
        return; // the old units' flag, also between the chunks of a job: nothing to take
    if (!selected_)
        return; // a broadcast or data for nobody: the bus stays quiet
    if (!receiving_) {
        std::vector<std::uint8_t> answer;
        std::string line;
        if (sub == tarn_device_itself && code == tarn_start_code) {
            receiving_ = true;
            chunk_.clear();
            write_line(tarn_panel_.job_started(*selected_));
        } else if (receiver_selected_) {
            write_line(tarn_panel_.command(*selected_, bus, tarn_panel_t::clock_t::now()));
            std::vector<tarn_receivers_t::bytes5_t> answers;
            std::vector<std::string> receiver_lines;
            tarn_receivers_.command(settings.tarn_receivers, *selected_, bus, answers, receiver_lines);
            for (const auto& line_of_receiver : receiver_lines)
                write_line(line_of_receiver);
            for (const auto& answer_bytes : answers)
                reply_bytes(answer_bytes.data(), answer_bytes.size());
        } else if (block_selected_ && tarn_block_.command(settings.tarn_block, bus, answer, line)) {
            write_line(line);
            for (std::uint32_t i = 0; !answer.empty() && i < settings.tarn_block.repeat; ++i)
                reply_bytes(answer.data(), answer.size());
        } else {
            write_line(tarn_panel_.command(*selected_, bus, tarn_panel_t::clock_t::now()));
        }
        return;
    }
    const bool ends_chunk =
        chunk_.size() == tarn_chunk_packets * tarn_packet_size || (sub == tarn_device_itself && code == tarn_end_code);
    if (!ends_chunk) {
        chunk_.insert(chunk_.end(), bus + 1, bus + 1 + tarn_packet_size);
        return;
    }
    const std::uint16_t expected = crc16_xmodem(chunk_.data(), chunk_.size());
    const std::uint16_t got = static_cast<std::uint16_t>((bus[1] << 8) | bus[2]);
    bool accepted = !chunk_.empty() && got == expected && code == tarn_end_code && sub == tarn_device_itself;
    if (accepted && settings.tarn_refuse > 0) {
        --settings.tarn_refuse;
        accepted = false;
    }
    if (accepted) {
        for (std::size_t at = 0; at < chunk_.size(); at += tarn_packet_size)
            write_line("tarn " + hex_identifier(*selected_) + " " + hex_bytes(chunk_.data() + at, tarn_packet_size));
        if (block_selected_)
            for (std::size_t at = 0; at < chunk_.size(); at += tarn_packet_size)
                write_line(tarn_block_t::word_line(*selected_, chunk_.data() + at));
        if (receiver_selected_)
            for (std::size_t at = 0; at < chunk_.size(); at += tarn_packet_size)
                tarn_receivers_.data_packet(*selected_, chunk_.data() + at);
        ++counters_.chunks_accepted;
        // The job is over: what follows are parameter commands again, or the next job.
        if (std::equal(std::end(chunk_) - tarn_packet_size, std::end(chunk_), std::begin(tarn_job_end))) {
            receiving_ = false;
            if (receiver_selected_)
                write_line(tarn_receivers_.job_ended(settings.tarn_receivers, *selected_));
        }
    } else {
        ++counters_.chunks_refused;
    }
    chunk_.clear();
    reply({tarn_broadcast, static_cast<std::uint8_t>(settings.tarn_password_fail ? 1 : 0),
           static_cast<std::uint8_t>(accepted ? 1 : 0), tarn_device_itself, tarn_ack_code});
}

std::vector<std::uint8_t> make_user_record(std::uint32_t key, std::uint32_t group, const std::string& name,
                                           const std::string& rfid_hex)
{
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(user_flags_always | user_flag_key | (rfid_hex.empty() ? 0 : user_flag_rfid)));
    if (!rfid_hex.empty()) {
        for (std::size_t i = 0; i < user_code_bytes; ++i)
            out.push_back(2 * i + 1 < rfid_hex.size()
                              ? static_cast<std::uint8_t>(std::stoul(rfid_hex.substr(2 * i, 2), nullptr, 16))
                              : 0);
    }
    for (std::uint32_t value : {key, group})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    // Whole UTF-8 characters only.
    std::size_t cut = std::min(name.size(), user_name_bytes);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(cut));
    return out;
}

std::uint32_t user_record_key(const std::vector<std::uint8_t>& payload)
{
    if (payload.empty() || !(payload[0] & user_flag_key))
        return 0;
    std::size_t at = 1;
    for (std::uint8_t code : {0x01, 0x02, 0x04})
        if (payload[0] & code)
            at += user_code_bytes;
    return payload.size() >= at + 4 ? le32_at(payload.data() + at) : 0;
}

bool gateway_t::answer_user_list(const net::packet_t& request, gateway_settings_t& settings,
                                 std::vector<net::packet_t>& replies, std::string& note)
{
    // [selector, address (2), code (2), 0]
    if (request.size() != 6 || request[5] != 0)
        return false;
    const unsigned code = request[3] | (request[4] << 8);
    if (code != user_list_start && code != user_list_next)
        return false;
    ++counters_.user_list_requests;
    net::packet_t reply(request.data(), 3u);
    if (code == user_list_start) {
        users_cursor_ = 0;
        replies.push_back(reply);
        return true;
    }
    for (std::uint32_t n = 0; n < settings.users_per_part && users_cursor_ < settings.users.size(); ++n) {
        if (settings.users_silent_after) {
            if (*settings.users_silent_after == 0) {
                note = "the user list goes silent";
                return true;
            }
            --*settings.users_silent_after;
        }
        const auto& payload = settings.users[users_cursor_++];
        reply.push_back(static_cast<std::uint8_t>(user_add_tag));
        reply.push_back(static_cast<std::uint8_t>(user_add_tag >> 8));
        reply.push_back(static_cast<std::uint8_t>(payload.size()));
        reply.append_bytes(payload.data(), static_cast<std::uint32_t>(payload.size()));
    }
    replies.push_back(reply);
    return true;
}

bool gateway_t::answer_plim_readback(const net::packet_t& request, const gateway_settings_t& settings,
                                     std::vector<net::packet_t>& replies)
{
    // [selector, address (2), code (2), 0]
    if (request.size() != 6 || request[5] != 0)
        return false;
    const unsigned code = request[3] | (request[4] << 8);
    if (code != net::wire::plim_read_door_time && code != net::wire::plim_list_start && code != net::wire::plim_list_next)
        return false;
    ++counters_.readback_requests;
    net::packet_t reply(request.data(), 5u); // selector, address, the code
    if (code == net::wire::plim_read_door_time) {
        reply << net::u8_t(2) << net::le16_t(settings.plim_door_time);
    } else if (code == net::wire::plim_list_start) {
        plim_cursor_ = 0;
        reply << net::u8_t(0);
    } else {
        if (plim_cursor_ >= settings.plim_records.size())
            return true; // the list has ended: no answer
        const auto& record = settings.plim_records[plim_cursor_++];
        reply << net::u8_t(6) << net::le32_t(record.first) << net::le16_t(record.second);
    }
    replies.push_back(std::move(reply));
    return true;
}

void gateway_t::take_user_item(std::uint16_t id, const std::uint8_t* bytes, std::size_t length,
                               gateway_settings_t& settings)
{
    auto& users = settings.users;
    if (id == user_remove_tag && length == 4) {
        const std::uint32_t key = le32_at(bytes);
        std::erase_if(users, [key](const auto& payload) { return user_record_key(payload) == key; });
    } else if (id == user_add_tag || id == user_keep_tag) {
        std::vector<std::uint8_t> payload(bytes, bytes + length);
        const std::uint32_t key = user_record_key(payload);
        const auto held = std::find_if(users.begin(), users.end(),
                                       [key](const auto& p) { return user_record_key(p) == key; });
        if (held != users.end())
            *held = std::move(payload);
        else if (id == user_add_tag)
            users.push_back(std::move(payload));
    }
}

std::string gateway_t::open_values(const std::string& path)
{
    values_.reset();
    if (path.empty())
        return {};
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!*file)
        return "cannot write the values file " + path + ": " + std::strerror(errno);
    *file << "# Values taken by the devices behind the emulated gateway.\n" << std::flush;
    values_ = std::move(file);
    return {};
}

void gateway_t::write_line(const std::string& line)
{
    if (values_)
        *values_ << line << '\n' << std::flush;
}

} // namespace emu
