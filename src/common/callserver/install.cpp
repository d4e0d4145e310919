#include "callserver/install.hpp"

#include "callserver/duplicated_addresses.hpp"
#include "callserver/log_collector.hpp"
#include "callserver/probe_launcher.hpp"
#include "callserver/server_database.hpp"
#include "panel_catalogue/catalogue_services.hpp"

namespace plant {

void install_callserver()
{
    // The call server's database script, for call servers, Ossel gateways, IP monitors and
    // master IP panels.
    catalogue_services().write_server_database = net::generate_server_database;
    net::install_duplicated_address_check();
    net::install_probe_launcher();
    net::install_log_collector();
}

} // namespace plant
