#include "wxport/windows.hpp"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <sys/stat.h>

#include <exception>
#include <mutex>

#include "base/assert.hpp"
#include "base/text.hpp"
#include "gui/hook.hpp"
#include "gui/widget_factory.hpp"
#include "wxport/ids.hpp"

namespace gui::wx {

// ---- my_event_handling_t ------------------------------------------------------------------

my_event_handling_t::my_event_handling_t(wxWindow* window)
    : wnd_(window), owner_(std::make_shared<handler_owner_t>())
{
    owner_->owner = this;
}

my_event_handling_t::~my_event_handling_t()
{
    std::lock_guard<std::mutex> lock(owner_->mutex);
    owner_->owner = nullptr;
}

int my_event_handling_t::add_handler(callback_t function) { return commands_.add(std::move(function)); }

void my_event_handling_t::remove_handler(int id) { commands_.remove(id); }

void post_command(const handler_ref_t& ref, int id)
{
    if (!wxTheApp)
        return;
    // Only a weak handle travels with the event: a notification that arrives after the
    // window has gone finds nobody instead of a freed window.
    wxTheApp->CallAfter([ref, id] {
        const std::shared_ptr<handler_owner_t> handle = ref.lock();
        if (!handle)
            return;
        my_event_handling_t* owner;
        {
            std::lock_guard<std::mutex> lock(handle->mutex);
            owner = handle->owner;
        }
        if (owner)
            owner->dispatch(id);
    });
}

void my_event_handling_t::notify(wxWindow* wnd, int id)
{
    LZ_ASSERT(wnd == wnd_);
    post_command(owner_, id);
}

void my_event_handling_t::detach()
{
    commands_.clear();
    close_query_ = std::function<bool()>();
    std::lock_guard<std::mutex> lock(owner_->mutex);
    owner_->owner = nullptr;
}

bool my_event_handling_t::dispatch(int id) { return commands_.dispatch(id); }

void my_event_handling_t::on_command(wxCommandEvent& event) { dispatch(from_toolkit_id(event.GetId())); }

bool my_event_handling_t::veto_close(wxWindow* wnd, wxCloseEvent& event)
{
    LZ_ASSERT(wnd_ == wnd);
    if (!close_query_)
        return false;
    const std::function<bool()> query = close_query_;
    bool keep_open = false;
    try {
        keep_open = query();
    } catch (...) {
        // Whatever the handler was about to ask (saving a changed plant) did not happen:
        // keep the window, so nothing is lost.
        report_callback_exception(std::current_exception());
        keep_open = true;
    }
    if (keep_open && event.CanVeto()) {
        event.Veto();
        return true;
    }
    return false;
}

my_event_handling_t* find_event_handling(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent()) {
        if (auto* handling = dynamic_cast<my_event_handling_t*>(w))
            return handling;
        if (w->IsTopLevel())
            break;
    }
    return nullptr;
}

// ---- wxMyFrame -------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxMyFrame, wxFrame)
    EVT_MENU_RANGE(first_toolkit_command_id, last_toolkit_command_id, wxMyFrame::OnCommand)
    EVT_CLOSE(wxMyFrame::OnClose)
wxEND_EVENT_TABLE()

wxMyFrame::wxMyFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position)
    : wxFrame(), my_event_handling_t(this)
{
    Create(parent, id, title, position, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame");
}

void wxMyFrame::OnCommand(wxCommandEvent& event) { on_command(event); }

void wxMyFrame::OnClose(wxCloseEvent& event)
{
    if (veto_close(this, event))
        return;
    Destroy();
}

// ---- wxMyDialog --------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxMyDialog, wxDialog)
    EVT_MENU_RANGE(first_toolkit_command_id, last_toolkit_command_id, wxMyDialog::OnCommand)
    EVT_CLOSE(wxMyDialog::OnClose)
    EVT_CHAR_HOOK(wxMyDialog::OnCharHook)
wxEND_EVENT_TABLE()

wxMyDialog::wxMyDialog(wxWindow* parent, wxWindowID id, const wxString& title)
    : wxDialog(), my_event_handling_t(this)
{
    Create(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
}

wxMyDialog::wxMyDialog(wxWindow* parent, wxWindowID id, const wxString& title, bool close_box)
    : wxMyDialog(parent, id, title)
{
    close_box_ = close_box;
    EnableCloseButton(close_box);
}

void wxMyDialog::OnCommand(wxCommandEvent& event) { on_command(event); }

void wxMyDialog::OnClose(wxCloseEvent& event)
{
    if (veto_close(this, event))
        return;
    if (destroy_on_close_) {
        Destroy();
        return;
    }
    // The factory destroys this window: end the modal run (show returns closed_result),
    // never destroy a window that is still in its modal loop.
    if (IsModal())
        EndModal(closed_result);
    else
        Hide();
}

namespace {

// True when the focused control uses Enter itself instead of leaving it to the dialog.
bool takes_enter(const wxWindow* focus)
{
    if (!focus)
        return false;
    if (dynamic_cast<const wxButton*>(focus))
        return true;
    if (auto* text = dynamic_cast<const wxTextCtrl*>(focus))
        return text->IsMultiLine() || text->HasFlag(wxTE_PROCESS_ENTER);
    return false;
}

} // namespace

bool wxMyDialog::handle_key(int key_code, int modifiers)
{
    if (modifiers != wxMOD_NONE)
        return false;
    if (key_code == WXK_ESCAPE) {
        // Without a close box the dialog offers no way out but its own buttons.
        if (close_box_)
            Close();
        return true;
    }
    if (key_code != WXK_RETURN && key_code != WXK_NUMPAD_ENTER)
        return false;
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && wxGetTopLevelParent(focus) == this && takes_enter(focus))
        return false;
    auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
    if (!button || !button->IsShown() || !button->IsEnabled())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void wxMyDialog::OnCharHook(wxKeyEvent& event)
{
    if (!handle_key(event.GetKeyCode(), event.GetModifiers()))
        event.Skip();
}

// ---- dropped files ---------------------------------------------------------------------------

namespace {
hook_t<open_file_handler_t>& open_file_hook()
{
    static hook_t<open_file_handler_t> hook;
    return hook;
}
} // namespace

open_file_handler_t set_open_file_handler(open_file_handler_t handler)
{
    return open_file_hook().exchange(std::move(handler));
}

std::wstring first_droppable_file(const std::vector<std::wstring>& names)
{
    for (const std::wstring& name : names) {
        struct stat info {};
        if (!name.empty() && ::stat(to_utf8(name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return name;
    }
    return std::wstring();
}

// ---- wxMyNotebook -------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxMyNotebook, wxNotebook)
    EVT_DROP_FILES(wxMyNotebook::OnDropFiles)
    EVT_LEFT_DOWN(wxMyNotebook::OnLeftDown)
wxEND_EVENT_TABLE()

wxMyNotebook::wxMyNotebook(wxWindow* parent, wxWindowID id, std::function<void(int)> on_icon_click)
    : wxNotebook(), on_icon_click_(std::move(on_icon_click))
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxNB_TOP, "notebook");
    DragAcceptFiles(true);
}

bool wxMyNotebook::click(const wxPoint& position)
{
    long flags = 0;
    const int page = HitTest(position, &flags);
    if ((flags & wxBK_HITTEST_ONICON) && page != wxNOT_FOUND && on_icon_click_) {
        const std::function<void(int)> on_icon_click = on_icon_click_;
        invoke_callback([&on_icon_click, page] { on_icon_click(page); });
        return true;
    }
    if (page == wxNOT_FOUND || page < 0 || static_cast<std::size_t>(page) >= pages_.size() || page == GetSelection())
        return false;
    ChangeSelection(static_cast<std::size_t>(page));
    const callback_t on_select = pages_[static_cast<std::size_t>(page)];
    invoke_callback(on_select);
    return true;
}

void wxMyNotebook::drop_files(const std::vector<std::wstring>& names)
{
    const std::wstring path = first_droppable_file(names);
    if (path.empty() || !wxTheApp)
        return;
    wxTheApp->CallAfter([path] {
        const open_file_handler_t handler = open_file_hook().get();
        if (handler)
            invoke_callback([&handler, &path] { handler(path); });
    });
}

void wxMyNotebook::OnDropFiles(wxDropFilesEvent& event)
{
    std::vector<std::wstring> names;
    const wxString* files = event.GetFiles();
    for (int i = 0; files && i < event.GetNumberOfFiles(); ++i)
        names.push_back(files[i].ToStdWstring());
    drop_files(names);
}

void wxMyNotebook::OnLeftDown(wxMouseEvent& event) { click(event.GetPosition()); }

// ---- wxStackPanel -------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxStackPanel, wxPanel)
    EVT_SIZE(wxStackPanel::OnSize)
wxEND_EVENT_TABLE()

wxStackPanel::wxStackPanel(wxWindow* parent, wxWindowID id, const wxPoint& position)
    : wxPanel(parent, id, position, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
}

void wxStackPanel::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    for (wxWindow* child : GetChildren())
        child->SetSize(-1, -1, size.x, size.y, wxSIZE_USE_EXISTING);
}

} // namespace gui::wx
