#include "firmware/install.hpp"

namespace plant {

void install_firmware()
{
}

} // namespace plant
