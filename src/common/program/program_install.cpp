#include "program/program_install.hpp"

#include <string>
#include <utility>
#include <vector>

#include "addressing/allocation.hpp"
#include "core/plant_types.hpp"
#include "core/root_node.hpp"
#include "gui/formatter.hpp"
#include "link/device_stacks.hpp"
#include "link/serial_port.hpp"
#include "programming/program_commands.hpp"
#include "shell/config.hpp"
#include "shell/dialog_config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/document_commands.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"
#include "shell/launcher.hpp"
#include "shell/main_window.hpp"
#include "views/devices_view.hpp"
#include "views/host_key_prompt.hpp"
#include "views/plant_tools.hpp"
#include "views/view_users.hpp"

namespace program {

void install_common_services()
{
    // The key of stored secrets (a key file in the user's folder replaces the built-in one).
    vfs::load_encryption_key();
    // Text size from the configuration, read once.
    gui::set_font_size_provider([] { return cfg::get_config()->font_size; });
    // Errors escaping a callback: document errors roll back the open transaction.
    gui::install_exception_reporter();
    // Plant files: the file dialog, "text-docs", the save operations.
    gui::install_document_services();
    gui::install_progress_hook();
    // The address allocation the plant upgrade runs after a load.
    plant::addresses::install_address_allocation();
    // The views of an open plant in the main window's notebook: the devices view with its
    // palette, then the unit view of every plant but the single-plate Tarn one.
    doc::install_plant_views();
    doc::install_unit_view();
    gui::set_dialog_parent_provider([] { return gui::application_t::get_instance().get_main_factory(); });
    plant::root_key_encryptor() = [](const std::wstring& clear) { return vfs::encrypt_text(clear); };
    plant::root_key_decryptor() = [](const std::wstring& stored) { return vfs::decrypt_text(stored); };
    // SSH sessions: a device key seen for the first time is shown to the user, who decides.
    gui::install_host_key_prompt();
    doc::family_services().configured_port = [] { return std::wstring(cfg::get_config()->port); };
    // The ports the configuration dialog offers, as the device link finds them.
    gui::set_serial_port_lister([] {
        std::vector<net::serial_port_entry_t> found;
        net::serial_port_t::list_ports(found);
        std::vector<gui::serial_port_entry_t> ports;
        for (net::serial_port_entry_t& port : found)
            ports.push_back({std::move(port.port_name), std::move(port.friendly_name)});
        return ports;
    });
    gui::set_serial_port_probe([](const std::wstring& port) { return net::serial_port_t::port_exists(port); });
    // The serial device stack a document connects through (framing, reader thread, tracer).
    doc::family_services().make_device_protocol = [](const std::wstring& port) { return net::make_device_protocol(port); };

    // The main window's dialogs.
    gui::window_commands_t& commands = gui::main_window_commands();
    commands.add(gui::window_command::configure, [](const gui::window_command_context_t& context) {
        gui::dialog_config_t dialog(context.frame, vfs::get_program_file_path(L"locale"));
        dialog.show_modal();
    });
    commands.add(gui::window_command::about, [](const gui::window_command_context_t&) {
        gui::dialog_about_t dialog(gui::get_build_level());
        dialog.show_modal();
    });
    commands.add(gui::window_command::help, [](const gui::window_command_context_t&) {
        gui::dialog_help_t dialog;
        dialog.show_modal();
    });
    commands.add(gui::window_command::panelsmith, [](const gui::window_command_context_t&) { gui::launch_panelsmith(); });
    // Program, "Program subplant", "Program device", the plant password and "test-prog".
    net::install_programming_commands();
    // "Set globally", "Find unsync." and the phone book of the open plant.
    gui::install_plant_tools();
}

void install_program()
{
    [&]<std::size_t... part>(std::index_sequence<part...>) {
        (families[part].install(), ...);
    }(std::make_index_sequence<family_count>{});
}

} // namespace program
