// The call-server services in the program: "SIP Call..." of a Marlo user and of an IP
// entrance panel starts the network probe below the program's folder (the fake probe the
// build puts there), and a plant with a duplicated address shows the box when it is opened,
// on "Check duplicated addresses" and on Program, which then runs nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "devtypes/user_nodes.hpp"
#include "gui/menus.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"
#include "views/device_menu.hpp"
#include "views/devices_view.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using plant::vertex_handle_t;

class sip_call_view_test : public wxtest::main_window_test {
protected:
    void TearDown() override
    {
        wxtest::main_window_test::TearDown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A LAN plant: a gateway on 127.0.0.2 with an IP panel (category 0) and a Marlo user
    // below the root; `duplicate` gives the user a second one at its address.
    std::string write_plant(const std::string& name, bool duplicate)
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
        auto panel = boost::make_shared<plant::node_plate_ip_t>();
        panel->type_name_ = L"plate_ip_a";
        panel->name_ = L"Front door";
        panel->address_ = 0x050102;
        hang(plant, at_gateway, panel);
        for (const wchar_t* user_name : {L"Flat 1", L"Flat 2"}) {
            auto user = boost::make_shared<plant::node_user_marlo_t>();
            user->type_name_ = L"user_marlo";
            user->name_ = user_name;
            user->address_ = 0xD00001;
            hang(plant, root, user);
            if (!duplicate)
                break;
        }
        fs::create_directories(folder_);
        const std::string path = folder_ + "/" + name;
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

    // The action of the context-menu entry of the node with that name in the devices tree.
    std::function<void()> menu_action(const std::wstring& node, const std::wstring& label)
    {
        auto document = window_->get_document();
        auto* view = dynamic_cast<doc::view_tree_t*>(document->get_views().front().get());
        EXPECT_NE(view, nullptr);
        vertex_handle_t vertex = nullptr;
        plant::for_each_vertex(document->plant_, [&](vertex_handle_t v) {
            if (plant::get_node_name(document->plant_, v) == node)
                vertex = v;
        });
        EXPECT_NE(vertex, nullptr) << to_utf8(node);
        if (!view || !vertex)
            return {};
        for (const doc::menu_entry_t& entry : view->context_menu(view->wrapper().reveal_item(vertex)))
            if (entry.label == label && entry.enabled())
                return entry.action;
        ADD_FAILURE() << to_utf8(label) << " is not offered on " << to_utf8(node);
        return {};
    }

    std::vector<std::wstring> duplicate_boxes()
    {
        std::vector<std::wstring> found;
        for (const wxtest::message_t& message : wxtest::messages())
            if (message.text.find(L"DUPLICATED ADDRESSES") != std::wstring::npos)
                found.push_back(message.text);
        return found;
    }

    std::string folder_ = ::testing::TempDir() + "lz-sip-call-" + std::to_string(::getpid());
};

std::vector<std::string> read_lines(const std::string& path)
{
    for (int i = 0; i < 500 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(sip_call_view_test, sip_call_on_a_user_and_on_a_panel_starts_the_probe_with_their_arguments)
{
    const std::string probe = wxtest::program_folder() + "/Scandrel/Scandrel";
    if (!fs::exists(probe))
        GTEST_SKIP() << "the fake probe is built with the tools";
    ASSERT_TRUE(window_->open_file(from_utf8(write_plant("probe.quor-zefra", false))));
    EXPECT_TRUE(duplicate_boxes().empty());
    const std::string out = folder_ + "/probe.txt";
    // The probe inherits the environment: it writes where the test reads.
    struct probe_output_t {
        explicit probe_output_t(const std::string& path) { ::setenv("LZ_FAKE_PROBE_OUT", path.c_str(), 1); }
        ~probe_output_t() { ::unsetenv("LZ_FAKE_PROBE_OUT"); }
    } probe_output(out);
    const struct {
        const wchar_t* node;
        std::vector<std::string> lines;
    } cases[] = {
        {L"Flat 1", {wxtest::program_folder() + "/Scandrel", "-a00D00001", "-usip:", "-nFlat1"}},
        {L"Front door", {wxtest::program_folder() + "/Scandrel", "-a00050102", "-usip:00000500000@127.0.0.2",
                         "-nFrontdoor"}},
    };
    for (const auto& c : cases) {
        std::remove(out.c_str());
        const std::function<void()> action = menu_action(c.node, L"SIP Call...");
        ASSERT_TRUE(action);
        action();
        EXPECT_EQ(read_lines(out), c.lines) << to_utf8(c.node);
    }
    EXPECT_TRUE(wxtest::messages().empty());
}

TEST_F(sip_call_view_test, a_duplicated_address_is_shown_on_opening_checking_and_programming)
{
    ASSERT_TRUE(window_->open_file(from_utf8(write_plant("duplicated.quor-zefra", true))));
    std::vector<std::wstring> boxes = duplicate_boxes();
    ASSERT_EQ(boxes.size(), 1u) << "shown once on opening";
    EXPECT_NE(boxes[0].find(L"for Flat 2 and Flat 1 (in "), std::wstring::npos) << to_utf8(boxes[0]);

    const std::function<void()> check = menu_action(L"Flat 1", L"Check duplicated addresses");
    ASSERT_TRUE(check);
    check();
    EXPECT_EQ(duplicate_boxes().size(), 2u);

    int runs = 0;
    test::restore_t run(net::run_services().run_default,
                        [&runs](doc::document_t&, gui::widget_factory_t*, const net::details::programming_options_t&,
                                const std::vector<net::details::gateway_job_t>&) { ++runs; });
    EXPECT_FALSE(net::program_plant(*window_->get_document()));
    EXPECT_EQ(duplicate_boxes().size(), 3u);
    EXPECT_EQ(runs, 0) << "nothing is programmed";
}

} // namespace
