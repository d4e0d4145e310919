#pragma once
// Shared helpers of the toolkit port's GUI tests (the test main starts the toolkit and runs
// the tests on the GUI thread, without a running main loop).
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace wxtest {

// Runs the toolkit's events (GTK events, posted events and calls, idle processing and
// delayed window destruction) until `done` answers true or the timeout passes; returns
// done().
bool run_until(const std::function<bool()>& done, int timeout_ms = 5000);
// Runs the toolkit's events for about `ms` milliseconds.
void run_for(int ms);

// $LZ_TEST_OUTPUT (created), or a folder under /tmp when it is not set.
std::string output_folder();
// The window's client area as an image.
wxImage capture(wxWindow* window);
// Saves the window's client area as `name` (".png") in the output folder; returns the
// path, empty when saving failed.
std::string save_screenshot(wxWindow* window, const std::string& name);
// Saves a rectangle of the screen (e.g. a whole frame with its bars); empty when the screen
// cannot be read.
std::string save_screen_area(const wxRect& area, const std::string& name);
// Number of distinct RGB colours of an image.
std::size_t count_colours(const wxImage& image);

// Message boxes shown meanwhile (the test main records them instead of showing them).
struct message_t {
    int style = 0;
    std::wstring text;
    std::wstring caption;
};
std::vector<message_t> messages();
void clear_messages();
// Plants a test builds without address allocation hold users or panels that share address 0,
// which opening them reports in the duplicated-address box. Gives the number of such boxes
// recorded, and clears the record when they are all it holds.
inline std::size_t take_duplicated_address_boxes()
{
    const std::vector<message_t> shown = messages();
    std::size_t boxes = 0;
    for (const message_t& message : shown)
        boxes += message.text.find(L"DUPLICATED ADDRESSES") != std::wstring::npos ? 1 : 0;
    if (boxes == shown.size())
        clear_messages();
    return boxes;
}
// The program's start-up services (every layer's types and hooks), with this run's message
// recorder kept: the services would otherwise show real boxes that nobody answers.
void install_program_services();

// The folder of the test program (where "Graphics/menu/..." images are looked up).
std::string program_folder();

// The shown button with this label among the window's children; null when none.
inline wxButton* shown_button(wxWindow* window, const wxString& label)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == label && b->IsShown())
            return b;
    return nullptr;
}
// Clicks the button as the user would (its command event).
inline void press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

// Ends the dialogs of a test that hangs: after `ms`, and then every second while any is left,
// the newest dialog is ended (a modal one with wxID_CANCEL, another closed). `fired` tells the
// test that it happened.
class watchdog_t {
public:
    explicit watchdog_t(int ms)
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { fire(); });
        timer_.StartOnce(ms);
    }
    ~watchdog_t() { timer_.Stop(); }
    bool fired = false;

private:
    void fire()
    {
        fired = true;
        for (auto top = wxTopLevelWindows.rbegin(); top != wxTopLevelWindows.rend(); ++top)
            if (auto* dialog = dynamic_cast<wxDialog*>(*top)) {
                if (dialog->IsModal())
                    dialog->EndModal(wxID_CANCEL);
                else
                    dialog->Close();
                timer_.StartOnce(1000);
                return;
            }
    }
    wxTimer timer_;
};

} // namespace wxtest
