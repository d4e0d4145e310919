#include "receivers/install.hpp"

#include "receivers/receiver_menus.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_pages.hpp"
#include "receivers/receiver_types.hpp"

namespace plant {

void install_receivers()
{
    register_receiver_export_keys();
    doc::register_receiver_device_types();
    install_receiver_pages();
    install_receiver_menus();
}

} // namespace plant
