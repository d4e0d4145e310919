#include "devtypes/install.hpp"

#include "devtypes/node_gsm.hpp"
#include "devtypes/property_page.hpp"

namespace doc {

void install_devtypes()
{
    // Property and template dialogs of the node bases.
    install_page_services();
    // The device types of this layer (their registrars run before main).
    register_devtypes_device_types();
}

} // namespace doc
