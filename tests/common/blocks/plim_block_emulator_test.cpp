// A Plim plant with a Plim block, programmed as an installer does it: "Program device" runs
// the program dialog over the device stack and a pseudo-terminal to the device emulator
// playing the gateway and the block; "Read device" reads the block back on the layer-3
// route into the plant as one undo step. Also the emulator's block on its own.
#include "plim_block_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdlib.h>

#include "core/node_services.hpp"
#include "core/plant_types.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "plim_block.hpp"
#include "programming/device_version.hpp"
#include "programming/emulated_run.hpp"
#include "programming/program_commands.hpp"
#include "restore.hpp"
#include "shell/options.hpp"

namespace plim_block_test {
namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;

struct plim_block_emulated : plim_block_fixture {
    static constexpr std::uint32_t bus_block_address = 0x000100;
    // The block is the top device, the session's gateway: the session reaches it at bus
    // address 0.
    static constexpr unsigned emulated_block = 0;

    plim_block_emulated()
    {
        char folder_template[] = "/tmp/plim_block_emulated_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        net::install_programming_commands();
        // As a block dropped on the plant's root: the top device that the run reaches the
        // bus through.
        plant::edge_handle_t edge;
        EXPECT_TRUE(plant::find_edge(plant, plant_pad, block, edge));
        plant.remove_edge(edge);
        build.attach(block, root_pad);
        node().address_ = bus_block_address;
        node().ring_time_ = 45;
        node().aux2_ = {3, 5};
        gate = panel(L"Gate", 0x000201, L"0A1B2C");
        side = panel(L"Side", 0x000202, L"0A1B2D");
        device(&camera_type, 0x000300, L"A1B2C3", accessories);
        badge(units, 0x000105, L"1234");
        set_password(L"1234");
        doc::family_services().configured_port = [this] { return std::wstring(port.begin(), port.end()); };
        doc::family_services().make_device_protocol = [](const std::wstring& name) {
            return net::make_device_protocol(name);
        };
    }
    ~plim_block_emulated() override
    {
        emulator.stop();
        std::filesystem::remove_all(folder);
    }

    void start_emulator(const std::vector<std::string>& lines)
    {
        for (const std::string& line : {std::string("gateway"), std::string("id 0x0B10C0"), std::string("tl08 on"),
                                        std::string("plim-block 0")})
            ASSERT_EQ(emulator.command(line), "ok") << line;
        for (const std::string& line : lines)
            ASSERT_EQ(emulator.command(line), "ok") << line;
        ASSERT_EQ(emulator.command("record-values " + values.string()), "ok");
        port = emulator.open_pty();
    }

    // The block's items as its programming builds them (a run against the fake helper).
    std::vector<item_t> expected_items()
    {
        block_helper_t fake(&document);
        node().program(fake, block);
        return items_of(fake.sent);
    }

    // "Program device" from the block's menu; the user closes the dialog at its end. Answers the
    // dialog's closing status text.
    std::wstring program_device()
    {
        std::wstring status;
        env.on_modal([&](window_t& w) {
            // The gateway's session has begun: the welcome time-out then ends the wait for
            // further gateways.
            ASSERT_TRUE(env.pump_until([&] { return emulator.stats().gateway.programming_frames > 0; },
                                       std::chrono::seconds(30)));
            ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(30)));
            if (!w.widgets_of(widget_kind_e::timer_e).empty()) // a run whose gateways all welcomed ends without it
                dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(60)));
            status = w.label_at(0).text();
            if (!w.is_ended())
                w.button(L"OK").click();
        });
        std::vector<plant::node_menu_item_t> items;
        node().fill_context_menu(document, items, block);
        const auto entry = std::find_if(items.begin(), items.end(),
                                        [](const plant::node_menu_item_t& item) { return item.caption == L"Program device"; });
        if (entry == items.end() || !entry->action) {
            ADD_FAILURE() << "no \"Program device\" on the block's menu";
            return L"no menu entry";
        }
        entry->action();
        return status;
    }

    // "Read device" on the block: the dialog's status once it offers "Close".
    std::wstring read_device()
    {
        std::wstring status;
        env.on_modal([&](window_t& w) {
            ASSERT_TRUE(env.pump_until([&] { return w.button_at(0).text() == L"Close"; }, std::chrono::seconds(30)))
                << w.describe();
            status = w.label_at(0).text();
            w.button_at(0).click();
        });
        net::read_device(document, block);
        return status;
    }

    vertex_handle_t door() const
    {
        for (auto [it, end] = plant.incident_edges(door_pad); it != end; ++it)
            if (plant.edge_color(*it) == plant::attach_color_e)
                return plant.far_end(*it);
        return nullptr;
    }

    gui::headless::environment_t env;
    test::restore_t<lz::class_registry_t<plant::menu_entries_t>> menu{plant::node_menus()};
    test::restore_t<doc::family_services_t> family{doc::family_services()};
    test::restore_t<net::run_services_t> run_services{net::run_services()};
    test::restore_t<int> delay{opt::delay.value, 10};
    emu::emulator_t emulator;
    std::string port;
    std::filesystem::path folder, values;
    vertex_handle_t gate = nullptr, side = nullptr;
};

TEST_F(plim_block_emulated, the_block_takes_its_golden_items_and_reads_back_as_one_undo_step)
{
    start_emulator({});
    const std::vector<item_t> expected = expected_items();
    ASSERT_GT(expected.size(), 20u);
    const std::wstring status = program_device();
    EXPECT_EQ(status.find(L"No reply"), std::wstring::npos) << to_utf8(status);
    const auto taken = test::recorded_items<item_t>(values, emulated_block);
    EXPECT_EQ(taken, expected);
    const std::pair<std::uint16_t, std::string> golden[] = {
        {0x4046, "46 40 00"},
        {2, "02 00 0C 42 6C 6F 63 6B 20 5A 65 66 72 61 00"},
        {11, "0B 00 04 FF FF FF FF"},
        {7, "07 00 02 2D 00"},
        {14, "0E 00 03 03 05 00"},
        {30, "1E 00 04 31 32 33 34"},
        {16412, "1C 40 00"},
    };
    for (const auto& [id, hex] : golden) {
        const auto found = with_id(taken, id);
        ASSERT_EQ(found.size(), 1u) << id;
        EXPECT_EQ(found.front().hex(), hex);
    }
    EXPECT_EQ(with_id(taken, 70).size(), 2u);
    EXPECT_EQ(with_id(taken, 28).size(), 1u);
    // The block's backup went into its memory: the image's signature at 0x60000.
    const auto memory = folder / "memory.bin";
    ASSERT_EQ(emulator.command("tl08 save " + memory.string()), "ok");
    std::ifstream image(memory, std::ios::binary);
    char signature[4] = {};
    image.read(signature, 4);
    EXPECT_EQ(bytes_t(signature, signature + 4), (bytes_t{0x26, 0x5A, 0x41, 0x31}));

    // The block now holds other settings; "Read device" brings them into the plant.
    build.attach(gate, door_pad);
    ASSERT_EQ(emulator.command("plim-block ring 50"), "ok");
    ASSERT_EQ(emulator.command("plim-block door 0x000202"), "ok");
    const bool could_undo = document.can_undo();
    EXPECT_EQ(read_device(), L"Reading done.");
    ASSERT_TRUE(env.pump_until([&] { return node().ring_time_ == 50; }, std::chrono::seconds(10)));
    EXPECT_EQ(door(), side);
    EXPECT_EQ(node().aux2_, (plant::aux_mode_t{3, 5})) << "what the block took when programmed";
    ASSERT_TRUE(document.can_undo());
    document.undo(document);
    EXPECT_EQ(node().ring_time_, 45);
    EXPECT_EQ(door(), gate);
    EXPECT_EQ(document.can_undo(), could_undo) << "one undo step";
}

TEST_F(plim_block_emulated, a_silent_block_ends_the_run_with_no_reply)
{
    start_emulator({"plim-block silent on"});
    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"No reply"), std::wstring::npos) << to_utf8(status);
    const auto taken = test::recorded_items<item_t>(values, emulated_block);
    EXPECT_TRUE(taken.empty());
    // Reading it back is no success either: the block does not even answer its address.
    EXPECT_EQ(read_device().rfind(L"Cannot contact device - ", 0), 0u) << to_utf8(read_device());
    EXPECT_FALSE(document.can_undo());
}

TEST_F(plim_block_emulated, a_legacy_block_takes_the_legacy_panel_table)
{
    start_emulator({"plim-block legacy 00"});
    program_device();
    const auto taken = test::recorded_items<item_t>(values, emulated_block);
    EXPECT_TRUE(with_id(taken, 70).empty());
    ASSERT_EQ(with_id(taken, 12).size(), 1u);
    EXPECT_EQ(with_id(taken, 12).front().bytes.size(), 48u);
}

TEST_F(plim_block_emulated, a_block_without_lift_control_fails_the_run_after_taking_the_pool)
{
    start_emulator({"plim-block lift-control on"});
    const std::wstring status = program_device();
    EXPECT_NE(status.find(L"Device does not support lift control."), std::wstring::npos) << to_utf8(status);
    EXPECT_FALSE(with_id(test::recorded_items<item_t>(values, emulated_block), 16412).empty());
}

// ---- the emulator's block on its own ----------------------------------------------------------

TEST(plim_block_device, commands_and_answers)
{
    emu::plim_block_t block;
    EXPECT_FALSE(block.command("plim-panel 1 plim"));
    for (const char* bad : {"plim-block", "plim-block 70000", "plim-block legacy 0", "plim-block legacy zz",
                            "plim-block silent maybe", "plim-block aux1 1", "plim-block ring 70000"})
        EXPECT_EQ(block.command(bad)->rfind("error: ", 0), 0u) << bad;
    EXPECT_EQ(*block.command("plim-block 0x100"), "ok");
    EXPECT_TRUE(block.is_at(0x100));
    EXPECT_EQ(*block.command("plim-block aux1 3 7"), "ok");
    EXPECT_EQ(*block.answer_request(0x800D), (bytes_t{0x0D, 0x80, 0x03, 0x03, 0x07, 0x00}));
    EXPECT_EQ(*block.answer_request(0x800B), (bytes_t{0x0B, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(block.answer_request(0x8006)) << "not one of the block's settings";
    EXPECT_FALSE(block.answer_request(0x0007)) << "not a read-back request";

    // The probe starts the tables; items taken are answered back in order, then id 1.
    const bytes_t probe{0x46, 0x40, 0x00};
    EXPECT_TRUE(block.take_items(probe.data(), probe.size()).empty());
    const bytes_t pool{0x07, 0x00, 0x02, 0x2D, 0x00, 0x1C, 0x00, 0x02, 0xAA, 0xBB, 0x1C, 0x00, 0x01, 0xCC};
    EXPECT_TRUE(block.take_items(pool.data(), pool.size()).empty());
    EXPECT_EQ(block.ring_time(), 45);
    EXPECT_EQ(*block.answer_request(0xC01C), (bytes_t{0x1C, 0xC0, 0x00}));
    EXPECT_EQ(*block.answer_request(0x801C), (bytes_t{0x1C, 0x80, 0x02, 0xAA, 0xBB}));
    EXPECT_EQ(*block.answer_request(0x801C), (bytes_t{0x1C, 0x80, 0x01, 0xCC}));
    EXPECT_EQ(*block.answer_request(0x801C), (bytes_t{0x01, 0x00, 0x00}));
    EXPECT_EQ(*block.answer_request(0xC011), (bytes_t{0x11, 0xC0, 0x00}));
    EXPECT_EQ(*block.answer_request(0x8011), (bytes_t{0x01, 0x00, 0x00}));

    // Legacy bytes answer the probe; lift control is refused once after it.
    EXPECT_EQ(*block.command("plim-block legacy 0102"), "ok");
    EXPECT_EQ(*block.command("plim-block lift-control on"), "ok");
    EXPECT_EQ(block.take_items(probe.data(), probe.size()), (bytes_t{0x01, 0x02}));
    EXPECT_EQ(block.take_items(pool.data(), pool.size()), (bytes_t{0x2D, 0x00, 0x02, 0x49, 0x00}));
    EXPECT_TRUE(block.take_items(pool.data(), pool.size()).empty());
    EXPECT_EQ(*block.command("plim-block stats"), "ok probes 2 packets 5 items 11 reads 8");
}

} // namespace
} // namespace plim_block_test
