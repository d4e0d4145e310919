#include "ip/install.hpp"

#include "ip/ip_documents.hpp"
#include "ip/ip_helpers.hpp"
#include "ip/ip_types.hpp"

namespace plant {

void install_ip()
{
    install_ip_node_services();
    doc::register_ip_documents();
    doc::register_ip_types();
}

} // namespace plant
