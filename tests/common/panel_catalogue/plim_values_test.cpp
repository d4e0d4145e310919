// The value writers of the Plim-family panels, byte for byte: memory writes, the root's
// code-prefix values, the key list, the Fastel and tradesman values and the on-screen-display
// window.
#include "panel_catalogue/memory_writes.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/prefix_values.hpp"

#include "core/nodes.hpp"
#include "core/root_node.hpp"
#include "panels/panel_modules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bytes_t = std::vector<std::uint8_t>;

// One pool value in the item form the device receives: id (low byte first), length, bytes.
bytes_t plim_item_bytes(const net::prog_value_t& value)
{
    bytes_t out{static_cast<std::uint8_t>(value.id()), static_cast<std::uint8_t>(value.id() >> 8), value.length()};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

std::vector<bytes_t> plim_items(const net::prog_pool_t& pool)
{
    std::vector<bytes_t> out;
    for (const auto& value : pool.values_)
        out.push_back(plim_item_bytes(value));
    return out;
}

bytes_t plim_concat(std::initializer_list<bytes_t> parts)
{
    bytes_t out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

bytes_t plim_zeros(std::size_t count) { return bytes_t(count, 0); }

bytes_t plim_block(std::size_t size)
{
    bytes_t out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return out;
}

// ---- memory writes -------------------------------------------------------------------------

struct memory_case_t {
    const char* name;
    std::size_t size;
    // {offset of the piece, its length}, in the order the values come.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
};

class plim_memory_writes : public ::testing::TestWithParam<memory_case_t> {};

TEST_P(plim_memory_writes, pieces_go_from_the_end_of_the_block_to_its_start)
{
    const auto& c = GetParam();
    const bytes_t block = plim_block(c.size);
    constexpr std::uint32_t start = 0x2E000;
    net::prog_pool_t pool;
    pool.push_back(net::make_prog_value_u8(5, 1)); // what the pool held stays first
    net::push_memory_write_commands(pool, std::string(block.begin(), block.end()), start);
    ASSERT_EQ(pool.values_.size(), c.pieces.size() + 1);
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const auto [offset, length] = c.pieces[i];
        const auto address = static_cast<std::uint32_t>(start + offset);
        bytes_t expected{0x2E, 0x00, static_cast<std::uint8_t>(4 + length), static_cast<std::uint8_t>(address),
                         static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address >> 16),
                         static_cast<std::uint8_t>(address >> 24)};
        expected.insert(expected.end(), block.begin() + static_cast<std::ptrdiff_t>(offset),
                        block.begin() + static_cast<std::ptrdiff_t>(offset + length));
        EXPECT_EQ(plim_item_bytes(pool.values_[i + 1]), expected) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(table, plim_memory_writes,
                         ::testing::Values(memory_case_t{"empty", 0, {}},
                                           memory_case_t{"one_byte", 1, {{0, 1}}},
                                           memory_case_t{"exactly_one_piece", 64, {{0, 64}}},
                                           memory_case_t{"two_whole_pieces", 128, {{64, 64}, {0, 64}}},
                                           memory_case_t{"a_short_first_piece_last", 130, {{66, 64}, {2, 64}, {0, 2}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- code prefixes and the key list --------------------------------------------------------

TEST(plim_prefix_values, the_root_writes_its_size_the_clear_and_the_sorted_table)
{
    plant::node_root_t root;
    root.size_ = 4;
    root.prefixes_ = {{L"B", L"7"}, {L"A", L"12"}};
    net::prog_pool_t pool;
    plant::write_prefix_fields(root, pool);
    const bytes_t a12 = plim_concat({{0x41, 0x00, 0x10, 0x41}, plim_zeros(7), {0x31, 0x32}, plim_zeros(6)});
    const bytes_t b7 = plim_concat({{0x41, 0x00, 0x10, 0x42}, plim_zeros(7), {0x37}, plim_zeros(7)});
    EXPECT_EQ(plim_items(pool), (std::vector<bytes_t>{{0x45, 0x00, 0x01, 0x04}, {0x41, 0x40, 0x00}, a12, b7}))
        << "sorted by the pair whatever the table's order";

    // No table: the size and the clear only.
    root.prefixes_.clear();
    pool.clear();
    plant::write_prefix_fields(root, pool);
    EXPECT_EQ(plim_items(pool), (std::vector<bytes_t>{{0x45, 0x00, 0x01, 0x04}, {0x41, 0x40, 0x00}}));

    // A range without the flag: the size only; with it, the clear and the given prefixes.
    pool.clear();
    plant::write_prefix_range_fields(root, pool, {{L"A", L"12"}}, false);
    EXPECT_EQ(plim_items(pool), (std::vector<bytes_t>{{0x45, 0x00, 0x01, 0x04}}));
    pool.clear();
    plant::write_prefix_range_fields(root, pool, {{L"A", L"12"}}, true);
    EXPECT_EQ(plim_items(pool), (std::vector<bytes_t>{{0x45, 0x00, 0x01, 0x04}, {0x41, 0x40, 0x00}, a12}));

    // Texts longer than 8 bytes are cut after the eighth byte, even inside a character.
    root.prefixes_ = {{L"ABCDEFGHIJ", L"1234567\u00E9"}};
    pool.clear();
    plant::write_prefix_fields(root, pool);
    ASSERT_EQ(pool.values_.size(), 3u);
    EXPECT_EQ(plim_item_bytes(pool.values_[2]),
              (bytes_t{0x41, 0x00, 0x10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', '3', '4', '5', '6', '7', 0xC3}));
}

TEST(plim_prefix_values, used_prefixes_follow_the_first_use_of_each_prefix_text)
{
    plant::node_root_t root;
    root.size_ = 2;
    root.prefixes_ = {{L"A", L"1"}, {L"B", L"2"}, {L"A2", L"1"}, {L"C", L"3"}};
    using entry_t = plant::short_code_t;
    const std::vector<entry_t> entries{
        {7, 1, L"u", L"205"}, // prefix "2"
        {7, 2, L"u", L"99"},  // not longer than the size: no prefix
        {5, 3, L"", L"301"},  // without the name bit: not counted
        {7, 4, L"u", L"107"}, // prefix "1": both pairs, in table order
        {7, 5, L"u", L"250"}, // "2" again: nothing new
    };
    EXPECT_EQ(plant::select_used_prefixes(root, entries),
              (plant::text_pair_list_t{{L"B", L"2"}, {L"A", L"1"}, {L"A2", L"1"}}));
    root.size_ = 8;
    EXPECT_TRUE(plant::select_used_prefixes(root, entries).empty());
}

struct key_case_t {
    const char* name;
    std::int32_t function;
    const wchar_t* label;
    bytes_t label_bytes; // the 7 label bytes
};

class plim_key_list : public ::testing::TestWithParam<key_case_t> {};

TEST_P(plim_key_list, each_function_gives_its_label)
{
    const auto& c = GetParam();
    const plant::text_pair_list_t used{{L"A", L"1"}, {L"B", L"2"}, {L"C", L"3"}};
    plant::pad_plate_key_t key(0, plant::pad_plate_key_t::type_e(0), 1);
    key.key_button_func_ = c.function;
    key.key_button_label_ = c.label;
    net::prog_pool_t pool;
    plant::write_key_list_values(pool, {nullptr, &key}, used);
    ASSERT_EQ(pool.values_.size(), 1u) << "a null pad gives no value";
    bytes_t expected{0x59, 0x00, 0x0A};
    expected.insert(expected.end(), c.label_bytes.begin(), c.label_bytes.end());
    expected.insert(expected.end(), {static_cast<std::uint8_t>(c.function), 0x01, 0x00});
    EXPECT_EQ(plim_item_bytes(pool.values_[0]), expected);
}

INSTANTIATE_TEST_SUITE_P(
    table, plim_key_list,
    ::testing::Values(key_case_t{"call_key_no_label", 0, L"ignored", plim_zeros(7)},
                      key_case_t{"prefix_key_third_used_prefix", 1, L"C", plim_concat({{3}, plim_zeros(6)})},
                      key_case_t{"prefix_key_unused", 1, L"Z", plim_zeros(7)},
                      key_case_t{"text_key_cut_to_seven", 2, L"ABCDEFGHIJ", {'A', 'B', 'C', 'D', 'E', 'F', 'G'}},
                      key_case_t{"clear", 3, L"CL", plim_concat({{0x7F}, plim_zeros(6)})},
                      key_case_t{"cancel", 3, L"CX", plim_concat({{16}, plim_zeros(6)})},
                      key_case_t{"bell", 3, L"B", plim_concat({{11}, plim_zeros(6)})},
                      key_case_t{"door", 3, L"D", plim_concat({{10}, plim_zeros(6)})},
                      key_case_t{"unknown_function", 3, L"X", plim_zeros(7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(plim_key_list_values, a_key_of_another_function_is_skipped_without_renumbering)
{
    plant::pad_plate_key_t odd(0, plant::pad_plate_key_t::type_e(0), 1), plain(1, plant::pad_plate_key_t::type_e(0), 1);
    odd.key_button_func_ = 4;
    net::prog_pool_t pool;
    plant::write_key_list_values(pool, {&odd, &plain}, {});
    ASSERT_EQ(pool.values_.size(), 1u);
    EXPECT_EQ(plim_item_bytes(pool.values_[0]), plim_concat({{0x59, 0x00, 0x0A}, plim_zeros(8), {0x01, 0x00}}));
}

// ---- Fastel and tradesman ------------------------------------------------------------------

TEST(plim_module_values, fastel_lines_count_every_piece_and_send_the_non_empty_ones)
{
    plant::node_fastel_module_t module(L"F", nullptr);
    module.language_ = 9;
    module.message_ = L"AB\n\nCD";
    net::prog_pool_t pool;
    module.add_plim_values(pool);
    EXPECT_EQ(plim_items(pool), (std::vector<bytes_t>{{0x4A, 0x00, 0x01, 0x09},
                                                       {0x4B, 0x00, 0x05, 0x03, 0x00, 0x41, 0x42, 0x00},
                                                       {0x4B, 0x00, 0x05, 0x03, 0x02, 0x43, 0x44, 0x00}}));
    EXPECT_EQ(plant::count_text_lines(module), 3u);
    module.message_ = L"x\n";
    EXPECT_EQ(plant::count_text_lines(module), 2u) << "a last empty line counts";
    module.message_.clear();
    EXPECT_EQ(plant::count_text_lines(module), 0u);
    pool.clear();
    module.add_plim_values(pool);
    EXPECT_EQ(plim_items(pool), (std::vector<bytes_t>{{0x4A, 0x00, 0x01, 0x09}})) << "no message: the language only";
}

struct week_case_t {
    const char* name;
    std::array<std::int32_t, 7> start, end;
    std::vector<bytes_t> items;
};

class plim_tradesman_week : public ::testing::TestWithParam<week_case_t> {};

TEST_P(plim_tradesman_week, equal_consecutive_days_join_one_window)
{
    const auto& c = GetParam();
    plant::node_tradesman_t tradesman(L"T", nullptr);
    for (int day = 0; day < 7; ++day) {
        tradesman.start_time_[day] = c.start[static_cast<std::size_t>(day)];
        tradesman.end_time_[day] = c.end[static_cast<std::size_t>(day)];
    }
    net::prog_pool_t pool;
    tradesman.add_week_values(pool);
    EXPECT_EQ(plim_items(pool), c.items);
}

constexpr std::int32_t h8 = 8 * 3600, h9 = 9 * 3600, h12 = 12 * 3600, h18 = 18 * 3600;

INSTANTIATE_TEST_SUITE_P(
    table, plim_tradesman_week,
    ::testing::Values(
        week_case_t{"new_node_defaults", {h8, h8, h8, h8, h8, h8, h8}, {h8, h8, h8, h8, h8, h8, h8},
                    {{0x42, 0x00, 0x05, 0x7F, 0x08, 0x00, 0x08, 0x00}}},
        week_case_t{"closed_all_week", {}, {}, {{0x42, 0x00, 0x05, 0x7F, 0x00, 0x00, 0x00, 0x00}}},
        week_case_t{"weekdays_saturday_sunday",
                    {h8, h8, h8, h8, h8, h9, 0},
                    {h18, h18, h18, h18, h18, h12, 0},
                    {{0x42, 0x00, 0x05, 0x1F, 0x08, 0x00, 0x12, 0x00},
                     {0x42, 0x00, 0x05, 0x20, 0x09, 0x00, 0x0C, 0x00},
                     {0x42, 0x00, 0x05, 0x40, 0x00, 0x00, 0x00, 0x00}}},
        week_case_t{"empty_windows_with_other_times_stay_apart",
                    {3600, 3600, 3600, 3600, 3600, 3600, 7200},
                    {3600, 3600, 3600, 3600, 3600, 3600, 0},
                    {{0x42, 0x00, 0x05, 0x3F, 0x01, 0x00, 0x01, 0x00},
                     {0x42, 0x00, 0x05, 0x40, 0x02, 0x00, 0x00, 0x00}}},
        week_case_t{"minutes_and_midnight",
                    {30600, 30600, 30600, 30600, 30600, 30600, 29100},
                    {86400, 86400, 86400, 86400, 86400, 86400, 8100},
                    {{0x42, 0x00, 0x05, 0x3F, 0x08, 0x1E, 0x18, 0x00},
                     {0x42, 0x00, 0x05, 0x40, 0x08, 0x05, 0x02, 0x0F}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- OSD window -------------------------------------------------------

TEST(plim_osd_window, each_family_has_its_window_end)
{
    EXPECT_EQ(plant::osd_window_end(L"plate_vrel_av"), 0x50000u);
    EXPECT_EQ(plant::osd_window_end(L"plate-modzefra-a"), 0x10000u);
    EXPECT_EQ(plant::osd_window_end(L"plate-modzefra-av"), 0x10000u);
    EXPECT_EQ(plant::osd_window_end(L"plate_plim_va"), 0x30000u);
    EXPECT_EQ(plant::osd_window_end(L"plate_ip_av"), 0x30000u);
}

} // namespace
