#pragma once
// Runs a command of the main window's menus as its layer registered it, without the window.
#include <string_view>
#include <utility>

#include "shell/main_window.hpp"

namespace test {

// Whether the command `id` is registered (with a function).
inline bool window_command_registered(std::string_view id)
{
    const gui::window_command_t* command = gui::main_window_commands().find(id);
    return command && *command;
}

// Runs the registered command `id` on the document (and the frame); false when none is
// registered.
inline bool run_window_command(std::string_view id, gui::document_ptr_t document = nullptr,
                               gui::widget_factory_t* frame = nullptr)
{
    const gui::window_command_t* command = gui::main_window_commands().find(id);
    if (!command || !*command)
        return false;
    (*command)(gui::window_command_context_t{frame, std::move(document)});
    return true;
}

} // namespace test
