#include "addressing/address_tools.hpp"

#include "addressing/address_check.hpp"
#include "addressing/address_report.hpp"
#include "core/document.hpp"
#include "shell/main_window.hpp"

namespace plant::addresses {

void install_address_tools()
{
    gui::window_commands_t& commands = gui::main_window_commands();
    using context_t = gui::window_command_context_t;
    commands.add(gui::window_command::check_addresses,
                 [](const context_t& context) { check_address_structure(*context.document); });
    commands.add(gui::window_command::address_reports,
                 [](const context_t& context) { write_address_reports(*context.document); });
    commands.add(gui::window_command::address_tree,
                 [](const context_t& context) { dump_address_tree(context.document->plant_); });
    commands.add(gui::window_command::remove_orphans,
                 [](const context_t& context) { remove_orphan_pads(*context.document); });
}

} // namespace plant::addresses
