#include "ip/install.hpp"

namespace plant {

void install_ip()
{
}

} // namespace plant
