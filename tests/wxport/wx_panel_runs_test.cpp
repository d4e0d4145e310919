// Panels reached from the program on a real display, as an installer reaches them:
// - "Take the capsa" in the context menu of a "plate_ip_av" of a "Plate IP serverless" plant
//   opened in the main window, and the same entry in the discovery window opened with
//   Device > Discovery: the golden package "ip_panel_capsa.zip" goes to the panel over SCP
//   (OpenSSH's sshd on 127.0.0.1 as the panel), its image arriving as "capsa.bin";
// - "Program device" on the master Kelvane panel of such a plant: the program dialog programs
//   it over SSH (the device emulator playing its TCP side), and its "progdata.bz2" holds a
//   "ServerPlant.sql" with the plant's database, which loads into sqlite3;
// - Device > Advanced > "Injection": the golden package "injection_pool.zip" goes through the
//   send dialog to the device on the PC's serial port (the device emulator on a pty), found
//   first with Device > Discovery, which takes its items in order.
// Screenshots (printed paths) in the test output folder: "capsa_ip_panel_menu",
// "capsa_discovery_window", "master_panel_programmed", "injection_device_found",
// "injection_send_dialog".
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include "answering_file_dialogs.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "discovery/discovery_dialog.hpp"
#include "emulator_core.hpp"
#include "gui/menus.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "link/emulator_process.hpp"
#include "link/ssh_session.hpp"
#include "link/sshd_server.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "pool_device.hpp"
#include "programming/plant_password.hpp"
#include "shell/encryption.hpp"
#include "shell/config.hpp"
#include "shell/settings.hpp"
#include "support/sqlite_loader.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "views/tree_wrapper.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"
#include "wx_test_support.hpp"

namespace wx_panel_runs_test {

namespace fs = std::filesystem;
using plant::vertex_handle_t;

std::string golden(const char* name)
{
    return std::string(LZ_SOURCE_DIR) + "/tests/data/customisation/" + name;
}

// The image of "ip_panel_capsa.zip" ("panel.bin") and of "injection_pool.zip" ("image.bin").
std::string pattern(std::size_t size, int step, int start)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(char((int(i) * step + start) & 0xFF));
    return bytes;
}

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shown dialog other than `besides`, newest last.
wxDialog* shown_dialog(wxWindow* besides = nullptr)
{
    wxDialog* found = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog != besides && dialog->IsShownOnScreen())
            found = dialog;
    return found;
}

wxButton* button_of(wxWindow* window, const wxString& caption)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->IsShown() && b->GetLabel() == caption)
            return b;
    return nullptr;
}

void press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->Command(click);
}

template <class W>
W* child_of(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* w = dynamic_cast<W*>(child))
            return w;
    return nullptr;
}

// A plant of the kind with one panel of the type on its root, made by the registered type
// as a drop makes it and configured by `configure`, saved to `path`.
void save_panel_plant(doc::document_t* (*kind)(bool), const wchar_t* key, const wchar_t* name,
                      const std::function<void(plant::node_plate_ip_t&)>& configure, const std::string& path)
{
    std::unique_ptr<doc::document_t> document(kind(false));
    document->set_new_document(true);
    plant::plant_t& graph = document->plant_;
    const vertex_handle_t root = plant::find_root_node(graph);
    {
        doc::transaction_t action(*document);
        doc::node_init_t init;
        init.name = name;
        const vertex_handle_t device = doc::registered_device_type(key).create_node(*document, init);
        ASSERT_TRUE(device) << to_utf8(key);
        vertex_handle_t pad = graph.find_pad(root, plant::ipplant_e);
        if (!pad)
            pad = plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        document->add_edge(pad, device, 0, plant::attach_color_e);
        configure(dynamic_cast<plant::node_plate_ip_t&>(graph.data(device)));
    }
    fs::create_directories(fs::path(path).parent_path());
    doc::save_document_file(*document, from_utf8(path));
}

vertex_handle_t find_named(const plant::plant_t& plant, const std::wstring& name)
{
    vertex_handle_t found = nullptr;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (!found && plant::get_node_name(plant, v) == name)
            found = v;
    });
    return found;
}

// Runs `start`, which may open modal windows, with `play` on the GUI thread meanwhile; a
// watchdog ends the modal windows still open after `seconds`, the newest first, and again
// every second while any is left (a window inside another one first).
void run_modal(const std::function<void()>& start, const std::function<void()>& play, int seconds = 60)
{
    wxTimer watchdog;
    bool fired = false;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!fired)
            ADD_FAILURE() << "a window was still open after " << seconds << " s";
        fired = true;
        for (auto top = wxTopLevelWindows.rbegin(); top != wxTopLevelWindows.rend(); ++top)
            if (auto* d = dynamic_cast<wxDialog*>(*top); d && d->IsModal()) {
                d->EndModal(99);
                break;
            }
        watchdog.StartOnce(1000);
    });
    watchdog.StartOnce(seconds * 1000);
    if (play)
        wxTheApp->CallAfter(play);
    start();
    wxtest::run_for(100);
    watchdog.Stop();
}

// A menu-bar entry as the user chooses it (enabled), run with `play` meanwhile.
void choose_menu_entry(wxFrame* frame, const char* menu, const char* label, const std::function<void()>& play)
{
    const int id = frame->GetMenuBar()->FindMenuItem(menu, label);
    ASSERT_NE(id, wxNOT_FOUND) << label;
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled()) << label << " is greyed out";
    run_modal(
        [&] {
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(event);
        },
        play);
}

// Device > Discovery: `use` runs with the discovery window once it shows; then "Close".
void use_discovery_window(wxFrame* frame, const std::function<void(wxDialog*)>& use)
{
    choose_menu_entry(frame, "Device", "Discovery", [&] {
        wxDialog* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (window = shown_dialog()) != nullptr; }, 10000));
        wxtest::run_for(300);
        use(window);
        if (wxButton* close = button_of(window, "Close"))
            press(close);
    });
}

// The action of a context-menu entry of the devices view (enabled), or an empty function.
std::function<void()> devices_view_entry(doc::view_tree_t& view, vertex_handle_t vertex, const std::wstring& label)
{
    for (const doc::menu_entry_t& entry : view.context_menu(view.wrapper().reveal_item(vertex)))
        if (entry.label == label) {
            EXPECT_TRUE(entry.enabled()) << to_utf8(label) << " is greyed out";
            return entry.action;
        }
    return {};
}

// The window's texts, top to bottom.
std::string texts_of(wxWindow* window)
{
    std::string texts;
    for (wxWindow* child : window->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->IsShown())
            texts += text->GetLabel().ToStdString() + "\n";
    return texts;
}

// A device setting of this run's configuration, restored when the scope ends.
struct setting_scope_t {
    setting_scope_t(const std::wstring& key, const std::wstring& value) : key_(key), saved_(cfg::get_device_setting(key, L""))
    {
        cfg::set_device_setting(key, value);
    }
    ~setting_scope_t() { cfg::set_device_setting(key_, saved_); }
    std::wstring key_, saved_;
};

// ---- IP panels: sshd on 127.0.0.1 as the panel ----

class wx_ip_panel_run : public test::sshd_suite_t<wxtest::main_window_test> {
protected:
    void SetUp() override
    {
        if (!server_)
            GTEST_SKIP() << "no sshd: " << why_not_;
        main_window_test::SetUp();
        test::use_as_service_account(*server_);
        test::trust_host_key(*server_);
        saved_prompt_ = ssh2::set_host_key_prompt(nullptr);
        dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
        fs::remove(capsa());
        fs::remove(server_->home() + "/progdata.bz2");
    }
    void TearDown() override
    {
        if (!server_)
            return;
        vfs::set_file_dialogs(previous_dialogs_);
        ssh2::set_host_key_prompt(saved_prompt_);
        main_window_test::TearDown();
        server_->remove_features();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string capsa() const { return server_->home() + "/capsa.bin"; }

    // A "Plate IP serverless" plant with the panel "Entrance" of the type on 127.0.0.1
    // (`configure` sets more), saved and opened as File > Open opens it.
    gui::document_ptr_t open_panel_plant(const wchar_t* key,
                                         const std::function<void(plant::node_plate_ip_t&)>& configure = {})
    {
        const std::string path = folder_ + "/ip_panel.quor-zefra";
        save_panel_plant(doc::make_document_plate_serverless, key, L"Entrance",
                         [&](plant::node_plate_ip_t& panel) {
                             panel.ip_ = L"127.0.0.1";
                             if (configure)
                                 configure(panel);
                         },
                         path);
        EXPECT_TRUE(window_->open_file(from_utf8(path)));
        wxtest::take_duplicated_address_boxes();
        EXPECT_TRUE(wxtest::messages().empty()) << to_utf8(wxtest::messages().front().text);
        wxtest::clear_messages();
        return window_->get_document();
    }
    gui::document_ptr_t open_ip_plant() { return open_panel_plant(L"plate_ip_av"); }
    void expect_package_arrived()
    {
        ASSERT_TRUE(fs::exists(capsa())) << "nothing reached the panel";
        EXPECT_EQ(read_bytes(capsa()), pattern(300, 7, 3));
        struct stat st {};
        ASSERT_EQ(::stat(capsa().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        const auto shown = wxtest::messages();
        EXPECT_TRUE(shown.empty()) << to_utf8(shown.front().text);
    }
    void print_shots()
    {
        for (const auto& shot : shots_)
            std::printf("screenshot: %s\n", shot.c_str());
    }

    std::string folder_ = ::testing::TempDir() + "lz-panel-runs-" + std::to_string(::getpid());
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
    ssh2::host_key_prompt_t saved_prompt_;
    std::vector<std::string> shots_;
};

TEST_F(wx_ip_panel_run, take_the_capsa_on_an_ip_panel_in_the_main_window_sends_the_package_over_scp)
{
    auto document = open_ip_plant();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    const vertex_handle_t panel = find_named(document->plant_, L"Entrance");
    ASSERT_NE(panel, nullptr);
    const bool saved_before = document->is_saved();

    // The panel's popup as the tree shows it, on the display: shot, then closed with Escape.
    const std::vector<doc::menu_entry_t> entries = view->context_menu(view->wrapper().reveal_item(panel));
    {
        std::unique_ptr<gui::menu_item_t> popup(window_->frame()->make_menu(std::wstring()));
        auto* native = dynamic_cast<wxMenu*>(popup.get());
        ASSERT_NE(native, nullptr);
        doc::fill_menu(*popup, entries);
        std::map<std::wstring, bool> shown;
        for (wxMenuItem* item : native->GetMenuItems())
            if (!item->IsSeparator())
                shown[item->GetItemLabelText().ToStdWstring()] = item->IsEnabled();
        ASSERT_EQ(shown.count(L"Take the capsa"), 1u);
        EXPECT_TRUE(shown[L"Take the capsa"]);
        int ticks = 0;
        wxTimer user;
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (++ticks == 5)
                shots_.push_back(wxtest::save_screen_area(frame_->GetScreenRect(), "capsa_ip_panel_menu"));
            if (ticks >= 5) {
                wxUIActionSimulator keys;
                keys.Char(WXK_ESCAPE);
            }
        });
        user.Start(100);
        frame_->WarpPointer(frame_->GetClientSize().x / 2, frame_->GetClientSize().y / 3);
        popup->popup();
        user.Stop();
    }

    // Chosen: the package dialog offers the archives; the package goes to the panel.
    dialogs_->answer = from_utf8(golden("ip_panel_capsa.zip"));
    std::function<void()> take;
    for (const doc::menu_entry_t& entry : entries)
        if (entry.label == L"Take the capsa" && entry.enabled())
            take = entry.action;
    ASSERT_TRUE(take);
    run_modal(take, {});
    print_shots();
    ASSERT_EQ(dialogs_->asked.size(), 1u);
    EXPECT_NE(dialogs_->asked[0].find(L".zip;*.tar;*.quor-capsa"), std::wstring::npos) << to_utf8(dialogs_->asked[0]);
    expect_package_arrived();
    EXPECT_EQ(document->is_saved(), saved_before) << "sending a package leaves the plant as it was";
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
}

TEST_F(wx_ip_panel_run, take_the_capsa_in_the_discovery_window_sends_the_package_over_scp)
{
    auto document = open_ip_plant();
    ASSERT_NE(document, nullptr);
    dialogs_->answer = from_utf8(golden("ip_panel_capsa.zip"));
    const bool saved_before = document->is_saved();

    bool taken = false;
    use_discovery_window(frame_, [&](wxDialog* window) {
        // The panel as the user finds it in the window's tree and right-clicks it.
        wxTreeCtrl* tree = child_of<wxTreeCtrl>(window);
        ASSERT_NE(tree, nullptr);
        const wxTreeItemId item = wxtest::find_tree_item(tree, tree->GetRootItem(), L"Entrance");
        ASSERT_TRUE(item.IsOk());
        tree->SelectItem(item);
        wxtest::run_for(100);
        const vertex_handle_t panel =
            gui::find_item_value(dynamic_cast<gui::wx::wx_tree_item_t*>(tree->GetItemData(item)));
        ASSERT_EQ(panel, find_named(document->plant_, L"Entrance"));
        shots_.push_back(wxtest::save_screenshot(window, "capsa_discovery_window"));
        for (const doc::menu_entry_t& entry : plant::discovery_menu(*document, panel))
            if (entry.label == L"Take the capsa") {
                EXPECT_TRUE(entry.enabled());
                entry.action();
                taken = true;
            }
    });
    print_shots();
    EXPECT_TRUE(taken) << "no \"Take the capsa\" entry";
    expect_package_arrived();
    EXPECT_EQ(document->is_saved(), saved_before) << "sending a package leaves the plant as it was";
    document.reset();
    window_->set_document(nullptr);
}

// The master panel's "Program device": the run ends "Programming done successfully." and the
// panel's file set holds the plant's database, then the panel's Pilka time-outs.
TEST_F(wx_ip_panel_run, program_device_on_the_master_panel_sends_server_plant_with_the_database)
{
    // Up to date for a serverless master panel: no capability warning interrupts the run.
    server_->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3", "videoconf",
                             "serverless", "tones_io_rele", "multishortnumber", "sn", "alphanumericcodes", "callmode",
                             "appremotecmds"});
    std::unique_ptr<test::emulator_process_t> emulator =
        test::emulator_process_t::start(test::emulator_process_t::mode_e::tcp, {"--gateway"});
    const setting_scope_t tcp_port(L"gateway-tcp-port", std::to_wstring(emulator->port()));
    // Identified, so its menu offers "Program device".
    auto document = open_panel_plant(L"plate-kelvane", [](plant::node_plate_ip_t& panel) {
        panel.set_identifier(L"7A0001");
        panel.master_ = 1;
        panel.ring_time_ = 30;
        panel.forw_time_ = 20;
    });
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    const std::function<void()> program =
        devices_view_entry(*view, find_named(document->plant_, L"Entrance"), L"Program device");
    ASSERT_TRUE(program) << "no \"Program device\" entry";

    // The program dialog runs until its OK shows; its texts then, a shot, and OK.
    std::string texts;
    run_modal(program, [&] {
        wxDialog* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (window = shown_dialog()) != nullptr; }, 10000));
        wxButton* ok = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (ok = button_of(window, "OK")) != nullptr; }, 80000));
        // The run refreshes the main window, which may end up above the dialog on a display
        // without a window manager.
        window->Raise();
        wxtest::run_for(300);
        texts = texts_of(window);
        shots_.push_back(wxtest::save_screenshot(window, "master_panel_programmed"));
        press(ok);
    }, 90);
    print_shots();
    EXPECT_NE(texts.find("Programming done successfully."), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Call-server database not available"), std::string::npos) << texts;

    const std::string archive = server_->home() + "/progdata.bz2";
    ASSERT_TRUE(fs::exists(archive)) << texts;
    const fs::path unpacked = fs::path(folder_) / "unpacked";
    fs::create_directories(unpacked);
    ASSERT_EQ(test::run_program({"/usr/bin/tar", "-xjf", archive, "-C", unpacked.string()}), 0);
    const std::string server_plant = read_bytes((unpacked / "ServerPlant.sql").string());
    const std::string update = "update CONFIGURAZIONE_GENERALE set pilka_call_timeout=30, pilka_fallback_timeout=20;\n";
    ASSERT_GT(server_plant.size(), update.size());
    EXPECT_EQ(server_plant.rfind("DELETE FROM plant_tree;\n---\n", 0), 0u) << server_plant.substr(0, 200);
    EXPECT_EQ(server_plant.substr(server_plant.size() - update.size()), update);
    EXPECT_NE(server_plant.find("INSERT INTO \nsip_buddies "), std::string::npos);
    if (sqlite_test::sqlite3_available()) {
        sqlite_test::database_t panel(sqlite_test::server_schema(), false);
        const auto loaded = panel.load(server_plant);
        EXPECT_TRUE(loaded.ok()) << loaded.errors;
        EXPECT_EQ(panel.value("SELECT pilka_call_timeout FROM CONFIGURAZIONE_GENERALE;"), "30");
    }
    const auto shown = wxtest::messages();
    EXPECT_TRUE(shown.empty()) << to_utf8(shown.front().text);
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
}

// "Program subplant" on the call server "Server" (IP address 127.0.0.1) of a "Zefra Multi
// server" plant, saved and opened as File > Open opens it; `prepare` may change the opened
// plant. Starts in the options, then the program dialog until it closes or shows OK: its
// texts then.
std::string program_call_server_subplant(gui::window_t& window, const std::string& path,
                                         const std::function<void(doc::document_t&)>& prepare = {})
{
    {
        std::unique_ptr<doc::document_t> plant(doc::make_document_wan(false));
        plant->set_new_document(true);
        plant::plant_t& graph = plant->plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        doc::transaction_t action(*plant);
        doc::node_init_t init;
        init.name = L"Server";
        const vertex_handle_t server = doc::registered_device_type(L"server_sip").create_node(*plant, init);
        EXPECT_TRUE(server);
        if (!server)
            return {};
        plant->add_edge(graph.find_pad(root, plant::server_sip_e), server, 0, plant::attach_color_e);
        // The page's "IP address".
        dynamic_cast<plant::node_server_t&>(graph.data(server)).set_identifier(L"127.0.0.1");
        action.commit();
        fs::create_directories(fs::path(path).parent_path());
        doc::save_document_file(*plant, from_utf8(path));
    }
    EXPECT_TRUE(window.open_file(from_utf8(path)));
    wxtest::take_duplicated_address_boxes();
    wxtest::clear_messages();
    auto document = window.get_document();
    EXPECT_NE(document, nullptr);
    if (!document)
        return {};
    if (prepare)
        prepare(*document);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    EXPECT_NE(view, nullptr);
    const std::function<void()> program =
        view ? devices_view_entry(*view, find_named(document->plant_, L"Server"), L"Program subplant")
             : std::function<void()>();
    EXPECT_TRUE(program) << "no \"Program subplant\" entry";
    if (!program)
        return {};

    // A timer looks every 200 ms and never waits itself: each dialog's loop ends before the
    // next one opens.
    std::string texts;
    enum { options_e, opening_e, running_e, done_e } step = options_e;
    wxDialog* run = nullptr;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* shown = shown_dialog();
        if (step == options_e && shown) {
            if (wxButton* start = button_of(shown, "Start")) {
                step = opening_e;
                press(start);
            }
        } else if (step == opening_e && shown && !button_of(shown, "Start")) {
            run = shown;
            step = running_e;
        } else if (step == running_e) {
            if (shown != run) {
                step = done_e; // closed by itself
            } else if (wxButton* ok = button_of(run, "OK")) {
                texts = texts_of(run);
                step = done_e;
                press(ok);
            } else {
                texts = texts_of(run);
            }
        }
    });
    look.Start(200);
    run_modal(program, {}, 90);
    look.Stop();
    EXPECT_EQ(step, done_e);
    return texts;
}

// An installer fills the server's page (the IP address) and programs it: after the options
// the run uploads the plant's database over SSH (its login checks the password), as an
// unattended run does.
TEST_F(wx_ip_panel_run, program_subplant_on_the_call_server_uploads_its_database)
{
    server_->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "videoconf", "sqlite3",
                             "callmode", "appremotecmds"});
    const std::string uploaded = server_->home() + "/plant.sql";
    fs::remove(uploaded);
    std::unique_ptr<test::emulator_process_t> emulator =
        test::emulator_process_t::start(test::emulator_process_t::mode_e::tcp, {"--gateway"});
    const setting_scope_t tcp_port(L"gateway-tcp-port", std::to_wstring(emulator->port()));
    const std::string texts = program_call_server_subplant(*window_, folder_ + "/call_server.quor-zefra");
    EXPECT_EQ(texts.find("identifier missing"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Programming failed"), std::string::npos) << texts;
    ASSERT_TRUE(fs::exists(uploaded)) << texts;
    EXPECT_NE(read_bytes(uploaded).find("INSERT INTO \r\nserver "), std::string::npos);
    const auto shown = wxtest::messages();
    EXPECT_TRUE(shown.empty()) << to_utf8(shown.front().text);
    window_->set_document(nullptr);
}

// A server whose password is not the one kept for it: the refused login asks "Enter password
// for: Server" in the window and logs in with what was typed; cancelled, the run fails
// naming where the user and password come from.
TEST_F(wx_ip_panel_run, a_refused_call_server_login_asks_for_its_password)
{
    server_->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "videoconf", "sqlite3",
                             "callmode", "appremotecmds"});
    const std::string uploaded = server_->home() + "/plant.sql";
    std::unique_ptr<test::emulator_process_t> emulator =
        test::emulator_process_t::start(test::emulator_process_t::mode_e::tcp, {"--gateway"});
    const setting_scope_t tcp_port(L"gateway-tcp-port", std::to_wstring(emulator->port()));
    // The password kept with the plant for the server is a wrong one.
    const auto keep_wrong_password = [](doc::document_t& document) {
        std::wstring unused;
        const std::wstring key = net::details::plant_password_key(
            document.plant_, find_named(document.plant_, L"Server"), unused);
        document.store_cache_data(key, vfs::encrypt_text(L"wrong"), false);
    };
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "the right password typed" : "the question cancelled");
        fs::remove(uploaded);
        std::vector<std::wstring> prompts;
        const net::details::password_prompt_t previous = net::details::set_password_prompt(
            [&](std::wstring& out, const std::wstring& prompt, bool) {
                prompts.push_back(prompt);
                out = vfs::encrypt_text(from_utf8(server_->password()));
                return typed;
            });
        const std::string texts =
            program_call_server_subplant(*window_, folder_ + "/call_server.quor-zefra", keep_wrong_password);
        net::details::set_password_prompt(previous);
        EXPECT_EQ(prompts, (std::vector<std::wstring>{L"Enter password for: Server"}));
        if (typed) {
            EXPECT_EQ(texts.find("Programming failed"), std::string::npos) << texts;
            EXPECT_TRUE(fs::exists(uploaded)) << texts;
        } else {
            EXPECT_NE(texts.find("the call server refused user"), std::string::npos) << texts;
            EXPECT_FALSE(fs::exists(uploaded)) << texts;
        }
        wxtest::clear_messages();
        window_->set_document(nullptr);
    }
}

// ---- "Injection" through the send dialog ----

class wx_injection_run : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        main_window_test::SetUp();
        saved_port_ = cfg::get_config()->port;
        cfg::get_config()->port = from_utf8(emulator_.open_pty());
        emulator_.add_responder([this](const net::packet_t& request, std::vector<net::packet_t>& replies) {
            return device_.answer(request, replies);
        });
        dialogs_ = std::make_shared<test::answering_file_dialogs_t>();
        previous_dialogs_ = vfs::set_file_dialogs(dialogs_);
    }
    void TearDown() override
    {
        vfs::set_file_dialogs(previous_dialogs_);
        main_window_test::TearDown();
        emulator_.stop();
        cfg::get_config()->port = saved_port_;
    }

    emu::emulator_t emulator_;
    emu::pool_device_t device_{emu::pool_device_t::form_e::bare};
    std::wstring saved_port_;
    std::shared_ptr<test::answering_file_dialogs_t> dialogs_;
    std::shared_ptr<vfs::file_dialogs_t> previous_dialogs_;
};

TEST_F(wx_injection_run, injection_sends_the_package_to_the_device_found_on_the_serial_port)
{
    // Device > Discovery on the Plim plant: "Search" finds the device on the PC's port (the
    // plant's panel "KLDV IP", 12345678), and "Stop" keeps it.
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim.quor-zefra")));
    wxtest::take_duplicated_address_boxes();
    wxtest::clear_messages();
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    std::vector<std::string> shots;
    std::vector<std::string> listed;
    use_discovery_window(frame_, [&](wxDialog* window) {
        wxButton* search = button_of(window, "Search");
        ASSERT_NE(search, nullptr);
        wxTheApp->CallAfter([window, &listed, &shots] {
            wxDialog* searching = nullptr;
            wxButton* stop = nullptr;
            EXPECT_TRUE(wxtest::run_until(
                [&] {
                    searching = shown_dialog(window);
                    stop = searching ? button_of(searching, "Stop") : nullptr;
                    auto* list = searching ? child_of<wxListCtrl>(searching) : nullptr;
                    return stop && stop->IsEnabled() && list && list->GetItemCount() >= 1;
                },
                20000));
            if (auto* list = searching ? child_of<wxListCtrl>(searching) : nullptr)
                for (long row = 0; row < list->GetItemCount(); ++row)
                    listed.push_back((list->GetItemText(row, 0) + " " + list->GetItemText(row, 1)).ToStdString());
            if (searching) {
                searching->Update();
                wxtest::run_for(300);
                shots.push_back(wxtest::save_screenshot(searching, "injection_device_found"));
            }
            if (stop)
                press(stop);
        });
        press(search);
        wxtest::run_for(300);
    });
    EXPECT_EQ(listed, std::vector<std::string>{"KLDV IP 12345678"});

    // Device > Advanced > "Injection": the package goes to that device.
    dialogs_->answer = from_utf8(golden("injection_pool.zip"));
    bool closed_itself = false;
    choose_menu_entry(frame_, "Device", "Injection", [&] {
        wxDialog* window = nullptr;
        ASSERT_TRUE(wxtest::run_until([&] { return (window = shown_dialog()) != nullptr; }, 10000));
        shots.push_back(wxtest::save_screenshot(window, "injection_send_dialog"));
        wxWeakRef<wxDialog> alive(window);
        closed_itself = wxtest::run_until([&] { return !alive || !alive->IsShown(); }, 30000);
        if (alive && alive->IsShown())
            if (wxButton* close = button_of(alive, "Close"))
                press(close);
    });
    for (const std::string& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_TRUE(closed_itself) << "the send dialog did not end by itself";

    // Erase, then the 100-byte image in 64-byte blocks at 4096.
    std::vector<std::string> taken;
    for (const auto& item : device_.items()) {
        std::string bytes{char(item.id & 0xFF), char(item.id >> 8), char(item.bytes.size())};
        bytes.append(item.bytes.begin(), item.bytes.end());
        taken.push_back(bytes);
    }
    const std::string image = pattern(100, 5, 1);
    const std::vector<std::string> expected{
        std::string("\x2E\x40\x08\x00\x10\x00\x00\x64\x10\x00\x00", 11),
        std::string("\x2E\x00\x44\x00\x10\x00\x00", 7) + image.substr(0, 64),
        std::string("\x2E\x00\x28\x40\x10\x00\x00", 7) + image.substr(64),
    };
    EXPECT_EQ(taken, expected);
    const auto shown = wxtest::messages();
    EXPECT_TRUE(shown.empty()) << to_utf8(shown.front().text);
    document.reset();
    window_->set_document(nullptr);
}

// ---- "Collect ID" on a Plim block, its service pin pressed on the device emulator ----

class wx_collect_id_run : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        main_window_test::SetUp();
        saved_port_ = cfg::get_config()->port;
        cfg::get_config()->port = from_utf8(emulator_.open_pty());
    }
    void TearDown() override
    {
        main_window_test::TearDown();
        emulator_.stop();
        cfg::get_config()->port = saved_port_;
    }

    emu::emulator_t emulator_;
    std::wstring saved_port_;
};

// The block waits for its service pin; the emulator's "service-pin" with the block's family
// (2, a "Block Zefra") is its announcement, and the identifier is stored as one undo step.
TEST_F(wx_collect_id_run, collect_id_on_a_plim_block_takes_the_emulators_service_pin)
{
    ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/blocks.quor-zefra")));
    wxtest::take_duplicated_address_boxes();
    wxtest::clear_messages();
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    const vertex_handle_t block = find_named(document->plant_, L"Block Zefra");
    ASSERT_NE(block, nullptr);
    const std::function<void()> collect = devices_view_entry(*view, block, L"Collect ID");
    ASSERT_TRUE(collect) << "no \"Collect ID\" entry";
    const std::size_t steps = document->get_undo_list().size();

    // Once the dialog waits for the device, the installer presses the service pin.
    std::string texts, answer;
    std::vector<std::string> shots;
    bool pressed = false;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* shown = shown_dialog();
        if (!shown || pressed)
            return;
        texts = texts_of(shown);
        // The press announces the identifier once the emulator has read the request to collect.
        if (texts.find("Connection to plant done") != std::string::npos && emulator_.stats().collections > 0) {
            pressed = true;
            shots.push_back(wxtest::save_screenshot(shown, "collect_id_waiting"));
            answer = emulator_.command("service-pin 2 0C2D3E family 2");
        }
    });
    look.Start(200);
    run_modal(collect, {}, 30);
    look.Stop();
    for (const auto& shot : shots)
        std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_TRUE(pressed) << texts;
    EXPECT_EQ(answer, "ok");
    EXPECT_EQ(document->plant_.data(block).get_identifier(), L"0C2D3E") << texts;
    EXPECT_EQ(document->get_undo_list().size(), steps + 1);
    // The status bar confirms what was collected, for which device.
    EXPECT_TRUE(wxtest::run_until([&] {
        return frame_->GetStatusBar()->GetStatusText(1).ToStdWstring() == L"Block Zefra: identifier 0C2D3E collected";
    })) << frame_->GetStatusBar()->GetStatusText(1);
    const auto shown = wxtest::messages();
    EXPECT_TRUE(shown.empty()) << to_utf8(shown.front().text);
    view = nullptr;
    document.reset();
    window_->set_document(nullptr);
}

} // namespace wx_panel_runs_test

