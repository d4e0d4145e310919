// "Program device" on a Tarn panel of a Tarn plant, as a user runs it: the command opens the
// program dialog, whose session reaches the device emulator behind a pseudo-terminal; the
// emulated panel records what it takes.
#include "aspects/install.hpp"
#include "panel_catalogue/install.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/tarn_programming.hpp"

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "core/document_tarn.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "panels/panel_modules.hpp"
#include "panels/panel_nodes.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/reply_queue.hpp"
#include "programming/tarn_transfer.hpp"
#include "common/programming/skipping_clock.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;

class tarn_e2e_document_t : public doc::document_tarn_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
};

struct tarn_e2e_t {
    tarn_e2e_t()
    {
        char folder_template[] = "/tmp/tarn_end_to_end_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        plant::install_aspects();
        plant::install_panels();
        plant::install_panel_catalogue();
    }
    ~tarn_e2e_t()
    {
        net::run_services().run_default = previous_run;
        std::filesystem::remove_all(folder);
    }

    // The lines of the values file that start with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    // "Program device" on the panel; once `reached` holds (the panel has had its session)
    // the welcome time-out is fired, and the user closes the dialog at the end. The status
    // text.
    std::wstring program_device(doc::document_t& document, plant::vertex_handle_t panel,
                                const std::function<bool()>& reached)
    {
        net::run_services().run_default = [this](doc::document_t& doc, gui::widget_factory_t*,
                                                 const net::details::programming_options_t& options,
                                                 const std::vector<net::details::gateway_job_t>& jobs) {
            net::details::programming_default_t mode(options);
            net::program_dialog_t dialog(doc, nullptr, &mode, jobs);
            dialog.set_clock(clock);
            dialog.show_modal();
        };
        std::wstring status;
        env.on_modal([&](window_t& w) {
            ASSERT_TRUE(env.pump_until(reached, std::chrono::seconds(30)));
            ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty(); },
                                       std::chrono::seconds(30)));
            dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(30)));
            status = w.label_at(0).text();
            if (!w.is_ended())
                w.button(L"OK").click();
        });
        EXPECT_TRUE(net::program_node(document, document.plant_.get_vertex_id(panel), false));
        return status;
    }

    gui::headless::environment_t env;
    decltype(net::run_services().run_default) previous_run = net::run_services().run_default;
    std::filesystem::path folder, values;
    test::skipping_clock_t clock{std::chrono::milliseconds(1500)};
};

// A Tarn plant with "Door" (c1a0b2c3 at 0x000105, made by its registered type with its
// built-in keypad) on its root, a Gorra module and one user "Flat 1" (code 102).
struct tarn_e2e_plant_t {
    tarn_e2e_plant_t()
    {
        auto& plant = document.plant_;
        const auto root = plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plant Tarn")));
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1)); // marks the root
        const auto root_pad = plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 64));
        {
            doc::transaction_t action(document);
            doc::node_init_t init;
            init.name = L"Door";
            init.identifier = L"c1a0b2c3";
            panel = doc::registered_device_type(L"plate_tarn_a").create_node(document, init);
            document.add_edge(root_pad, panel, 0, plant::attach_color_e);
            init = {};
            init.name = L"Gorra";
            const auto gorra = doc::registered_device_type(L"gorra_module").create_node(document, init);
            document.add_edge(plant.find_pad(panel, plant::module_gorra_e), gorra, 0, plant::attach_color_e);
            auto user = boost::make_shared<plant::node_user_marlo_t>(L"Flat 1", nullptr);
            user->set_address(0x000105);
            user->call_code_ = L"102";
            const auto u = document.add_vertex(user);
            document.add_edge(plant.find_pad(panel, plant::user_group_e), u, 0, plant::attach_color_e);
            const auto visible = document.add_vertex(boost::make_shared<plant::pad_t>(plant::user_visible_e, 64));
            document.add_edge(panel, visible, 0, plant::own_pad_color_e);
            document.add_edge(visible, u, 0, plant::attach_color_e);
        }
        auto& node = dynamic_cast<plant::node_plate_tarn_t&>(plant.data(panel));
        node.set_address(0x000105);
        node.edited_ = true;
    }

    tarn_e2e_document_t document;
    plant::vertex_handle_t panel = nullptr;
};

TEST(tarn_program_device, the_emulated_panel_takes_the_golden_commands_and_words)
{
    tarn_e2e_t run;
    emu::emulator_t emulator;
    for (const std::string& line :
         {std::string("gateway"), std::string("id 1"), std::string("tarn-device 0xC1A0B2C3"),
          "record-values " + run.values.string()})
        ASSERT_EQ(emulator.command(line), "ok") << line;
    tarn_e2e_plant_t p;
    p.document.port = emulator.open_pty();

    EXPECT_EQ(run.program_device(p.document, p.panel, [&] { return !run.lines("tarn-close ").empty(); }),
              L"Programming done successfully.");

    std::vector<std::string> commands;
    const std::regex command_line("tarn-command 0xC1A0B2C3 (.*) [0-9]+");
    for (const auto& line : run.lines("tarn-command ")) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, command_line)) << line;
        commands.push_back(match[1]);
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"FF 01 05 7F 05", "FF 0F 3C 7F 09", "FF 00 02 7F 08",
                                                   "FF 40 00 7F 2D", "FF FF FF 7F 42", "FF 00 00 7E 7F",
                                                   "FF 00 00 7E 65"}));

    // The job: the user's number without its name, packed as the bus takes it.
    net::tarn_programming_data_t golden;
    golden.words = {{0x0105, 127, 11}, {0x0000, 127, 12}, {0x01A2, 127, 13}};
    golden.build_packets();
    std::vector<std::string> expected_job;
    for (const auto& packet : golden.packets) {
        std::string line = "tarn 0xC1A0B2C3";
        char hex[4];
        for (std::uint32_t i = 0; i < packet.size(); ++i) {
            std::snprintf(hex, sizeof hex, " %02X", packet.data()[i]);
            line += hex;
        }
        expected_job.push_back(line);
    }
    EXPECT_EQ(run.lines("tarn "), expected_job);
    EXPECT_EQ(run.lines("tarn-close "), std::vector<std::string>{"tarn-close 0xC1A0B2C3"});
}

TEST(tarn_program_device, a_silent_panel_gives_no_reply_and_takes_nothing)
{
    tarn_e2e_t run;
    emu::emulator_t emulator;
    for (const std::string& line :
         {std::string("gateway"), std::string("id 1"), std::string("tarn-device none"), "record-values " + run.values.string()})
        ASSERT_EQ(emulator.command(line), "ok") << line;
    tarn_e2e_plant_t p;
    p.document.port = emulator.open_pty();

    // The identification, the stop broadcast and the selection sent twice.
    const std::wstring status =
        run.program_device(p.document, p.panel, [&] { return emulator.stats().frames_received >= 4; });
    EXPECT_NE(status.find(L"Door c1a0b2c3 - No reply"), std::wstring::npos) << std::string(status.begin(), status.end());
    EXPECT_TRUE(run.lines("tarn").empty()) << "nothing sent to the panel";
}

} // namespace
