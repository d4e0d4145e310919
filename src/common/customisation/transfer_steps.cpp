// The exchange of a resource transfer: start commands, blocks, replies, the end command,
// the tick, the audio chain and the image conversion (see transfer_dialogs.hpp).
#include "customisation/graphics_protocol.hpp"
#include "customisation/transfer_dialogs.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/packet.hpp"
#include "link/protocol.hpp"
#include "link/protocol_chainer.hpp"
#include "link/reply_codes.hpp"
#include "programming/reply_queue.hpp"

#include <zlib.h>

#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>

namespace gui {

namespace transfer_wire {
constexpr std::uint16_t mode_switch = 0x000F;
constexpr std::uint16_t start = 0x4053;
constexpr std::uint16_t block = 0x0053;
constexpr std::uint16_t end = 0x0054;
constexpr std::uint16_t reply_ack = 83;
constexpr std::uint32_t mode_switch_wait_ms = 500;

struct reply_t {
    std::uint16_t code = 0;
    std::uint8_t status = 0;
};

// le16 code, one unused byte, the status; missing bytes read as 0.
reply_t read_reply(const net::packet_t& packet)
{
    auto at = [&](std::uint32_t i) -> std::uint32_t { return i < packet.size() ? packet[i] : 0u; };
    reply_t r;
    r.code = static_cast<std::uint16_t>(at(0) | (at(1) << 8));
    r.status = static_cast<std::uint8_t>(at(3));
    return r;
}

std::wstring progress_text(const std::wstring& title, std::uint32_t sent, std::uint32_t total)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << title << std::fixed << std::setprecision(6) << (total ? double(sent) * 100.0 / double(total) : 0.0) << L"%";
    return out.str();
}

// The device-type key of the vertex's node; empty without a named node.
std::wstring node_type_key(const doc::document_t& document, std::uint32_t node_key)
{
    const plant::vertex_handle_t vertex = document.plant_.find_vertex(node_key);
    if (!vertex)
        return std::wstring();
    auto data = document.plant_.get_vertex_data(vertex);
    auto* named = dynamic_cast<plant::node_named_t*>(data.get());
    if (!named)
        return std::wstring();
    if (auto* type = named->get_device_type_info())
        return type->get_type_key();
    return named->get_type_name();
}
} // namespace transfer_wire

graphics_route_e graphics_route(const std::wstring& type_key, std::uint32_t& code)
{
    if (type_key == L"pozz-zefra")
        return graphics_route_e::mode_switch;
    if (net::firmware_module_code(type_key, code))
        return graphics_route_e::framed;
    return graphics_route_e::plain;
}

// ---- start commands and links --------------------------------------------------------------

void transfer_dialog_base_t::start_graphics_transfer(std::shared_ptr<net::protocol_t> stack)
{
    std::uint32_t code = 0;
    switch (graphics_route(transfer_wire::node_type_key(*document, node_key), code)) {
    case graphics_route_e::mode_switch:
        post_to_worker([this, stack] { send_mode_switch(stack); });
        return;
    case graphics_route_e::framed:
        stack = net::make_chainer(std::make_shared<protocol_modularbus_graphics_t>(code), stack);
        break;
    case graphics_route_e::plain:
        break;
    }
    start_exchange(std::move(stack));
}

void transfer_dialog_base_t::start_exchange(std::shared_ptr<net::protocol_t> stack)
{
    if (!stack)
        return;
    std::shared_ptr<net::protocol_t> previous;
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        previous = std::move(link);
        link = stack;
        ticks_left = transfer_tick_budget;
    }
    if (previous && previous != stack)
        release_link(std::move(previous));
    stack->set_upper(new net::details::channel_mem_fun_t<transfer_dialog_base_t>(this, &transfer_dialog_base_t::on_link_packet));
    send_start_command();
}

void transfer_dialog_base_t::append_start_command_locked(net::packet_t& out) const
{
    const start_fields_t f = start_fields();
    out << net::le16_t(transfer_wire::start) << net::u8_t(7) << net::le32_t(bytes_total) << net::u8_t(f.kind)
        << net::u8_t(f.parameter) << net::u8_t(f.message);
}

void transfer_dialog_base_t::append_end_command_locked(net::packet_t& out) const
{
    out << net::le16_t(transfer_wire::end) << net::u8_t(4) << net::le32_t(checksum);
}

bool transfer_dialog_base_t::send_start_command()
{
    net::packet_ostream_t packet;
    std::shared_ptr<net::protocol_t> stack;
    bool refused = false;
    {
        std::lock_guard lock(mutex);
        if (!running)
            return false;
        checksum = 0;
        bytes_sent = 0;
        source.clear();
        source.seekg(0);
        if (!prepare_data(true))
            refused = true;
        else
            append_start_command_locked(packet);
        stack = link;
    }
    if (refused) {
        finish_transfer(translate_string(L"Unsupported bitmap format"));
        return false;
    }
    if (!stack)
        return false;
    send_on_link(stack, packet);
    return true;
}

bool transfer_dialog_base_t::queue_start_record()
{
    bool refused = false;
    {
        std::lock_guard lock(mutex);
        checksum = 0;
        bytes_sent = 0;
        source.clear();
        source.seekg(0);
        if (!prepare_data(false)) {
            refused = true;
            bytes_total = 0;
        } else {
            net::packet_ostream_t record;
            record << net::u8_t(traits().module_byte);
            append_start_command_locked(record);
            record_queue.push_back(net::prog_value_t(transfer_record_id, record));
        }
    }
    if (refused) {
        finish_transfer(translate_string(L"Unsupported bitmap format"));
        return false;
    }
    return true;
}

void transfer_dialog_base_t::send_mode_switch(std::shared_ptr<net::protocol_t> stack)
{
    if (!transfer_running() || !stack)
        return;
    net::packet_ostream_t packet;
    packet << net::le16_t(transfer_wire::mode_switch) << net::le32_t(0);
    try {
        stack->send(packet);
    } catch (const std::exception& e) {
        finish_transfer(from_utf8(e.what()));
        return;
    }
    if (!pause_ms(transfer_wire::mode_switch_wait_ms))
        return;
    post_to_worker([this] { wait_for_restart(); });
    std::lock_guard lock(mutex);
    ticks_left = transfer_tick_budget;
}

void transfer_dialog_base_t::send_on_link(const std::shared_ptr<net::protocol_t>& stack, const net::packet_t& packet)
{
    if (!stack)
        return;
    try {
        stack->send(packet);
    } catch (const std::exception& e) {
        finish_transfer(from_utf8(e.what()));
    }
}

void transfer_dialog_base_t::release_link(std::shared_ptr<net::protocol_t> stack)
{
    // Waits for a delivery in progress on another thread; on the reader itself it returns,
    // and the reader ends by itself once the last holder is gone.
    if (stack)
        stack->set_upper(std::unique_ptr<net::channel_t>());
}

// ---- data and blocks ---------------------------------------------------------------------

bool transfer_dialog_base_t::prepare_data(bool)
{
    return true;
}

std::size_t transfer_dialog_base_t::read_data(std::uint8_t* into, std::size_t count)
{
    if (!source.is_open())
        return 0;
    source.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(source.gcount());
}

void transfer_dialog_base_t::append_next_block_locked(net::packet_t& out)
{
    std::uint8_t data[transfer_block_size] = {};
    const std::uint32_t wanted = std::min<std::uint32_t>(transfer_block_size, bytes_total - bytes_sent);
    const std::size_t got = read_data(data, wanted);
    // A short read (the file shrank) still sends the announced length: the rest is zeros.
    (void)got;
    checksum = static_cast<std::uint32_t>(adler32(checksum, data, wanted));
    out << net::le16_t(transfer_wire::block) << net::u8_t((wanted + 4) & 0xFF) << net::le32_t(bytes_sent);
    out.append_bytes(data, wanted);
    bytes_sent += wanted;
}

void transfer_dialog_base_t::send_next_block()
{
    std::wstring progress;
    {
        std::lock_guard lock(mutex);
        if (bytes_sent >= bytes_total)
            return;
        progress = transfer_wire::progress_text(title, bytes_sent, bytes_total);
        out_packet.renew();
        append_next_block_locked(out_packet);
    }
    set_status_text(progress);
}

void transfer_dialog_base_t::queue_next_block()
{
    std::lock_guard lock(mutex);
    if (bytes_sent >= bytes_total)
        return;
    net::packet_ostream_t record;
    record << net::u8_t(traits().module_byte);
    append_next_block_locked(record);
    record_queue.push_back(net::prog_value_t(transfer_record_id, record));
}

void transfer_dialog_base_t::queue_end_record()
{
    std::lock_guard lock(mutex);
    net::packet_ostream_t record;
    record << net::u8_t(traits().module_byte);
    append_end_command_locked(record);
    record_queue.push_back(net::prog_value_t(transfer_record_id, record));
}

// ---- transfer control -----------------------------------------------------------------------

void transfer_dialog_base_t::finish_transfer(const std::wstring& message)
{
    std::shared_ptr<net::protocol_t> stack;
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        running = false;
        if (source.is_open())
            source.close();
        stack = std::move(link);
    }
    pause_wake_.notify_all();
    set_status_text(message.empty() ? translate_string(L"Update completed!") : message);
    stop_tick();
    release_link(std::move(stack));
}

void transfer_dialog_base_t::on_tick()
{
    bool expired = false;
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        expired = --ticks_left <= 0;
    }
    if (expired)
        finish_transfer(translate_string(L"Connection timed out"));
}

void transfer_dialog_base_t::on_link_packet(const net::packet_t& packet)
{
    std::wstring error;
    {
        std::lock_guard lock(mutex);
        if (!running || !link)
            return;
        if (bytes_total == 0) {
            // The answer to the end command (or to the start of an empty file).
            const transfer_wire::reply_t reply = transfer_wire::read_reply(packet);
            if (reply.code == net::reply_code::error)
                error = translate_string(L"Device returned an error! - ") + title;
            else if (reply.code == net::reply_code::unrecognized)
                error = translate_string(L"Unsupported modular bus command!");
            else if (reply.code == transfer_wire::reply_ack && reply.status == 0)
                error = translate_string(L"Upload failed!");
        }
    }
    if (!error.empty()) {
        finish_transfer(error);
        return;
    }
    bool ended = false;
    {
        std::lock_guard lock(mutex);
        ended = bytes_total == 0;
    }
    if (ended)
        on_message_done();
    else
        on_modular_bus_reply(packet);
}

void transfer_dialog_base_t::on_modular_bus_reply(const net::packet_t& packet)
{
    const transfer_wire::reply_t reply = transfer_wire::read_reply(packet);
    std::wstring end_text;
    std::wstring progress;
    net::packet_t to_send;
    std::shared_ptr<net::protocol_t> stack;
    {
        std::lock_guard lock(mutex);
        if (!link || !running)
            return;
        stack = link;
        switch (reply.code) {
        case net::reply_code::unrecognized:
            end_text = translate_string(L"Unsupported modular bus command!");
            break;
        case net::reply_code::error:
            end_text = translate_string(L"Device returned an error! - ") + title;
            break;
        case transfer_wire::reply_ack:
            if (bytes_sent < bytes_total) {
                if (reply.status != 0) {
                    ticks_left = transfer_tick_budget;
                    progress = transfer_wire::progress_text(title, bytes_sent, bytes_total);
                    out_packet.renew();
                    append_next_block_locked(out_packet);
                } else if (bytes_sent == 0) {
                    end_text = translate_string(traits().oversize_text);
                    break;
                }
                // Status 0 after a block: the same block once more, the budget not renewed.
                to_send = out_packet;
            } else {
                out_packet.renew();
                append_end_command_locked(out_packet);
                bytes_total = 0;
                to_send = out_packet;
            }
            break;
        default:
            end_text = translate_string(L"Device returned an unknown command!");
            break;
        }
    }
    if (!end_text.empty()) {
        finish_transfer(end_text);
        return;
    }
    if (!progress.empty())
        set_status_text(progress);
    send_on_link(stack, to_send);
}

void transfer_dialog_base_t::on_message_done()
{
    finish_transfer(std::wstring());
}

bool transfer_dialog_base_t::open_message(int step)
{
    return step == 0;
}

// ---- the audio chain ------------------------------------------------------------------------

void audio_transfer_dialog_t::on_message_done()
{
    next_message();
}

bool audio_transfer_dialog_t::open_message(int step)
{
    if (step < 0 || step >= message_count())
        return false;
    if (step == 0) {
        std::lock_guard lock(mutex);
        message_index = 0;
        return true;
    }
    const std::wstring path = remembered_path(traits().files[static_cast<std::size_t>(step)].path);
    bool opened = false;
    bool oversize = false;
    const std::wstring step_title =
        translate_string(step == 1 ? L"Downloading open door message..." : L"Downloading call incoming message...");
    {
        std::lock_guard lock(mutex);
        message_index = step;
        title = step_title;
        opened = open_source_locked(path, oversize);
        if (opened && oversize) {
            source.close();
            opened = false;
        }
    }
    if (!opened) {
        report_unopened(path);
        return false;
    }
    set_status_text(step_title);
    return true;
}

void audio_transfer_dialog_t::next_message()
{
    int step = 0;
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        step = message_step;
        message_step = step >= 2 ? 0 : step + 1;
    }
    if (step >= 2) {
        finish_transfer(std::wstring());
        return;
    }
    // A file that cannot be opened sends nothing: the tick ends the transfer.
    if (open_message(step + 1))
        send_start_command();
}

// ---- the image --------------------------------------------------------------------------------

bool dialog_image_customization_t::prepare_data(bool direct)
{
    const std::vector<std::uint8_t>* image = convert_bitmap();
    if (!image)
        return false;
    return !direct || image->size() <= max_transfer_image;
}

std::size_t dialog_image_customization_t::read_data(std::uint8_t* into, std::size_t count)
{
    if (!image_bytes || bytes_sent >= image_bytes->size())
        return 0;
    const std::size_t n = std::min<std::size_t>(count, image_bytes->size() - bytes_sent);
    std::copy_n(image_bytes->data() + bytes_sent, n, into);
    return n;
}

const std::vector<std::uint8_t>* dialog_image_customization_t::convert_bitmap()
{
    std::string file;
    if (source.good())
        file.assign(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>());
    auto image = std::make_unique<std::vector<std::uint8_t>>();
    if (!convert_bitmap_bytes(file, *image)) {
        image_bytes.reset();
        bytes_total = 0;
        return nullptr;
    }
    bytes_total = static_cast<std::uint32_t>(image->size());
    image_bytes = std::move(image);
    return image_bytes.get();
}

bool dialog_image_customization_t::convert_bitmap_bytes(const std::string& file, std::vector<std::uint8_t>& image)
{
    image.clear();
    const std::size_t size = file.size();
    auto u8 = [&](std::size_t at) -> std::uint32_t { return static_cast<unsigned char>(file[at]); };
    auto le16 = [&](std::size_t at) { return u8(at) | (u8(at + 1) << 8); };
    auto le32 = [&](std::size_t at) { return le16(at) | (le16(at + 2) << 16); };
    if (size < 54)
        return false;
    const std::uint32_t pixel_offset = le32(10);
    const std::uint32_t header_size = le32(14);
    const std::int32_t width = static_cast<std::int32_t>(le32(18));
    const std::int32_t height = static_cast<std::int32_t>(le32(22));
    const std::uint32_t depth = le16(28);
    const std::uint32_t compression = le32(30);
    const std::uint32_t colours_used = le32(46);
    // The panel format keeps width and height in one byte each; rows stored top first
    // (negative height) are not taken.
    if (header_size < 40 || compression != 0 || width < 1 || width > 255 || height < 1 || height > 255)
        return false;
    if (depth != 24 && (depth < 1 || depth > 8))
        return false;
    const std::uint64_t table_offset = 14 + std::uint64_t(header_size);
    if (table_offset > size)
        return false;

    // Colour table: every entry light until read.
    std::array<std::array<std::uint8_t, 4>, 256> table;
    for (auto& entry : table)
        entry.fill(0xFF);
    if (depth <= 8 && colours_used != 0) {
        if (colours_used > 256 || table_offset + 4 * std::uint64_t(colours_used) > size)
            return false;
        for (std::uint32_t k = 0; k < colours_used; ++k)
            for (std::size_t b = 0; b < 4; ++b)
                table[k][b] = static_cast<std::uint8_t>(u8(table_offset + 4 * k + b));
    } else {
        table[0] = {0, 0, 0, 0};
        table[1] = {0xFF, 0xFF, 0xFF, 0xFF};
        for (std::uint64_t k = 0, at = table_offset; k < 256 && at + 4 <= pixel_offset && at + 4 <= size; ++k, at += 4)
            for (std::size_t b = 0; b < 4; ++b)
                table[k][b] = static_cast<std::uint8_t>(u8(at + b));
    }

    const std::uint64_t row_length = (std::uint64_t(depth) * std::uint64_t(width) + 31) / 32 * 4;
    if (std::uint64_t(pixel_offset) + row_length * std::uint64_t(height) > size)
        return false;

    const std::uint32_t w = static_cast<std::uint32_t>(width);
    const std::uint32_t h = static_cast<std::uint32_t>(height);
    image.assign((w * h + 7) / 8 + 6, 0);
    image[0] = static_cast<std::uint8_t>(w);
    image[1] = static_cast<std::uint8_t>(h);
    image[4] = 1;
    for (std::uint32_t i = 0; i < h; ++i) {
        const std::size_t row = pixel_offset + (h - 1 - i) * row_length;
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t green = 0;
            if (depth == 24) {
                green = u8(row + 3 * x + 1);
            } else {
                std::uint32_t index = 0;
                for (std::uint32_t b = 0; b < depth; ++b) {
                    const std::uint64_t bit = std::uint64_t(depth) * x + b;
                    index = (index << 1) | ((u8(row + bit / 8) >> (7 - bit % 8)) & 1u);
                }
                green = table[index][1];
            }
            if (green <= 127) {
                const std::uint32_t n = w * i + x;
                image[6 + n / 8] |= static_cast<std::uint8_t>(0x80u >> (n % 8));
            }
        }
    }
    return true;
}

} // namespace gui
