// The shared programming writers of the modular panels: value builders, the aspect chains'
// Tarn commands and pool values in chain order, the linked-plate address of CAN modules and
// the dispatch to the plug-in modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "devtypes/user_entries.hpp"
#include "modular/program_values.hpp"
#include "modular_fixture.hpp"
#include "value_dump.hpp"
#include "programming/fake_helper.hpp"
#include "programming/tarn_transfer.hpp"

namespace {

using namespace modular_test;

std::vector<std::string> sent(const test::fake_helper_t& helper)
{
    std::vector<std::string> out;
    for (const test::bytes_t& packet : helper.sent)
        out.push_back(test::hex_of(packet));
    return out;
}

TEST(program_values, value_builders)
{
    struct row_t {
        net::prog_value_t value;
        std::string bytes;
    };
    const row_t rows[] = {
        {net::make_prog_value_pair(35, 0x12345678, 0x9A), "35 78 56 34 12 9A"},
        // Defaults of the display module: blue, medium.
        {net::make_prog_value_flag_bytes(79, 1, 2, 0, 0, 1, 4, 0), "79 05 01 04"},
        // Blue, maximum, stand-by, dim, alphanumeric search.
        {net::make_prog_value_flag_bytes(79, 1, 4, 1, 1, 4, 12, 1), "79 79 04 0C"},
        // Unmasked parts spill into the neighbouring bits; only the low byte is kept.
        {net::make_prog_value_flag_bytes(79, 0, 0x80, 0, 0, 0x104, 0, 0x103), "79 C0 04 00"},
        {net::make_name_value(L""), "2 00"},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(hex(row.value), row.bytes);

    EXPECT_EQ(net::make_name_value(std::wstring(30, L'a')).length(), 24);
    // A two-byte character that would end past byte 23 is left out whole.
    EXPECT_EQ(net::make_name_value(std::wstring(22, L'a') + L"\u00e9").length(), 23);
}

TEST(program_values, tarn_io_use_value_splits_by_panel)
{
    struct row_t {
        const wchar_t* key;
        int door;
        int active;
        std::uint16_t value;
    };
    const row_t rows[] = {
        {L"plate-pavroa", 6, 2, 0x0224},   {L"plate-modra-a", 4, 0, 0x0103}, {L"plate-modra-av", 3, 0, 0x0003},
        {L"plate-modra-lite", 4, 5, 0x1143}, {L"plate-modra-a", 5, 0, 0x0104}, {L"plate-pavrov", 4, 4, 0x0044},
        {L"plate-modra-a", 0, 0, 0x0000},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(to_utf8(row.key) + " " + std::to_string(row.door) + " " + std::to_string(row.active));
        EXPECT_EQ(plant::tarn_io_use_value(row.key, row.door, row.active), row.value);
    }
}

TEST(program_values, tarn_chain_sends_led_io_use_times_and_call_keys_in_order)
{
    plant_builder_t fx;
    const vertex_handle_t v = fx.create(L"plate-modra-a", L"P");
    auto& panel = dynamic_cast<plant::node_modular_tarn_t&>(fx.graph().data(v));
    test::fake_helper_t helper(&fx.document);
    plant::program_aspects(panel, helper, v);
    // The two built-in keys and 100 empty entries go as runs of 63 and 39 empty entries.
    EXPECT_EQ(sent(helper), (std::vector<std::string>{"ff 00 05 7f 4e", "ff 00 00 7f 4f", "ff 0f 3c 7f 09",
                                                      "ff 00 00 7e 7f", "ff 00 00 7e 67"}));

    panel.door_status_ = 4;
    panel.color_ = 0;
    panel.intensity_ = 4;
    panel.ring_time_ = 300;
    test::fake_helper_t again(&fx.document);
    plant::program_aspects(panel, again, v);
    ASSERT_GE(again.sent.size(), 3u);
    EXPECT_EQ(sent(again)[0], "ff 00 08 7f 4e");
    EXPECT_EQ(sent(again)[1], "ff 01 03 7f 4f");
    EXPECT_EQ(sent(again)[2], "ff ff 3c 7f 09");
}

TEST(program_values, lite_chain_has_no_led_step)
{
    plant_builder_t fx;
    const vertex_handle_t v = fx.create(L"plate-modra-lite", L"L");
    auto& panel = dynamic_cast<plant::node_modular_audio_lite_tarn_t&>(fx.graph().data(v));
    panel.door_status_ = 4;
    test::fake_helper_t helper(&fx.document);
    plant::program_aspects(panel, helper, v);
    const std::vector<std::string> got = sent(helper);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "ff 01 03 7f 4f");
    EXPECT_EQ(got[1], "ff 0f 3c 7f 09");
}

TEST(program_values, zefra_chain_appends_its_values_in_chain_order)
{
    plant_builder_t fx;
    const vertex_handle_t v = fx.create(L"plate-modzefra-a", L"Z");
    auto& panel = dynamic_cast<plant::node_modular_zefra_t&>(fx.graph().data(v));
    test::fake_helper_t helper(&fx.document);
    net::prog_pool_t pool;
    plant::program_aspects(panel, helper, v, pool);
    const std::vector<std::string> got = dump(pool.values_);
    const std::vector<std::string> head = {"76 00", "52 FF", "80 05", "81 00 00", "48 00 00", "16400",
                                           "16 00 00 00 00 00 00", "16 00 00 00 00 01 00"};
    ASSERT_GE(got.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(head.size())), head);
    // The key table follows, then the dusk input (none linked) and the relay values.
    auto dusk = std::find(got.begin(), got.end(), "35 00 00 00 00 00");
    ASSERT_GE(dusk - got.begin(), static_cast<long>(head.size()));
    for (auto it = got.begin() + static_cast<long>(head.size()); it != dusk; ++it)
        EXPECT_EQ(it->substr(0, 3), "89 ");
    EXPECT_NE(dusk, got.end() - 1) << "relay values after the dusk input";

    panel.notify_ = 1;
    panel.tunes_ = 0x3F;
    panel.alarm_time_ = 0x0102;
    net::prog_pool_t changed;
    plant::program_aspects(panel, helper, v, changed);
    const std::vector<std::string> values = dump(changed.values_);
    EXPECT_EQ(values[0], "76 01");
    EXPECT_EQ(values[1], "52 C0");
    EXPECT_EQ(values[4], "48 02 01");
}

TEST(program_values, can_module_sends_the_address_of_the_panel_it_hangs_on)
{
    plant_builder_t fx;
    const vertex_handle_t can = fx.create(L"plate-na-can", L"C");
    auto& module = dynamic_cast<plant::node_modular_can_t&>(fx.graph().data(can));
    module.set_address(0x00E01234);
    test::fake_helper_t helper(&fx.document);

    net::prog_pool_t alone;
    plant::program_aspects(module, helper, can, alone);
    ASSERT_FALSE(alone.values_.empty());
    const std::uint32_t own = module.get_bus_address(fx.graph(), can);
    char expected[64];
    std::snprintf(expected, sizeof expected, "72 00 %02X %02X %02X %02X 00 00 00", own & 0xFF, (own >> 8) & 0xFF,
                  (own >> 16) & 0xFF, own >> 24);
    EXPECT_EQ(hex(alone.values_[0]), expected);

    const vertex_handle_t panel = fx.create(L"plate-modzefra-a", L"Z");
    vertex_handle_t pad59 = nullptr;
    for (auto [it, end] = fx.graph().incident_edges(panel); it != end && !pad59; ++it) {
        vertex_handle_t pad = fx.graph().far_end(*it);
        if (fx.graph().edge_color(*it) == plant::own_pad_color_e && fx.graph().data(pad).category() == 59)
            pad59 = pad;
    }
    ASSERT_NE(pad59, nullptr);
    fx.attach(pad59, can);
    dynamic_cast<plant::node_addressable_t&>(fx.graph().data(panel)).set_address(0x00A1B2C3);
    const std::uint32_t address = dynamic_cast<plant::node_addressable_t&>(fx.graph().data(panel))
                                      .get_bus_address(fx.graph(), panel);
    ASSERT_NE(address, own);
    net::prog_pool_t linked;
    plant::program_aspects(module, helper, can, linked);
    std::snprintf(expected, sizeof expected, "72 00 %02X %02X %02X %02X 00 00 00", address & 0xFF,
                  (address >> 8) & 0xFF, (address >> 16) & 0xFF, address >> 24);
    EXPECT_EQ(hex(linked.values_[0]), expected);
    EXPECT_EQ(hex(linked.values_[1]), "80 05");
}

} // namespace
