#include "callserver/install.hpp"

#include "callserver/duplicated_addresses.hpp"
#include "callserver/probe_launcher.hpp"

namespace plant {

void install_callserver()
{
    net::install_duplicated_address_check();
    net::install_probe_launcher();
}

} // namespace plant
