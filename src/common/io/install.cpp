#include "io/install.hpp"

#include "io/module_programming.hpp"

namespace plant {

void install_io()
{
    install_io_module_programming();
}

} // namespace plant
