#include "panel_catalogue/install.hpp"

#include "core/document_file.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panel_catalogue/panel_types.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/root_page.hpp"
#include "panel_catalogue/support_ops.hpp"

namespace plant {

void install_panel_catalogue()
{
    // Each component of the catalogue adds its start-up line here.
    // The Plim, Tarn, Vrel and IP panel classes: their archive registrations.
    register_panel_node_export_keys();
    register_ip_panel_export_keys();
    // The root's page.
    install_root_page();
    catalogue_services();
    // Builders and support operations: a loaded plant's root is made a plant root.
    doc::document_file_services().upgrade_root = &doc::ensure_root_node;
    // Keypads: the tree walkers and menus read a keypad's model.
    install_keypad_models();
    // Keypad pages draw their keys with the button grid.
    gui::details::install_button_grid();
    // Panel walks: the GSM panel's key entries are the cell addresses of its keypads.
    install_panel_walks();
    // Keypads of the Plim-family panels: the prefixes their panel's user entries use.
    install_plim_programming();
    // Panel, keypad and reader menus.
    install_panel_menus();
    // Device types: the 31 registrations of the catalogue.
    doc::register_panel_device_types();
}

} // namespace plant
