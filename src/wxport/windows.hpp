#pragma once
// The port's own top-level windows and container windows: the frame, the dialog, the
// notebook and the stack panel, and the command dispatch that frames and dialogs share.
//
// A frame or dialog numbers the functions registered with it (handlers and menu items):
// id = 5000 + index in its handler list. Menu commands (menu bar, pop-up menus, tool-bar
// tools, accelerators) arrive as wxEVT_MENU events carrying the toolkit id of the command
// (ids.hpp) and are dispatched when the command id lies in 5000..6000; `notify` has the GUI thread dispatch an id later and may be called from
// any thread. An exception escaping a handler is reported (gui::report_callback_exception)
// and the program keeps running.
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/dispatch.hpp"

namespace gui::wx {

class my_event_handling_t;

// A handle on a window's handler list that outlives the window: menus use it to free their
// command ids, notifications to find the window; both find nothing once the window is gone.
struct handler_owner_t {
    std::mutex mutex;
    my_event_handling_t* owner = nullptr;
};
using handler_ref_t = std::weak_ptr<handler_owner_t>;

// The command dispatch of a top-level window (mixed into wxMyFrame and wxMyDialog).
class my_event_handling_t {
public:
    explicit my_event_handling_t(wxWindow* window);
    ~my_event_handling_t();
    my_event_handling_t(const my_event_handling_t&) = delete;
    my_event_handling_t& operator=(const my_event_handling_t&) = delete;

    // GUI thread. Registers a function under 5000 + the lowest free index.
    int add_handler(callback_t function);
    // GUI thread. Frees the id (menus call this when their items go away).
    void remove_handler(int id);
    // Any thread. Has the GUI thread run the function of `id` later, in posting order; a
    // notification that arrives after the window has gone does nothing. `window` must be
    // this object's window.
    void notify(wxWindow* window, int id);
    // GUI thread. Runs the function of a command id in 5000..6000; false when none ran.
    bool dispatch(int id);

    // Forgets every handler and the close query and drops the notifications still on their
    // way: the window may outlive the program objects its functions use.
    void detach();

    // The function asked before the window closes; true keeps it open.
    void set_close_query(std::function<bool()> query) { close_query_ = std::move(query); }
    bool has_close_query() const { return static_cast<bool>(close_query_); }

    const handler_list_t& handlers() const { return commands_; }
    handler_ref_t handler_ref() const { return owner_; }
    wxWindow* window() const { return wnd_; }

protected:
    void on_command(wxCommandEvent& event);
    // Asks the close query; true when the close was vetoed.
    bool veto_close(wxWindow* window, wxCloseEvent& event);

private:
    handler_list_t commands_;
    std::function<bool()> close_query_;
    wxWindow* wnd_;
    std::shared_ptr<handler_owner_t> owner_;
};

// Any thread: has the GUI thread dispatch `id` on the handler list behind `ref` later (in
// posting order); nothing happens when the window has gone meanwhile.
void post_command(const handler_ref_t& ref, int id);

// The handler list of the frame or dialog that encloses `window` (null when none).
my_event_handling_t* find_event_handling(wxWindow* window);

class wxMyFrame : public wxFrame, public my_event_handling_t {
public:
    wxMyFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position);

private:
    void OnCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class wxMyDialog : public wxDialog, public my_event_handling_t {
public:
    wxMyDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    wxMyDialog(wxWindow* parent, wxWindowID id, const wxString& title, bool close_box);

    // A dialog whose factory destroys it (the modal kind) is only hidden when closed, or
    // its modal run ended with gui::closed_result; a modeless one destroys itself.
    void set_destroy_on_close(bool destroy) { destroy_on_close_ = destroy; }
    bool close_box_enabled() const { return close_box_; }

    // The keys every dialog answers, whatever has the focus inside it:
    // - Esc closes the dialog as its close box does (the close query is asked, a modal run
    //   ends with gui::closed_result, the value every Cancel of the program ends with); a
    //   dialog without close box stays open.
    // - Enter presses the default button (the first button made on the dialog), unless the
    //   focus is on a control that takes Enter itself (a button, a multi-line text).
    // Returns true when the key was used.
    bool handle_key(int key_code, int modifiers);

private:
    void OnCommand(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    bool destroy_on_close_ = true;
    bool close_box_ = true;
    wxDECLARE_EVENT_TABLE();
};

// Dropped files reach the program through this handler (the application installs one that
// opens the file in the main window). Returns the previous handler.
using open_file_handler_t = std::function<void(const std::wstring& path)>;
open_file_handler_t set_open_file_handler(open_file_handler_t handler);
// The first name that is an existing regular file (dropped folders, devices and names that
// do not exist are ignored); empty when there is none.
std::wstring first_droppable_file(const std::vector<std::wstring>& names);

// Tabs at the top; the notebook switches pages itself on a click (the page functions run
// only for a click on a tab other than the current one; a click on a tab's image runs the
// icon-click function). Dropped files: the first regular file is opened, later on the GUI
// thread.
class wxMyNotebook : public wxNotebook {
public:
    wxMyNotebook(wxWindow* parent, wxWindowID id, std::function<void(int)> on_icon_click);

    std::vector<callback_t> pages_;
    std::function<void(int)> on_icon_click_;

    // What a left click at `position` (client coordinates) does; true when handled.
    bool click(const wxPoint& position);
    // What a drop of these names does.
    void drop_files(const std::vector<std::wstring>& names);

private:
    void OnDropFiles(wxDropFilesEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    wxDECLARE_EVENT_TABLE();
};

// A panel whose children all take its whole size (one shown at a time by their owners).
class wxStackPanel : public wxPanel {
public:
    wxStackPanel(wxWindow* parent, wxWindowID id, const wxPoint& position);

private:
    void OnSize(wxSizeEvent& event);
    wxDECLARE_EVENT_TABLE();
};

} // namespace gui::wx
