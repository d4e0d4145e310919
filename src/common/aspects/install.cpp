#include "aspects/install.hpp"

#include "aspects/io_relay_types.hpp"
#include "aspects/modular_pages.hpp"
#include "aspects/modular_panel_pages.hpp"
#include "aspects/modular_panels.hpp"
#include "aspects/modules.hpp"

namespace plant {

void install_aspects()
{
    register_modular_panel_export_keys();
    register_module_export_keys();
    doc::register_io_relay_device_types();
    install_module_pages();
    install_modular_panel_pages();
}

} // namespace plant
