#include "callserver/install.hpp"

#include "callserver/server_database.hpp"
#include "panel_catalogue/catalogue_services.hpp"

namespace plant {

void install_callserver()
{
    catalogue_services().write_server_database = net::generate_server_database;
}

} // namespace plant
