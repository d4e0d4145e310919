#include "modular/install.hpp"

#include "modular/access_codes.hpp"
#include "modular/display_module.hpp"
#include "modular/modular_io_types.hpp"
#include "modular/modular_panel_pages.hpp"
#include "modular/modular_panels.hpp"
#include "modular/modular_types.hpp"
#include "modular/module_version.hpp"
#include "modular/virtual_pages.hpp"

namespace plant {

void install_modular()
{
    // The archive registrations of the modular panels and the CAN module, and their pages.
    register_modular_panel_export_keys();
    install_modular_panel_pages();
    // The I/O types the CAN modules and the modular Tarn panels build their parts with.
    doc::register_modular_io_device_types();
    // The 17 types of the modular panels and their modules.
    doc::register_modular_device_types();
    // The display module's programming, also for the Plim, IP and GSM panels.
    install_display_module_programming();
    // "Advanced" > "Modular FW version".
    net::install_modular_version();
    // The Lidra keypad page's "Virtual Keyboard Layout:".
    install_virtual_pages();
    // The access-code writers of every panel.
    net::install_access_code_writers();
}

} // namespace plant
