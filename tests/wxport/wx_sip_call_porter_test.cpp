// "SIP Call..." on a porter of a "Zefra/LAN plant": the porter's context menu shows the entry
// enabled (the popup on the display, screenshot "sip_call_porter_menu.png"), and choosing it
// starts the network probe (the fake probe the build puts below the program's folder) with the
// porter's address and name.
#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/menus.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace wx_sip_call_porter_test {

namespace fs = std::filesystem;
using plant::vertex_handle_t;

class wx_sip_call_porter : public wxtest::main_window_test {
protected:
    void TearDown() override
    {
        wxtest::main_window_test::TearDown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The LAN plant: the gateway on 127.0.0.2 with the porter "Desk 1" (0xE30007) below it.
    std::string write_plant()
    {
        std::unique_ptr<doc::document_t> document(doc::make_document_ossel(false));
        plant::plant_t& plant = document->plant_;
        const vertex_handle_t root = plant::find_root_node(plant);
        auto gateway = boost::make_shared<plant::node_ossel_t>();
        gateway->type_name_ = L"block_ossel";
        gateway->name_ = L"Gateway";
        gateway->identifier_ = L"300001";
        gateway->ip_ = L"127.0.0.2";
        const vertex_handle_t at_gateway = hang(plant, root, gateway);
        auto porter = boost::make_shared<plant::node_porter_t>();
        porter->type_name_ = L"porter_sip";
        porter->name_ = L"Desk 1";
        porter->address_ = 0xE30007;
        hang(plant, at_gateway, porter);
        fs::create_directories(folder_);
        const std::string path = folder_ + "/porter.quor-zefra";
        EXPECT_TRUE(doc::save_document_as(*document, from_utf8(path)));
        return path;
    }
    static vertex_handle_t hang(plant::plant_t& plant, vertex_handle_t parent,
                                boost::shared_ptr<plant::vertex_data_t> node)
    {
        if (!plant.find_pad(parent, plant::ipplant_e))
            plant::add_own_pad(plant, parent, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        const vertex_handle_t vertex = plant.add_vertex(node);
        plant.add_edge(plant.find_pad(parent, plant::ipplant_e), vertex, 0, plant::attach_color_e);
        return vertex;
    }

    std::string folder_ = ::testing::TempDir() + "lz-sip-porter-" + std::to_string(::getpid());
};

std::vector<std::string> read_lines(const std::string& path)
{
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(wx_sip_call_porter, the_porters_menu_offers_sip_call_which_starts_the_probe)
{
    const std::string probe = wxtest::program_folder() + "/Scandrel/Scandrel";
    if (!fs::exists(probe))
        GTEST_SKIP() << "the fake probe is built with the tools";
    ASSERT_TRUE(window_->open_file(from_utf8(write_plant())));
    wxtest::take_duplicated_address_boxes();
    auto document = window_->get_document();
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
    ASSERT_NE(view, nullptr);
    vertex_handle_t porter = nullptr;
    plant::for_each_vertex(document->plant_, [&](vertex_handle_t v) {
        if (plant::get_node_name(document->plant_, v) == L"Desk 1")
            porter = v;
    });
    ASSERT_NE(porter, nullptr);

    // The popup as the tree shows it, on the display: shot, then closed with Escape.
    std::unique_ptr<gui::menu_item_t> popup(window_->frame()->make_menu(std::wstring()));
    auto* native = dynamic_cast<wxMenu*>(popup.get());
    ASSERT_NE(native, nullptr);
    const std::vector<doc::menu_entry_t> entries = view->context_menu(view->wrapper().reveal_item(porter));
    doc::fill_menu(*popup, entries);
    std::map<std::wstring, bool> shown;
    for (wxMenuItem* item : native->GetMenuItems())
        if (!item->IsSeparator())
            shown[item->GetItemLabelText().ToStdWstring()] = item->IsEnabled();
    ASSERT_EQ(shown.count(L"SIP Call..."), 1u);
    EXPECT_TRUE(shown[L"SIP Call..."]);

    std::string shot;
    int ticks = 0;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++ticks == 5) {
            shot = wxtest::save_screen_area(frame_->GetScreenRect(), "sip_call_porter_menu");
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
        } else if (ticks > 50) {
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
        }
    });
    user.Start(100);
    frame_->WarpPointer(frame_->GetClientSize().x / 2, frame_->GetClientSize().y / 3);
    popup->popup();
    user.Stop();
    popup.reset();
    std::printf("screenshot: %s\n", shot.c_str());
    EXPECT_FALSE(shot.empty());

    // Choosing the entry starts the probe with the porter's arguments.
    const std::string out = folder_ + "/probe.txt";
    struct probe_output_t {
        explicit probe_output_t(const std::string& path) { ::setenv("LZ_FAKE_PROBE_OUT", path.c_str(), 1); }
        ~probe_output_t() { ::unsetenv("LZ_FAKE_PROBE_OUT"); }
    } probe_output(out);
    for (const doc::menu_entry_t& entry : entries)
        if (entry.label == L"SIP Call..." && entry.enabled())
            entry.action();
    const std::vector<std::string> lines = read_lines(out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], wxtest::program_folder() + "/Scandrel");
    EXPECT_EQ(lines[1], "-a00E30007");
    EXPECT_EQ(lines[3], "-nDesk1");
    EXPECT_TRUE(wxtest::messages().empty());
}

} // namespace wx_sip_call_porter_test
