// "Collect logs" (Edit menu, Ctrl+L) in the main window on a "Zefra/LAN plant" with two
// Ossel gateways on 127.0.0.2 and 127.0.0.3, answered by HTTP test servers on those addresses:
// the user types the folder and presses Start, waits for the end and presses Close. The
// dialog is shot ready ("log_collector_ready.png") and finished ("log_collector_finished.png").
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "link/http_test_server.hpp"
#include "shell/config.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace wx_log_collector_test {

namespace fs = std::filesystem;
using plant::vertex_handle_t;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

wxButton* shown_button(wxWindow* window, const wxString& caption)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child); b && b->IsShown() && b->GetLabel() == caption)
            return b;
    return nullptr;
}

void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->Command(event);
}

class wx_log_collector : public wxtest::main_window_test {
protected:
    void SetUp() override
    {
        wxtest::main_window_test::SetUp();
        saved_log_dir_ = cfg::get_config()->log_dir;
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        wxtest::main_window_test::TearDown();
        cfg::get_config()->log_dir = saved_log_dir_;
        if (!HasFailure()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }

    // The LAN plant with the gateways "Gateway 1" (127.0.0.2) and "Gateway 2" (127.0.0.3).
    std::string write_plant()
    {
        std::unique_ptr<doc::document_t> document(doc::make_document_ossel(false));
        plant::plant_t& plant = document->plant_;
        const vertex_handle_t root = plant::find_root_node(plant);
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        int n = 0;
        for (const wchar_t* ip : {L"127.0.0.2", L"127.0.0.3"}) {
            auto gateway = boost::make_shared<plant::node_ossel_t>();
            gateway->type_name_ = L"block_ossel";
            gateway->name_ = L"Gateway " + std::to_wstring(++n);
            gateway->identifier_ = L"30000" + std::to_wstring(n);
            gateway->ip_ = ip;
            const vertex_handle_t vertex = plant.add_vertex(gateway);
            plant.add_edge(plant.find_pad(root, plant::ipplant_e), vertex, 0, plant::attach_color_e);
        }
        const std::string path = folder_ + "/lan.quor-zefra";
        EXPECT_TRUE(doc::save_document_as(*document, from_utf8(path)));
        return path;
    }

    std::string folder_ = ::testing::TempDir() + "lz-wx-logs-" + std::to_string(::getpid());
    std::wstring saved_log_dir_;
};

TEST_F(wx_log_collector, collect_logs_fetches_both_gateways_and_writes_the_report)
{
    test::http_test_server_t first("127.0.0.2");
    test::http_test_server_t second("127.0.0.3");
    const test::http_port_seam_t seam({&first, &second});
    first.put_ramdisk_file("ca_module.log", "first gateway's call log\n");
    first.put_ramdisk_file("ca_module.log.1", "older\n");
    second.put_ramdisk_file("ossel.log", "second gateway's log\n");

    ASSERT_TRUE(window_->open_file(from_utf8(write_plant())));
    const fs::path logs = fs::path(folder_) / "logs";
    fs::create_directories(logs);

    // The Edit menu offers the entry with Ctrl+L.
    const int id = frame_->GetMenuBar()->FindMenuItem("Edit", "Collect logs");
    ASSERT_NE(id, wxNOT_FOUND);
    const wxMenuItem* item = frame_->GetMenuBar()->FindItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel().AfterFirst('\t'), "Ctrl+L");

    // The user's part, played on the modal dialog every 100 ms; a dialog still open after
    // 60 s is ended.
    std::string ready_shot, finished_shot;
    bool started = false, closed = false, watchdog_fired = false;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            if (!dialog || !dialog->IsModal())
                continue;
            if (!started) {
                wxButton* start = shown_button(dialog, "Start");
                if (!start)
                    return;
                for (wxWindow* child : dialog->GetChildren())
                    if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->IsShown())
                        text->SetValue(wxString::FromUTF8(logs.string()));
                wxtest::run_for(200);
                ready_shot = wxtest::save_screenshot(dialog, "log_collector_ready");
                started = true;
                click(start);
            } else if (!closed) {
                if (wxButton* close = shown_button(dialog, "Close")) {
                    wxtest::run_for(200);
                    finished_shot = wxtest::save_screenshot(dialog, "log_collector_finished");
                    closed = true;
                    click(close);
                }
            }
        }
    });
    user.Start(100);
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        watchdog_fired = true;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
                dialog->EndModal(0);
    });
    watchdog.StartOnce(60000);
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame_.get());
    frame_->GetEventHandler()->ProcessEvent(event);
    user.Stop();
    watchdog.Stop();
    wxtest::run_for(200);
    std::printf("screenshots: %s %s\n", ready_shot.c_str(), finished_shot.c_str());

    EXPECT_FALSE(watchdog_fired);
    EXPECT_TRUE(started);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ready_shot.empty());
    EXPECT_FALSE(finished_shot.empty());
    EXPECT_EQ(read_file(logs / "127.0.0.2-ca_module.log"), "first gateway's call log\n");
    EXPECT_EQ(read_file(logs / "127.0.0.2-ca_module.log.1"), "older\n");
    EXPECT_FALSE(fs::exists(logs / "127.0.0.2-ca_module.log.2"));
    EXPECT_FALSE(fs::exists(logs / "127.0.0.3-ca_module.log"));
    EXPECT_EQ(read_file(logs / "127.0.0.3-ossel.log"), "second gateway's log\n");
    const std::string report = read_file(logs / "report.log");
    EXPECT_EQ(report.rfind("Downloading from Gateway 1\r\n", 0), 0u) << report;
    EXPECT_NE(report.find("\tDownloaded file ca_module.log\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Downloading from Gateway 2\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\tDownloaded file ossel.log\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Exception occourred"), std::string::npos) << report;
    EXPECT_EQ(cfg::get_config()->log_dir, from_utf8(logs.string())) << "the folder is kept";
    for (const auto& request : first.requests())
        EXPECT_EQ(request.rfind("GET /ramdisk/", 0), 0u) << request;
    EXPECT_TRUE(wxtest::messages().empty());
}

} // namespace wx_log_collector_test
