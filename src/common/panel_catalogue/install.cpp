#include "panel_catalogue/install.hpp"

#include "panel_catalogue/catalogue_services.hpp"

namespace plant {

void install_panel_catalogue()
{
    // Each component of the catalogue adds its start-up line here.
    catalogue_services();
}

} // namespace plant
