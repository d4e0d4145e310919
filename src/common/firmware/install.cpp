#include "firmware/install.hpp"

#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/node_gsm.hpp"
#include "discovery/discovery_dialog.hpp"
#include "firmware/corvane_dialogs.hpp"
#include "firmware/corvane_sender.hpp"
#include "firmware/device_version_dialogs.hpp"
#include "firmware/firmware_update.hpp"
#include "firmware/isp_dialog.hpp"
#include "firmware/register_compiler.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "programming/program_commands.hpp"
#include "shell/main_window.hpp"

namespace plant {

void install_firmware()
{
    // Video panels' on-screen text: the compiled register image of the panel's text.
    catalogue_services().make_osd_text_image = [](std::vector<std::uint8_t>& image, const std::wstring& text) {
        image = vm::make_osd_text_image(text);
    };
    // Device > Advanced > "FW update": in-system programming over a serial port.
    gui::window_commands_t& commands = gui::main_window_commands();
    commands.add(gui::window_command::firmware_update,
                 [](const gui::window_command_context_t&) { gui::show_in_system_programming(); });
    // Device > Advanced > " Corvane version": the panel's version over the programming port.
    commands.add(gui::window_command::corvane_version,
                 [](const gui::window_command_context_t&) { gui::show_corvane_version(); });
    // " Corvane Sensor data": a resource package whose capsa goes to the panel.
    commands.add(gui::window_command::corvane_sensor_data, [](const gui::window_command_context_t& context) {
        gui::program_corvane_archive(context.document.get());
    });
    // "Firmware update" of the device menus, and the discovery window's "Device recovery"
    // (the update without a device: the device on the PC's serial port).
    node_firmware_update() = [](doc::document_t& document, vertex_handle_t vertex) {
        net::update_firmware_of_node(document, document.plant_.get_vertex_id(vertex));
    };
    discovery_services().device_recovery = [](doc::document_t& document, vertex_handle_t) {
        net::update_firmware_of_node(document, 0);
    };
    // "Firmware version" of a device (the device menus and the discovery window) and of a
    // module of a modular panel.
    net::run_services().show_device_version = &net::show_device_version;
    net::run_services().show_modular_version = &net::show_modular_device_version;
    discovery_services().firmware_version = [](doc::document_t& document, vertex_handle_t vertex) {
        net::show_device_version(document, document.plant_.get_vertex_id(vertex));
    };
}

} // namespace plant
