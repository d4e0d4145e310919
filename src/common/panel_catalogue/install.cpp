#include "panel_catalogue/install.hpp"

#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/plim_programming.hpp"

namespace plant {

void install_panel_catalogue()
{
    // Each component of the catalogue adds its start-up line here.
    catalogue_services();
    // The programming of the Plim-family panels (slots 37 and 39).
    install_plim_programming();
}

} // namespace plant
