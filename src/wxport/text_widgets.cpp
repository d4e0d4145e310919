#include "text_widgets.hpp"

#include <wx/animate.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>

#include <algorithm>

#include "widgets.hpp"

namespace gui::wx {

const wchar_t* const memo_face_name = L"Monospace";

wxBEGIN_EVENT_TABLE(wxMyTextCtrl, wxTextCtrl)
    EVT_TEXT_ENTER(memo_id, wxMyTextCtrl::on_enter)
wxEND_EVENT_TABLE()

wxMyTextCtrl::wxMyTextCtrl(wxWindow* parent, wxWindowID id, long style)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "text")
{
}

// Consumed in every case, so Enter never breaks the line.
void wxMyTextCtrl::on_enter(wxCommandEvent&)
{
    if (on_enter_) {
        const callback_t keep = on_enter_;
        invoke_callback(keep);
    }
}

wx_label_t::wx_label_t(wxWindow* parent, const std::wstring& text) : text_(text)
{
    hold(new wxStaticText(parent, wxID_ANY, to_wx(text), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE,
                          "staticText"));
}

void wx_label_t::set_text(const std::wstring& text)
{
    text_ = text;
    show_text();
}

void wx_label_t::show_text()
{
    wxStaticText* control = native();
    if (!control)
        return;
    control->SetLabel(to_wx(text_));
    // Line breaks at word boundaries; a word longer than the width stays whole.
    if (wrap_width_ > 0)
        control->Wrap(wrap_width_);
    control->InvalidateBestSize();
}

geo::point_t<int> wx_label_t::get_best_size(int width)
{
    wrap_width_ = std::max(width, 0);
    show_text();
    wxStaticText* control = native();
    if (!control)
        return geo::point_t<int>();
    const wxSize best = control->GetBestSize();
    return geo::point_t<int>(best.x, best.y);
}

geo::point_t<int> measured_size(wxWindow* control, int)
{
    if (!control)
        return geo::point_t<int>();
    if (auto* text = dynamic_cast<wxTextCtrl*>(control); text && text->IsMultiLine())
        return geo::point_t<int>();
    const bool sized_by_content = dynamic_cast<wxControlWithItems*>(control) || dynamic_cast<wxTextCtrl*>(control) ||
                                  dynamic_cast<wxAnyButton*>(control) || dynamic_cast<wxCheckBox*>(control) ||
                                  dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxStaticBitmap*>(control) ||
                                  dynamic_cast<wxGauge*>(control) || dynamic_cast<wxAnimationCtrlBase*>(control);
    if (!sized_by_content)
        return geo::point_t<int>();
    // Measured now: a size cached earlier may predate the window's font or the entries.
    control->InvalidateBestSize();
    const wxSize best = control->GetBestSize();
    return geo::point_t<int>(best.x, best.y);
}

namespace {

long edit_style(int kind)
{
    switch (kind) {
    case 1:
        return wxTE_PASSWORD;
    case 0:
        return 0;
    default:
        return wxTE_MULTILINE | wxTE_NOHIDESEL;
    }
}

// Replaces the value without a text-change event and leaves the caret after it.
void replace_quietly(wxTextCtrl& control, const std::wstring& text)
{
    control.ChangeValue(to_wx(text));
    control.SetInsertionPointEnd();
}

} // namespace

wx_edit_t::wx_edit_t(wxWindow* parent, int kind) : multiline_(kind >= 2)
{
    hold(new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, edit_style(kind),
                        wxDefaultValidator, "text"));
}

void wx_edit_t::set_text(const std::wstring& text) { replace_quietly(*native(), text); }

wx_memo_t::wx_memo_t(wxWindow* parent)
{
    auto* control = new wxMyTextCtrl(parent, memo_id, wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxTE_NOHIDESEL);
    hold(control);
    wxFont font = control->GetFont();
    font.SetFamily(wxFONTFAMILY_TELETYPE);
    font.SetFaceName(memo_face_name);
    control->SetFont(font);
}

void wx_memo_t::set_text(const std::wstring& text) { replace_quietly(*native(), text); }

void wx_memo_t::append_text(const std::wstring& text)
{
    wxMyTextCtrl* control = native();
    control->SetInsertionPointEnd();
    control->WriteText(to_wx(text));
}

void wx_memo_t::set_callback(callback_t function) { native()->set_on_enter(std::move(function)); }

wx_line_t::wx_line_t(wxWindow* parent)
{
    hold(new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"));
}

label_t* make_label(wxWindow* parent, const std::wstring& text) { return new wx_label_t(parent, text); }

edit_t* make_edit(wxWindow* parent, int style) { return new wx_edit_t(parent, style == 1 ? 1 : 0); }

edit_t* make_memo(wxWindow* parent, bool memo, bool multi_line)
{
    if (memo)
        return new wx_memo_t(parent);
    return new wx_edit_t(parent, multi_line ? 2 : 0);
}

line_t* make_line(wxWindow* parent) { return new wx_line_t(parent); }

} // namespace gui::wx
