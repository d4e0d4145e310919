#include "ip_catalogue/install.hpp"

namespace plant {

void install_ip_catalogue()
{
}

} // namespace plant
