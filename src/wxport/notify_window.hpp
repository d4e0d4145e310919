#pragma once
// The notification window: a small borderless window that rises at the bottom right corner
// of the screen, shows one line of text for a few seconds and fades out (100 ticks of 40 ms).
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <string>

#include "gui/geo.hpp"

namespace gui {

namespace details {

class MyNotifyWindow : public wxTopLevelWindow {
public:
    // The font of the text: 10 points, default family, normal style and weight.
    class wxMyFont : public wxFont {
    public:
        wxMyFont();
    };

    MyNotifyWindow(wxWindow* parent, const wxPoint& anchor);
    ~MyNotifyWindow() override;

    // Shows the text, restarting the animation from its first tick (the window stays shown
    // when it already was).
    void set_text(const wxString& text);
    // One tick of the animation, as the timer runs it.
    void step();

    int tick() const { return tick_; }
    const wxString& text() const { return text_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool timer_running() const { return timer_.IsRunning(); }
    // The alpha last applied (255 while none was).
    int alpha() const { return alpha_; }
    // Whether the window can be made translucent here (an X server without a compositing
    // manager cannot; the window then just shows and hides).
    bool translucent() const { return translucent_; }

private:
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);

    int tick_ = 0;
    wxTimer timer_;
    wxString text_;
    int width_ = 0;
    int height_ = 0;
    int alpha_ = 255;
    bool translucent_ = false;
    wxDECLARE_EVENT_TABLE();
};

// The process's notification window, or null before the first notification (or after its
// parent went away).
MyNotifyWindow* notification_window();

} // namespace details

// Shows the text in the notification window, creating the window on the first call.
// GUI thread.
void show_notification(const std::wstring& text);

} // namespace gui
