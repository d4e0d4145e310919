#include "ip/install.hpp"

#include "ip/ip_helpers.hpp"

namespace plant {

void install_ip()
{
    install_ip_node_services();
}

} // namespace plant
