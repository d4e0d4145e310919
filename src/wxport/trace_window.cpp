#include "wxport/trace_window.hpp"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "diagnostics/log_bundle.hpp"
#include "shell/config.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "wxport/factories.hpp"

#include <algorithm>

namespace gui::wx {

// The rows of the model, drawn on demand.
class trace_list_t : public wxListCtrl {
public:
    trace_list_t(wxWindow* parent, net::trace_view_model_t& model)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES),
          model_(model)
    {
        static const int widths[] = {100, 70, 80, 330, 200};
        for (int c = 0; c < net::trace_view_model_t::column_count_e; ++c)
            AppendColumn(wxString(net::trace_view_model_t::column_title(c)), wxLIST_FORMAT_LEFT, FromDIP(widths[c]));
    }

protected:
    wxString OnGetItemText(long item, long column) const override
    {
        if (item < 0 || static_cast<std::size_t>(item) >= model_.size())
            return wxString();
        return wxString(model_.cell(static_cast<std::size_t>(item), static_cast<int>(column)));
    }

private:
    net::trace_view_model_t& model_;
};

namespace {

trace_window_t* open_window = nullptr;

// The programming values that carry secrets are masked in the trace for the whole run.
net::trace_registration_t& secret_finder()
{
    static net::trace_registration_t registration;
    return registration;
}

wxRect to_wx_rect(const geo::rect_t<int>& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

} // namespace

trace_window_t* trace_window_t::instance()
{
    return open_window;
}

trace_window_t* trace_window_t::open(std::shared_ptr<doc::document_t> document)
{
    if (!open_window)
        open_window = new trace_window_t(main_frame());
    open_window->set_document(std::move(document));
    open_window->Show();
    open_window->Raise();
    return open_window;
}

void trace_window_t::request_close()
{
    if (open_window)
        open_window->Close(false);
}

trace_window_t::trace_window_t(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(translate(L"Diagnostic")), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    const std::wstring icon_path = vfs::get_program_file_path(L"Graphics/inspect.png");
    if (vfs::file_exists(icon_path)) {
        wxIcon icon;
        icon.LoadFile(wxString(icon_path), wxBITMAP_TYPE_PNG);
        if (icon.IsOk())
            SetIcon(icon);
    }

    auto* panel = new wxPanel(this);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    search_ = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    search_->SetHint(wxString(translate(L"Search")));
    auto* previous = new wxButton(panel, wxID_ANY, wxString(translate(L"Previous")));
    auto* next = new wxButton(panel, wxID_ANY, wxString(translate(L"Next")));
    devices_ = new wxChoice(panel, wxID_ANY);
    table_ = new wxChoice(panel, wxID_ANY);
    table_->Append(wxString(translate(L"Bus commands, first table")));
    table_->Append(wxString(translate(L"Bus commands, second table")));
    table_->SetSelection(0);
    search_->SetMinSize(wxSize(FromDIP(200), -1));
    top->Add(search_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    top->Add(previous, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    top->Add(next, 0, wxALIGN_CENTER_VERTICAL);
    search_note_ = new wxStaticText(panel, wxID_ANY, wxString());
    top->Add(search_note_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));

    list_ = new trace_list_t(panel, model_);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(panel, wxID_ANY, wxString(translate(L"Save")));
    auto* clear = new wxButton(panel, wxID_ANY, wxString(translate(L"Clear")));
    status_ = new wxStaticText(panel, wxID_ANY, wxString());
    bottom->Add(devices_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    bottom->Add(table_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    bottom->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    bottom->Add(save, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    bottom->Add(clear, 0, wxALIGN_CENTER_VERTICAL);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(6);
    sizer->Add(top, 0, wxEXPAND | wxALL, border);
    sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, border);
    panel->SetSizer(sizer);

    search_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { find(true); });
    search_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        search_note_->SetLabel(wxString());
        event.Skip();
    });
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { find(true); });
    previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { find(false); });
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_save(); });
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        model_.clear_log();
        refresh_rows();
    });
    devices_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { on_device_chosen(); });
    table_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        model_.set_decode_options({table_->GetSelection() == 1 ? 1 : 0});
        list_->Refresh();
    });
    Bind(wxEVT_CLOSE_WINDOW, &trace_window_t::on_close, this);
    Bind(wxEVT_THREAD, &trace_window_t::on_log_changed, this);

    // The placement of the last time (the configuration's default the first time), kept at
    // least as large as the controls need.
    SetMinSize(GetBestSize());
    SetSize(to_wx_rect(cfg::get_config()->diagnostic));

    // Reader threads append; the window takes the rows on its own thread. One wake-up at a
    // time is queued: the handler takes everything that arrived meanwhile.
    listening_ = net::trace_log().subscribe([this](net::trace_log_t::change_t, const net::trace_record_t*) {
        if (!change_pending_.exchange(true))
            wxQueueEvent(this, new wxThreadEvent(wxEVT_THREAD));
    });
    refresh_rows();
}

trace_window_t::~trace_window_t()
{
    // No listener call reaches the window once this returns.
    listening_.reset();
    if (open_window == this)
        open_window = nullptr;
}

void trace_window_t::set_document(std::shared_ptr<doc::document_t> document)
{
    document_ = std::move(document);
    fill_devices();
}

void trace_window_t::fill_devices()
{
    devices_->Clear();
    device_vertices_.clear();
    devices_->Append(wxString(translate(L"All devices")));
    if (const std::shared_ptr<doc::document_t> document = document_.lock()) {
        const auto& plant = document->plant_;
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
            if (dynamic_cast<const plant::node_addressable_t*>(&plant.data(vertex)) &&
                !net::device_trace_addresses(*document, vertex).empty()) {
                devices_->Append(wxString(plant.data(vertex).get_name()));
                device_vertices_.push_back(vertex);
            }
        });
    }
    devices_->SetSelection(0);
    on_device_chosen();
}

void trace_window_t::on_device_chosen()
{
    const int chosen = devices_->GetSelection();
    const std::shared_ptr<doc::document_t> document = document_.lock();
    if (chosen <= 0 || !document)
        model_.set_address_filter(std::nullopt);
    else
        model_.set_address_filter(
            net::device_trace_addresses(*document, device_vertices_.at(static_cast<std::size_t>(chosen - 1))));
    list_->SetItemCount(static_cast<long>(model_.size()));
    list_->Refresh();
    update_status();
}

void trace_window_t::show_device(const doc::document_t& document, void* vertex)
{
    if (document_.lock().get() == &document) {
        const auto at = std::find(device_vertices_.begin(), device_vertices_.end(), vertex);
        if (at != device_vertices_.end()) {
            devices_->SetSelection(static_cast<int>(at - device_vertices_.begin()) + 1);
            on_device_chosen();
            return;
        }
    }
    // A plant the window was not opened for: the filter alone.
    devices_->SetSelection(wxNOT_FOUND);
    model_.set_address_filter(net::device_trace_addresses(document, vertex));
    list_->SetItemCount(static_cast<long>(model_.size()));
    list_->Refresh();
    update_status();
}

void trace_window_t::refresh_rows()
{
    change_pending_ = false;
    const bool at_end = model_.size() == 0 || !selected_row();
    if (!model_.refresh())
        return;
    list_->SetItemCount(static_cast<long>(model_.size()));
    list_->Refresh();
    if (at_end && model_.size() > 0)
        list_->EnsureVisible(static_cast<long>(model_.size() - 1));
    update_status();
}

void trace_window_t::on_log_changed(wxThreadEvent&)
{
    refresh_rows();
}

void trace_window_t::update_status()
{
    std::wstring text = format_t(translate(L"%1 packets")) % model_.size();
    if (const auto dropped = net::trace_log().dropped())
        text += L", " + (format_t(translate(L"%1 older ones dropped")) % dropped).str();
    if (const int running = net::details::open_programming_dialogs())
        text += L", " + (format_t(translate(L"%1 programming running")) % running).str();
    status_->SetLabel(wxString(text));
}

std::optional<std::size_t> trace_window_t::selected_row() const
{
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0)
        return std::nullopt;
    return static_cast<std::size_t>(item);
}

std::wstring trace_window_t::search_note() const
{
    return search_note_->GetLabel().ToStdWstring();
}

void trace_window_t::set_search_text(const std::wstring& text)
{
    search_->ChangeValue(wxString(text));
}

bool trace_window_t::find(bool forward)
{
    const std::wstring term = search_->GetValue().ToStdWstring();
    const auto found = model_.find(term, selected_row(), forward);
    if (!found) {
        wxBell();
        search_note_->SetLabel(wxString(
            term.empty() ? translate_string(L"Type the text to search for")
                         : static_cast<std::wstring>(format_t(translate(L"No row holds \"%1\"")) % term)));
        search_note_->GetParent()->Layout();
        return false;
    }
    search_note_->SetLabel(wxString());
    if (const auto old = selected_row())
        list_->SetItemState(static_cast<long>(*old), 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const long item = static_cast<long>(*found);
    list_->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list_->EnsureVisible(item);
    return true;
}

bool trace_window_t::save_to(const std::wstring& path)
{
    try {
        model_.save(path);
        return true;
    } catch (const std::exception& e) {
        msg_box_t(mb_ok_e) << translate(L"Cannot save file") << L" " << path << L".\n" << from_utf8(e.what());
        return false;
    }
}

void trace_window_t::on_save()
{
    const std::wstring filter = vfs::make_file_filter(translate(L"Text file"), L".txt", true);
    const std::wstring path = vfs::choose_file(false, filter, L"diagnostic.txt");
    if (!path.empty())
        save_to(path);
}

void trace_window_t::on_close(wxCloseEvent& event)
{
    const wxRect r = GetRect();
    cfg::get_config()->diagnostic = geo::rect_t<int>(r.x, r.y, r.width, r.height);
    listening_.reset();
    if (open_window == this)
        open_window = nullptr;
    event.Skip(); // the frame destroys itself
}

void install_trace_window_hooks()
{
    auto& hooks = net::details::trace_window_hooks();
    hooks.open = [](std::shared_ptr<doc::document_t> document) { trace_window_t::open(std::move(document)); };
    hooks.close = [] { trace_window_t::request_close(); };
    gui::main_window_services().document_replaced = [](std::shared_ptr<doc::document_t> document) {
        if (trace_window_t* window = trace_window_t::instance())
            window->set_document(std::move(document));
    };
    hooks.show_device = [](const doc::document_t& document, void* vertex) {
        if (!trace_window_t::instance())
            return false;
        trace_window_t::instance()->show_device(document, vertex);
        return true;
    };
    gui::main_window_commands().add(gui::window_command::diagnostic, [](const gui::window_command_context_t& context) {
        net::details::open_trace_window(context.document);
    });
    gui::main_window_services().close_trace_window = [] { net::details::close_trace_window(); };
}

void install_trace_window()
{
    install_trace_window_hooks();
    net::install_log_bundle_services();
    if (!secret_finder())
        secret_finder() = net::install_programming_secret_finder();
}

} // namespace gui::wx
