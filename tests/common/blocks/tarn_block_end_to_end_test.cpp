// "Program device" on a Tarn block, as an installer runs it: the command opens the program
// dialog, whose session reaches the device emulator behind a pseudo-terminal; the emulated
// block announces its panels and records the words of the job it takes.
#include "blocks/block_nodes.hpp"

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document_tarn.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/config.hpp"
#include "shell/encryption.hpp"
#include "shell/settings.hpp"
#include "common/panel_catalogue/tarn_program_run.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "program/program_install.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>


namespace {

using plant::vertex_handle_t;


struct tarn_block_e2e_t : test::tarn_program_run_t {
    tarn_block_e2e_t()
    {
        program::install_program_up_to<"blocks">();
    }
};

// A Tarn plant as an installer builds it: the block "Block Tarn" (B0000001 at 0x0203) on the
// root, two Tarn panels and a camera selector "qmb01" with one camera on its plate pad, two
// units below it and a badge in the first unit. Both panels and the camera activate the block
// (self-activation), both panels read badges for the first unit, the first panel is the door.
struct tarn_block_e2e_plant_t {
    tarn_block_e2e_plant_t()
    {
        auto& plant = document.plant_;
        const auto root =
            plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plant Tarn")));
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1)); // marks the root
        const auto root_pad = plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnupline_e, 64));
        doc::transaction_t action(document);
        block = make(L"block_tarn", L"Block Tarn", L"B0000001", 0x0203, root_pad);
        const auto plates = plant.find_pad(block, plant::tarnplate_e);
        panel0 = make(L"plate_tarn_a", L"Door", L"c1a0b2c3", 0x0201, plates);
        panel1 = make(L"plate_tarn_a", L"Side", L"C4D5E6F7", 0x0202, plates);
        doc::node_init_t init;
        init.name = L"Selector";
        init.identifier = L"11223344";
        init.value = 1;
        selector = doc::registered_device_type(doc::typeinfo::camerasel01).create_node(document, init);
        address(selector, 0x0204);
        document.add_edge(plates, selector, 0, plant::attach_color_e);
        camera = plant::get_child_nodes(plant, selector, plant::make_mask({plant::plimcamera_in_e})).at(0);
        address(camera, 0x0205);
        const auto units = plant.find_pad(block, plant::tarnsubline_e);
        unit1 = user(L"Flat 1", 0x0206, units);
        user(L"Flat 2", 0x0207, units);
        const auto badges = document.add_vertex(boost::make_shared<plant::pad_t>(plant::tarnusers_e, 16));
        document.add_edge(unit1, badges, 0, plant::own_pad_color_e);
        document.add_edge(badges,
                          document.add_vertex(boost::make_shared<plant::node_badge_user_t>(
                              L"Badge 1", &doc::registered_device_type(doc::typeinfo::badge_user), L"1234")),
                          0, plant::attach_color_e);
        for (const auto device : {panel0, panel1, camera})
            document.add_edge(pad(device, plant::selfact_e), block, 0, plant::attach_color_e);
        for (const auto device : {panel0, panel1})
            document.add_edge(pad(device, plant::badge_reader_e), unit1, 0, plant::attach_color_e);
        document.add_edge(plant.find_pad(block, plant::door_unlock_e), panel0, 0, plant::attach_color_e);
        dynamic_cast<plant::node_physical_t&>(plant.data(block)).edited_ = true;
        document.store_cache_data(std::wstring(L"plant-info"), vfs::encrypt_text(L"1234"), false);
    }

    vertex_handle_t make(const wchar_t* key, const wchar_t* name, const wchar_t* identifier, std::uint32_t at,
                         vertex_handle_t parent_pad)
    {
        doc::node_init_t init;
        init.name = name;
        init.identifier = identifier;
        const auto v = doc::registered_device_type(key).create_node(document, init);
        address(v, at);
        document.add_edge(parent_pad, v, 0, plant::attach_color_e);
        return v;
    }
    void address(vertex_handle_t v, std::uint32_t at)
    {
        dynamic_cast<plant::node_addressable_t&>(document.plant_.data(v)).set_address(at);
    }
    vertex_handle_t user(const wchar_t* name, std::uint32_t at, vertex_handle_t units)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        node->set_address(at);
        const auto v = document.add_vertex(node);
        document.add_edge(units, v, 0, plant::attach_color_e);
        return v;
    }
    // The device's own pad of the category (made when it has none).
    vertex_handle_t pad(vertex_handle_t device, plant::category_t category)
    {
        if (const auto p = document.plant_.find_pad(device, category))
            return p;
        const auto p = document.add_vertex(boost::make_shared<plant::pad_t>(category, 16));
        document.add_edge(device, p, 0, plant::own_pad_color_e);
        return p;
    }

    test::tarn_pty_document_t document;
    vertex_handle_t block = nullptr, panel0 = nullptr, panel1 = nullptr, selector = nullptr, camera = nullptr;
    vertex_handle_t unit1 = nullptr;
};

std::string word_line(const net::packet_t& packet)
{
    char text[64];
    std::snprintf(text, sizeof text, "tarn-word 0xB0000001 %02X%02X %u %u", packet.data()[0], packet.data()[1],
                  packet.data()[2], packet.data()[3]);
    return text;
}

// Programs the plant's block with the emulated block set up by the lines, then the
// emulator's decoded words must be the golden words.
void expect_golden_words(const std::vector<std::string>& more_lines)
{
    tarn_block_e2e_t run;
    const auto secrets = net::install_programming_secret_finder();
    emu::emulator_t emulator;
    std::vector<std::string> lines{"gateway",
                                   "id 1",
                                   "tarn-device none",
                                   "tarn-block 0xB0000001 0x0203",
                                   "tarn-block-mask 7",
                                   "tarn-block-plate 0 0xC1A0B2C3",
                                   "tarn-block-plate 1 0xC4D5E6F7",
                                   "tarn-block-plate 2 0x11223344",
                                   "record-values " + run.values.string()};
    lines.insert(lines.end(), more_lines.begin(), more_lines.end());
    for (const std::string& line : lines)
        ASSERT_EQ(emulator.command(line), "ok") << line;
    tarn_block_e2e_plant_t p;
    p.document.port = emulator.open_pty();

    EXPECT_EQ(run.program_device(p.document, p.block, [&] { return !run.lines("tarn-close ").empty(); }),
              L"Programming done successfully.");

    EXPECT_EQ(run.lines("tarn-query "), (std::vector<std::string>{"tarn-query 0xB0000001 0", "tarn-query 0xB0000001 1",
                                                                  "tarn-query 0xB0000001 2"}));
    // The golden words: password "1234"; address; door at position 0 and the largest of the
    // type's address pads (2^8; not placed, so the block's own range is its address); 30/60 s;
    // no porter; no Ossel; the block's own group (0x0203 alone) with the panels (codes 1, 2)
    // and the camera one above its selector at position 2 (3 | 1 << 2); the badge readers'
    // group of "Flat 1" (0x0206, size 1) on positions 0 and 1; the badge of "Flat 1".
    net::tarn_programming_data_t golden;
    golden.words = {{0x3132, 127, 41}, {0x3334, 127, 41}, {0xFFFF, 127, 41}, {0x0203, 127, 4},
                    {0xAA80, 127, 10}, {0x1E3C, 127, 9},  {0x0000, 127, 55}, {0x0000, 127, 67},
                    {0x0800, 127, 43}, {0x1270, 127, 44}, {0x0206, 127, 11}, {0x0003, 127, 38}};
    golden.add_badge({0x0206, L"1234", L"1234"});
    golden.build_packets();
    std::vector<std::string> expected;
    for (const auto& packet : golden.packets)
        expected.push_back(word_line(packet));
    EXPECT_EQ(run.lines("tarn-word "), expected);
    EXPECT_EQ(run.lines("tarn-close "), std::vector<std::string>{"tarn-close 0xB0000001"});

    // The trace keeps neither the password nor the badge's code.
    int masked = 0;
    for (const auto& record : net::trace_log().snapshot()) {
        const auto& b = record.bytes;
        if (record.direction == net::trace_direction_t::sent && b.size() == 6 && b[0] == 2 && b[1] == 0xFF &&
            b[4] == 0x7F && (b[5] == 41 || (b[5] >= 16 && b[5] <= 22 && b[5] != 19))) {
            EXPECT_EQ(b[2], 0);
            EXPECT_EQ(b[3], 0);
            ++masked;
        }
    }
    EXPECT_GE(masked, 3 + 4) << "the password words and the badge's code words went through the trace";
}

// The runs change the configuration ("legacy_dusko"), which is saved at once: each test has
// its own user folders, so no other test process reads the changed file.
class tarn_block_program_device : public shell_test::user_folders_fixture {};

TEST_F(tarn_block_program_device, the_emulated_block_takes_the_golden_words)
{
    expect_golden_words({});
}

// Plants with old units: the block sends each announcement twice; the repeat is not taken
// for the next position's answer.
TEST_F(tarn_block_program_device, repeated_announcements_of_old_units_are_taken_once)
{
    const bool legacy = cfg::get_legacy_dusko();
    cfg::get_config()->legacy_dusko = true;
    expect_golden_words({"tarn-block-repeat 2"});
    cfg::get_config()->legacy_dusko = legacy;
}

TEST_F(tarn_block_program_device, a_wrong_announcement_fails_before_the_job)
{
    tarn_block_e2e_t run;
    emu::emulator_t emulator;
    for (const std::string& line :
         {std::string("gateway"), std::string("id 1"), std::string("tarn-device none"),
          std::string("tarn-block 0xB0000001 0x0203"), std::string("tarn-block-mask 1"),
          std::string("tarn-block-plate 0 0xC1A0B2C3"), std::string("tarn-block-reply 0x66"),
          "record-values " + run.values.string()})
        ASSERT_EQ(emulator.command(line), "ok") << line;
    tarn_block_e2e_plant_t p;
    p.document.port = emulator.open_pty();
    const std::wstring status =
        run.program_device(p.document, p.block, [&] { return !run.lines("tarn-query ").empty(); });
    EXPECT_NE(status.find(L"Block Tarn B0000001 - Value mismatch"), std::wstring::npos)
        << std::string(status.begin(), status.end());
    EXPECT_TRUE(run.lines("tarn-word ").empty());
}

} // namespace
