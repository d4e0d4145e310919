#include "customisation/install.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "customisation/package_lists.hpp"
#include "customisation/plate_customization.hpp"
#include "customisation/resource_archive.hpp"
#include "customisation/transfer_dialogs.hpp"
#include "discovery/discovery_dialog.hpp"
#include "firmware/firmware_update.hpp"
#include "programming/program_commands.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

#include <cstdio>

namespace plant {

namespace {

// The device-plant run: a device of the "device-type" type named "New device" with the
// "device-id" identifier is made in the new plant and sent the "device-file" package.
void update_device_from_command_line(doc::document_t& document)
{
    doc::device_type_factory_t factory = nullptr;
    doc::device_type_info_t* type = nullptr;
    if (doc::find_device_type(opt::device_type.value, factory) && factory)
        type = factory();
    // Nothing names a device to make: the new plant stays empty and the program stays in
    // interactive use, so the reason goes to the error output, not to a box in the way.
    if (!type) {
        const std::wstring text =
            format_t(translate(L"device-plant: no device type \"%1\"; the new plant stays empty.")) % opt::device_type.value;
        std::fprintf(stderr, "%s\n", to_utf8(text).c_str());
        std::fflush(stderr);
        return;
    }
    vertex_handle_t vertex = nullptr;
    try {
        doc::transaction_t transaction(document);
        doc::node_init_t init;
        init.name = L"New device";
        init.identifier = opt::device_id.value;
        vertex = type->create_node(document, init);
    } catch (const std::exception& e) {
        msg_box_t box(mb_ok_e);
        box << from_utf8(e.what());
        return;
    }
    if (!vertex)
        return;
    gui::send_resource_script(document, document.plant_.get_vertex_id(vertex), opt::device_file.value);
}

} // namespace

void install_customisation()
{
    // "Take the capsa" of the IP panels' menus and of the discovery window.
    net::run_services().send_resource_archive = [](doc::document_t& document, std::uint32_t node_id) {
        gui::send_resource_archive(document, node_id);
    };
    discovery_services().take_capsa = [](doc::document_t& document, vertex_handle_t vertex) {
        gui::send_resource_archive(document, document.plant_.get_vertex_id(vertex));
    };
    // "Install Graphics" of the discovery window (Vrel panels).
    discovery_services().install_graphics = [](doc::document_t& document, vertex_handle_t vertex) {
        gui::show_plate_customization(document, document.plant_.get_vertex_id(vertex));
    };
    // Device > Advanced > "Injection": a package for the device on the PC's connection.
    gui::main_window_commands().add(gui::window_command::injection,
                                    [](const gui::window_command_context_t&) { gui::send_resource_archive_no_plant(); });
    // The capsa road of the firmware update (".quor-capsa" packages).
    net::firmware_capsa_sender() = [](doc::document_t& document, std::uint32_t vertex_id, const std::wstring& path) {
        gui::send_resource_script(document, vertex_id, path);
    };
    gui::main_window_services().update_device_from_command_line = [](gui::document_ptr_t document) {
        if (document)
            update_device_from_command_line(*document);
    };
    resources::install_package_lists(); // the language names of the package lists
    gui::install_transfer_dialogs();    // "Update Font", "Update image", "Update language", "Install vocal message"
}

} // namespace plant
