// The program started with "test-prog" on a saved Zefra plant holding a modular Zefra panel with
// a display module, a keyboard module with a keypad code, two users and a CAN module, the device
// emulator playing the panel (its own gateway) behind the plant's serial port and recording
// every pool packet it takes; the device answers the plant-password check of the Plim bus.
#include "addressing/allocation.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "users/install.hpp"
#include "programming/emulated_run.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "test_prog_fixture.hpp"
#include "program/program_install.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using plant::vertex_handle_t;
using test::bytes_t;

constexpr const char* panel_identifier = "0x0A1B2C";

struct item_t {
    std::uint16_t id;
    bytes_t bytes;
    bool operator==(const item_t&) const = default;
    friend void PrintTo(const item_t& item, std::ostream* out) { *out << item.id << ":" << test::hex_of(item.bytes); }
};

std::vector<item_t> items_in(const bytes_t& packet)
{
    std::vector<item_t> out;
    for (std::size_t at = 0; at + 3 <= packet.size();) {
        const std::size_t length = packet[at + 2];
        out.push_back({static_cast<std::uint16_t>(packet[at] | packet[at + 1] << 8),
                       bytes_t(packet.begin() + static_cast<std::ptrdiff_t>(at + 3),
                               packet.begin() + static_cast<std::ptrdiff_t>(std::min(packet.size(), at + 3 + length)))});
        at += 3 + length;
    }
    return out;
}

struct modular_zefra_run : ::testing::Test, e2e::program_run_t {
    modular_zefra_run()
    {
        // With the users: the root's type ("devroot").
        program::install_program_up_to<"modular", "users">();
        // The allocator the program loads plants with.
        plant::addresses::install_address_allocation();
        plant_file = folder / "modular.quor-zefra";
    }
    ~modular_zefra_run() override { net::set_prog_pool_sender(previous_sender); }

    // "Gate" (0A1B2C) on the plant's root with a display module whose message has two lines, a
    // keyboard module with the keypad code 4321 of input 7, the users "Flat 2" and "Flat 10"
    // and a CAN module linked on its pad 59 (a top device of its own), with the addresses and
    // numbers the devices view gives, saved to the plant file.
    void save_plant()
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
        auto& graph = document->plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        dynamic_cast<plant::node_root_t&>(graph.data(root)).size_ = 4;
        const vertex_handle_t root_pad =
            plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::plimplate_e, 64));
        {
            doc::transaction_t action(*document);
            const auto create = [&](const wchar_t* key, const wchar_t* name) {
                doc::node_init_t init;
                init.name = name;
                const vertex_handle_t v = doc::registered_device_type(key).create_node(*document, init);
                EXPECT_TRUE(v) << to_utf8(key);
                return v;
            };
            const auto attach = [&](vertex_handle_t owner, plant::category_t category, vertex_handle_t v) {
                const vertex_handle_t pad = graph.find_pad(owner, category);
                EXPECT_TRUE(pad) << category;
                if (pad)
                    document->add_edge(pad, v, 0, plant::attach_color_e);
                return v;
            };
            const vertex_handle_t panel = create(L"plate-modzefra-av", L"Gate");
            ASSERT_TRUE(panel && root_pad);
            document->add_edge(root_pad, panel, 0, plant::attach_color_e);
            auto& node = dynamic_cast<plant::node_physical_t&>(graph.data(panel));
            node.set_identifier(L"0A1B2C");
            node.set_address(0x000107);
            const vertex_handle_t display = attach(panel, plant::module_dy_e, create(L"plate-mod-dy", L"Display"));
            dynamic_cast<plant::node_modular_display_t&>(graph.data(display)).message_ = L"Welcome\nto Gate";
            const vertex_handle_t keypad = attach(panel, plant::module_kb_e, create(L"plate-mod-kb", L"Keypad"));
            auto code = boost::make_shared<plant::node_input_code_t>(L"Code", nullptr);
            code->code_ = L"4321";
            code->input_ = 7;
            attach(keypad, plant::code_input_e, document->add_vertex(code));
            std::uint32_t address = 0x000201;
            for (const wchar_t* name : {L"Flat 2", L"Flat 10"}) {
                auto user = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
                user->set_address(address++);
                user->call_code_ = name == std::wstring(L"Flat 2") ? L"1002" : L"1010";
                attach(panel, plant::user_group_e, document->add_vertex(user));
            }
            const vertex_handle_t can = attach(panel, plant::plate_jw16e_e, create(L"plate-na-can", L"CAN"));
            dynamic_cast<plant::node_physical_t&>(graph.data(can)).set_identifier(L"0C0D0E");
            // Pad 59 only links the module to the panel: it sits on the plant's root as a top
            // device of its own.
            document->add_edge(root_pad, can, 0, plant::attach_color_e);
            // Addresses and numbers as the devices view gives them after a drop.
            plant::tree_walk_categories_t walker(plant::tree_categories());
            plant::addresses::allocate_addresses(*document, walker, root);
            panel_address = node.get_address();
        }
        doc::save_document_file(*document, plant_file.wstring());
    }

    // What the named device sends, from the saved plant, through a helper whose device takes
    // every packet: each packet's items.
    std::vector<bytes_t> expected_packets(const std::wstring& name)
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document = doc::open_document_file(plant_file.wstring());
        EXPECT_TRUE(document);
        std::vector<bytes_t> packets;
        if (!document)
            return packets;
        auto& graph = document->plant_;
        plant::for_each_vertex(graph, [&](vertex_handle_t vertex) {
            auto* node = dynamic_cast<plant::node_physical_t*>(&graph.data(vertex));
            if (!node || node->get_name() != name)
                return;
            test::fake_helper_t helper(document.get());
            helper.otherwise = bytes_t{};
            try {
                EXPECT_TRUE(node->program(helper, vertex));
            } catch (const net::programming_warning_t& warning) {
                warning_text = warning.message();
            }
            left_out = helper.left_out;
            packets = helper.sent;
        });
        return packets;
    }
    // The item bytes of each pool packet the emulated device took, in order.
    std::vector<bytes_t> recorded_packets(unsigned address) const
    {
        std::vector<bytes_t> out;
        for (const std::string& line : lines("packet ")) {
            std::istringstream words(line);
            std::string kind, hex;
            unsigned at = 0, count = 0;
            if (!(words >> kind >> at >> count >> hex) || at != address)
                continue;
            bytes_t bytes;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
            out.push_back(std::move(bytes));
        }
        return out;
    }

    fs::path plant_file;
    std::uint32_t panel_address = 0;
    std::wstring warning_text;
    std::vector<std::wstring> left_out;
    net::prog_pool_sender_t* previous_sender = net::install_prog_pool_sender();
};

TEST_F(modular_zefra_run, the_emulated_panel_takes_its_pools_in_order_within_their_packet_limits)
{
    save_plant();
    const std::vector<bytes_t> expected = expected_packets(L"Gate");
    ASSERT_GT(expected.size(), 5u);
    EXPECT_TRUE(left_out.empty()) << "the program programs every part: " << to_utf8(left_out.front());
    std::size_t access_entries = 0;
    for (const bytes_t& packet : expected)
        for (const item_t& item : items_in(packet))
            access_entries += item.id == 36 && item.bytes.size() > 5 && item.bytes[5] == 0x52;
    EXPECT_EQ(access_entries, 1u) << "the keypad code is among the values";
    start_emulator({"--gateway", "--id", panel_identifier});
    ASSERT_EQ(emulator->command("plim-panel 0 pool"), "ok");
    ASSERT_EQ(emulator->command(std::string("plim-identifier 0 ") + panel_identifier), "ok");
    ASSERT_EQ(emulator->command("plim-packet-limit 48"), "ok");

    EXPECT_EQ(run_program(plant_file, "Gate"), 0) << read_text(folder / "stderr.txt");
    const std::vector<bytes_t> recorded = recorded_packets(0);
    EXPECT_EQ(recorded, expected);
    // The early sends of the display lines use packets of up to 48 bytes, the rest up to 32.
    std::size_t last_line = 0;
    for (std::size_t i = 0; i < recorded.size(); ++i)
        for (const item_t& item : items_in(recorded[i]))
            if (item.id == 75)
                last_line = i;
    ASSERT_GT(last_line, 0u);
    for (std::size_t i = last_line + 1; i < recorded.size(); ++i)
        EXPECT_LE(recorded[i].size(), 32u) << i;
    EXPECT_TRUE(lines("oversize ").empty());
    EXPECT_EQ(lines("password "), std::vector<std::string>{"password 0 accepted"});
    // No access code in clear in the run's trace.
    const std::string trace = read_text(folder / "diagnostic.txt");
    EXPECT_NE(trace.find("0A1B2C"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("34 33 32 31"), std::string::npos) << "the keypad code 4321 in clear";
}

TEST_F(modular_zefra_run, the_can_module_takes_its_pool_after_its_own_password_check)
{
    save_plant();
    const std::vector<bytes_t> expected = expected_packets(L"CAN");
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(left_out.empty());
    const std::vector<item_t> first = items_in(expected.front());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().id, 16420) << "the list header opens the first packet alone";
    start_emulator({"--gateway", "--id", "0x0C0D0E"});
    ASSERT_EQ(emulator->command("plim-panel 0 pool"), "ok");
    ASSERT_EQ(emulator->command("plim-identifier 0 0x0C0D0E"), "ok"); // the module checks the password itself
    ASSERT_EQ(emulator->command("plim-packet-limit 48"), "ok");

    EXPECT_EQ(run_program(plant_file, "CAN"), 0) << read_text(folder / "stderr.txt");
    // The module takes its pool, the list header alone first, every packet within the limit.
    const std::vector<bytes_t> recorded = recorded_packets(0);
    ASSERT_GT(recorded.size(), 2u);
    EXPECT_EQ(recorded.front(), expected.front());
    for (std::size_t i = 0; i < recorded.size(); ++i)
        EXPECT_LE(recorded[i].size(), 48u) << i;
    EXPECT_TRUE(lines("oversize ").empty());
    EXPECT_EQ(lines("password ").size(), 1u) << "the module checked the plant password";
    // The module took exactly what the program predicts from the same plant: the panel's
    // address in value 72, its inputs under their numbers, joined to the relays by events.
    EXPECT_EQ(recorded, expected);
    ASSERT_NE(panel_address, 0u);
    std::vector<std::uint32_t> input_numbers;
    bool linked_address = false;
    std::size_t input_events = 0;
    for (const bytes_t& packet : recorded)
        for (const item_t& item : items_in(packet)) {
            if (item.id == 72)
                linked_address = item.bytes == bytes_t{0x00,
                                                       static_cast<std::uint8_t>(panel_address),
                                                       static_cast<std::uint8_t>(panel_address >> 8),
                                                       static_cast<std::uint8_t>(panel_address >> 16),
                                                       0x00, 0x00, 0x00, 0x00};
            if (item.id == 9 && item.bytes.size() == 4)
                input_numbers.push_back(item.bytes[0] | item.bytes[1] << 8);
            input_events += item.id == 25 && !item.bytes.empty() && item.bytes[0] == 34;
        }
    EXPECT_TRUE(linked_address) << "value 72 carries the panel's address " << panel_address;
    ASSERT_EQ(input_numbers.size(), 2u);
    EXPECT_NE(input_numbers[0], 0u);
    EXPECT_NE(input_numbers[0], input_numbers[1]);
    EXPECT_EQ(input_events, 2u) << "each relay's input event";
}

TEST_F(modular_zefra_run, a_silent_panel_ends_the_run_with_no_reply_and_1)
{
    save_plant();
    expected_packets(L"Gate");
    start_emulator({"--gateway", "--id", panel_identifier, "--silent-after", "3"});
    ASSERT_EQ(emulator->command("plim-panel 0 pool"), "ok");
    ASSERT_EQ(emulator->command(std::string("plim-identifier 0 ") + panel_identifier), "ok");
    EXPECT_EQ(run_program(plant_file, "Gate"), 1);
    EXPECT_EQ(lines("password "), std::vector<std::string>{"password 0 accepted"}) << "silent after the check";
    EXPECT_NE(read_text(folder / "diagnostic.txt").find("No reply"), std::string::npos)
        << read_text(folder / "diagnostic.txt");
}

} // namespace
