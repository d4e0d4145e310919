#include "wxport/wx_menus.hpp"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

#include "base/text.hpp"
#include "gui/port_formulas.hpp"
#include "shell/config.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "wxport/art.hpp"
#include "wxport/widgets.hpp"

namespace gui::wx {

namespace {

wxBitmap load_bitmap(const std::wstring& path, wxBitmapType type, int scale_to)
{
    if (!vfs::file_exists(path))
        return wxBitmap();
    wxImage image;
    {
        wxLogNull quiet; // a damaged file is an entry without image, not a log window
        if (!image.LoadFile(wxString(path), type) || !image.IsOk())
            return wxBitmap();
    }
    if (scale_to > 0 && (image.GetWidth() != scale_to || image.GetHeight() != scale_to))
        image.Rescale(scale_to, scale_to, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

// A tool needs some bitmap on GTK: a transparent square stands in for a missing image.
wxBitmap empty_tool_bitmap(int size)
{
    wxImage image(size, size);
    image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + size * size, static_cast<unsigned char>(0));
    return wxBitmap(image);
}

} // namespace

int configured_icon_size()
{
    int size = 0;
    try {
        size = cfg::get_config()->size;
    } catch (...) {
        size = 0;
    }
    return size == 1 ? 24 : size == 2 ? 32 : 16;
}

namespace {

wxBitmap load_menu_image(const std::wstring& name)
{
    wxBitmap bitmap = load_bitmap(vfs::get_program_file_path(L"Graphics/menu/" + name), wxBITMAP_TYPE_PNG, 0);
    if (bitmap.IsOk())
        return bitmap;
    // Standard actions come from the desktop's icon theme.
    bitmap = find_standard_image(name, 16);
    if (bitmap.IsOk())
        return bitmap;
    bitmap = load_bitmap(vfs::get_program_file_path(L"Graphics/" + name), wxBITMAP_TYPE_ANY, configured_icon_size());
    if (bitmap.IsOk())
        return bitmap;
    // The program's icon resources are files of their own on this platform.
    bitmap = load_bitmap(vfs::get_program_file_path(L"icons/" + name + L".png"), wxBITMAP_TYPE_PNG, 16);
    if (bitmap.IsOk())
        return bitmap;
    return load_bitmap(vfs::get_program_file_path(L"icons/" + name + L".ico"), wxBITMAP_TYPE_ICO, 16);
}

} // namespace

wxBitmap find_menu_image(const std::wstring& name)
{
    if (name.empty())
        return wxBitmap();
    // Each picture is read and scaled once: the entries of every menu (and of menus built
    // again) share it. The general folder's pictures depend on the configured size, so that
    // size is part of the key; a name without picture is looked up again next time.
    // GUI thread only.
    // Kept to the end of the process: no picture is freed after the toolkit has shut down.
    static auto& found = *new std::map<std::pair<std::wstring, int>, wxBitmap>;
    const auto key = std::make_pair(name, configured_icon_size());
    if (const auto known = found.find(key); known != found.end())
        return known->second;
    wxBitmap bitmap = load_menu_image(name);
    if (bitmap.IsOk())
        found.emplace(key, bitmap);
    return bitmap;
}

// ---- wx_menu_item_t -------------------------------------------------------------------------

wx_menu_item_t::wx_menu_item_t(wxWindow* window, handler_ref_t handlers, const std::wstring& title)
    : wxMenu(), window_(window), handlers_(std::move(handlers)), title_(title)
{
}

wx_menu_item_t::~wx_menu_item_t() { free_ids(); }

void wx_menu_item_t::free_ids()
{
    std::vector<int> ids;
    ids.swap(ids_);
    const std::shared_ptr<handler_owner_t> handle = handlers_.lock();
    if (!handle)
        return;
    // GUI thread: the owner pointer changes only there (the lock guards notify's readers).
    my_event_handling_t* owner = handle->owner;
    if (!owner)
        return;
    for (const int id : ids)
        owner->remove_handler(id);
}

void wx_menu_item_t::clear()
{
    while (GetMenuItemCount() > 0)
        Destroy(FindItemByPosition(0)); // a submenu entry deletes its submenu, which frees its ids
    free_ids();
}

namespace {
wxPoint& keyboard_popup_position()
{
    static wxPoint position = wxDefaultPosition;
    return position;
}
} // namespace

void set_keyboard_popup_position(const wxPoint& screen) { keyboard_popup_position() = screen; }
wxPoint get_keyboard_popup_position() { return keyboard_popup_position(); }

void wx_menu_item_t::popup()
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    const wxPoint at = keyboard_popup_position();
    keyboard_popup_position() = wxDefaultPosition;
    if (at == wxDefaultPosition)
        window->PopupMenu(this);
    else
        window->PopupMenu(this, window->ScreenToClient(at));
}

int wx_menu_item_t::add_item(const std::wstring& label, callback_t action, const std::wstring& image)
{
    return append_item(label, std::move(action), find_menu_image(image));
}

int wx_menu_item_t::append_item(const std::wstring& label, callback_t action, const wxBitmap& bitmap)
{
    if (label.empty() && !action) {
        AppendSeparator();
        return 0;
    }
    const bool enabled = static_cast<bool>(action);
    int id = 0;
    if (const std::shared_ptr<handler_owner_t> handle = handlers_.lock()) {
        if (my_event_handling_t* owner = handle->owner) {
            id = owner->add_handler(std::move(action));
            ids_.push_back(id);
        }
    }
    // GTK gives an empty label the toolkit's stock label; a blank keeps the entry empty.
    const wxString text = label.empty() ? wxString(" ") : wxString(label);
    auto* item = new wxMenuItem(this, id > 0 ? to_toolkit_id(id) : wxID_ANY, text, wxEmptyString, wxITEM_NORMAL);
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
    Append(item);
    item->Enable(enabled);
    return id;
}

menu_item_t* wx_menu_item_t::add_submenu(const std::wstring& label, const std::wstring& image)
{
    auto* submenu = new wx_menu_item_t(window_.get(), handlers_, label);
    auto* item = new wxMenuItem(this, wxID_ANY, label.empty() ? wxString(" ") : wxString(label), wxEmptyString,
                                wxITEM_NORMAL, submenu);
    const wxBitmap bitmap = find_menu_image(image);
    if (bitmap.IsOk())
        item->SetBitmap(bitmap);
    Append(item);
    return submenu;
}

// ---- wx_menu_bar_t --------------------------------------------------------------------------

wx_menu_bar_t::wx_menu_bar_t(wxFrame* frame) : frame_(frame), bar_(new wxMenuBar())
{
    frame_->SetMenuBar(bar_);
}

std::wstring with_mnemonic(const std::wstring& title, std::wstring& taken)
{
    const std::size_t marked = title.find(L'&');
    if (marked != std::wstring::npos && marked + 1 < title.size()) {
        taken += static_cast<wchar_t>(std::towlower(title[marked + 1]));
        return title;
    }
    for (std::size_t i = 0; i < title.size(); ++i) {
        const wchar_t letter = static_cast<wchar_t>(std::towlower(title[i]));
        if (!std::iswalnum(title[i]) || taken.find(letter) != std::wstring::npos)
            continue;
        taken += letter;
        return title.substr(0, i) + L"&" + title.substr(i);
    }
    return title;
}

menu_item_t* wx_menu_bar_t::add_menu(const std::wstring& title)
{
    my_event_handling_t* handling = find_event_handling(frame_);
    auto* menu = new wx_menu_item_t(frame_, handling ? handling->handler_ref() : handler_ref_t(), title);
    bar_->Append(menu, wxString(with_mnemonic(title, mnemonics_)));
    return menu;
}

void wx_menu_bar_t::append_menu(menu_item_t* menu)
{
    if (auto* native = dynamic_cast<wx_menu_item_t*>(menu))
        bar_->Append(native, wxString(with_mnemonic(native->title(), mnemonics_)));
}

// ---- wx_tool_bar_t ----------------------------------------------------------------------------

wx_tool_bar_t::wx_tool_bar_t(wxFrame* frame)
    : bar_(frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT, wxID_ANY, "toolbar"))
{
}

int wx_tool_bar_t::get_tool_count() { return static_cast<int>(bar_->GetToolsCount()); }

void wx_tool_bar_t::add_tool(int id, const std::wstring& label, const std::wstring& image, const std::wstring& tooltip)
{
    wxBitmap bitmap;
    if (!image.empty())
        bitmap = load_bitmap(vfs::get_program_file_path(L"Graphics/menu/" + image), wxBITMAP_TYPE_PNG, 0);
    if (!bitmap.IsOk())
        bitmap = find_standard_image(image, 16);
    if (!bitmap.IsOk())
        bitmap = empty_tool_bitmap(16);
    bar_->AddTool(to_toolkit_id(id), wxString(label), bitmap, wxString(tooltip), wxITEM_NORMAL);
}

void wx_tool_bar_t::add_separator() { bar_->AddSeparator(); }

combo_t* wx_tool_bar_t::add_combo(int width, int height)
{
    combo_t* combo = make_combo(bar_, true);
    wxWindow* control = native_window(combo);
    if (control) {
        if (width > 0 && height > 0) {
            control->SetSize(width, height);
        } else if (width > 0 || height > 0) {
            const wxSize best = control->GetBestSize();
            control->SetSize(width > 0 ? width : best.x, height > 0 ? height : best.y);
        }
        if (auto* as_control = dynamic_cast<wxControl*>(control))
            bar_->AddControl(as_control, wxEmptyString);
    }
    return combo;
}

label_t* wx_tool_bar_t::add_label(const std::wstring& text)
{
    label_t* label = make_label(bar_, text);
    if (auto* control = dynamic_cast<wxControl*>(native_window(label)))
        bar_->AddControl(control, wxEmptyString);
    return label;
}

void wx_tool_bar_t::remove_tool(int position)
{
    if (position >= 0 && static_cast<std::size_t>(position) < bar_->GetToolsCount())
        bar_->DeleteToolByPos(static_cast<std::size_t>(position));
}

void wx_tool_bar_t::realize() { bar_->Realize(); }

// ---- wx_status_bar_t ----------------------------------------------------------------------------

wx_status_bar_t::wx_status_bar_t(wxFrame* frame)
    // The bar cuts its texts to their fields and sets its tooltip itself (fit_texts), without the
    // toolkit's own ellipsis and tips.
    : bar_(frame->CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, wxID_ANY, "statusBar"))
{
    const wxBitmap bitmap =
        load_bitmap(vfs::get_program_file_path(L"Graphics/menu/connected.png"), wxBITMAP_TYPE_PNG, 0);
    if (bitmap.IsOk()) {
        icon_ = new wxStaticBitmap(bar_, wxID_ANY, bitmap);
        icon_->Hide();
        icon_width_ = bitmap.GetWidth();
        icon_height_ = bitmap.GetHeight();
    }
}

void wx_status_bar_t::set_fields(int count, const int* widths)
{
    if (count > 0) {
        bar_->SetFieldsCount(count, widths);
        texts_.resize(static_cast<std::size_t>(count));
        fit_texts();
    }
}

void wx_status_bar_t::set_text(const std::wstring& text, int field)
{
    if (field < 0 || field >= bar_->GetFieldsCount())
        return;
    if (texts_.size() < static_cast<std::size_t>(bar_->GetFieldsCount()))
        texts_.resize(static_cast<std::size_t>(bar_->GetFieldsCount()));
    std::wstring shown = text;
    if (field == 0 && icon_) {
        if (text.empty()) {
            icon_->Hide();
        } else {
            shown = status_connection_text(text, translate(L"Connected:"));
            const geo::point_t<int> at = status_icon_position(bar_->GetSize().y, icon_height_);
            icon_->Show();
            icon_->Move(at.x, at.y);
        }
    }
    texts_[static_cast<std::size_t>(field)] = shown;
    fit_texts();
}

wx_status_bar_t::~wx_status_bar_t()
{
    *alive_ = false;
    // The frame may have destroyed its bar first.
    if (size_bound_ && bar_ref_)
        bar_ref_->Unbind(wxEVT_SIZE, &wx_status_bar_t::on_size, this);
}

void wx_status_bar_t::on_size(wxSizeEvent& event)
{
    event.Skip();
    // The fields take their new widths once the bar has laid itself out.
    bar_->CallAfter([this, alive = alive_] {
        if (*alive)
            fit_texts();
    });
}

std::wstring wx_status_bar_t::shown_text(int field) const
{
    return bar_->GetStatusText(field).ToStdWstring();
}

void wx_status_bar_t::fit_texts()
{
    if (!size_bound_) {
        size_bound_ = true;
        bar_ref_ = bar_;
        bar_->Bind(wxEVT_SIZE, &wx_status_bar_t::on_size, this);
    }
    wxClientDC dc(bar_);
    dc.SetFont(bar_->GetFont());
    std::wstring tip;
    const int count = std::min<int>(bar_->GetFieldsCount(), static_cast<int>(texts_.size()));
    for (int field = 0; field < count; ++field) {
        const wxString whole(texts_[static_cast<std::size_t>(field)]);
        wxRect rect;
        wxString shown = whole;
        if (!whole.empty() && bar_->GetFieldRect(field, rect)) {
            // The room the bar leaves the text: its side margins (and the size grip on the last).
            const int room = std::max(rect.width - 2 * bar_->GetBorderX() - 8, 0);
            if (dc.GetTextExtent(whole).x > room) {
                shown = wxControl::Ellipsize(whole, dc, wxELLIPSIZE_END, room);
                tip += (tip.empty() ? L"" : L"\n") + whole.ToStdWstring();
            }
        }
        if (bar_->GetStatusText(field) != shown)
            bar_->SetStatusText(shown, field);
    }
    if (tip.empty())
        bar_->UnsetToolTip();
    else if (!bar_->GetToolTip() || bar_->GetToolTipText() != wxString(tip))
        bar_->SetToolTip(wxString(tip));
}

// ---- wx_accelerator_t -------------------------------------------------------------------------

wx_accelerator_t::wx_accelerator_t(wxWindow* window) : window_(window) {}

void wx_accelerator_t::add(int modifier, int key, int id)
{
    static const int flags[4] = {wxACCEL_NORMAL, wxACCEL_SHIFT, wxACCEL_CTRL, wxACCEL_ALT};
    const int flag = accelerator_flag(modifier, flags);
    const int command = to_toolkit_id(id);
    entries_.emplace_back(flag, accelerator_key(key, WXK_DELETE), command);
    // "+" and "-" as the keyboard gives them: on X11 the key down of Shift+"=" reports "="
    // with Shift, and the keypad has keys of its own. Without these the tree would take
    // Ctrl++ as its own "+" (one level open).
    if (key == '+') {
        entries_.emplace_back(flag | wxACCEL_SHIFT, '=', command);
        entries_.emplace_back(flag | wxACCEL_SHIFT, '+', command);
        entries_.emplace_back(flag, WXK_NUMPAD_ADD, command);
    } else if (key == '-') {
        entries_.emplace_back(flag, WXK_NUMPAD_SUBTRACT, command);
    }
}

void wx_accelerator_t::apply()
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    if (entries_.empty()) {
        window->SetAcceleratorTable(wxNullAcceleratorTable);
        return;
    }
    window->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries_.size()), entries_.data()));
}

} // namespace gui::wx
