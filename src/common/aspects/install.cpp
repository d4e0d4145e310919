#include "aspects/install.hpp"

#include "aspects/modular_pages.hpp"
#include "aspects/modular_panels.hpp"
#include "aspects/modules.hpp"

namespace plant {

void install_aspects()
{
    register_modular_panel_export_keys();
    register_module_export_keys();
    install_module_pages();
}

} // namespace plant
