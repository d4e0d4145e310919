#include "views/view_user_entries.hpp"

#include <chrono>
#include <exception>
#include <set>

#include "base/text.hpp"
#include "devtypes/programming_helper.hpp"

namespace net {

namespace {

constexpr std::uint32_t code_bytes = 8;

} // namespace

packet_t& put_fixed_text(packet_t& packet, const std::wstring& text, std::uint32_t count)
{
    const std::size_t n = text.size() < count ? text.size() : count;
    for (std::size_t i = 0; i < n; ++i)
        packet.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(text[i]) & 0xFFu));
    for (std::size_t i = n; i < count; ++i)
        packet.push_back(0);
    return packet;
}

packet_t& operator<<(packet_t& packet, const plant::node_entry_t& entry)
{
    using plant::node_entry_t;
    packet << u8_t(entry.flags_);
    if (entry.flags_ & node_entry_t::rfid_e)
        put_fixed_text(packet, hex_decode_text(entry.rfid_code_), code_bytes);
    if (entry.flags_ & node_entry_t::manual_e)
        put_fixed_text(packet, entry.manual_code_, code_bytes);
    if (entry.flags_ & node_entry_t::ir_e)
        put_fixed_text(packet, hex_decode_text(entry.ir_code_), code_bytes);
    if (entry.flags_ & node_entry_t::vertex_id_e)
        packet << le32_t(entry.vertex_id_);
    packet << le32_t(entry.bus_address_);
    packet.append_bytes(to_utf8_truncated(entry.user_name_, plant::max_entry_name_bytes));
    return packet;
}

packet_istream_t& operator>>(packet_istream_t& in, plant::node_entry_t& entry)
{
    using plant::node_entry_t;
    entry = node_entry_t();
    entry.flags_ = in.read_u8();
    if (entry.flags_ & node_entry_t::rfid_e) {
        in.read_fixed_text(entry.rfid_code_, code_bytes);
        entry.rfid_code_ = hex_encode_text(entry.rfid_code_);
    }
    if (entry.flags_ & node_entry_t::manual_e)
        in.read_fixed_text(entry.manual_code_, code_bytes);
    if (entry.flags_ & node_entry_t::ir_e) {
        in.read_fixed_text(entry.ir_code_, code_bytes);
        entry.ir_code_ = hex_encode_text(entry.ir_code_);
    }
    if (entry.flags_ & node_entry_t::vertex_id_e)
        in.read_u32(entry.vertex_id_);
    in.read_u32(entry.bus_address_);
    in >> entry.user_name_;
    return in;
}

prog_value_t make_tagged_record(std::uint16_t tag, const plant::node_entry_t& entry)
{
    packet_ostream_t packet(packet_t::inline_capacity);
    packet << entry;
    return prog_value_t(tag, packet);
}

void add_tagged_records(prog_pool_t& pool, const std::vector<plant::node_entry_t>& entries, std::uint16_t tag)
{
    for (const auto& entry : entries)
        pool.push_back(make_tagged_record(tag, entry));
}

} // namespace net

namespace plant {

namespace {

std::uint64_t steady_now_ms()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Sends a list request; false when the link refuses it.
bool send_request(net::programming_helper_t& helper, std::uint16_t code)
{
    net::packet_ostream_t request;
    request << net::le16_t(code) << net::u8_t(0);
    try {
        helper.send(request);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

std::wstring describe_user_list_status(user_list_status_e status)
{
    switch (status) {
    case user_list_status_e::complete:
        return translate(L"the list was read completely");
    case user_list_status_e::refused:
        return translate(L"the device refused to send its user list");
    case user_list_status_e::no_reply:
        return translate(L"the device stopped answering before the end of its user list");
    case user_list_status_e::bad_record:
        return translate(L"the device sent a user record that could not be read");
    case user_list_status_e::too_many:
        return translate(L"the device sent more users than can be read");
    case user_list_status_e::too_long:
        return translate(L"reading the user list took too long");
    case user_list_status_e::link_failed:
        return translate(L"the connection to the device failed");
    }
    return {};
}

user_list_read_t read_web_user_records(net::programming_helper_t& helper, std::vector<node_entry_t>& out,
                                       const user_list_limits_t& limits)
{
    const auto now = limits.now_ms ? limits.now_ms : std::function<std::uint64_t()>(steady_now_ms);
    const std::uint64_t start = now();
    user_list_read_t result;
    const auto end = [&](user_list_status_e status) {
        result.status = status;
        return result;
    };

    if (!send_request(helper, user_list_start))
        return end(user_list_status_e::link_failed);
    net::packet_istream_t reply;
    // A device that answers the start with data does not give its list; silence or an empty
    // answer lets the read go on.
    if (helper.wait_reply(reply, limits.reply_timeout_ms)) {
        reply.rewind();
        if (!reply.empty())
            return end(user_list_status_e::refused);
    }

    bool unreadable = false;
    for (;;) {
        if (now() - start > limits.max_total_ms)
            return end(user_list_status_e::too_long);
        if (!send_request(helper, user_list_next))
            return end(user_list_status_e::link_failed);
        reply.clear();
        if (!helper.wait_reply(reply, limits.reply_timeout_ms))
            return end(user_list_status_e::no_reply);
        reply.rewind();
        if (reply.empty())
            return end(unreadable ? user_list_status_e::bad_record : user_list_status_e::complete);
        ++result.parts;
        if (reply.size() > limits.max_part_bytes) {
            // Not parsed; the next part is still asked for, so the exchange stays the
            // device's, but the list is not whole.
            unreadable = true;
            continue;
        }
        while (!reply.at_end()) {
            std::uint16_t tag = 0;
            std::uint8_t length = 0;
            reply.read_u16(tag).read_u8(length);
            if (tag != user_add_tag || length > max_user_record) {
                unreadable = true;
                break; // the rest of this part cannot be told apart
            }
            if (result.records >= limits.max_records)
                return end(user_list_status_e::too_many);
            if (reply.remaining() < length)
                unreadable = true; // decoded from the bytes present
            net::packet_istream_t record(max_user_record);
            reply.read_bytes(record, length);
            node_entry_t entry;
            record >> entry;
            out.push_back(std::move(entry));
            ++result.records;
        }
    }
}

void write_web_user_records(const merge_output_t& output, net::prog_pool_t& pool)
{
    if (!output.complete_)
        return;
    net::add_tagged_records(pool, output.to_add_, user_add_tag);
    for (const auto& conflict : output.conflicts_)
        pool.push_back(net::make_tagged_record(
            user_keep_tag, conflict.resolve == cv_user_conflict_t::tool_e ? conflict.tool.entry : conflict.web.entry));
    net::add_tagged_records(pool, output.same_, user_keep_tag);
    // A device holding one key twice has the second copy among the removals; removing by that
    // key would also remove the user just kept, so such a copy is left on the device.
    std::set<std::uint32_t> kept;
    for (const auto& entry : output.to_add_)
        kept.insert(entry.vertex_id_);
    for (const auto& conflict : output.conflicts_)
        kept.insert(conflict.tool.entry.vertex_id_);
    for (const auto& entry : output.same_)
        kept.insert(entry.vertex_id_);
    for (const auto& entry : output.to_remove_)
        if (!kept.count(entry.vertex_id_))
            pool.push_back(net::make_prog_value_u32(user_remove_tag, entry.vertex_id_));
}

} // namespace plant
