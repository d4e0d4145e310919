#include "panel_catalogue/install.hpp"

#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/keypad_models.hpp"

namespace plant {

void install_panel_catalogue()
{
    // Each component of the catalogue adds its start-up line here.
    catalogue_services();
    // Keypads: the tree walkers and menus read a keypad's model.
    install_keypad_models();
}

} // namespace plant
