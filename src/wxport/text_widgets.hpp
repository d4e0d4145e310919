#pragma once
// Text widgets: labels, single-line and multi-line edits, memos and separator lines.
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "adapters.hpp"

namespace gui::wx {

// The memo's text control: multi-line, Enter runs the stored function instead of breaking
// the line (text-enter events of id 0).
class wxMyTextCtrl : public wxTextCtrl {
public:
    wxMyTextCtrl(wxWindow* parent, wxWindowID id, long style);
    void set_on_enter(callback_t function) { on_enter_.swap(function); }

private:
    void on_enter(wxCommandEvent& event);
    callback_t on_enter_;
    wxDECLARE_EVENT_TABLE();
};

class wx_label_t : public label_t,
                   public native_holder_t<wxStaticText>,
                   public wx_aspect_text_t<wx_label_t, wxStaticText>,
                   public wx_aspect_visible_t<wx_label_t, wxStaticText>,
                   public wx_aspect_position_t<wx_label_t, wxStaticText> {
public:
    wx_label_t(wxWindow* parent, const std::wstring& text);
    wxStaticText* native() override { return control(); }
    void detach_native() override { forget(); }
    // The program's text, without the line breaks the wrapping inserts.
    std::wstring get_text() override { return text_; }
    // Shown wrapped to the width the last layout offered.
    void set_text(const std::wstring& text) override;
    // Wraps the text to `width` (kept for later texts) and answers the wrapped size.
    geo::point_t<int> get_best_size(int width) override;

private:
    void show_text();
    std::wstring text_;
    int wrap_width_ = 0;  // 0: not wrapped
};

// kind: 0 single line, 1 password, 2 multi-line.
class wx_edit_t : public edit_t,
                  public native_holder_t<wxTextCtrl>,
                  public wx_aspect_text_t<wx_edit_t, wxTextCtrl>,
                  public wx_aspect_focus_t<wx_edit_t, wxTextCtrl>,
                  public wx_aspect_selectable_t<wx_edit_t, wxTextCtrl>,
                  public wx_aspect_visible_t<wx_edit_t, wxTextCtrl>,
                  public wx_aspect_position_t<wx_edit_t, wxTextCtrl> {
public:
    wx_edit_t(wxWindow* parent, int kind);
    wxTextCtrl* native() override { return control(); }
    void detach_native() override { forget(); }
    // Replaces the text without a change notification; the caret ends after the text.
    void set_text(const std::wstring& text) override;
    bool multiline() const { return multiline_; }

private:
    bool multiline_;
};

class wx_memo_t : public edit_t,
                  public native_holder_t<wxMyTextCtrl>,
                  public wx_aspect_text_t<wx_memo_t, wxMyTextCtrl>,
                  public wx_aspect_focus_t<wx_memo_t, wxMyTextCtrl>,
                  public wx_aspect_selectable_t<wx_memo_t, wxMyTextCtrl>,
                  public wx_aspect_visible_t<wx_memo_t, wxMyTextCtrl>,
                  public wx_aspect_position_t<wx_memo_t, wxMyTextCtrl> {
public:
    explicit wx_memo_t(wxWindow* parent);
    wxMyTextCtrl* native() override { return control(); }
    void detach_native() override { forget(); }
    // Replaces the text without a change notification; the caret ends after the text.
    void set_text(const std::wstring& text) override;
    // Writes at the end.
    void append_text(const std::wstring& text) override;
    // Runs on Enter.
    void set_callback(callback_t function) override;
};

class wx_line_t : public line_t,
                  public native_holder_t<wxStaticLine>,
                  public wx_aspect_visible_t<wx_line_t, wxStaticLine>,
                  public wx_aspect_position_t<wx_line_t, wxStaticLine> {
public:
    explicit wx_line_t(wxWindow* parent);
    wxStaticLine* native() override { return control(); }
    void detach_native() override { forget(); }
};

// The fixed-pitch face given to memos.
extern const wchar_t* const memo_face_name;

} // namespace gui::wx
