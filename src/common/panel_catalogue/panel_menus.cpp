#include "panel_catalogue/panel_menus.hpp"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "aspects/panel_kinds.hpp"
#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/node_gsm.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/labels.hpp"
#include "core/transaction.hpp"
#include "panel_catalogue/duplicate_check.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/device_clock.hpp"
#include "programming/device_version.hpp"
#include "programming/program_commands.hpp"
#include "shell/main_window.hpp"
#include "views/remote_console.hpp"

namespace plant {

namespace {

bool is_one_of(const std::wstring& key, std::initializer_list<const wchar_t*> keys)
{
    for (const wchar_t* candidate : keys)
        if (key == candidate)
            return true;
    return false;
}

node_menu_item_t entry(const wchar_t* caption, std::function<void()> action, const wchar_t* image)
{
    return node_menu_item_t{translate(caption), std::move(action), image};
}

// Runs `operation` on the vertex of that id, when the document still has it.
std::function<void()> on_vertex(doc::document_t& document, std::uint32_t id,
                                void (*operation)(doc::document_t&, vertex_handle_t))
{
    doc::document_t* target = &document;
    return [target, id, operation] {
        if (const vertex_handle_t vertex = target->plant_.find_vertex(id))
            operation(*target, vertex);
    };
}

// The vertex or its nearest containment ancestor holding a modular Zefra or GSM panel.
bool below_modular_panel(const plant_t& plant, vertex_handle_t vertex)
{
    for (vertex_handle_t at = vertex; at; at = find_parent_node(plant, at, tree_categories())) {
        const auto* physical = dynamic_cast<const node_physical_t*>(&plant.data(at));
        if (physical && is_one_of(menu_type_key(*physical), {L"plate-modzefra-a", L"plate-modzefra-av", L"plate-gsm"}))
            return true;
    }
    return false;
}

void append_plate_entries(node_plate_t& panel, doc::document_t& document, std::vector<node_menu_item_t>& items,
                          vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    const std::uint32_t id = plant.get_vertex_id(vertex);
    const std::wstring key = menu_type_key(panel);
    const bool offers_ossel = doc::document_offers_block_ossel(document);

    if (has_nodes_of_categories(plant, vertex, key_module_categories()) && key != L"plate-kelvane") {
        const plant_t* graph = &plant;
        items.push_back(entry(L"Print labels", [graph, id] { prn::print_labels(*graph, id, true); }, L"printer.png"));
    }
    if (!panel.is_tarn_plate() && offers_ossel)
        items.push_back(
            entry(L"SIP Call...", net::bind_node_service(net::run_services().launch_sip_call, document, id), L"sipcall.png"));

    if (dynamic_cast<node_plate_vrel_t*>(&panel))
        items.push_back(entry(L"Set date/time", on_vertex(document, id, &net::set_device_clock), L"clock.png"));

    if (dynamic_cast<node_plate_ip_t*>(&panel)) {
        if (is_one_of(key, {L"plate_ip_av", L"plate-modip-av", L"plate-kelvane"}))
            items.push_back(entry(L"Take the capsa",
                                  net::bind_node_service(net::run_services().send_resource_archive, document, id),
                                  L"capsa.png"));
        doc::document_t* target = &document;
        items.push_back(entry(
            L"Console", [target, id] { gui::open_remote_console(shared_document(*target), id); }, L"console.png"));
        if (!offers_ossel)
            items.push_back(entry(
                L"Make master", [target, id] { node_plate_ip_t::make_master(*target, id); }, L""));
    }
}

void append_keypad_entries(const node_keyboard_t& keypad, doc::document_t& document,
                           std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    const std::uint32_t id = plant.get_vertex_id(vertex);
    const bool virtual_keyboard = keypad.model_ == 11 || keypad.model_ == 12 || keypad.model_ == 13;
    if (menu_type_key(keypad) != L"keyboard" || !virtual_keyboard) {
        const plant_t* graph = &plant;
        items.push_back(entry(L"Print labels", [graph, id] { prn::print_labels(*graph, id, false); }, L"printer.png"));
    }
    if (below_modular_panel(plant, vertex))
        items.push_back(entry(L"Firmware version",
                              net::bind_node_service(net::run_services().show_modular_version, document, id),
                              L"fwversion.png"));
}

void append_reader_entries(const node_rfid_reader_t& reader, doc::document_t& document,
                           std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    const std::wstring key = menu_type_key(reader);
    if (is_one_of(key, {L"plate-mod-dy", L"plate-mod-kb", L"plate-mod-na", L"plate-mod-rfid", L"plate-mod-bf"}))
        items.push_back(module_version_entry(document, vertex));
    if (key == L"plate-mod-rfid" || key == L"plate-mod-dy")
        items.push_back(firmware_update_entry(document, vertex));
}

} // namespace

std::wstring menu_type_key(const node_named_t& node)
{
    std::wstring key = node.get_type_name();
    if (key.empty())
        if (const doc::device_type_info_t* type = node.get_device_type_info())
            key = type->get_type_key();
    return key;
}

node_menu_item_t module_version_entry(doc::document_t& document, vertex_handle_t vertex)
{
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    std::function<void()> action = below_modular_panel(document.plant_, vertex)
                                       ? net::bind_node_service(net::run_services().show_modular_version, document, id)
                                       : on_vertex(document, id, &net::show_tarn_version);
    return entry(L"Firmware version", std::move(action), L"fwversion.png");
}

node_menu_item_t firmware_update_entry(doc::document_t& document, vertex_handle_t vertex)
{
    std::function<void()> update;
    if (node_firmware_update()) {
        doc::document_t* target = &document;
        const std::uint32_t id = document.plant_.get_vertex_id(vertex);
        update = [target, id] {
            if (const vertex_handle_t at = target->plant_.find_vertex(id))
                node_firmware_update()(*target, at);
        };
    }
    return entry(L"Firmware update", std::move(update), L"firmware.png");
}

std::shared_ptr<doc::document_t> shared_document(doc::document_t& document)
{
    gui::document_ptr_t current = gui::application_t::get_instance().get_document();
    if (current.get() == &document)
        return current;
    return std::shared_ptr<doc::document_t>(&document, [](doc::document_t*) {});
}

module_customization_services_t& module_customization_services()
{
    static module_customization_services_t services;
    return services;
}

void install_panel_menus()
{
    // Each class's entries where the node is in the plant, at the level they belong to.
    const auto on_level = [](menu_level_e wanted, auto append) {
        return [wanted, append](auto& node, menu_level_e level, doc::document_t& document,
                                std::vector<node_menu_item_t>& items, vertex_handle_t vertex) {
            if (level == wanted && vertex && document.plant_.contains(vertex))
                append(node, document, items, vertex);
        };
    };
    // A panel's entries; the modular Tarn-bus panels add their version over the Tarn bus, once
    // identified.
    register_menu_entries<node_plate_t>(
        on_level(menu_level_e::plate_e, [](node_plate_t& panel, doc::document_t& document,
                                           std::vector<node_menu_item_t>& items, vertex_handle_t vertex) {
            append_plate_entries(panel, document, items, vertex);
            if (dynamic_cast<modular_tarn_bus_panel_t*>(&panel) && !panel.get_identifier().empty())
                items.push_back(entry(L"Firmware version",
                                      on_vertex(document, document.plant_.get_vertex_id(vertex), &net::show_tarn_version),
                                      L"fwversion.png"));
        }));
    register_menu_entries<node_keyboard_t>(on_level(menu_level_e::named_e, &append_keypad_entries));
    register_menu_entries<node_rfid_reader_t>(on_level(menu_level_e::named_e, &append_reader_entries));
}

// ---- Make master ------------------------------------------------------------------------------

void node_plate_ip_t::make_master(doc::document_t& document, std::uint32_t vertex_id)
{
    const vertex_handle_t chosen = document.plant_.find_vertex(vertex_id);
    if (!chosen || !dynamic_cast<node_plate_ip_t*>(&document.plant_.data(chosen)))
        return;
    const vertex_handle_t current = find_master_ip_panel(document.plant_);
    if (current == chosen)
        return;
    const auto setter = [](node_plate_ip_t& panel, std::uint32_t master) { return panel.exchange_master(master); };
    // Both changes in one transaction: one undo step restores both flags.
    doc::transaction_t transaction(document);
    if (current)
        document.update_ip_panel_value(current, setter, nullptr, 0);
    document.update_ip_panel_value(chosen, setter, nullptr, 1);
}

} // namespace plant
