#include "widgets.hpp"

#include <algorithm>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/statbmp.h>
#include <wx/timer.h>

#include "adapters.hpp"
#include "gui/port_formulas.hpp"
#include "shell/file_system.hpp"

namespace gui::wx {

// ---- buttons and check boxes ------------------------------------------------------------

// Clicks (bound by the wrapper) and menu commands of id 5000 run the wrapper's callback.
class wxMyButton : public wxButton {
public:
    wxMyButton(wxWindow* parent, wxWindowID id, const wxString& caption, aspect_callback_t* owner)
        : wxButton(parent, id, caption, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"),
          owner_(owner)
    {
    }
    void on_button(wxCommandEvent&) { owner_->fire(); }

private:
    aspect_callback_t* owner_;
    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(wxMyButton, wxButton)
    EVT_MENU(button_id, wxMyButton::on_button)
wxEND_EVENT_TABLE()

// Toggle events of id 5001 run the wrapper's callback.
class wxMyCheckBox : public wxCheckBox {
public:
    wxMyCheckBox(wxWindow* parent, wxWindowID id, const wxString& caption, aspect_callback_t* owner)
        : wxCheckBox(parent, id, caption, wxDefaultPosition, wxDefaultSize, wxTRANSPARENT_WINDOW, wxDefaultValidator,
                     "check"),
          owner_(owner)
    {
    }

private:
    void on_check_box(wxCommandEvent&) { owner_->fire(); }
    aspect_callback_t* owner_;
    wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(wxMyCheckBox, wxCheckBox)
    EVT_CHECKBOX(checkbox_id, wxMyCheckBox::on_check_box)
wxEND_EVENT_TABLE()

namespace {

// Buttons and check boxes cannot be detached: destroying the wrapper destroys the control,
// so the control's pointer back to its wrapper never dangles.
class wx_button_t : public button_t,
                    public native_holder_t<wxMyButton>,
                    public wx_aspect_text_t<wx_button_t, wxMyButton>,
                    public wx_aspect_focus_t<wx_button_t, wxMyButton>,
                    public wx_aspect_visible_t<wx_button_t, wxMyButton>,
                    public wx_aspect_position_t<wx_button_t, wxMyButton>,
                    public wx_aspect_callback_t<wx_button_t, wxMyButton> {
public:
    wx_button_t(wxWindow* parent, const std::wstring& caption, callback_t on_click)
    {
        auto* control = new wxMyButton(parent, button_id, to_wx(caption), this);
        hold(control);
        control->Bind(wxEVT_BUTTON, &wxMyButton::on_button, control, button_id);
        if (on_click)
            set_callback(std::move(on_click));
    }
    wxMyButton* native() override { return control(); }
    void make_default() override
    {
        if (wxMyButton* button = control())
            button->SetDefault();
    }
};

class wx_checkbox_t : public checkbox_t,
                      public native_holder_t<wxMyCheckBox>,
                      public wx_aspect_text_t<wx_checkbox_t, wxMyCheckBox>,
                      public wx_aspect_visible_t<wx_checkbox_t, wxMyCheckBox>,
                      public wx_aspect_checkbox_t<wx_checkbox_t, wxMyCheckBox>,
                      public wx_aspect_callback_t<wx_checkbox_t, wxMyCheckBox>,
                      public wx_aspect_position_t<wx_checkbox_t, wxMyCheckBox> {
public:
    wx_checkbox_t(wxWindow* parent, const std::wstring& caption, callback_t on_change)
    {
        hold(new wxMyCheckBox(parent, checkbox_id, to_wx(caption), this));
        if (on_change)
            set_callback(std::move(on_change));
    }
    wxMyCheckBox* native() override { return control(); }
};

// ---- pictures and animations ------------------------------------------------------------

void ensure_png_handler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

class wx_bitmap_t : public bitmap_t,
                    public native_holder_t<wxStaticBitmap>,
                    public wx_aspect_visible_t<wx_bitmap_t, wxStaticBitmap>,
                    public wx_aspect_position_t<wx_bitmap_t, wxStaticBitmap> {
public:
    wx_bitmap_t(wxWindow* parent, const std::wstring& path)
    {
        ensure_png_handler();
        wxBitmap picture;
        if (vfs::file_exists(path)) {
            wxLogNull quiet;
            wxImage image;
            if (image.LoadFile(to_wx(path), wxBITMAP_TYPE_PNG) && image.IsOk())
                picture = wxBitmap(image);
        }
        hold(new wxStaticBitmap(parent, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"));
    }
    wxStaticBitmap* native() override { return control(); }
    void detach_native() override { forget(); }
};

class wx_animation_t : public bitmap_t,
                       public native_holder_t<wxAnimationCtrl>,
                       public wx_aspect_visible_t<wx_animation_t, wxAnimationCtrl>,
                       public wx_aspect_position_native_t<wx_animation_t, wxAnimationCtrl> {
public:
    wx_animation_t(wxWindow* parent, const std::wstring& path)
    {
        auto* control = new wxAnimationCtrl(parent, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
                                            wxAC_DEFAULT_STYLE | wxBORDER_NONE, "animationctrl");
        hold(control);
        if (vfs::file_exists(path)) {
            wxLogNull quiet;
            if (control->LoadFile(to_wx(path), wxANIMATION_TYPE_ANY)) {
                control->SetSize(control->GetAnimation().GetSize());
                control->Play();
            }
        }
    }
    wxAnimationCtrl* native() override { return control(); }
    void detach_native() override { forget(); }
};

// ---- progress gauge ----------------------------------------------------------------------

class wx_progress_t : public progress_t,
                      public native_holder_t<wxGauge>,
                      public wx_aspect_visible_t<wx_progress_t, wxGauge>,
                      public wx_aspect_position_t<wx_progress_t, wxGauge> {
public:
    explicit wx_progress_t(wxWindow* parent)
    {
        hold(new wxGauge(parent, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                         wxDefaultValidator, "gauge"));
        estimator_.start();
    }
    wxGauge* native() override { return control(); }
    void detach_native() override { forget(); }

    void start() override
    {
        estimator_.start();
        native()->SetValue(0);
    }
    // `value` items remain. The gauge stays within its range of 100: a last report of 0
    // (one more than the callers' usual end at 1) shows a full gauge.
    void set_value(int value, const std::wstring& text, aspect_text_t* label) override
    {
        const int percent = std::clamp(progress_gauge_percent(maximum_, value), 0, 100);
        native()->SetValue(percent);
        if (!label)
            return;
        const std::wstring suffix = estimator_.estimate(static_cast<unsigned>(std::max(value, 0)));
        if (!suffix.empty())
            label->set_text(text + suffix);
    }
    void pulse() override
    {
        native()->Pulse();
        maximum_ = 1;
    }
    int maximum() const { return maximum_; }

private:
    int maximum_ = 1;
    progress_estimator_t estimator_;
};

// ---- timer -------------------------------------------------------------------------------------

class wx_timer_t : public wxTimer, public timer_t, public wx_aspect_callback_t<wx_timer_t, wxTimer> {
public:
    explicit wx_timer_t(wxWindow* owner) : wxTimer(), owner_(owner)
    {
        if (owner_)
            owner_->Bind(wxEVT_DESTROY, &wx_timer_t::on_owner_destroyed, this);
    }
    ~wx_timer_t() override
    {
        Stop();
        if (owner_)
            owner_->Unbind(wxEVT_DESTROY, &wx_timer_t::on_owner_destroyed, this);
    }
    wxTimer* native() override { return this; }

    void start(int interval) override
    {
        interval_ = interval;
        if (!owner_gone_)
            Start(interval);
    }
    // Starts again with the interval last used (nothing before the first start).
    void restart() override
    {
        if (interval_ > 0 && !owner_gone_)
            Start(interval_);
    }
    void Notify() override
    {
        if (!owner_gone_)
            fire();
    }

private:
    void on_owner_destroyed(wxWindowDestroyEvent& event)
    {
        event.Skip();
        if (event.GetEventObject() != owner_)
            return;
        Stop();
        owner_ = nullptr;
        owner_gone_ = true;
    }

    wxWindow* owner_ = nullptr;
    bool owner_gone_ = false;
    int interval_ = -1;
};

} // namespace

button_t* make_button(wxWindow* parent, const std::wstring& caption, callback_t on_click)
{
    return new wx_button_t(parent, caption, std::move(on_click));
}

checkbox_t* make_checkbox(wxWindow* parent, const std::wstring& caption, callback_t on_change)
{
    return new wx_checkbox_t(parent, caption, std::move(on_change));
}

bitmap_t* make_picture(wxWindow* parent, const std::wstring& path, bool animated)
{
    if (animated)
        return new wx_animation_t(parent, path);
    return new wx_bitmap_t(parent, path);
}

progress_t* make_gauge(wxWindow* parent) { return new wx_progress_t(parent); }

timer_t* make_timer(wxWindow* owner) { return new wx_timer_t(owner); }

wxWindow* native_window(object_t* widget)
{
    auto* native = dynamic_cast<native_widget_t*>(widget);
    return native ? native->native_window() : nullptr;
}

} // namespace gui::wx
