#include "ip/install.hpp"

#include "ip/ip_dialogs.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_helpers.hpp"
#include "ip/ip_types.hpp"
#include "ip/plant_backup.hpp"

namespace plant {

void install_ip()
{
    install_ip_node_services();
    doc::register_ip_documents();
    doc::register_ip_types();
    install_ip_device_pages();
    install_ip_user_pages();
    // A plant backup read from a device must be one of the IP plant documents.
    net::plant_backup_document_filter() = [](const doc::document_t& document) { return doc::is_ip_document(document); };
}

} // namespace plant
