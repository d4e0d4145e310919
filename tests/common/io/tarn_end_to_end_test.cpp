// "Program device" on a Tarn panel of a Tarn plant, as a user runs it: the command opens the
// program dialog, whose session reaches the device emulator behind a pseudo-terminal; the
// emulated panel records what it takes. The layers are installed as the program installs
// them, so the panel's job carries its I/O words (numbered relays, relay-event rules, keypad
// codes).
#include "panel_catalogue/tarn_programming.hpp"

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "core/document_tarn.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/reply_queue.hpp"
#include "programming/tarn_transfer.hpp"
#include "common/panel_catalogue/tarn_program_run.hpp"
#include "program/program_install.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;

using tarn_e2e_document_t = test::tarn_pty_document_t;

struct tarn_e2e_t : test::tarn_program_run_t {
    tarn_e2e_t()
    {
        program::install_program_up_to<"io">();
    }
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
        doc::transaction_t action(document);
        panel = test::add_tarn_door_panel(document, root_pad);
        // Its I/O: a keypad code "1230" (number 7) on the panel, a numbered relay 17 (time 3)
        // whose door event watches the device at 0x000123.
        plant::vertex_handle_t codes = plant.find_pad(panel, plant::code_input_e);
        if (!codes)
            codes = plant::add_own_pad(plant, panel, boost::make_shared<plant::pad_t>(plant::code_input_e, 16));
        auto code = boost::make_shared<plant::node_input_code_t>(L"Code", nullptr);
        code->input_ = 7;
        code->code_ = L"1230";
        document.add_edge(codes, document.add_vertex(code), 0, plant::attach_color_e);
        const auto relays = plant::add_own_pad(plant, panel, boost::make_shared<plant::pad_t>(plant::relay_gresk2_e, 4));
        const auto relay = document.add_vertex(boost::make_shared<plant::node_relay2_t>(L"Gate", nullptr, 17));
        dynamic_cast<plant::node_relay2_t&>(plant.data(relay)).time_ = 3;
        document.add_edge(relays, relay, 0, plant::attach_color_e);
        const auto events = plant::add_own_pad(plant, relay, boost::make_shared<plant::pad_t>(plant::plimevent_e, 10));
        const auto event =
            document.add_vertex(boost::make_shared<plant::node_relay_event_door_t>(L"Door open", nullptr, 32));
        document.add_edge(events, event, 0, plant::attach_color_e);
        const auto target = plant::add_own_pad(plant, event, boost::make_shared<plant::pad_t>(plant::plimevent_target_e, 1));
        auto watched = boost::make_shared<plant::node_addressable_t>(L"Watched", nullptr);
        watched->set_address(0x000123);
        document.add_edge(target, document.add_vertex(watched), 0, plant::attach_color_e);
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

    const std::vector<std::string> commands = run.tarn_commands("0xC1A0B2C3");
    EXPECT_EQ(commands, (std::vector<std::string>{"FF 01 05 7F 05", "FF 0F 3C 7F 09", "FF 00 02 7F 08",
                                                   "FF 40 00 7F 2D", "FF FF FF 7F 42", "FF 00 00 7E 7F",
                                                   "FF 00 00 7E 65"}));

    // The job: the user's number without its name, then the I/O words: the keypad code (71,
    // every 0 sent as A), the numbered relay (68: number 17, time 3) and its door rule (69 kind
    // 0, then 70 the watched address), packed as the bus takes it.
    EXPECT_EQ(run.lines("tarn "),
              test::tarn_job_lines("0xC1A0B2C3", {{0x0105, 127, 11}, {0x0000, 127, 12}, {0x01A2, 127, 13},
                                                  {0x123A, 127, 71}, {0x0231, 127, 68}, {0x0000, 127, 69},
                                                  {0x0123, 127, 70}}));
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
