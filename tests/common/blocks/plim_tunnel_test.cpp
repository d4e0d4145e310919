// A Tarn panel behind a Plim block, programmed as a user runs "Program device": the session
// reaches the panel through the block's Tarn tunnel on the service selector, and the
// emulated block relays to the panel on its Tarn bus, which records what it takes.

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/app_layers.hpp"
#include "common/panel_catalogue/tarn_program_run.hpp"
#include "program/program_install.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct tunnel_run_t : test::tarn_program_run_t {
    tunnel_run_t()
    {
        program::install_program_up_to<"blocks">();
    }
};

// A plant whose root carries the Plim block "Block Zefra" (020001), and on the block's Tarn
// line pad the Tarn panel "Door" (c1a0b2c3 at 0x000105) with a Gorra module and one user "Flat 1" (code 102).
struct tunnel_plant_t {
    tunnel_plant_t()
    {
        auto& plant = document.plant_;
        const auto root = plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plant")));
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1));
        const auto root_pad = plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 64));
        {
            doc::transaction_t action(document);
            doc::node_init_t init;
            init.name = L"Block Zefra";
            init.identifier = L"020001";
            block = doc::registered_device_type(L"block_plim").create_node(document, init);
            document.add_edge(root_pad, block, 0, plant::attach_color_e);
            const auto block_pad = plant.find_pad(block, plant::tarnupline_e);
            panel = test::add_tarn_door_panel(document, block_pad);
        }
    }

    test::tarn_pty_document_t document;
    plant::vertex_handle_t block = nullptr;
    plant::vertex_handle_t panel = nullptr;
};

std::string tunnel_stats(emu::emulator_t& emulator) { return emulator.command("plim-tunnel stats"); }

TEST(plim_tunnel, a_tarn_panel_behind_a_plim_block_is_programmed_through_the_block)
{
    tunnel_run_t run;
    tunnel_plant_t p;
    ASSERT_EQ(net::details::find_tunnel_node(p.document.plant_, 0xC1A0B2C3), std::optional<std::uint32_t>(0x020001));
    emu::emulator_t emulator;
    for (const std::string& line :
         {std::string("gateway"), std::string("id 0x020001"), std::string("tarn-device 0xC1A0B2C3"),
          std::string("plim-tunnel 0x020001"), "record-values " + run.values.string(),
          "record " + (run.folder / "exchange.txt").string()})
        ASSERT_EQ(emulator.command(line), "ok") << line;
    p.document.port = emulator.open_pty();

    EXPECT_EQ(run.program_device(p.document, p.panel, [&] { return !run.lines("tarn-close ").empty(); }),
              L"Programming done successfully.");

    // What the panel took through the block is what it takes on the gateway's own Tarn bus.
    const std::vector<std::string> commands = run.tarn_commands("0xC1A0B2C3");
    // The panel's times are the block's (ring 30 s, conversation 60 s).
    EXPECT_EQ(commands, (std::vector<std::string>{"FF 01 05 7F 05", "FF 1E 3C 7F 09", "FF 00 02 7F 08",
                                                   "FF 40 00 7F 2D", "FF FF FF 7F 42", "FF 00 00 7E 7F",
                                                   "FF 00 00 7E 65"}));
    // The job's chunks crossed the tunnel and were acknowledged through it.
    EXPECT_EQ(run.lines("tarn "), test::tarn_job_lines("0xC1A0B2C3", {{0x0105, 127, 11}, {0x0000, 127, 12}, {0x01A2, 127, 13}}));
    EXPECT_EQ(run.lines("tarn-close "), std::vector<std::string>{"tarn-close 0xC1A0B2C3"});
    // Greeted once; every frame sound; one answer for the selection at least.
    std::istringstream stats(tunnel_stats(emulator));
    std::string ok, word;
    std::uint64_t greetings = 0, frames = 0, dropped = 0, answers = 0;
    stats >> ok >> word >> greetings >> word >> frames >> word >> dropped >> word >> answers;
    EXPECT_EQ(greetings, 1u);
    EXPECT_GE(frames, commands.size() + 2);
    EXPECT_EQ(dropped, 0u);
    EXPECT_GE(answers, 1u);
    // Nothing went on the gateway's own Tarn bus (selector 2): every Tarn message went
    // through the block.
    ASSERT_EQ(emulator.command("record off"), "ok");
    std::ifstream exchange(run.folder / "exchange.txt");
    std::size_t sent = 0;
    for (std::string line; std::getline(exchange, line);) {
        if (line.rfind("> ", 0) != 0)
            continue;
        ++sent;
        EXPECT_NE(line.rfind("> 02", 0), 0u) << line;
    }
    EXPECT_GT(sent, commands.size());
}

// A Tarn panel behind the block that refuses every chunk of its data through the tunnel fails,
// named, and stays to be programmed.
TEST(plim_tunnel, a_tarn_panel_that_refuses_its_data_through_the_block_fails_and_stays_to_be_programmed)
{
    tunnel_run_t run;
    tunnel_plant_t p;
    emu::emulator_t emulator;
    for (const std::string& line : {std::string("gateway"), std::string("id 0x020001"),
                                    std::string("tarn-device 0xC1A0B2C3"), std::string("plim-tunnel 0x020001"),
                                    std::string("tarn-refuse 1000"), "record-values " + run.values.string()})
        ASSERT_EQ(emulator.command(line), "ok") << line;
    p.document.port = emulator.open_pty();

    const std::wstring status =
        run.program_device(p.document, p.panel, [&] { return emulator.stats().gateway.chunks_refused > 0; });
    EXPECT_NE(status.find(L"Programming failed on:"), std::wstring::npos) << to_utf8(status);
    EXPECT_NE(status.find(L"Door c1a0b2c3 - "), std::wstring::npos) << to_utf8(status);
    EXPECT_TRUE(run.lines("tarn ").empty()) << "no chunk was taken";
    EXPECT_TRUE(dynamic_cast<plant::node_physical_t&>(p.document.plant_.data(p.panel)).edited_)
        << "still to be programmed";
}

} // namespace
