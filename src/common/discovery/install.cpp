#include "discovery/install.hpp"

namespace plant {

void install_discovery()
{
}

} // namespace plant
