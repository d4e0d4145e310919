#include "modular/install.hpp"

#include "modular/display_module.hpp"
#include "modular/modular_io_types.hpp"
#include "modular/modular_types.hpp"
#include "modular/module_version.hpp"
#include "modular/virtual_pages.hpp"
#include "modular/program_dispatch.hpp"
#include "modular/zefra_programming.hpp"

namespace plant {

void install_modular()
{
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
    // The programming of the modular devices, and the access-code writers of every panel.
    install_modular_programming();
    install_zefra_programming();
}

} // namespace plant
