#include "panels/install.hpp"

#include "panels/call_keys.hpp"
#include "panels/connect.hpp"
#include "panels/panel_modules.hpp"
#include "panels/sip_username.hpp"
#include "panels/translation_node.hpp"

namespace plant {

void install_panels()
{
    register_panel_module_export_keys();
    register_translation_export_key();
    net::install_sip_username();
    install_connect();
    node_services().call_keys_of_linked_plates = update_user_call_keys;
}

} // namespace plant
