#pragma once
// Starts the interface designer Panelsmith, a separate tool of the maker, when it is
// installed. The tool is started directly with an argument vector (no shell), the GUI
// thread waits until it ends; when no installation runs, the notice dialog tells the user
// the tool is missing.
#include <string>
#include <vector>

#include "gui/dialog.hpp"
#include "shell/options.hpp"

namespace gui {

// The main window offers the Panelsmith entry and tool button only when the option
// "enable-panelsmith" (opt::enable_panelsmith) is given.
inline bool panelsmith_enabled() {
    return opt::enable_panelsmith.value;
}

// The fixed installation places, tried in this order: the 64-bit tool, then the 32-bit one.
std::vector<std::wstring> panelsmith_paths();

enum class launch_result_e {
    ran_e,     // a candidate ran and ended with exit status 0
    failed_e,  // an installed candidate could not start or ended with another status
    missing_e, // no candidate is installed
};

// Tries every installed (existing, executable) candidate in order, each started with
// `arguments` verbatim and waited for, until one ends with status 0.
launch_result_e run_installed_tool(const std::vector<std::wstring>& candidates,
                                   const std::vector<std::wstring>& arguments);

// The main window's command: runs Panelsmith from panelsmith_paths() without arguments and
// shows dialog_panelsmith_t when it did not run. `candidates` empty means panelsmith_paths().
launch_result_e launch_panelsmith(const std::vector<std::wstring>& candidates = std::vector<std::wstring>(),
                                  const std::vector<std::wstring>& arguments = std::vector<std::wstring>());

// The notice: "Panelsmith error" / "Panelsmith is missing. Please install the software.";
// no buttons, closed with the close box.
class dialog_panelsmith_t : public dialog_base_t {
public:
    explicit dialog_panelsmith_t(widget_factory_t* parent = nullptr);
    void build(widget_factory_t& factory) override;
};

} // namespace gui
