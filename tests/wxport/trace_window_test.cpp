// The trace window on a real display: live rows in decoded form, search, Save, the stored
// placement.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/text.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_text.hpp"
#include "shell/config.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "support/restore.hpp"
#include "wx_test_support.hpp"
#include "wxport/trace_window.hpp"
#include "support/window_commands.hpp"

namespace {

class save_dialog_t : public vfs::file_dialogs_t {
public:
    explicit save_dialog_t(std::wstring path) : path_(std::move(path)) {}
    bool show_file_dialog(bool open, const std::wstring&, const std::wstring&, const std::wstring& default_file,
                          const std::wstring&, std::wstring& chosen) override
    {
        asked_default = default_file;
        chosen = path_;
        return !open;
    }
    bool show_folder_dialog(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }
    std::wstring asked_default;

private:
    std::wstring path_;
};

net::trace_record_t bus(std::vector<std::uint8_t> bytes, std::uint32_t address = 0)
{
    return net::make_trace_packet(net::trace_direction_t::received, address, bytes.data(), bytes.size());
}

wxListCtrl* find_list(wxWindow* window)
{
    if (auto* list = dynamic_cast<wxListCtrl*>(window))
        return list;
    for (wxWindow* child : window->GetChildren())
        if (auto* list = find_list(child))
            return list;
    return nullptr;
}

wxButton* find_button(wxWindow* window, const wxString& label)
{
    if (auto* button = dynamic_cast<wxButton*>(window); button && button->GetLabel() == label)
        return button;
    for (wxWindow* child : window->GetChildren())
        if (auto* button = find_button(child, label))
            return button;
    return nullptr;
}

TEST(TraceWindow, ShowsLiveDecodedRowsFindsAndSaves)
{
    auto& log = net::trace_log();
    log.clear();
    auto finder = net::install_programming_secret_finder();
    log.append(bus({0x01, 0x12, 0x34, 0x56}, 0x21));
    log.append(net::make_trace_packet(net::trace_direction_t::sent, 0x21,
                                      std::vector<std::uint8_t>{1, 30, 0, 3, 'a', 'b', 'c'}.data(), 7, 1));
    cfg::get_config()->diagnostic = geo::rect_t<int>(30, 40, 760, 420);
    test::restore_t hooks(net::details::trace_window_hooks());
    test::restore_t services(gui::main_window_services());
    test::restore_t services_commands(gui::main_window_commands());
    gui::wx::install_trace_window_hooks();

    // As the Device menu's "Diagnostic" does it.
    test::run_window_command(gui::window_command::diagnostic);
    auto* window = gui::wx::trace_window_t::instance();
    ASSERT_TRUE(window);
    EXPECT_EQ(gui::wx::trace_window_t::open(nullptr), window); // one window
    EXPECT_TRUE(wxtest::run_until([&] { return window->IsShownOnScreen(); }));
    EXPECT_EQ(window->GetSize(), wxSize(760, 420));

    wxListCtrl* list = find_list(window);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetItemCount(), 2);
    // Rows appended by another thread arrive by themselves.
    std::thread([&] { log.append(bus({0x02, 0x00, 0x07}, 0x22)); }).join();
    EXPECT_TRUE(wxtest::run_until([&] { return list->GetItemCount() == 3; }));
    std::thread([&] { log.append(net::make_trace_note("later")); }).join();
    EXPECT_TRUE(wxtest::run_until([&] { return list->GetItemCount() == 4; }));

    EXPECT_EQ(list->GetItemText(0, net::trace_view_model_t::decoded_e), wxString(L"Door open  A=1234 C=56"));
    EXPECT_EQ(list->GetItemText(0, net::trace_view_model_t::address_e), wxString(L"00000021"));
    EXPECT_EQ(list->GetItemText(1, net::trace_view_model_t::hex_e), wxString(L"01 1E 00 03 ** ** **"));

    window->set_search_text(L"PORTER");
    EXPECT_TRUE(window->find(true));
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(2));
    window->set_search_text(L"1e 00");
    EXPECT_TRUE(window->find(false));
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(1));
    EXPECT_EQ(window->search_note(), L"");
    window->set_search_text(L"no such text");
    EXPECT_FALSE(window->find(true));
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(1));
    // A search without a match says so beside the field (a bell alone is not heard everywhere),
    // and a search that finds a row takes the note away.
    EXPECT_EQ(window->search_note(), L"No row holds \"no such text\"");
    EXPECT_FALSE(window->find(false));
    EXPECT_EQ(window->search_note(), L"No row holds \"no such text\"");
    window->set_search_text(L"PORTER");
    EXPECT_TRUE(window->find(true));
    EXPECT_EQ(window->search_note(), L"");
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(2));

    wxtest::run_for(200);
    EXPECT_FALSE(wxtest::save_screenshot(window, "trace_window").empty());

    // Save, as the button does it: the file dialog, then the trace text log.
    const std::filesystem::path saved = std::filesystem::path(wxtest::output_folder()) / "trace_window.txt";
    auto dialog = std::make_shared<save_dialog_t>(saved.wstring());
    std::filesystem::remove(saved);
    auto previous = vfs::set_file_dialogs(dialog);
    wxButton* save = find_button(window, wxString(translate(L"Save")));
    ASSERT_TRUE(save);
    wxCommandEvent click(wxEVT_BUTTON, save->GetId());
    click.SetEventObject(save);
    save->ProcessWindowEvent(click);
    vfs::set_file_dialogs(previous);
    EXPECT_EQ(dialog->asked_default, L"diagnostic.txt");
    std::ifstream in(saved, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), net::format_trace_text(log.snapshot()));
    EXPECT_EQ(text.str().find("61 62 63"), std::string::npos);

    // The facade of an unattended run shows the node it saves.
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    document->plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"Panel", nullptr, L"21"));
    net::noname::session_facade_t facade(*document);
    ASSERT_TRUE(facade.select_node(L"Panel"));
    EXPECT_EQ(list->GetItemCount(), 2);

    // Closing stores the placement.
    window->SetSize(50, 60, 700, 450);
    wxtest::run_for(100);
    const wxRect placed = window->GetRect();
    gui::main_window_services().close_trace_window();
    EXPECT_TRUE(wxtest::run_until([] { return gui::wx::trace_window_t::instance() == nullptr; }));
    const auto stored = cfg::get_config()->diagnostic;
    EXPECT_EQ(stored, geo::rect_t<int>(placed.x, placed.y, placed.width, placed.height));
    wxtest::run_for(100);
    log.clear();
}

} // namespace
