#include "ip/install.hpp"

#include "ip/ip_connect.hpp"
#include "ip/ip_dialogs.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_helpers.hpp"
#include "ip/ip_menus.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_types.hpp"
#include "ip/ip_plant_backup.hpp"
#include "ip/restore_dialog.hpp"
#include "ip/sip_accounts.hpp"
#include "programming/program_commands.hpp"

namespace plant {

void install_ip()
{
    install_ip_node_services();
    doc::register_ip_documents();
    doc::register_ip_types();
    install_ip_device_pages();
    install_sip_accounts();
    // "Preview enabled" on the slave and receiver pages runs the group's preview rule.
    preview_click_hook() = [](doc::document_t& document, vertex_handle_t vertex, gui::checkbox_t& box) {
        on_preview_clicked(document, vertex, box);
    };
    install_root_update_copy();
    install_ip_menus();
    gui::install_restore_dialog();
    install_ip_connect();
    install_ip_user_pages();
    // A plant backup read from a device must be one of the IP plant documents.
    net::plant_backup_document_filter() = [](const doc::document_t& document) { return doc::is_ip_document(document); };
    // "No gateway to plant!" names the gateways that lack their address.
    net::run_services().explain_no_gateway = [](doc::document_t& document, vertex_handle_t node) {
        return doc::is_ip_document(document) ? doc::explain_missing_gateway(document, node) : std::wstring();
    };
}

} // namespace plant
