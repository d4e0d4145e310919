// A Plim plant programmed as a user does it: "Program device" from the panel's menu runs the
// program dialog, over the device stack and a pseudo-terminal, to the device emulator playing
// the gateway and the Plim panel. What the panel takes is what the panel's values are; the
// panel's refusals end the run with their message. The layers are installed as the program
// installs them, so the panel's keypad code travels as its access-code value (36).
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "common/panel_catalogue/builders_fixture.hpp"
#include "common/panel_catalogue/menu_program_run.hpp"
#include "core/document_plim.hpp"
#include "core/node_services.hpp"
#include "core/root_node.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/emulated_run.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace plim_end_to_end_test {

using plant::vertex_handle_t;
using bytes_t = std::vector<std::uint8_t>;
using gui::headless::widget_kind_e;
using gui::headless::window_t;

using e2e_plim_document_t = menu_program_run::pty_plim_document_t;
using e2e_item_t = menu_program_run::item_t;

struct plim_end_to_end : ::testing::Test {
    static constexpr std::uint32_t panel_address = 0x000105;

    plim_end_to_end()
    {
        char folder_template[] = "/tmp/plim_end_to_end_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        net::install_programming_commands();
        program::install_program_up_to<"io">();

        auto& graph = document.plant_;
        auto root = boost::make_shared<plant::node_root_t>();
        const vertex_handle_t root_vertex = document.add_vertex(root);
        const vertex_handle_t plant_pad = own_pad(root_vertex, plant::plimplant_e);
        auto block = boost::make_shared<plant::node_physical_t>(L"Block", nullptr, L"00B10C");
        block->set_address(0x000100);
        const vertex_handle_t block_vertex = document.add_vertex(block);
        document.add_edge(plant_pad, block_vertex, 0, plant::attach_color_e);
        doc::node_init_t init;
        init.name = L"Gate";
        init.identifier = L"0A1B2C";
        // The panel as the palette makes it: through the registered type.
        doc::device_type_factory_t factory = nullptr;
        EXPECT_TRUE(doc::find_device_type(L"plate_plim_a", factory));
        panel = factory ? factory()->create_node(document, init) : nullptr;
        document.add_edge(own_pad(block_vertex, plant::plimplate_e), panel, 0, plant::attach_color_e);
        node().set_address(panel_address);
        const vertex_handle_t gorra =
            document.add_vertex(boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr));
        document.add_edge(graph.find_pad(panel, plant::module_gorra_e), gorra, 0, plant::attach_color_e);
        add_user(L"Flat 1", L"101", 0x000201);
        add_user(L"Flat 2", L"102", 0x000202);
        // A keypad code "1234" with number 7 on the panel.
        vertex_handle_t codes = graph.find_pad(panel, plant::code_input_e);
        if (!codes)
            codes = own_pad(panel, plant::code_input_e);
        auto code = boost::make_shared<plant::node_input_code_t>(L"Code 1", nullptr);
        code->input_ = 7;
        code->code_ = L"1234";
        document.add_edge(codes, document.add_vertex(code), 0, plant::attach_color_e);
        document.end_transaction(document, true, false);
    }
    ~plim_end_to_end() override
    {
        emulator.stop();
        net::set_prog_pool_sender(previous_sender);
        std::filesystem::remove_all(folder);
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
    plant::node_plate_plim_t& node() { return dynamic_cast<plant::node_plate_plim_t&>(document.plant_.data(panel)); }

    // The panel's values as its programming builds them.
    std::vector<e2e_item_t> expected_items()
    {
        test::fake_helper_t helper(&document);
        net::prog_pool_t pool;
        node().write_programming_values(helper, panel, pool, 0);
        std::vector<e2e_item_t> out;
        for (const auto& value : pool.values_)
            out.push_back(e2e_item_t{value.id(), bytes_t(value.begin(), value.end())});
        return out;
    }
    // The item bytes of each pool packet the panel answered.
    std::vector<std::size_t> packet_sizes()
    {
        std::vector<std::size_t> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string kind, hex;
            unsigned address = 0, count = 0;
            if (words >> kind >> address >> count >> hex && kind == "packet" && address == (panel_address & 0xFFFF))
                out.push_back(hex.size() / 2);
        }
        return out;
    }

    std::wstring program_device()
    {
        return menu_program_run::program_device(env, emulator, document, node(), panel, &closed_itself);
    }

    void start_emulator(const std::vector<std::string>& lines)
    {
        menu_program_run::start_emulator(emulator, lines, values, document);
    }

    gui::headless::environment_t env;
    test::restore_t<lz::class_registry_t<plant::menu_entries_t>> menu{plant::node_menus()};
    test::restore_t<net::run_services_t> run_services{net::run_services()};
    net::prog_pool_sender_t* previous_sender = net::install_prog_pool_sender();
    builders_test::builders_registry_t registry;
    e2e_plim_document_t document;
    vertex_handle_t panel = nullptr;
    // The last run's dialog closed without the user.
    bool closed_itself = false;
    emu::emulator_t emulator;
    std::filesystem::path folder, values;
};

TEST_F(plim_end_to_end, a_refused_door_notification_ends_the_run_and_the_panel_stays_marked)
{
    start_emulator({"gateway", "id 1", "plim-panel 261 plim", "plim-packet-limit 32", "plim-refuse 76"});
    const std::vector<e2e_item_t> expected = expected_items();
    ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](const e2e_item_t& i) { return i.id == 36; }), 1)
        << "the Gorra module's call list holds both users";

    // The keypad code: flags 5, number 7, "R1234" and its end.
    const e2e_item_t keypad{36, {0x05, 0x07, 0x00, 0x00, 0x00, 'R', '1', '2', '3', '4', 0x00}};
    EXPECT_NE(std::find(expected.begin(), expected.end(), keypad), expected.end());

    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Door open notification disabling is not supported."), std::wstring::npos) << status;
    EXPECT_NE(status.find(L"Gate"), std::wstring::npos) << status;
    EXPECT_EQ(test::recorded_items<e2e_item_t>(values, panel_address), expected);
    const auto sizes = packet_sizes();
    EXPECT_GT(sizes.size(), 1u);
    for (std::size_t size : sizes)
        EXPECT_LE(size, 32u);
    EXPECT_TRUE(node().edited_) << "still to be programmed";
}

TEST_F(plim_end_to_end, a_refused_fastel_message_ends_the_run_with_the_warning)
{
    auto fastel = boost::make_shared<plant::node_fastel_module_t>(L"Fastel", nullptr);
    fastel->message_ = L"Welcome";
    document.add_edge(document.plant_.find_pad(panel, plant::module_combo_e), document.add_vertex(fastel), 0,
                      plant::attach_color_e);
    document.end_transaction(document, true, false);
    start_emulator({"gateway", "id 1", "plim-panel 261 plim", "plim-packet-limit 32", "plim-refuse 74"});
    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Warning: FASTEL message and language setting are not supported."), std::wstring::npos)
        << status;
    EXPECT_EQ(status.find(L"Door open notification"), std::wstring::npos) << status;
    EXPECT_EQ(test::recorded_items<e2e_item_t>(values, panel_address), expected_items());
}

// A value the panel refuses (here its door-open time, item 6) is not in the panel: the run
// fails naming the panel and the item, and the panel stays to be programmed.
TEST_F(plim_end_to_end, a_refused_value_fails_the_panel_naming_the_item)
{
    start_emulator({"gateway", "id 1", "plim-panel 261 plim", "plim-packet-limit 32", "plim-refuse 6"});
    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Programming failed on:"), std::wstring::npos) << status;
    EXPECT_NE(status.find(L"Gate 0A1B2C - value 6 (door-open time) refused by the device"), std::wstring::npos) << status;
    EXPECT_EQ(status.find(L"done successfully"), std::wstring::npos) << status;
    EXPECT_FALSE(closed_itself);
    EXPECT_TRUE(node().edited_) << "still to be programmed";
}

TEST_F(plim_end_to_end, access_codes_without_their_writer_are_listed_as_left_out_and_the_panel_stays_marked)
{
    // The panel's keypad code, without the access-code writer of the input/output layer.
    lz::scoped_entry access(plant::pool_contributors(), plant::pool_contributor::access_codes, std::nullopt);
    start_emulator({"gateway", "id 1", "plim-panel 261 plim", "plim-packet-limit 32"});

    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Warning:"), std::wstring::npos) << status;
    EXPECT_NE(status.find(L"Gate 0A1B2C - Access codes not programmed: not available in this version"),
              std::wstring::npos)
        << status;
    EXPECT_EQ(status.find(L"done successfully"), std::wstring::npos) << status;
    EXPECT_FALSE(closed_itself) << "the dialog waits for the user to read it";
    // Everything else went to the panel; the panel is still to be programmed.
    EXPECT_EQ(test::recorded_items<e2e_item_t>(values, panel_address), expected_items());
    EXPECT_TRUE(node().edited_) << "still to be programmed";

}

} // namespace plim_end_to_end_test
