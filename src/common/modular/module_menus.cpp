#include "modular/module_menus.hpp"

#include <cstdint>
#include <vector>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "modular/modules.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "programming/program_commands.hpp"

namespace plant {

namespace {

node_menu_item_t window_entry(const wchar_t* caption, const module_customization_services_t::service_t& window,
                              doc::document_t& document, std::uint32_t id)
{
    return node_menu_item_t{translate(caption), net::bind_node_service(window, document, id), L"vrelskin.png"};
}

void append_module_entries(const node_named_t& module, doc::document_t& document, std::vector<node_menu_item_t>& items,
                           vertex_handle_t vertex)
{
    items.push_back(module_version_entry(document, vertex));
    if (menu_type_key(module) != L"plate-mod-kb")
        items.push_back(firmware_update_entry(document, vertex));
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    const module_customization_services_t& windows = module_customization_services();
    if (dynamic_cast<const node_bf_t*>(&module)) {
        items.push_back(window_entry(L"Install vocal message", windows.vocal_message, document, id));
        items.push_back(window_entry(L"Update language", windows.language_audio, document, id));
    } else if (dynamic_cast<const node_modular_display_t*>(&module)) {
        items.push_back(window_entry(L"Update Font", windows.font, document, id));
        items.push_back(window_entry(L"Update image", windows.image, document, id));
    }
}

} // namespace

void install_module_menus()
{
    // The entries where the node is in the plant, at the level of the named node.
    register_menu_entries<node_modular_item_t, node_bf_t>(
        [](node_named_t& module, menu_level_e level, doc::document_t& document, std::vector<node_menu_item_t>& items,
           vertex_handle_t vertex) {
            if (level == menu_level_e::named_e && vertex && document.plant_.contains(vertex))
                append_module_entries(module, document, items, vertex);
        });
}

} // namespace plant
