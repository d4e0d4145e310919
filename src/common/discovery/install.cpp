#include "discovery/install.hpp"

#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/plant_types.hpp"
#include "discovery/backup_reader.hpp"
#include "discovery/device_detection.hpp"
#include "discovery/discovery_dialog.hpp"
#include "discovery/found_devices.hpp"
#include "discovery/gsm_rebuild.hpp"
#include "discovery/serial_import.hpp"
#include "link/trace_log.hpp"
#include "programming/can_id.hpp"
#include "programming/clear_password.hpp"
#include "programming/factory_default_dialog.hpp"
#include "programming/signatures.hpp"
#include "shell/dialog_general.hpp"
#include "shell/main_window.hpp"
#include "shell/process.hpp"
#include "views/devices_view.hpp"

namespace plant {

void install_discovery()
{
    // Badge codes that answer a search stay out of the trace, for the whole process.
    static net::trace_registration_t detection_secrets =
        net::trace_log().add_secret_finder(net::details::mark_detection_secrets);

    gui::main_window_commands().add(gui::window_command::discovery, [](const gui::window_command_context_t& context) {
        if (!context.document)
            return;
        gui::discovery_dialog_t dialog(*context.document, gui::dialog_parent());
        dialog.show();
    });
    // "Reload from" → "TL08": the plant backup of the Plim block.
    doc::family_services().read_plant_backup = [](doc::document_t& document) {
        return net::read_plant_backup(document);
    };
    doc::devices_view_services().close_discovery = [](doc::document_t& document) {
        gui::discovery_dialog_t::close_for(document);
    };
    // The views layer cannot see the programming layer: its "Rinse" entry gets the signatures'
    // operation here.
    doc::devices_view_services().rinse = [](doc::document_t& document) {
        net::details::rinse_signatures(document);
    };

    discovery_services_t& services = discovery_services();
    services.detect = [](doc::document_t& document,
                         const std::function<void(const std::wstring&, const std::wstring&)>& found) {
        return net::run_device_detection(document,
                                         [&found](const net::detected_device_t& d) { found(d.type, d.identifier); });
    };
    services.insert_found_device = &insert_found_device;
    services.import_serial_numbers = &import_serial_numbers;
    services.found_sound = [] { get_sounds().play_ding(); };
    // The device menu. "Firmware version", "Device recovery", "Install Graphics" and "Take the
    // capsa" are filled by the firmware and customisation layers when they install.
    services.set_can_id = [](doc::document_t& document, vertex_handle_t vertex) { net::set_can_id(document, vertex); };
    services.clear_password = [](doc::document_t& document, vertex_handle_t vertex) {
        net::clear_device_password(document, vertex);
    };
    services.factory_default = [](doc::document_t& document, vertex_handle_t vertex) {
        net::restore_factory_default(document, vertex, gui::dialog_parent());
    };

    // Reading a new GSM plant from its bus.
    doc::family_services().rebuild_gsm_plant = [](doc::document_t& document) {
        if (auto* gsm = dynamic_cast<doc::document_gsm_t*>(&document))
            net::rebuild_gsm_plant(*gsm);
    };
}

} // namespace plant
