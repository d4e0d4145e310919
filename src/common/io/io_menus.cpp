#include "io/io_menus.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/io_nodes.hpp"
#include "programming/program_commands.hpp"

namespace plant {

void append_io_menu_entries(node_named_t& node, menu_level_e level, doc::document_t& document,
                            std::vector<node_menu_item_t>& items, vertex_handle_t vertex)
{
    if (level != menu_level_e::named_e || !vertex || !document.plant_.contains(vertex))
        return;
    // No action while the programming services have no collection installed.
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    items.push_back(node_menu_item_t{translate(L"Collect ID"),
                                     net::bind_node_service(net::run_services().collect_service_pin, document, id),
                                     L"label.png"});
}

void install_io_menus() { register_menu_entries<node_input_rfid_t, node_module_jw16e_t>(&append_io_menu_entries); }

} // namespace plant
