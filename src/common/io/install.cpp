#include "io/install.hpp"

#include "io/input_pages.hpp"

namespace plant {

void install_io()
{
    install_io_pages();
}

} // namespace plant
