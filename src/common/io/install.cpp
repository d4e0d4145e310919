#include "io/install.hpp"

namespace plant {

void install_io()
{
}

} // namespace plant
