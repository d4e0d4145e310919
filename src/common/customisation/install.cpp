#include "customisation/install.hpp"

namespace plant {

void install_customisation()
{
}

} // namespace plant
