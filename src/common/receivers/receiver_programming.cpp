// Programming of the receivers, the switchboard, the distributors and the oqf-wze device
// (receiver_programming.hpp).
#include "receivers/receiver_programming.hpp"

#include "aspects/link_choosers.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "link/packet_istream.hpp"
#include "panel_catalogue/support_ops.hpp"
#include "programming/reply_check.hpp"
#include "programming/reply_queue.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"
#include "receivers/call_collection.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"
#include "receivers/switchboard_file.hpp"
#include "shell/options.hpp"

#include <algorithm>

namespace plant {

namespace {

constexpr std::size_t receiver_record_words = 7;
constexpr std::size_t receiver_short_record_words = 6;
constexpr std::uint32_t receiver_forward_bits = 0x0FFFF000;
constexpr std::uint16_t receiver_flag_porter = 1;
constexpr std::uint16_t receiver_flag_master = 2;
constexpr std::uint16_t receiver_flag_latch = 4;
constexpr std::uint16_t receiver_flag_no_party = 8;
constexpr std::uint8_t receiver_block_subaddr = 125;
constexpr std::uint8_t receiver_announce_code = 0x39;
constexpr std::uint8_t oqf_address_code = 0x0B;
constexpr std::uint8_t receiver_times_code = 9;
constexpr std::uint8_t oqf_door_code = 8;
constexpr int receiver_ring_setting = 7;
constexpr int receiver_ring_default = 15;
constexpr int receiver_talk_setting = 8;
constexpr int receiver_talk_default = 60;
constexpr int receiver_block_retries = 4;
constexpr std::uint32_t receiver_max_block = 0xFFFF;

const call_record_t receiver_reset_record{0xFFFF, 0xFFFF, 0xFFFF, 1, 0xFFFF, 0, 0};

bool same_record(const call_record_t& read, const call_record_t& expected)
{
    return call_record_equal(std::vector<std::uint16_t>(read.begin(), read.end()),
                             std::vector<std::uint16_t>(expected.begin(), expected.end()));
}

void write_record(net::programming_helper_t& helper, const call_record_t& words, const std::wstring& identifier,
                  std::uint8_t command, bool keep_open, std::size_t count)
{
    helper.wait(receiver_before_record_ms);
    open_receiver(helper, identifier);
    for (std::size_t i = 0; i < count; ++i)
        send_receiver_packet(helper, words[i], command, static_cast<std::uint8_t>(i));
    if (!keep_open)
        send_receiver_close(helper);
}

call_record_t read_record(net::programming_helper_t& helper, const std::wstring& identifier, std::uint8_t command,
                          bool already_open, std::uint16_t address, bool close, std::size_t count)
{
    call_record_t record{};
    if (!already_open)
        address = open_receiver(helper, identifier);
    send_receiver_packet(helper, address, command, 0);
    for (std::size_t i = 0; i < count; ++i) {
        net::packet_t reply;
        if (!helper.wait_reply(reply, receiver_reply_timeout_ms))
            throw net::timeout_exception_t();
        net::packet_istream_t in(reply);
        net::expect_byte(in, net::tarn::broadcast);
        std::uint16_t value = 0;
        in >> value;
        in.read_u8(); // not used
        const std::uint8_t index = in.read_u8();
        if (index < record.size())
            record[index] = value;
    }
    helper.wait(receiver_after_read_ms);
    if (close) {
        send_receiver_close(helper);
        helper.wait(receiver_after_read_ms);
    }
    return record;
}

// The ring and conversation times of the device's block as one word.
std::uint16_t receiver_times_word(const doc::document_t& document, vertex_handle_t vertex)
{
    const auto ring = inherited_int_property(document, vertex, receiver_ring_setting, receiver_ring_default);
    const auto talk = inherited_int_property(document, vertex, receiver_talk_setting, receiver_talk_default);
    return static_cast<std::uint16_t>(((ring & 0xFF) << 8) | (talk & 0xFF));
}

// The record of a call-programming receiver: the extended form for the latch models (no
// latch in a Plim document), the basic form for the others.
call_record_t callprog_record(const node_receiver_callprog_t& node, const plant_t& plant, vertex_handle_t vertex,
                              const doc::document_t& document, std::uint16_t intercom, bool porter, bool master)
{
    if (doc::type_has(get_vertex_type_key(plant, vertex), doc::capability_e::latch_receiver))
        return make_call_record_ext(plant, vertex, node.get_address(), node.address_latch_,
                                    offers_plim_blocks(document) ? false : node.latch_enabled_, node.party_mode_,
                                    intercom, porter, master);
    return make_call_record(plant, vertex, node.get_address(), intercom, porter, master);
}

// Write, then check, of a record with the callprog commands (26 / 25) and a closing device.
bool program_callprog_record(net::programming_helper_t& helper, node_receiver_simple_t& node, vertex_handle_t vertex,
                             const call_record_t& record)
{
    const auto options = helper.get_link_settings();
    const std::wstring key = get_vertex_type_key(helper.get_plant(), vertex);
    const bool short_form = doc::type_has(key, doc::capability_e::short_call_record);
    const std::wstring identifier = node.get_identifier();
    if (options.program_) {
        if (short_form)
            write_call_record_short(helper, record, identifier, callprog_write_command, false);
        else
            write_call_record(helper, record, identifier, callprog_write_command, false);
    }
    if (!options.verify_)
        return true;
    if (doc::type_has(key, doc::capability_e::address_checked_record))
        return node.program_address(helper, false, 0) == record[0];
    const call_record_t read = short_form
                                   ? read_call_record_short(helper, identifier, callprog_read_command, false, 0, true)
                                   : read_call_record(helper, identifier, callprog_read_command, false, 0, true);
    return same_record(read, record);
}

// Write, then check, of an intercom-family record: the device stays open between the two
// when both are asked, and after them unless `closing`.
bool program_intercom_record(net::programming_helper_t& helper, const std::wstring& identifier,
                             const call_record_t& record, bool closing)
{
    const auto options = helper.get_link_settings();
    if (options.program_)
        write_call_record(helper, record, identifier, intercom_write_command, options.verify_ || !closing);
    if (!options.verify_)
        return true;
    const call_record_t read = read_call_record(helper, identifier, intercom_read_command, options.program_ != 0,
                                                record[0], closing);
    return same_record(read, record);
}

} // namespace

void send_receiver_packet(net::programming_helper_t& helper, std::uint16_t value, std::uint8_t command,
                          std::uint8_t argument)
{
    auto out = helper.make_packet_out(receiver_packet_pause_ms);
    out << net::u8_t(net::tarn::broadcast) << net::be16_t(value) << net::u8_t(command) << net::u8_t(argument);
    out.flush();
}

void send_receiver_close(net::programming_helper_t& helper)
{
    send_receiver_packet(helper, 0, receiver_close_command, 0);
}

std::uint16_t open_receiver(net::programming_helper_t& helper, const std::wstring& identifier)
{
    return net::tarn_open_device(helper, parse_unsigned(identifier, 16), opt::tarn_delay.get() * 1000u).value;
}

std::wstring get_vertex_type_key(const plant_t& plant, vertex_handle_t vertex)
{
    return get_type_key(plant, vertex);
}

call_record_t make_call_record(const plant_t& plant, vertex_handle_t vertex, std::uint32_t address,
                               std::uint16_t intercom, bool porter, bool master)
{
    call_record_t record{};
    record[0] = static_cast<std::uint16_t>(address);
    const pad_links_t calls(plant, vertex, calls_e);
    record[1] = static_cast<std::uint16_t>(get_vertex_address(plant, calls.at(0)));
    record[2] = static_cast<std::uint16_t>(get_vertex_address(plant, calls.at(1)));
    record[3] = intercom;
    const pad_links_t forward(plant, vertex, callprog_e);
    record[4] = static_cast<std::uint16_t>(get_vertex_address(plant, forward.at(0)));
    if (record[4] != 0 && (address & receiver_forward_bits) != 0)
        record[4] = is_serverless(plant) ? call_forward_code(address) : 0;
    record[5] = static_cast<std::uint16_t>((porter ? receiver_flag_porter : 0) | (master ? receiver_flag_master : 0));
    return record;
}

call_record_t make_call_record_ext(const plant_t& plant, vertex_handle_t vertex, std::uint32_t address,
                                   std::uint32_t latch_address, bool latch, bool party_mode, std::uint16_t intercom,
                                   bool porter, bool master)
{
    call_record_t record = make_call_record(plant, vertex, address, intercom, porter, master);
    if (latch) {
        record[5] |= receiver_flag_latch;
        record[6] = static_cast<std::uint16_t>(latch_address);
    }
    if (!party_mode)
        record[5] |= receiver_flag_no_party;
    return record;
}

void write_call_record(net::programming_helper_t& helper, const call_record_t& words, const std::wstring& identifier,
                       std::uint8_t command, bool keep_open)
{
    write_record(helper, words, identifier, command, keep_open, receiver_record_words);
}

void write_call_record_short(net::programming_helper_t& helper, const call_record_t& words,
                             const std::wstring& identifier, std::uint8_t command, bool keep_open)
{
    write_record(helper, words, identifier, command, keep_open, receiver_short_record_words);
}

call_record_t read_call_record(net::programming_helper_t& helper, const std::wstring& identifier,
                               std::uint8_t command, bool already_open, std::uint16_t address, bool close)
{
    return read_record(helper, identifier, command, already_open, address, close, receiver_record_words);
}

call_record_t read_call_record_short(net::programming_helper_t& helper, const std::wstring& identifier,
                                     std::uint8_t command, bool already_open, std::uint16_t address, bool close)
{
    return read_record(helper, identifier, command, already_open, address, close, receiver_short_record_words);
}

bool plant_has_porter(const plant_t& plant)
{
    return find_vertex_by_type_name(plant, L"porter_sip") || find_vertex_by_type_name(plant, L"porter-tarn");
}

// ---- receivers -------------------------------------------------------------------------------

std::uint16_t node_receiver_simple_t::program_address(net::programming_helper_t& helper, bool write,
                                                      std::uint32_t new_address)
{
    const std::uint16_t reported = open_receiver(helper, get_identifier());
    if (write) {
        send_receiver_packet(helper, reported, receiver_current_address_command, 0);
        send_receiver_packet(helper, static_cast<std::uint16_t>(new_address), receiver_new_address_command, 0);
    }
    send_receiver_close(helper);
    return reported;
}

bool node_receiver_simple_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const auto options = helper.get_link_settings();
    if (options.program_)
        program_address(helper, true, get_address());
    if (!options.verify_)
        return true;
    return program_address(helper, false, 0) == static_cast<std::uint16_t>(get_address());
}

bool node_receiver_simple_t::run_session_sequence(net::programming_helper_t& helper)
{
    program_address(helper, true, get_address());
    return true;
}

bool node_receiver_ct_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    return program_callprog_record(helper, *this, vertex, make_call_record(plant, vertex, get_address(), 0, false, false));
}

bool node_receiver_ct_t::run_session_sequence(net::programming_helper_t& helper)
{
    write_call_record(helper, receiver_reset_record, get_identifier(), callprog_write_command, false);
    return true;
}

bool node_receiver_callprog_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const call_record_t record =
        callprog_record(*this, helper.get_plant(), vertex, helper.get_document(), 0, false, false);
    return program_callprog_record(helper, *this, vertex, record);
}

bool node_receiver_callprog_t::run_session_sequence(net::programming_helper_t& helper)
{
    write_call_record(helper, receiver_reset_record, get_identifier(), callprog_write_command, false);
    return true;
}

bool node_receiver_intercom_t::program_calls(net::programming_helper_t& helper, vertex_handle_t vertex, bool closing)
{
    const call_record_t record = callprog_record(*this, helper.get_plant(), vertex, helper.get_document(),
                                                 static_cast<std::uint16_t>(intercom_ + 1), false, false);
    return program_intercom_record(helper, get_identifier(), record, closing);
}

bool node_receiver_intercom_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_calls(helper, vertex, true);
}

bool node_receiver_intercom_t::run_session_sequence(net::programming_helper_t& helper)
{
    write_call_record(helper, receiver_reset_record, get_identifier(), intercom_write_command, false);
    return true;
}

bool node_receiver_interc_labels_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    const bool answer = program_calls(helper, vertex, false);
    // Nothing is written to a device in a run that does not program.
    if (!answer || !send_names_ || !helper.get_link_settings().program_)
        return answer;
    net::packet_t names;
    make_label_list(helper.get_plant(), vertex, names);
    net::send_tarn_block(helper, names, false, receiver_names_pause_ms);
    send_receiver_close(helper);
    helper.wait(receiver_after_read_ms);
    return answer;
}

bool node_receiver_halvex_fenn_t::program_calls(net::programming_helper_t& helper, vertex_handle_t vertex,
                                                bool closing)
{
    const plant_t& plant = helper.get_plant();
    const call_record_t record = make_call_record(plant, vertex, get_address(), static_cast<std::uint16_t>(intercom_ + 1),
                                                  plant_has_porter(plant), is_master());
    return program_intercom_record(helper, get_identifier(), record, closing);
}

bool node_receiver_halvex_fenn_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_calls(helper, vertex, true);
}

bool node_receiver_halvex_fenn_t::run_session_sequence(net::programming_helper_t& helper)
{
    write_call_record(helper, receiver_reset_record, get_identifier(), intercom_write_command, false);
    return true;
}

bool node_receiver_vosk_wifi_t::program_calls(net::programming_helper_t& helper, vertex_handle_t vertex, bool closing)
{
    const plant_t& plant = helper.get_plant();
    const call_record_t record = callprog_record(*this, plant, vertex, helper.get_document(),
                                                 static_cast<std::uint16_t>(intercom_ + 1), plant_has_porter(plant), false);
    return program_intercom_record(helper, get_identifier(), record, closing);
}

bool node_receiver_vosk_wifi_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_calls(helper, vertex, true);
}

bool node_receiver_vosk_wifi_t::run_session_sequence(net::programming_helper_t& helper)
{
    write_call_record(helper, receiver_reset_record, get_identifier(), intercom_write_command, false);
    return true;
}

// ---- oqf-wze, switchboard, distributors --------------------------------------------------------

bool node_oqf_wze_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    // Nothing is read back; a run that does not program writes nothing.
    if (!helper.get_link_settings().program_)
        return true;
    open_receiver(helper, get_identifier());
    send_receiver_packet(helper, static_cast<std::uint16_t>(get_address()), receiver_device_command, oqf_address_code);
    send_receiver_packet(helper, receiver_times_word(helper.get_document(), vertex), receiver_device_command,
                         receiver_times_code);
    send_receiver_packet(helper, static_cast<std::uint16_t>(door_open_time_), receiver_device_command, oqf_door_code);
    send_receiver_close(helper);
    return true;
}

bool node_drassa_sb_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    // Nothing is read back; a run that does not program writes nothing.
    if (!helper.get_link_settings().program_)
        return true;
    net::packet_t data;
    make_drassa_sb_data(*this, helper.get_plant(), vertex, data);
    const std::uint32_t plain_size = data.size();
    // Compressed before the device is opened: a failure sends nothing.
    compress_packet(data, true);
    if (data.size() > receiver_max_block)
        throw doc::document_exception_simple_t(
            (format_t(translate(L"Switchboard data too large (%1 bytes)")) % data.size()).str());
    open_receiver(helper, get_identifier());
    debug_trace(L"Started drassa_sb programming...");
    send_receiver_packet(helper, static_cast<std::uint16_t>(get_address()), intercom_write_command, 0);
    send_receiver_packet(helper, receiver_times_word(helper.get_document(), vertex), receiver_device_command,
                         receiver_times_code);
    debug_trace((L"Uncompressed buffer size = " + std::to_wstring(plain_size)).c_str());
    net::send_tarn_block(helper, data, false, 0);
    send_receiver_close(helper);
    return true;
}

void node_nuvel_t::sort_unique(std::vector<std::uint32_t>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

void node_nuvel_t::send_address_list(net::programming_helper_t& helper, const std::vector<std::uint32_t>& values,
                                     std::uint8_t argument)
{
    for (const std::uint32_t value : values)
        send_receiver_packet(helper, static_cast<std::uint16_t>(value), nuvel_list_command, argument);
}

void node_nuvel_t::send_unit_lists(net::programming_helper_t& helper, const std::vector<std::uint32_t>& addresses,
                                   const std::vector<std::uint32_t>& numbers)
{
    open_receiver(helper, get_identifier());
    send_address_list(helper, addresses, 0);
    send_address_list(helper, numbers, 1);
    send_receiver_close(helper);
}

bool node_nuvel_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    std::vector<std::uint32_t> addresses;
    std::vector<std::uint32_t> numbers;
    collect_intercom_units(helper.get_plant(), vertex, addresses, numbers);
    sort_unique(addresses);
    sort_unique(numbers);
    if (helper.get_link_settings().program_)
        send_unit_lists(helper, addresses, numbers);
    return true;
}

} // namespace plant

namespace net {

void send_tarn_block(programming_helper_t& helper, packet_t& packet, bool compress, std::uint32_t pause_ms)
{
    plant::compress_packet(packet, compress);
    const std::uint32_t count = packet.size();
    if (count > plant::receiver_max_block)
        throw doc::document_exception_simple_t(
            (format_t(translate(L"Switchboard data too large (%1 bytes)")) % count).str());
    plant::send_receiver_packet(helper, static_cast<std::uint16_t>(count), plant::receiver_device_command,
                                plant::receiver_announce_code);
    if (pause_ms > 0)
        helper.wait(pause_ms);
    std::vector<std::uint8_t> bytes(packet.data(), packet.data() + count);
    while (bytes.size() % 3 != 0)
        bytes.push_back(0);
    tarn_programming_data_t job;
    for (std::size_t at = 0; at < bytes.size(); at += 3)
        job.add_parameter(bytes[at + 2], static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]),
                          plant::receiver_block_subaddr);
    job.send(helper, plant::receiver_block_retries);
    if (pause_ms > 0)
        helper.wait(pause_ms);
}

} // namespace net
