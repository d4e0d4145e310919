#include "io/install.hpp"

#include "io/io_menus.hpp"
#include "io/io_types.hpp"
#include "io/io_wizards.hpp"

namespace plant {

void install_io()
{
    // The 21 input and output types, in their registry order.
    doc::register_io_device_types();
    gui::install_io_wizards();
    install_io_menus();
}

} // namespace plant
