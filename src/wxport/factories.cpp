#include "wxport/factories.hpp"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <memory>

#include "base/assert.hpp"
#include "base/text.hpp"
#include "gui/dialog.hpp"
#include "gui/formatter.hpp"
#include "gui/port_formulas.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "wxport/image_list.hpp"
#include "wxport/wx_menus.hpp"
#include "wxport/widgets.hpp"

namespace gui::wx {

namespace {

wxWeakRef<wxWindow>& main_frame_ref()
{
    static wxWeakRef<wxWindow> frame;
    return frame;
}
bool main_frame_made = false;

wxWindow* window_of(const widget_factory_t* factory)
{
    const auto* own = dynamic_cast<const wx_widget_factory_base_t*>(factory);
    return own ? own->get_window() : nullptr;
}

void apply_font_step(wxWindow* window)
{
    wxFont font = window->GetFont();
    if (!font.IsOk())
        return;
    font.SetPointSize(font.GetPointSize() + font_step());
    window->SetFont(font);
}

// The application icon "appicon": a file of the program's icon folder on this platform.
void set_application_icon(wxTopLevelWindow* window)
{
    static const wchar_t* const candidates[] = {L"icons/appicon.png", L"icons/appicon.ico", L"Graphics/appicon.png"};
    for (const wchar_t* candidate : candidates) {
        const std::wstring path = vfs::get_program_file_path(candidate);
        if (!vfs::file_exists(path))
            continue;
        wxLogNull quiet;
        wxIcon icon;
        wxImage image;
        if (image.LoadFile(wxString(path), wxBITMAP_TYPE_ANY) && image.IsOk()) {
            icon.CopyFromBitmap(wxBitmap(image));
            window->SetIcon(icon);
            return;
        }
    }
}

wxWindow* required_window(const wx_widget_factory_base_t& factory)
{
    wxWindow* window = factory.get_window();
    LZ_ASSERT(window != nullptr);
    return window;
}

} // namespace

wxWindow* main_frame() { return main_frame_ref().get(); }

int font_step() { return font_size_increment(); }

// ---- wx_widget_factory_base_t ---------------------------------------------------------------

template <class W>
W* wx_widget_factory_base_t::adopt(W* widget)
{
    if (widget)
        if (wxWindow* control = native_window(widget))
            add_child_window(control);
    return widget;
}

edit_t* wx_widget_factory_base_t::make_edit(bool password)
{
    return adopt(gui::wx::make_edit(required_window(*this), password ? 1 : 0));
}

edit_t* wx_widget_factory_base_t::make_memo(bool memo, bool multi_line)
{
    return adopt(gui::wx::make_memo(required_window(*this), memo, multi_line));
}

tree_t* wx_widget_factory_base_t::make_tree()
{
    LZ_ASSERT(!refuses_children());
    return adopt(gui::wx::make_tree(required_window(*this)));
}

list_t* wx_widget_factory_base_t::make_list() { return adopt(gui::wx::make_list(required_window(*this))); }

grid_t* wx_widget_factory_base_t::make_grid(int rows, int columns)
{
    return adopt(gui::wx::make_grid(required_window(*this), rows, columns));
}

line_t* wx_widget_factory_base_t::make_line() { return adopt(gui::wx::make_line(required_window(*this))); }

bitmap_t* wx_widget_factory_base_t::make_bitmap(const std::wstring& file, bool animated)
{
    return adopt(gui::wx::make_picture(required_window(*this), file, animated));
}

progress_t* wx_widget_factory_base_t::make_progress() { return adopt(gui::wx::make_gauge(required_window(*this))); }

label_t* wx_widget_factory_base_t::make_label(const std::wstring& text)
{
    return adopt(gui::wx::make_label(required_window(*this), text));
}

combo_t* wx_widget_factory_base_t::make_combo(bool read_only)
{
    return adopt(gui::wx::make_combo(required_window(*this), read_only));
}

// The timer belongs to the factory's window: it stops for good when the window goes.
timer_t* wx_widget_factory_base_t::make_timer() { return gui::wx::make_timer(get_window()); }

button_t* wx_widget_factory_base_t::make_button(const std::wstring& caption, callback_t on_click)
{
    wxWindow* parent = required_window(*this);
    button_t* button = gui::wx::make_button(parent, caption, std::move(on_click));
    // The first button of a dialog is its default button: Enter presses it.
    if (auto* dialog = dynamic_cast<wxMyDialog*>(wxGetTopLevelParent(parent)); dialog && !dialog->GetDefaultItem())
        if (auto* control = dynamic_cast<wxButton*>(native_window(button)))
            control->SetDefault();
    return adopt(button);
}

checkbox_t* wx_widget_factory_base_t::make_checkbox(const std::wstring& caption, callback_t on_change)
{
    return adopt(gui::wx::make_checkbox(required_window(*this), caption, std::move(on_change)));
}

accelerator_t* wx_widget_factory_base_t::make_accelerator() { return new wx_accelerator_t(required_window(*this)); }

widget_factory_t* wx_widget_factory_base_t::new_splitter(bool horizontal, double gravity, long style, bool owned)
{
    auto* splitter = new wxSplitterWindow(required_window(*this), wxID_ANY, wxDefaultPosition, wxDefaultSize, style,
                                          "splitter");
    splitter->SetSashGravity(gravity < 0 ? 0 : gravity > 1 ? 1 : gravity);
    auto* factory = new wx_splitter_factory_t(splitter, horizontal, owned);
    add_child_window(splitter);
    return factory;
}

widget_factory_t* wx_widget_factory_base_t::make_splitter(bool horizontal, double gravity)
{
    return new_splitter(horizontal, gravity, wxSP_3DSASH | wxSP_BORDER, true);
}

menu_item_t* wx_widget_factory_base_t::make_menu(const std::wstring& title)
{
    LZ_ASSERT(!refuses_children());
    wxWindow* window = required_window(*this);
    my_event_handling_t* handling = find_event_handling(window);
    return new wx_menu_item_t(window, handling ? handling->handler_ref() : handler_ref_t(), title);
}

image_list_t* wx_widget_factory_base_t::make_image_list(const std::wstring& folder, int size)
{
    return gui::wx::make_image_list(folder, size);
}

widget_factory_t* wx_widget_factory_base_t::make_notebook(std::function<void(int)> on_icon_click)
{
    auto* notebook = new wxMyNotebook(required_window(*this), wxID_ANY, std::move(on_icon_click));
    auto* factory = new wx_notebook_factory_t(notebook);
    add_child_window(notebook);
    return factory;
}

void wx_widget_factory_base_t::set_client_size(const geo::point_t<int>& size)
{
    if (wxWindow* window = get_window())
        window->SetClientSize(size.x, size.y);
}

geo::point_t<int> wx_widget_factory_base_t::get_client_size()
{
    wxWindow* window = get_window();
    if (!window)
        return geo::point_t<int>();
    const wxSize size = window->GetClientSize();
    return geo::point_t<int>(size.x, size.y);
}

geo::point_t<int> wx_widget_factory_base_t::get_mouse_position()
{
    wxWindow* window = get_window();
    const wxPoint mouse = wxGetMousePosition();
    if (!window)
        return geo::point_t<int>(mouse.x, mouse.y);
    const wxPoint origin = window->GetScreenPosition();
    return geo::point_t<int>(mouse.x - origin.x, mouse.y - origin.y);
}

void wx_widget_factory_base_t::set_title(const std::wstring& title)
{
    if (wxWindow* window = get_window())
        if (wxWindow* top = wxGetTopLevelParent(window))
            top->SetLabel(wxString(title));
}

bool wx_widget_factory_base_t::is_visible()
{
    wxWindow* window = get_window();
    return window && window->IsShown();
}

void wx_widget_factory_base_t::show(bool visible)
{
    wxWindow* window = get_window();
    if (!window)
        return;
    // A notebook shows its selected page itself; under GTK a hidden page also loses its tab,
    // so a view that hides its page when another view becomes active keeps it.
    if (!visible && dynamic_cast<wxNotebook*>(window->GetParent()))
        return;
    window->Show(visible);
}

bool wx_widget_factory_base_t::is_enabled()
{
    wxWindow* window = get_window();
    return window && window->IsEnabled();
}

void wx_widget_factory_base_t::enable(bool enabled)
{
    if (wxWindow* window = get_window())
        window->Enable(enabled);
}

void wx_widget_factory_base_t::set_tooltip(const std::wstring& text)
{
    if (wxWindow* window = get_window())
        window->SetToolTip(wxString(text));
}

// ---- wx_factory_t ------------------------------------------------------------------------------

wx_factory_t::wx_factory_t(wxWindow* window, window_kind_e kind, bool owns_window)
    : window_(window), kind_(kind), owns_window_(owns_window)
{
}

wx_factory_t::~wx_factory_t()
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    if (kind_ == window_kind_e::modal_dialog_e || (kind_ == window_kind_e::panel_e && owns_window_))
        window->Destroy();
}

widget_factory_t* wx_factory_t::make_panel()
{
    auto* panel = new wxPanel(required_window(*this), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    return new wx_factory_t(panel, window_kind_e::panel_e, true);
}

void wx_factory_t::set_client_size(const geo::point_t<int>& size)
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    if (auto* scrolled = dynamic_cast<wxScrolledWindow*>(window->GetParent())) {
        // A page inside a scrolled area: the page takes its size, the area scrolls over it.
        window->SetClientSize(size.x, size.y);
        scrolled->SetVirtualSize(size.x, size.y);
        scrolled->SetScrollRate(1, 1);
        scrolled->Scroll(0, 0);
        return;
    }
    window->SetClientSize(size.x, size.y);
    if (kind_ != window_kind_e::modal_dialog_e && kind_ != window_kind_e::modeless_dialog_e)
        return;
    wxWindow* parent = window->GetParent();
    if (!parent)
        return;
    // Screen coordinates: a top-level parent's rectangle, else the parent's place on screen.
    const wxRect area = parent->IsTopLevel() ? parent->GetRect() : parent->GetScreenRect();
    const wxSize outer = window->GetSize();
    const geo::point_t<int> at =
        centre_on_parent(geo::rect_t<int>(area.x, area.y, area.width, area.height), {outer.x, outer.y});
    window->Move(at.x, at.y);
}

void wx_factory_t::set_rect(const geo::rect_t<int>& rect)
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    geo::rect_t<int> placed = rect;
    if (window->IsTopLevel()) {
        // A stored place may lie off the displays there are now: the window goes onto the
        // display under its centre, or the primary one, where it can be seen.
        const wxPoint centre(static_cast<int>(rect.x + static_cast<long long>(rect.width) / 2),
                             static_cast<int>(rect.y + static_cast<long long>(rect.height) / 2));
        const int index = wxDisplay::GetFromPoint(centre);
        const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
        placed = place_on_display(rect, geo::rect_t<int>(area.x, area.y, area.width, area.height));
    }
    window->SetSize(placed.x, placed.y, placed.width, placed.height);
}

geo::rect_t<int> wx_factory_t::get_rect()
{
    wxWindow* window = window_.get();
    if (!window)
        return geo::rect_t<int>();
    const wxRect rect = window->GetRect();
    return geo::rect_t<int>(rect.x, rect.y, rect.width, rect.height);
}

int wx_factory_t::show()
{
    wxWindow* window = window_.get();
    if (kind_ == window_kind_e::modal_dialog_e) {
        if (!window)
            return closed_result;
        if (end_pending_) {
            end_pending_ = false;
            return end_code_;
        }
        return static_cast<wxDialog*>(window)->ShowModal();
    }
    if (!window)
        return 1;
    window->Show(true);
    // The toolkit sizes the children of a window just shown only once the window system
    // has placed it, some turns of the event loop later: they are laid out now to the size
    // the window was given, so that views made right after showing (a plant opened from the
    // command line) are laid out as those made later are.
    if (dynamic_cast<wxFrame*>(window))
        window->SendSizeEvent();
    return 1;
}

void wx_factory_t::end(int code)
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    if (kind_ == window_kind_e::modal_dialog_e) {
        auto* dialog = static_cast<wxDialog*>(window);
        if (dialog->IsModal()) {
            dialog->EndModal(code);
        } else {
            // Ended before its run started: the run returns the code at once.
            end_pending_ = true;
            end_code_ = code;
        }
        return;
    }
    window->Close(false);
}

void wx_factory_t::update()
{
    if (wxWindow* window = window_.get()) {
        window->Refresh();
        window->Update();
    }
}

void wx_factory_t::raise()
{
    if (wxWindow* window = window_.get())
        window->Raise();
}

// ---- wx_topmost_factory_t ---------------------------------------------------------------------

wx_topmost_factory_t::wx_topmost_factory_t(wxWindow* window, my_event_handling_t* handling, window_kind_e kind)
    : wx_factory_t(window, kind, false), handlers_(handling->handler_ref())
{
}

wx_topmost_factory_t::~wx_topmost_factory_t()
{
    // A window that outlives its factory (a frame or modeless dialog the toolkit destroys
    // later) must not call into the program objects its handlers captured.
    if (my_event_handling_t* owner = handling())
        owner->detach();
}

my_event_handling_t* wx_topmost_factory_t::handling() const
{
    const std::shared_ptr<handler_owner_t> handle = handlers_.lock();
    return handle ? handle->owner : nullptr;
}

int wx_topmost_factory_t::add_handler(callback_t function)
{
    my_event_handling_t* owner = handling();
    return owner ? owner->add_handler(std::move(function)) : 0;
}

void wx_topmost_factory_t::notify(int id) { post_command(handlers_, id); }

void wx_topmost_factory_t::remove_handler(int id)
{
    if (my_event_handling_t* owner = handling())
        owner->remove_handler(id);
}

void wx_topmost_factory_t::set_close_handler(std::function<bool()> handler)
{
    if (my_event_handling_t* owner = handling())
        owner->set_close_query(std::move(handler));
}

// ---- wx_factory_frame_t -----------------------------------------------------------------------

wx_factory_frame_t::wx_factory_frame_t(wxMyFrame* frame) : wx_topmost_factory_t(frame, frame, window_kind_e::frame_e)
{
}

menu_bar_t* wx_factory_frame_t::make_menu_bar()
{
    return new wx_menu_bar_t(static_cast<wxFrame*>(required_window(*this)));
}

status_bar_t* wx_factory_frame_t::make_status_bar()
{
    return new wx_status_bar_t(static_cast<wxFrame*>(required_window(*this)));
}

tool_bar_t* wx_factory_frame_t::make_tool_bar()
{
    return new wx_tool_bar_t(static_cast<wxFrame*>(required_window(*this)));
}

widget_factory_t* wx_factory_frame_t::make_panel()
{
    auto* panel = new wxStackPanel(required_window(*this), wxID_ANY, wxDefaultPosition);
    return new wx_factory_t(panel, window_kind_e::panel_e, false);
}

// ---- wx_splitter_factory_t ----------------------------------------------------------------------

wx_splitter_factory_t::wx_splitter_factory_t(wxSplitterWindow* window, bool horizontal, bool owns_window)
    : window_(window), horizontal_(horizontal), owns_window_(owns_window),
      made_size_(window ? window->GetClientSize() : wxSize())
{
}

wx_splitter_factory_t::~wx_splitter_factory_t()
{
    if (owns_window_)
        if (wxSplitterWindow* window = window_.get())
            window->Destroy();
}

wxWindow* wx_splitter_factory_t::get_window() const { return window_.get(); }

void wx_splitter_factory_t::add_child_window(wxWindow* child)
{
    wxSplitterWindow* splitter = window_.get();
    if (!splitter || !child)
        return;
    wxWindow* first = first_child_.get();
    if (!first) {
        first_child_ = child;
        // Until a second pane comes, the first fills the splitter.
        splitter->Initialize(child);
        return;
    }
    if (horizontal_)
        splitter->SplitHorizontally(first, child, 0);
    else
        splitter->SplitVertically(first, child, 0);
    first_child_ = nullptr;
}

widget_factory_t* wx_splitter_factory_t::make_panel()
{
    auto* panel = new wxScrolledWindow(required_window(*this), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxVSCROLL | wxTAB_TRAVERSAL, "panel");
    auto* factory = new wx_factory_t(panel, window_kind_e::panel_e, false);
    add_child_window(panel);
    return factory;
}

void wx_splitter_factory_t::set_client_size(const geo::point_t<int>& size)
{
    if (wxSplitterWindow* window = window_.get())
        window->SetSize(size.x, size.y);
}

namespace {

// A split placed before its splitter is laid out is placed again until the first side has at
// least this many pixels beside the second side's share.
constexpr int settled_first_side = 50;

// The sash at `position` pixels from the first edge; the toolkit takes 0 for the middle, so
// the edge itself is asked for as 1 (the toolkit keeps its sash bar inside the window).
void place_sash(wxSplitterWindow& window, int position) { window.SetSashPosition(std::max(position, 1)); }

} // namespace

void wx_splitter_factory_t::set_sash_position(int position)
{
    wxSplitterWindow* window = window_.get();
    if (!window)
        return;
    const bool horizontal = horizontal_;
    const auto extent_of = [horizontal](const wxSize& size) { return horizontal ? size.y : size.x; };
    const int extent = extent_of(window->GetClientSize());
    if (!window->IsShownOnScreen() || position > extent || window->GetClientSize() == made_size_) {
        // Not laid out yet (a page just made keeps the size it was made with until its parent
        // lays it out, and the parent itself may still be between sizes while the window
        // system places the window): the second side is to keep what the position leaves of
        // the parent, so the sash is placed again at every size of the splitter until it is
        // shown and the event loop comes to rest. The user's own moves come later.
        const wxWindow* parent = window->GetParent();
        const int parent_extent = parent ? extent_of(parent->GetClientSize()) : extent;
        const int second = std::max(parent_extent - position, 0);
        auto pending = std::make_shared<bool>(true);
        window->Bind(wxEVT_SIZE, [window, second, pending, extent_of](wxSizeEvent& event) {
            event.Skip();
            if (!*pending)
                return;
            const int size = extent_of(event.GetSize());
            wxWeakRef<wxSplitterWindow> weak(window);
            window->CallAfter([weak, second, pending, extent_of, size] {
                if (weak && *pending && extent_of(weak->GetClientSize()) == size)
                    place_sash(*weak, clamp_sash_position(size - second, size));
            });
        });
        // Done once the splitter is shown, laid out and wide enough for the second side.
        const wxSize made = made_size_;
        window->Bind(wxEVT_IDLE, [window, pending, made, second, extent_of](wxIdleEvent& event) {
            event.Skip();
            const wxSize now = window->GetClientSize();
            if (*pending && window->IsShownOnScreen() && now != made && extent_of(now) - second >= settled_first_side)
                *pending = false;
        });
        if (extent > 0)
            place_sash(*window, clamp_sash_position(std::max(extent - second, 0), extent));
    } else {
        place_sash(*window, clamp_sash_position(position, extent));
    }
    window->Refresh();
}

// ---- wx_notebook_factory_t ----------------------------------------------------------------------

wx_notebook_factory_t::wx_notebook_factory_t(wxMyNotebook* notebook) : window_(notebook) { new_images(); }

void wx_notebook_factory_t::new_images()
{
    wxMyNotebook* notebook = window_.get();
    if (!notebook)
        return;
    image_list_t* list = gui::wx::make_image_list(L"Graphics/menu", 16);
    images_ = dynamic_cast<wx_image_list_t*>(list);
    if (!images_) {
        delete list;
        return;
    }
    notebook->AssignImageList(images_); // the notebook deletes the previous list
}

wxWindow* wx_notebook_factory_t::get_window() const { return window_.get(); }

tree_t* wx_notebook_factory_t::make_tree()
{
    LZ_ASSERT(!refuses_children());
    return nullptr;
}

widget_factory_t* wx_notebook_factory_t::make_panel()
{
    LZ_ASSERT(!refuses_children());
    return nullptr;
}

widget_factory_t* wx_notebook_factory_t::make_splitter(bool horizontal, double gravity)
{
    return new_splitter(horizontal, gravity, wxSP_3DSASH, false);
}

menu_item_t* wx_notebook_factory_t::make_menu(const std::wstring&)
{
    LZ_ASSERT(!refuses_children());
    return nullptr;
}

void wx_notebook_factory_t::set_client_size(const geo::point_t<int>& size)
{
    if (wxMyNotebook* window = window_.get())
        window->SetSize(size.x, size.y);
}

int wx_notebook_factory_t::append_page(wxWindow* page, const std::wstring& title, const std::wstring& image,
                                       callback_t on_select)
{
    wxMyNotebook* notebook = window_.get();
    const int image_index = images_ && !image.empty() ? images_->add(image) : -1;
    if (!notebook || !page)
        return 0;
    if (page->GetParent() != notebook)
        page->Reparent(notebook);
    notebook->AddPage(page, wxString(title), false, image_index);
    notebook->pages_.push_back(std::move(on_select));
    return static_cast<int>(notebook->GetPageCount()) - 1;
}

int wx_notebook_factory_t::add_list_page(list_t* list, const std::wstring& title, const std::wstring& image,
                                         callback_t on_select)
{
    return append_page(native_window(list), title, image, std::move(on_select));
}

int wx_notebook_factory_t::add_page(widget_factory_t* page, const std::wstring& title, const std::wstring& image,
                                    callback_t on_select)
{
    return append_page(window_of(page), title, image, std::move(on_select));
}

void wx_notebook_factory_t::set_page_text(int index, const std::wstring& title)
{
    wxMyNotebook* notebook = window_.get();
    if (notebook && index >= 0 && static_cast<std::size_t>(index) < notebook->GetPageCount())
        notebook->SetPageText(static_cast<std::size_t>(index), wxString(title));
}

void wx_notebook_factory_t::remove_page(int index)
{
    wxMyNotebook* notebook = window_.get();
    if (!notebook)
        return;
    if (index == -1) {
        notebook->pages_.clear();
        notebook->DeleteAllPages();
        new_images();
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= notebook->GetPageCount())
        return;
    if (static_cast<std::size_t>(index) < notebook->pages_.size())
        notebook->pages_.erase(notebook->pages_.begin() + index);
    notebook->DeletePage(static_cast<std::size_t>(index));
}

// ---- makers ------------------------------------------------------------------------------------

widget_factory_t* make_dialog_factory(const widget_factory_t* parent, int kind)
{
    auto* dialog = new wxMyDialog(window_of(parent), wxID_ANY, wxString(vfs::get_plant_file_description()), kind == 1);
    dialog->set_destroy_on_close(false);
    apply_font_step(dialog);
    return new wx_topmost_factory_t(dialog, dialog, window_kind_e::modal_dialog_e);
}

widget_factory_t* make_thread_dialog_factory(const widget_factory_t* parent)
{
    auto* dialog = new wxMyDialog(window_of(parent), wxID_ANY, wxString(vfs::get_plant_file_description()), true);
    dialog->set_destroy_on_close(true);
    apply_font_step(dialog);
    return new wx_topmost_factory_t(dialog, dialog, window_kind_e::modeless_dialog_e);
}

widget_factory_t* make_frame_factory(const widget_factory_t* parent)
{
    wxWindow* parent_window = window_of(parent);
    wxPoint position(24, 24);
    if (parent_window)
        position += parent_window->GetPosition();
    auto* frame = new wxMyFrame(parent_window, wxID_ANY, wxString(vfs::get_plant_file_description()), position);
    if (!main_frame_made) {
        main_frame_made = true;
        main_frame_ref() = frame;
        apply_font_step(frame);
    }
    set_application_icon(frame);
    return new wx_factory_frame_t(frame);
}

void install_window_makers()
{
    // Qualified: the GUI layer's makers of the same names would be the better match.
    gui::set_dialog_factory_maker(
        [](widget_factory_t* parent, int kind) { return gui::wx::make_dialog_factory(parent, kind); });
    gui::set_thread_dialog_factory_maker(
        [](widget_factory_t* parent) { return gui::wx::make_thread_dialog_factory(parent); });
    gui::set_frame_factory_maker([](widget_factory_t* parent) { return gui::wx::make_frame_factory(parent); });
}

} // namespace gui::wx
