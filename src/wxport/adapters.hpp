#pragma once
// The toolkit adapters: each capability aspect implemented once as a class template over
// the toolkit control class C. A wrapper gui::wx::wx_<widget>_t derives from its widget
// interface and mixes in one adapter per aspect; it implements `native` (the one pure
// operation every adapter declares) by returning the control it holds.
//
// W names the wrapper class that mixes the adapter in; it only distinguishes instances.
//
// native_holder_t<C> holds the control and implements the shared life cycle:
//   - destroying a holder that still holds its control destroys the control;
//   - detach_native (for the wrappers that allow it) forgets the control, which then
//     belongs to its parent window alone;
//   - a control destroyed by its window first is noticed (wxEVT_DESTROY), so the holder
//     never touches it afterwards.
#include <string>
#include <utility>

#include <wx/window.h>
#include <wx/textctrl.h>

#include "gui/aspects.hpp"
#include "gui/dispatch.hpp"
#include "gui/port_formulas.hpp"

namespace gui::wx {

inline wxString to_wx(const std::wstring& text) { return wxString(text.c_str(), text.size()); }
inline std::wstring from_wx(const wxString& text) { return text.ToStdWstring(); }

// The size a control needs to show its content (its best size), for the layout; (0, 0) for
// the controls that scroll their content or take whatever they are given (multi-line
// texts, lists, trees, grids, lines). `width` is what the layout offers; a label measures
// itself wrapped to it (wx_label_t).
geo::point_t<int> measured_size(wxWindow* control, int width);

// The lines of a text control joined by "\n" (a control with one empty line gives "").
inline std::wstring join_lines(const wxTextCtrl& control)
{
    std::wstring result;
    const int lines = control.GetNumberOfLines();
    for (int i = 0; i < lines; ++i) {
        result += from_wx(control.GetLineText(i));
        if (i + 1 < lines)
            result += L'\n';
    }
    return result;
}

// Anything made by this port that stands on a toolkit window.
class native_widget_t {
public:
    virtual ~native_widget_t() = default;
    // The toolkit window, null once detached or destroyed.
    virtual wxWindow* native_window() = 0;
};

template <class C>
class native_holder_t : public native_widget_t {
public:
    native_holder_t() = default;
    native_holder_t(const native_holder_t&) = delete;
    native_holder_t& operator=(const native_holder_t&) = delete;
    ~native_holder_t() override
    {
        if (!control_)
            return;
        wxWindow* control = control_;
        forget();
        if (destroys_control_)
            control->Destroy();
    }

    wxWindow* native_window() override { return control_; }
    C* control() const { return control_; }

protected:
    // Takes the freshly created control.
    void hold(C* control)
    {
        control_ = control;
        control_->Bind(wxEVT_DESTROY, &native_holder_t::on_control_destroyed, this);
    }
    // Forgets the control without touching it further.
    void forget()
    {
        if (control_)
            control_->Unbind(wxEVT_DESTROY, &native_holder_t::on_control_destroyed, this);
        control_ = nullptr;
    }
    // List and grid wrappers leave their control to its window.
    void leave_control_to_window() { destroys_control_ = false; }
    // Called when the control has gone (by its window or otherwise).
    virtual void control_destroyed() {}

private:
    void on_control_destroyed(wxWindowDestroyEvent& event)
    {
        event.Skip();
        if (event.GetEventObject() != control_)
            return;
        control_ = nullptr;
        control_destroyed();
    }

    C* control_ = nullptr;
    bool destroys_control_ = true;
};

// ---- adapters ------------------------------------------------------------------------------

template <class W, class C>
class wx_aspect_text_t : public virtual aspect_text_t {
public:
    virtual C* native() = 0;
    std::wstring get_text() override
    {
        C* control = native();
        if (auto* text = dynamic_cast<wxTextCtrl*>(static_cast<wxWindow*>(control)))
            return join_lines(*text);
        return from_wx(control->GetLabel());
    }
    void set_text(const std::wstring& text) override { native()->SetLabel(to_wx(text)); }
};

template <class W, class C>
class wx_aspect_visible_t : public virtual aspect_visible_t {
public:
    virtual C* native() = 0;
    // What the program last asked for; the control is not asked.
    bool is_visible() override { return visible_; }
    void show(bool visible) override
    {
        visible_ = visible;
        native()->Show(visible);
    }
    // False when the control or any parent up to its top-level window is disabled.
    bool is_enabled() override { return native()->IsEnabled(); }
    void enable(bool enabled) override { native()->Enable(enabled); }
    void set_tooltip(const std::wstring& text) override { native()->SetToolTip(to_wx(text)); }

private:
    bool visible_ = true;
};

// Sizes of -1 ask for the control's best size; x or y of -1 keeps the coordinate.
template <class W, class C>
class wx_aspect_position_t : public virtual aspect_position_t {
public:
    virtual C* native() = 0;
    geo::rect_t<int> get_rect() override
    {
        const wxRect r = native()->GetRect();
        return geo::rect_t<int>(r.x, r.y, r.width, r.height);
    }
    void set_rect(const geo::rect_t<int>& r) override { native()->SetSize(r.x, r.y, r.width, r.height, wxSIZE_AUTO); }
    geo::point_t<int> get_best_size(int width) override { return measured_size(native(), width); }
};

// The control keeps its own size and is centred in the rectangle it is given.
template <class W, class C>
class wx_aspect_position_native_t : public virtual aspect_position_t {
public:
    virtual C* native() = 0;
    geo::rect_t<int> get_rect() override
    {
        const wxRect r = native()->GetRect();
        return geo::rect_t<int>(r.x, r.y, r.width, r.height);
    }
    void set_rect(const geo::rect_t<int>& r) override
    {
        C* control = native();
        const wxRect own = control->GetRect();
        const geo::rect_t<int> placed = centre_in_rect(geo::point_t<int>(own.width, own.height), r);
        control->SetSize(placed.x, placed.y, placed.width, placed.height, wxSIZE_AUTO);
    }
    geo::point_t<int> get_best_size(int width) override { return measured_size(native(), width); }
};

template <class W, class C>
class wx_aspect_focus_t : public virtual aspect_focus_t {
public:
    virtual C* native() = 0;
    void set_focus() override { native()->SetFocus(); }
};

template <class W, class C>
class wx_aspect_selectable_t : public virtual aspect_selectable_t {
public:
    virtual C* native() = 0;
    std::pair<int, int> get_selection() override
    {
        long from = 0, to = 0;
        native()->GetSelection(&from, &to);
        return std::pair<int, int>(static_cast<int>(from), static_cast<int>(to));
    }
    // Also scrolls the selection into view.
    void set_selection(const std::pair<int, int>& range) override
    {
        C* control = native();
        control->SetSelection(range.first, range.second);
        control->ShowPosition(range.second);
    }
};

// Holds the one function of the widget's main event; fire runs it through the dispatch,
// which reports an exception instead of letting it leave the event loop.
template <class W, class C>
class wx_aspect_callback_t : public virtual aspect_callback_t {
public:
    virtual C* native() = 0;
    void set_callback(callback_t function) override { callback_.swap(function); }
    void fire() override
    {
        if (!callback_)
            return;
        const callback_t keep = callback_;  // the function may replace itself
        invoke_callback(keep);
    }

private:
    callback_t callback_;
};

template <class W, class C>
class wx_aspect_checkbox_t : public virtual aspect_checkbox_t {
public:
    virtual C* native() = 0;
    bool is_checked() override { return native()->GetValue(); }
    // Runs no callback.
    void set_checked(bool checked) override { native()->SetValue(checked); }
};

template <class W, class T>
class wx_aspect_callback_item_t : public virtual aspect_callback_item_t<T> {
public:
    void set_item_callback(std::function<void(T)> function) override { callback_.swap(function); }
    void fire_item(T item) override
    {
        if (!callback_)
            return;
        const std::function<void(T)> keep = callback_;
        invoke_callback([&keep, item] { keep(item); });
    }

private:
    std::function<void(T)> callback_;
};

} // namespace gui::wx
