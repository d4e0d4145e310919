// A modular Zefra panel with its modules programmed as a user does it: "Program device" from the
// panel's menu runs the program dialog over the device stack and a pseudo-terminal to the device
// emulator, which plays the gateway and records every pool packet the panel takes.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "core/document_plim.hpp"
#include "core/node_services.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "modular/zefra_programming.hpp"
#include "common/panel_catalogue/menu_program_run.hpp"
#include "modular_fixture.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/emulated_run.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"

namespace zefra_end_to_end_test {

using plant::vertex_handle_t;
using bytes_t = std::vector<std::uint8_t>;
using gui::headless::widget_kind_e;
using gui::headless::window_t;

using e2e_document_t = menu_program_run::pty_plim_document_t;
using e2e_item_t = menu_program_run::item_t;

struct zefra_end_to_end : ::testing::Test {
    static constexpr std::uint32_t panel_address = 0x000107;

    zefra_end_to_end()
    {
        char folder_template[] = "/tmp/zefra_end_to_end_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        modular_test::install_all();
        net::install_programming_commands();
        plant::catalogue_services().make_osd_text_image = [](std::vector<std::uint8_t>& out, const std::wstring&) {
            out.assign(130, 0x5A);
        };

        auto root = boost::make_shared<plant::node_root_t>();
        root->size_ = 4;
        const vertex_handle_t root_vertex = document.add_vertex(root);
        const vertex_handle_t plant_pad = own_pad(root_vertex, plant::plimplant_e);
        auto block = boost::make_shared<plant::node_physical_t>(L"Block", nullptr, L"00B10C");
        block->set_address(0x000100);
        const vertex_handle_t block_vertex = document.add_vertex(block);
        document.add_edge(plant_pad, block_vertex, 0, plant::attach_color_e);
        panel = create(L"plate-modzefra-a", L"Gate", L"0A1B2C");
        document.add_edge(own_pad(block_vertex, plant::plimplate_e), panel, 0, plant::attach_color_e);
        node().set_address(panel_address);
        node().shortcode_size_ = 4;
        keyboard = create(L"plate-mod-kb", L"Keys");
        document.add_edge(document.plant_.find_pad(panel, plant::module_kb_e), keyboard, 0, plant::attach_color_e);
        const vertex_handle_t display = create(L"plate-mod-dy", L"Display");
        document.add_edge(document.plant_.find_pad(panel, plant::module_dy_e), display, 0, plant::attach_color_e);
        dynamic_cast<plant::node_modular_display_t&>(document.plant_.data(display)).message_ = L"Welcome\nto Gate";
        add_user(L"Flat 2", L"1002", 0x000202);
        add_user(L"Flat 1", L"1001", 0x000201);
        document.end_transaction(document, true, false);
    }
    ~zefra_end_to_end() override
    {
        emulator.stop();
        net::set_prog_pool_sender(previous_sender);
        plant::catalogue_services() = saved_services;
        plant::pool_contributors() = saved_contributors;
        std::filesystem::remove_all(folder);
    }

    vertex_handle_t create(const std::wstring& key, const std::wstring& name, const std::wstring& identifier = L"")
    {
        doc::node_init_t init;
        init.name = name;
        init.identifier = identifier;
        return doc::registered_device_type(key).create_node(document, init);
    }
    vertex_handle_t own_pad(vertex_handle_t owner, plant::category_t category)
    {
        const vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, 64));
        document.add_edge(owner, pad, 0, plant::own_pad_color_e);
        return pad;
    }
    void add_user(const std::wstring& name, const std::wstring& code, std::uint32_t address)
    {
        auto user = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        user->set_address(address);
        user->call_code_ = code;
        document.add_edge(document.plant_.find_pad(panel, plant::user_group_e), document.add_vertex(user), 0,
                          plant::attach_color_e);
    }
    plant::node_modular_zefra_t& node() { return dynamic_cast<plant::node_modular_zefra_t&>(document.plant_.data(panel)); }

    // The panel's values as its programming builds them.
    std::vector<e2e_item_t> expected_items()
    {
        test::fake_helper_t helper(&document);
        helper.otherwise = bytes_t{};
        net::prog_pool_t pool;
        plant::write_modular_zefra_values(node(), helper, panel, pool);
        std::vector<e2e_item_t> out;
        // What the display module sent on the way, then what is left for the final send.
        for (const bytes_t& packet : helper.sent)
            for (std::size_t at = 0; at + 3 <= packet.size(); at += 3 + packet[at + 2])
                out.push_back(e2e_item_t{static_cast<std::uint16_t>(packet[at] | packet[at + 1] << 8),
                                         bytes_t(packet.begin() + static_cast<std::ptrdiff_t>(at + 3),
                                                 packet.begin() + static_cast<std::ptrdiff_t>(at + 3 + packet[at + 2]))});
        for (const auto& value : pool.values_)
            out.push_back(e2e_item_t{value.id(), bytes_t(value.begin(), value.end())});
        return out;
    }
    // {item count, item bytes} of each pool packet the panel answered.
    std::vector<std::pair<unsigned, std::size_t>> packets()
    {
        std::vector<std::pair<unsigned, std::size_t>> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string kind, hex;
            unsigned address = 0, count = 0;
            if (words >> kind >> address >> count >> hex && kind == "packet" && address == (panel_address & 0xFFFF))
                out.emplace_back(count, hex.size() / 2);
        }
        return out;
    }

    std::wstring program_device() { return menu_program_run::program_device(env, emulator, document, node(), panel); }

    void start_emulator(const std::vector<std::string>& lines)
    {
        menu_program_run::start_emulator(emulator, lines, values, document);
    }

    gui::headless::environment_t env;
    test::restore_t<lz::class_registry_t<plant::menu_entries_t>> menu{plant::node_menus()};
    test::restore_t<net::run_services_t> run_services{net::run_services()};
    net::prog_pool_sender_t* previous_sender = net::install_prog_pool_sender();
    plant::catalogue_services_t saved_services = plant::catalogue_services();
    plant::pool_contributors_t saved_contributors = plant::pool_contributors();
    e2e_document_t document;
    vertex_handle_t panel = nullptr;
    vertex_handle_t keyboard = nullptr;
    emu::emulator_t emulator;
    std::filesystem::path folder, values;
};

TEST_F(zefra_end_to_end, the_panel_takes_its_pool_in_order_in_packets_of_at_most_32_bytes)
{
    start_emulator({"gateway", "id 1", "plim-panel 263 pool"});
    const std::vector<e2e_item_t> expected = expected_items();
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](const e2e_item_t& i) { return i.id == 36; }), 2)
        << "the keyboard module's short codes hold both users";
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](const e2e_item_t& i) { return i.id == 46; }), 3);

    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"done successfully"), std::wstring::npos) << status;
    EXPECT_EQ(test::recorded_items<e2e_item_t>(values, panel_address), expected);
    // The display lines leave the pool gathered so far in packets of up to 48 bytes; what
    // follows the last line goes in packets of up to 32 (a longer item alone).
    const auto sent = packets();
    EXPECT_GT(sent.size(), 5u);
    std::size_t after_lines = 0;
    {
        std::ifstream in(values);
        std::size_t packet = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("packet ", 0) == 0)
                ++packet;
            else if (line.rfind("item " + std::to_string(panel_address) + " 75 ", 0) == 0)
                after_lines = packet;
        }
    }
    ASSERT_GT(after_lines, 0u) << "the display lines were sent";
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (sent[i].first > 1) {
            EXPECT_LE(sent[i].second, i < after_lines ? 48u : 32u) << i << ": " << sent[i].first << " items";
        }
    EXPECT_FALSE(node().edited_) << "programmed";
}

TEST_F(zefra_end_to_end, without_the_image_compiler_the_run_warns_and_the_panel_still_takes_the_rest)
{
    plant::catalogue_services().make_osd_text_image = nullptr;
    start_emulator({"gateway", "id 1", "plim-panel 263 pool", "plim-packet-limit 48"});
    const std::vector<e2e_item_t> expected = expected_items();
    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Warning:"), std::wstring::npos) << status;
    EXPECT_NE(status.find(L"The on-screen display text was not programmed."), std::wstring::npos) << status;
    EXPECT_EQ(test::recorded_items<e2e_item_t>(values, panel_address), expected);
    EXPECT_TRUE(std::none_of(expected.begin(), expected.end(), [](const e2e_item_t& i) { return i.id == 16430; }));
}

TEST_F(zefra_end_to_end, a_silent_panel_fails_the_run_with_no_reply)
{
    start_emulator({"gateway", "id 1", "plim-panel 263 pool", "device-silent 263"});
    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Gate"), std::wstring::npos) << status;
    EXPECT_NE(status.find(L"No reply"), std::wstring::npos) << status;
    EXPECT_EQ(status.find(L"done successfully"), std::wstring::npos) << status;
    EXPECT_TRUE(node().edited_) << "still to be programmed";
}

} // namespace zefra_end_to_end_test
