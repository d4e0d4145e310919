#include "wxport/notify_window.hpp"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/weakref.h>

#include "gui/port_formulas.hpp"
#include "wxport/factories.hpp"

namespace gui {

namespace details {

namespace {

constexpr int timer_id = 6;

wxWeakRef<MyNotifyWindow>& window_ref()
{
    static wxWeakRef<MyNotifyWindow> window;
    return window;
}

// The primary display's size, read once for the whole run.
wxPoint anchor_point()
{
    static const wxPoint anchor = [] {
        const wxSize size = wxGetDisplaySize();
        return wxPoint(size.x, size.y);
    }();
    return anchor;
}

} // namespace

MyNotifyWindow::wxMyFont::wxMyFont()
    : wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString,
             wxFONTENCODING_DEFAULT)
{
}

wxBEGIN_EVENT_TABLE(MyNotifyWindow, wxTopLevelWindow)
    EVT_TIMER(timer_id, MyNotifyWindow::OnTimer)
    EVT_PAINT(MyNotifyWindow::OnPaint)
wxEND_EVENT_TABLE()

MyNotifyWindow::MyNotifyWindow(wxWindow* parent, const wxPoint& anchor)
    : wxTopLevelWindow(parent, wxID_ANY, "Hmmm", anchor, wxSize(240, 40),
                       wxFRAME_TOOL_WINDOW | wxTRANSPARENT_WINDOW | wxBORDER_SIMPLE, "frame"),
      timer_(this, timer_id)
{
}

MyNotifyWindow::~MyNotifyWindow() { timer_.Stop(); }

void MyNotifyWindow::set_text(const wxString& text)
{
    tick_ = 0;
    text_ = text;
    wxBitmap scratch(10, 10, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(wxMyFont());
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent(text_, &w, &h);
    width_ = notification_width(w, h);
    height_ = notification_height;
    if (!IsShown()) {
        Show(true);
        timer_.Start(notification_period_ms, wxTIMER_CONTINUOUS);
    }
    Refresh();
}

void MyNotifyWindow::step()
{
    const wxPoint display = anchor_point();
    const notification_step_t what = notification_step(tick_, geo::point_t<int>(display.x, display.y), width_, height_);
    switch (what.action) {
    case notification_step_t::prepare_e:
        translucent_ = CanSetTransparent();
        break;
    case notification_step_t::slide_e:
    case notification_step_t::fade_e:
        if (what.apply_alpha) {
            alpha_ = what.alpha;
            if (translucent_)
                SetTransparent(static_cast<wxByte>(what.alpha));
        }
        if (what.action == notification_step_t::slide_e)
            SetSize(what.rect.x, what.rect.y, what.rect.width, what.rect.height, wxSIZE_AUTO);
        break;
    case notification_step_t::hold_e:
        break;
    case notification_step_t::hide_e:
        timer_.Stop();
        Hide();
        break;
    }
    ++tick_;
}

void MyNotifyWindow::OnTimer(wxTimerEvent&) { step(); }

void MyNotifyWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetFont(wxMyFont());
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetTextExtent(text_, &tw, &th);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text_, (width_ - tw) / 2, (height_ - th) / 2);
}

MyNotifyWindow* notification_window() { return window_ref().get(); }

} // namespace details

void show_notification(const std::wstring& text)
{
    details::MyNotifyWindow* window = details::window_ref().get();
    if (!window) {
        window = new details::MyNotifyWindow(wx::main_frame(), details::anchor_point());
        details::window_ref() = window;
    }
    window->set_text(wxString(text));
}

} // namespace gui
