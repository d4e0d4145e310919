#include "io/install.hpp"

#include "io/io_menus.hpp"

namespace plant {

void install_io()
{
    install_io_menus();
}

} // namespace plant
