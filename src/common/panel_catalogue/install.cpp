#include "panel_catalogue/install.hpp"

#include "core/document_file.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/panel_types.hpp"
#include "panel_catalogue/support_ops.hpp"

namespace plant {

void install_panel_catalogue()
{
    // Each component of the catalogue adds its start-up line here.
    catalogue_services();
    // Builders and support operations: a loaded plant's root is made a plant root.
    doc::document_file_services().upgrade_root = &doc::ensure_root_node;
    // Keypads: the tree walkers and menus read a keypad's model.
    install_keypad_models();
    // Device types: the 31 registrations of the catalogue.
    doc::register_panel_device_types();
}

} // namespace plant
