#include "firmware/install.hpp"

#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/node_gsm.hpp"
#include "discovery/discovery_dialog.hpp"
#include "firmware/firmware_update.hpp"

namespace plant {

void install_firmware()
{
    // "Firmware update" of the device menus, and the discovery window's "Device recovery"
    // (the update without a device: the device on the PC's serial port).
    node_firmware_update() = [](doc::document_t& document, vertex_handle_t vertex) {
        net::update_firmware_of_node(document, document.plant_.get_vertex_id(vertex));
    };
    discovery_services().device_recovery = [](doc::document_t& document, vertex_handle_t) {
        net::update_firmware_of_node(document, 0);
    };
}

} // namespace plant
