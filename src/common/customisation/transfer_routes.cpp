// The routes of the transfer dialogs: how a transfer reaches the module (transfer_dialogs.hpp).
//
//   no device (vertex 0)     the PC's serial port: the commands go unframed at once
//   module of an IP panel    ("plate-modip-a", "plate-modip-av", "plate-kelvane") the service
//                            layer on the panel's link; when the panel reports, the whole
//                            exchange is built as records and delivered as one message file
//   modular item             the service layer on the panel's link; when the panel reports:
//                            a panel of the Tarn family (kind bit 2) takes the autotest layer
//                            on selector 5 at once; any other is asked over its Plim MAC
//                            layer (10 <identifier le24> 00 00 00 00) and, answering kind 8,
//                            gets the Plim programming stack on selector 1
//   "pozz-zefra"             after the mode switch: the plant links dropped, 10 s on the
//                            clock, then the PC's serial port
// A vertex that names no node, or a module without a panel above it, is refused before any
// link is opened.
#include "customisation/transfer_dialogs.hpp"

#include <stdexcept>

#include "addressing/address_space.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/device_stacks.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/wire.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "programming/pass_proto.hpp"
#include "programming/plim_layers.hpp"
#include "programming/reply_queue.hpp"
#include "programming/session.hpp"
#include "shell/config.hpp"

namespace gui {

namespace {

constexpr std::uint32_t restart_wait_ms = 10000;
constexpr std::uint8_t mac_query_code = 0x10;
constexpr std::uint8_t mac_answer_kind = 8;

// The vertex of the dialog's node and the panel above it in the plant tree (either null).
struct module_place_t {
    plant::vertex_handle_t vertex = nullptr;
    plant::vertex_handle_t panel = nullptr;
    boost::shared_ptr<plant::vertex_data_t> node;
    boost::shared_ptr<plant::vertex_data_t> panel_data;
};

module_place_t find_module(const doc::document_t& document, std::uint32_t node_key)
{
    module_place_t place;
    const plant::plant_t& plant = document.plant_;
    place.vertex = node_key != 0 ? plant.find_vertex(node_key) : nullptr;
    if (!place.vertex)
        return place;
    place.node = plant.get_vertex_data(place.vertex);
    place.panel = plant::find_parent_node(plant, place.vertex, plant::tree_categories());
    if (place.panel)
        place.panel_data = plant.get_vertex_data(place.panel);
    return place;
}

} // namespace

// ---- start --------------------------------------------------------------------------------

void transfer_dialog_base_t::start_download()
{
    for (const file_row_t& row : traits().files)
        if (remembered_path(row.path).empty()) {
            finish_transfer(traits().missing_path_text);
            return;
        }
    try {
        if (node_key == 0) {
            // No device: the module is on the PC's serial port.
            start_tick();
            start_exchange(net::make_device_protocol(cfg::get_config()->port));
            return;
        }
        const module_place_t place = find_module(*document, node_key);
        auto* node = dynamic_cast<plant::node_named_t*>(place.node.get());
        auto* panel = dynamic_cast<plant::node_named_t*>(place.panel_data.get());
        if (!node || !panel) {
            finish_transfer(translate_string(L"The selected object cannot be updated in this way."));
            return;
        }
        std::shared_ptr<net::protocol_t> lower;
        std::wstring failure;
        try {
            lower = document->connect(place.vertex);
            if (!lower)
                failure = net::cannot_connect_text(net::device_label(node), net::no_link_cause());
        } catch (const std::exception& e) {
            failure = net::cannot_connect_text(net::device_label(node), net::open_failure_cause(e));
        }
        if (!lower) {
            msg_box_t(mb_ok_e) << failure;
            finish_transfer(failure);
            return;
        }
        {
            std::lock_guard lock(mutex);
            lower_link = lower;
        }
        // The tick runs before the panel can report: a route that ends at once stops it.
        start_tick();
        using handler_t = void (transfer_dialog_base_t::*)(std::shared_ptr<net::protocol_t>, std::uint32_t);
        handler_t handler = nullptr;
        if (doc::type_has(panel->get_type_name(), doc::capability_e::modular_ip_panel)) {
            handler = &transfer_dialog_base_t::build_ip_transfer;
        } else {
            const doc::device_type_info_t* type = node->get_device_type_info();
            if (type && type->get_system_kind().test(doc::kind_modular_item_e))
                handler = &transfer_dialog_base_t::start_bus_link;
        }
        if (!handler)
            return; // nothing answers: the tick ends the transfer
        std::shared_ptr<net::protocol_t> service = net::make_service_protocol(
            net::make_chainer(net::make_selector(net::wire::selector_service), lower),
            [this, handler](std::shared_ptr<net::protocol_t> stack, std::uint32_t address) {
                (this->*handler)(std::move(stack), address);
            });
        std::lock_guard lock(mutex);
        service_link = std::move(service);
    } catch (const std::exception& e) {
        const std::wstring text = from_utf8(e.what());
        msg_box_t(mb_ok_e) << text;
        finish_transfer(text);
    }
}

// ---- "pozz-zefra" restart (worker thread) -----------------------------------------------------

void transfer_dialog_base_t::wait_for_restart()
{
    std::shared_ptr<net::protocol_t> query;
    std::shared_ptr<net::protocol_t> dropped[2];
    {
        std::lock_guard lock(mutex);
        query = std::move(link); // the Plim query's stack holds the plant connection too
        dropped[0] = std::move(service_link);
        dropped[1] = std::move(lower_link);
    }
    // Released here, outside the lock: the plant connection closes with its last holder,
    // before the serial port is opened again.
    if (query)
        release_link(std::move(query));
    for (auto& stack : dropped)
        stack.reset();
    post_to_worker([this] { reconnect(); });
}

void transfer_dialog_base_t::reconnect()
{
    // Exit or an ended transfer cuts the wait short.
    if (!pause_ms(restart_wait_ms) || is_closing())
        return;
    try {
        start_exchange(net::make_device_protocol(cfg::get_config()->port));
    } catch (const std::exception& e) {
        finish_transfer(from_utf8(e.what()));
    }
}

// ---- modular items: Plim and autotest (reader thread) -----------------------------------------

void transfer_dialog_base_t::start_bus_link(std::shared_ptr<net::protocol_t> stack, std::uint32_t reported_address)
{
    std::shared_ptr<net::protocol_t> lower;
    {
        std::lock_guard lock(mutex);
        ticks_left = transfer_tick_budget;
        lower = lower_link;
    }
    if (!lower || !transfer_running())
        return;
    const module_place_t place = find_module(*document, node_key);
    auto* panel = dynamic_cast<plant::node_physical_t*>(place.panel_data.get());
    try {
        const doc::device_type_info_t* type = panel ? panel->get_device_type_info() : nullptr;
        if (type && type->get_system_kind().test(doc::kind_tarn_e)) {
            auto autotest = std::make_shared<net::details::protocol_autotest_t>();
            start_graphics_transfer(
                net::make_chainer(autotest, net::make_chainer(net::make_selector(net::wire::selector_autotest), lower)));
            return;
        }
        auto mac = net::make_chainer(std::make_shared<net::details::protocol_macplim_t>(reported_address), stack);
        {
            std::lock_guard lock(mutex);
            link = mac;
        }
        mac->set_upper(new net::details::channel_mem_fun_t<transfer_dialog_base_t>(
            this, &transfer_dialog_base_t::on_bus_link_reply));
        std::uint32_t device_address = reported_address;
        if (panel && !panel->get_identifier().empty())
            net::details::parse_identifier(panel->get_identifier(), device_address);
        net::packet_t query;
        query << net::u8_t(mac_query_code) << net::le24_t(device_address & 0xFFFFFF) << net::le32_t(0);
        mac->send(query);
    } catch (const std::exception& e) {
        finish_transfer(from_utf8(e.what()));
    }
}

void transfer_dialog_base_t::on_bus_link_reply(const net::packet_t& packet)
{
    // le32 (not used), kind, field A (le24), field B (le32); missing bytes read as 0.
    std::uint8_t bytes[12] = {};
    for (std::uint32_t i = 0; i < packet.size() && i < sizeof bytes; ++i)
        bytes[i] = packet[i];
    if (bytes[4] != mac_answer_kind)
        return; // no transfer: the tick ends it
    const std::uint32_t field_a = bytes[5] | bytes[6] << 8 | bytes[7] << 16;
    const std::uint32_t field_b =
        bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<std::uint32_t>(bytes[11]) << 24;
    std::shared_ptr<net::protocol_t> lower;
    {
        std::lock_guard lock(mutex);
        lower = lower_link;
    }
    if (!lower || !transfer_running())
        return;
    try {
        const std::uint32_t word = plant::addresses::make_protocol_address(document, field_a, field_b);
        auto plim = std::make_shared<net::details::protocol_plim_t>(*document, field_b, word);
        start_graphics_transfer(net::make_application_programming_protocol(
            net::make_chainer(plim, net::make_chainer(net::make_selector(net::wire::selector_plim), lower)), 0));
    } catch (const std::exception& e) {
        finish_transfer(from_utf8(e.what()));
    }
}

// ---- IP panels (reader thread of the service link) ------------------------------------------

void transfer_dialog_base_t::build_ip_transfer(std::shared_ptr<net::protocol_t>, std::uint32_t)
{
    if (!transfer_running() || is_closing())
        return;
    try {
        const module_place_t place = find_module(*document, node_key);
        std::wstring address;
        if (auto* panel = dynamic_cast<plant::node_plate_t*>(place.panel_data.get()))
            address = panel->get_panel_text();
        {
            std::lock_guard lock(mutex);
            panel_address = address;
            record_queue.clear();
        }
        auto blocks_left = [this] {
            std::lock_guard lock(mutex);
            return bytes_sent < bytes_total;
        };
        for (int step = 0; step < message_count(); ++step) {
            if (step > 0) {
                if (!open_message(step))
                    continue; // reported; the other messages still go
            }
            if (!queue_start_record())
                return; // a refused image ended the transfer: nothing is delivered
            while (blocks_left())
                queue_next_block();
            queue_end_record();
            std::lock_guard lock(mutex);
            bytes_total = 0;
        }
        deliver_message_file(std::wstring());
    } catch (const std::exception& e) {
        // Never past the service layer's reader: the transfer ends here with the text.
        finish_transfer(from_utf8(e.what()));
    }
}

} // namespace gui
