#include "shell/launcher.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "base/text.hpp"
#include "shell/process.hpp"

namespace gui {

namespace {

// An existing regular file this user may execute.
bool is_installed(const std::wstring& path) {
    const std::string narrow = to_utf8(path);
    struct stat info {};
    return !narrow.empty() && ::stat(narrow.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(narrow.c_str(), X_OK) == 0;
}

} // namespace

std::vector<std::wstring> panelsmith_paths() {
    return {L"/opt/velmora/Panelsmith-x64/Panelsmith", L"/opt/velmora/Panelsmith-x86/Panelsmith"};
}

launch_result_e run_installed_tool(const std::vector<std::wstring>& candidates,
                                   const std::vector<std::wstring>& arguments) {
    bool any_installed = false;
    for (const std::wstring& candidate : candidates) {
        if (!is_installed(candidate))
            continue;
        any_installed = true;
        const std::unique_ptr<process_starter_t> starter = make_process_starter();
        if (!starter->start(candidate, arguments, std::wstring()))
            continue;
        const std::optional<int> status = starter->wait();
        if (status && *status == 0)
            return launch_result_e::ran_e;
    }
    return any_installed ? launch_result_e::failed_e : launch_result_e::missing_e;
}

launch_result_e launch_panelsmith(const std::vector<std::wstring>& candidates,
                                  const std::vector<std::wstring>& arguments) {
    const launch_result_e result =
        run_installed_tool(candidates.empty() ? panelsmith_paths() : candidates, arguments);
    if (result != launch_result_e::ran_e) {
        dialog_panelsmith_t notice;
        notice.show_modal();
    }
    return result;
}

dialog_panelsmith_t::dialog_panelsmith_t(widget_factory_t* parent) : dialog_base_t(parent, 1) {}

void dialog_panelsmith_t::build(widget_factory_t&) {
    container_t& c = container();
    c << width(432) << height(39);
    c << translate(L"Panelsmith error") << newline;
    c << translate(L"Panelsmith is missing. Please install the software.") << newline;
}

} // namespace gui
