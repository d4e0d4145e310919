#include "modular/install.hpp"

#include "modular/access_codes.hpp"
#include "modular/display_module.hpp"
#include "modular/modular_io_types.hpp"
#include "modular/modular_panel_pages.hpp"
#include "modular/modular_panels.hpp"
#include "modular/modular_pages.hpp"
#include "modular/modular_types.hpp"
#include "modular/module_menus.hpp"
#include "modular/module_version.hpp"
#include "modular/modules.hpp"
#include "modular/virtual_pages.hpp"

namespace plant {

void install_modular()
{
    // The archive registrations of the modular panels, the CAN module and the display,
    // keyboard and push-button modules, their pages and the modules' menu entries.
    register_modular_panel_export_keys();
    register_modular_module_export_keys();
    install_modular_panel_pages();
    install_module_pages();
    install_module_menus();
    // The I/O types the CAN modules and the modular Tarn panels build their parts with.
    doc::register_modular_io_device_types();
    // The 17 types of the modular panels and their modules.
    doc::register_modular_device_types();
    // The display modules' programming for the Plim, IP and GSM panels.
    install_display_module_programming();
    // "Advanced" > "Modular FW version".
    net::install_modular_version();
    // The Lidra keypad page's "Virtual Keyboard Layout:".
    install_virtual_pages();
    // The access-code writers of every panel.
    net::install_access_code_writers();
}

} // namespace plant
