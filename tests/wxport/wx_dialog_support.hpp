#pragma once
// A small modal worker dialog on a real display, played to its end: the test opens it and
// waits for its "Close" button, reads its text, takes a screenshot and presses "Close".
#include <wx/string.h>

#include <functional>
#include <string>

namespace wxtest {

struct closed_dialog_t {
    wxString status;            // the last static text of the dialog once "Close" is there
    wxString button;            // that button's label
    std::string shot;           // the screenshot's path (empty when none was taken)
    bool watchdog_fired = false; // the dialog did not get there within 15 s and was closed
};

// Runs `open`, which shows the dialog modally and returns once it is closed.
closed_dialog_t run_dialog_until_close(const std::function<void()>& open, const std::string& shot_name);

} // namespace wxtest
