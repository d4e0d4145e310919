#include "aspects/install.hpp"

#include "aspects/io_relay_types.hpp"
#include "aspects/keypad_page.hpp"
#include "aspects/modules.hpp"

namespace plant {

void install_aspects()
{
    register_module_export_keys();
    doc::register_io_relay_device_types();
    install_keypad_page();
}

} // namespace plant
