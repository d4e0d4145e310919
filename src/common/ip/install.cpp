#include "ip/install.hpp"

#include "ip/ip_documents.hpp"
#include "ip/ip_types.hpp"

namespace plant {

void install_ip()
{
    doc::register_ip_documents();
    doc::register_ip_types();
}

} // namespace plant
