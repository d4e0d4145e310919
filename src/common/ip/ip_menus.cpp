#include "ip/ip_menus.hpp"

#include <string>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_plant_backup.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "shell/main_window.hpp"
#include "views/devices_view.hpp"
#include "views/remote_console.hpp"

namespace plant {

namespace {

bool physical_level_in_plant(menu_level_e level, const doc::document_t& document, vertex_handle_t vertex)
{
    return level == menu_level_e::physical_e && vertex && document.plant_.contains(vertex);
}

} // namespace

void append_ossel_menu_entries(node_ossel_t& gateway, menu_level_e level, doc::document_t& document,
                               std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    if (!physical_level_in_plant(level, document, vertex) || doc::get_debug_level() <= 0)
        return;
    doc::document_t* target = &document;
    // The address of the moment the menu was built.
    const std::wstring address = from_utf8(gateway.get_ip_address());
    items.push_back(node_menu_item_t{translate(L"Save backup"),
                                     [target, address] {
                                         if (!net::upload_plant_backup(*target, address))
                                             msg_box_t(mb_ok_e | mb_error_e)
                                                 << translate(L"The backup could not be saved on the gateway.");
                                     },
                                     L""});
}

void append_server_menu_entries(node_server_t&, menu_level_e level, doc::document_t& document,
                                std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    if (!physical_level_in_plant(level, document, vertex) || gui::get_build_level() <= 0)
        return;
    doc::document_t* target = &document;
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    items.push_back(node_menu_item_t{translate(L"Console"),
                                     [target, id] { gui::open_remote_console(shared_document(*target), id); },
                                     L"console.png"});
}

void install_ip_menus()
{
    register_menu_entries<node_ossel_t>(&append_ossel_menu_entries);
    register_menu_entries<node_server_t>(&append_server_menu_entries);
}

} // namespace plant
