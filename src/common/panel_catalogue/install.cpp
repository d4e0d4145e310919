#include "panel_catalogue/install.hpp"

#include "core/document_file.hpp"
#include "panel_catalogue/button_grid.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/ip_programming.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "panel_catalogue/panel_types.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/support_ops.hpp"
#include "panel_catalogue/tarn_programming.hpp"

namespace plant {

void install_panel_catalogue()
{
    // Each component of the catalogue adds its start-up line here.
    catalogue_services();
    // Builders and support operations: a loaded plant's root is made a plant root.
    doc::document_file_services().upgrade_root = &doc::ensure_root_node;
    // Keypads: the tree walkers and menus read a keypad's model.
    install_keypad_models();
    // Keypad pages draw their keys with the button grid.
    gui::details::install_button_grid();
    // Panel walks: the GSM panel's key entries are the cell addresses of its keypads.
    install_panel_walks();
    // The programming of the Plim-family panels (slots 37 and 39).
    install_plim_programming();
    // Tarn panels: their programming over the Tarn bus.
    install_tarn_programming();
    // IP, Kelvane and modular IP panels: the file set, the pools and the upload.
    install_ip_programming();
    // Panel, keypad and reader menus.
    install_panel_menus();
    // Device types: the 31 registrations of the catalogue.
    doc::register_panel_device_types();
}

} // namespace plant
