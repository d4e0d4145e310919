// The Plim block's programming: the probe, the pool's values and their order, what is refused
// before anything is sent, the lift-control check, the backup and the closing wait.
#include "plim_block_fixture.hpp"

#include <algorithm>
#include <random>

#include "base/text.hpp"
#include "core/view.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"
#include "restore.hpp"
#include "shell/options.hpp"
#include "views/view_user_entries.hpp"

namespace plim_block_test {
namespace {

using ids_t = std::vector<std::uint16_t>;

// " 00" n times.
std::string zeros(std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += " 00";
    return out;
}

std::string hex_of_value(const net::prog_value_t& value)
{
    return item_t{value.id(), bytes_t(value.begin(), value.end())}.hex();
}

// ---- one run with every part of the pool ------------------------------------------------------

struct plim_block_run : plim_block_fixture {
    plim_block_run()
    {
        node().ring_time_ = 45;
        node().conversation_time_ = 60;
        node().aux1_ = {1, 2};
        node().aux2_ = {3, 5};
        reserve_block_range();
        member(0x010105, block, plant::selfact_e);
        panel(L"Gate", 0x000201, L"0A1B2C");
        device(&camera_type, 0x000300, L"A1B2C3", accessories);
        badge(units, 0x000105, L"1234", 42);
        const vertex_handle_t hall = group(L"Hall", 0x100);
        for (std::uint32_t address : {0x101u, 0x102u, 0x103u})
            member(address, hall, plant::badge_reader_e);
        set_password(L"1234");
    }
};

TEST_F(plim_block_run, sends_the_golden_items_in_the_order_of_the_table_then_one_empty_packet)
{
    EXPECT_EQ(program(), "");
    ASSERT_FALSE(helper->sent.empty());
    EXPECT_EQ(helper->sent.front(), (bytes_t{0x46, 0x40, 0x00}));
    EXPECT_EQ(helper->sent.back(), bytes_t{}) << "one empty packet after the pool";
    const auto items = pool_items();
    const ids_t expected_runs{2,  11, 7,  8,     27, 13, 14,    15, 16401, 17, 70, 16417,
                              33, 16425, 41, 30, 16412, 28, 29, 0x402E, 0x002E};
    EXPECT_EQ(id_runs(items), expected_runs);

    const std::pair<std::uint16_t, std::string> golden[] = {
        {2, "02 00 0C 42 6C 6F 63 6B 20 5A 65 66 72 61 00"},
        {11, "0B 00 04 FF FF FF FF"},
        {7, "07 00 02 2D 00"},
        {8, "08 00 02 3C 00"},
        {27, "1B 00 05 00 00 00 00 FF"},
        {13, "0D 00 03 01 02 00"},
        {14, "0E 00 03 03 05 00"},
        {15, "0F 00 04 00 00 00 00"},
        {16401, "11 40 00"},
        {17, "11 00 48 00 01 01 00 00 FF FF FF 05 01 01 00" + zeros(60)},
        {70, "46 00 0D 01 02 00 00 2C 1B 0A 00 01 00 00 00 00"},
        {30, "1E 00 04 31 32 33 34"},
        {16412, "1C 40 00"},
        {28, "1C 00 0F 0A 31 32 33 34 00 00 00 00 05 01 00 00 34 32"},
        {29, "1D 00 2C 00 01 00 00 00 FF FF FF 01 01 00 00 02 01 00 00 03 01 00 00" + zeros(20) + " 48 61 6C 6C"},
    };
    for (const auto& [id, hex] : golden) {
        const auto found = with_id(items, id);
        ASSERT_EQ(found.size(), 1u) << id;
        EXPECT_EQ(found.front().hex(), hex) << id;
    }
    // The panel and the camera are the block's devices.
    const auto devices = with_id(items, 41);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.front().hex(), "29 00 10 01 02 00 00 2C 1B 0A 05 00 03 00 00 C3 B2 A1 04");
    // The run ends with the "delay" wait on the programming thread.
    EXPECT_EQ(helper->log.back(), std::to_string(helper->clock().now_ms() - 3000) + " wait 3000");
    // The status line shows the block's name with the progress.
    ASSERT_FALSE(helper->statuses.empty());
    EXPECT_EQ(helper->statuses.back(), L"Block Zefra: 100%");
}

TEST_F(plim_block_run, the_trace_never_shows_the_password_or_a_badge_code)
{
    // The pool packets as the session's device stack sends them: selector, bus address.
    EXPECT_EQ(program(), "");
    net::trace_log_t log;
    const auto registration = log.add_secret_finder(net::mark_programming_secrets);
    std::string all;
    for (const bytes_t& packet : helper->sent) {
        net::trace_record_t record;
        record.direction = net::trace_direction_t::sent;
        record.bytes = {0x01, 0x00, 0x01};
        record.bytes.insert(record.bytes.end(), packet.begin(), packet.end());
        record.selector = 1;
        log.append(record);
    }
    for (const auto& record : log.snapshot())
        all += to_utf8(net::trace_hex(record)) + "\n";
    EXPECT_NE(all.find("1E 00 04 ** ** ** **"), std::string::npos) << all;
    EXPECT_NE(all.find("1C 00 0F 0A ** ** ** ** ** ** ** ** 05 01 00 00 34 32"), std::string::npos) << all;
    EXPECT_EQ(all.find("31 32 33 34"), std::string::npos) << all;
}

// ---- porters, lifts and the block's other cases --------------------------------------------------------------------

TEST_F(plim_block_fixture, a_porter_is_found_among_the_children_and_their_children_only)
{
    const vertex_handle_t unit = addressable(L"Floor", &unit_type, 0x000400, units);
    const vertex_handle_t floor_pad = build.pad(unit, plant::tarnupline_e);
    const vertex_handle_t porter = addressable(L"Porter", &porter_type, 0x000402, floor_pad);
    EXPECT_EQ(program(), "");
    EXPECT_EQ(with_id(pool_items(), 15).front().hex(), "0F 00 04 02 04 00 00");

    // One level deeper is out of reach.
    new_run();
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(plant, floor_pad, porter, edge));
    plant.remove_edge(edge);
    const vertex_handle_t flat = addressable(L"Flat", &unit_type, 0x000403, floor_pad);
    addressable(L"Porter", &porter_type, 0x000404, build.pad(flat, plant::tarnupline_e));
    EXPECT_EQ(program(), "");
    EXPECT_EQ(with_id(pool_items(), 15).front().hex(), "0F 00 04 00 00 00 00");
}

TEST_F(plim_block_fixture, the_probe_reply_chooses_the_panel_table)
{
    const std::uint32_t addresses[] = {0x201, 0x202, 0x203, 0x204, 0x205};
    for (std::uint32_t address : addresses)
        panel(L"P", address, L"00000" + std::to_wstring(address & 0xF), address % 2 ? plates : video);

    // Empty reply: the extended table, the last panel first, each with its position.
    EXPECT_EQ(program(), "");
    const auto extended = with_id(pool_items(), 70);
    ASSERT_EQ(extended.size(), 5u);
    const std::vector<bytes_t> positions{{4}, {3}, {2}, {1}, {0}};
    for (std::size_t i = 0; i < extended.size(); ++i) {
        EXPECT_EQ(extended[i].bytes.back(), positions[i].front());
        // The panels in the order found (pad 3 first, then pad 32), listed from the last.
        const std::uint32_t order[] = {0x201, 0x203, 0x205, 0x202, 0x204};
        EXPECT_EQ(extended[i].bytes[0], order[4 - i] & 0xFF);
    }
    EXPECT_TRUE(with_id(pool_items(), 12).empty());

    // Any bytes: the legacy table, which takes four panels at most; refused before the pool.
    new_run();
    helper->reply_next({0x01});
    EXPECT_EQ(program(), "Device Block Zefra supports at most 4 plates.");
    EXPECT_EQ(helper->sent.size(), 1u) << "only the probe";
}

TEST_F(plim_block_fixture, the_legacy_table_fills_four_records_with_zeros)
{
    node().set_name(L"B1");
    panel(L"A", 0x201, L"0A1B2C");
    panel(L"B", 0x202, L"0A1B2D");
    panel(L"C", 0x203, L"0A1B2E");
    // A panel without identifier, and one without programming protocol, are no panels here.
    panel(L"D", 0x204, L"");
    auto plain = boost::make_shared<plant::node_plate_plim_t>(L"E", &camera_type, L"0A1B2F");
    build.attach(plant.add_vertex(plain), plates);
    helper->reply_next({0x00, 0x01});
    EXPECT_EQ(program(), "");
    const auto table = with_id(pool_items(), 12);
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table.front().bytes.size(), 48u);
    EXPECT_EQ(bytes_t(table.front().bytes.end() - 12, table.front().bytes.end()), bytes_t(12, 0));
    EXPECT_EQ(table.front().bytes[24], 0x03) << "the third panel's address";
    EXPECT_TRUE(with_id(pool_items(), 70).empty());

    // Five panels on the legacy table: the error names the block.
    panel(L"F", 0x206, L"0A1B30");
    panel(L"G", 0x207, L"0A1B31");
    new_run();
    helper->reply_next({0x00});
    EXPECT_EQ(program(), "Device B1 supports at most 4 plates.");
    EXPECT_EQ(helper->sent.size(), 1u);
}

TEST_F(plim_block_fixture, block_devices_leave_out_tarn_devices_and_the_gresk3_module)
{
    device(&tarn_type, 0x301, L"B0000001", accessories);
    device(&gresk_type, 0x302, L"000302", accessories);
    device(&camera_type, 0x303, L"", accessories);
    // Nothing to list: the extended table sends its start alone, the legacy one nothing.
    EXPECT_EQ(program(), "");
    EXPECT_EQ(ids_of(with_id(pool_items(), 16425)).size(), 1u);
    EXPECT_TRUE(with_id(pool_items(), 41).empty());
    new_run();
    helper->reply_next({0x00});
    EXPECT_EQ(program(), "");
    EXPECT_TRUE(with_id(pool_items(), 16425).empty());
    EXPECT_TRUE(with_id(pool_items(), 41).empty());

    // Five devices: two values in the extended table, refused in the legacy one.
    for (std::uint32_t i = 0; i < 5; ++i)
        device(&camera_type, 0x310 + i, L"00031" + std::to_wstring(i), accessories);
    new_run();
    EXPECT_EQ(program(), "");
    const auto values = with_id(pool_items(), 41);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].bytes.size(), 32u);
    EXPECT_EQ(values[1].bytes.size(), 8u);
    new_run();
    helper->reply_next({0x00});
    EXPECT_EQ(program(), "Too many plates/cameras on TL08");
    EXPECT_EQ(helper->sent.size(), 1u);
}

TEST_F(plim_block_fixture, badges_go_under_a_parent_without_address_or_with_ossel_type_2)
{
    badge(units, 0x000105, L"1234");
    struct row_t {
        const char* name;
        std::uint32_t parent_address;
        std::int32_t ossel_type;
        const char* link;
        std::size_t badges;
    };
    const row_t rows[] = {
        {"a parent without address", 0, 0, "00 00 00 00 FF", 1},
        {"an addressed parent, type 0", 0x300, 0, "00 03 00 00 00", 0},
        {"an addressed parent, type 1", 0x300, 1, "00 03 00 00 01", 0},
        {"an addressed parent, type 2", 0x300, 2, "00 03 00 00 02", 1},
    };
    vertex_handle_t parent_pad = plant_pad;
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        auto parent = boost::make_shared<plant::node_addressable_t>(L"Parent", &unit_type);
        parent->address_ = row.parent_address;
        const vertex_handle_t parent_vertex = plant.add_vertex(parent);
        plant::edge_handle_t edge;
        ASSERT_TRUE(plant::find_edge(plant, parent_pad, block, edge));
        plant.remove_edge(edge);
        parent_pad = build.pad(parent_vertex, plant::plimplant_e);
        build.attach(block, parent_pad);
        node().ossel_type_ = row.ossel_type;
        new_run();
        EXPECT_EQ(program(), "");
        const auto items = pool_items();
        EXPECT_EQ(with_id(items, 27).front().hex(), std::string("1B 00 05 ") + row.link);
        EXPECT_EQ(with_id(items, 28).size(), row.badges);
        EXPECT_EQ(with_id(items, 16412).size(), 1u) << "the badge table starts even without badges";
    }
}

TEST_F(plim_block_ossel_fixture, an_ossel_plant_sends_no_password_and_no_self_activation_table)
{
    set_password(L"1234");
    EXPECT_EQ(program(), "");
    const auto items = pool_items();
    EXPECT_EQ(with_id(items, 30).front().hex(), "1E 00 00");
    EXPECT_TRUE(with_id(items, 16401).empty());
    EXPECT_TRUE(with_id(items, 0x402E).empty()) << "no backup in an Ossel plant";
}

// An area that offers a ring time of 20 s (kind 7).
class timed_area_t : public plant::node_named_t {
public:
    using node_named_t::node_named_t;
    void get_attribute(std::any& value, int attribute, const doc::document_t*) const override
    {
        if (attribute == 7)
            value = std::int32_t(20);
    }
};

TEST_F(plim_block_ossel_fixture, an_ossel_plant_sends_the_times_the_block_inherits)
{
    node().ring_time_ = 45;
    node().conversation_time_ = 90;
    // The block answers no time in an Ossel plant; without an ancestor that does, its own.
    EXPECT_EQ(program(), "");
    EXPECT_EQ(with_id(pool_items(), 7).front().hex(), "07 00 02 2D 00");
    // An ancestor's ring time wins; the conversation time nobody offers stays the block's.
    plant.replace_vertex_data(area, boost::make_shared<timed_area_t>(L"Area", &area_type));
    new_run();
    EXPECT_EQ(program(), "");
    EXPECT_EQ(with_id(pool_items(), 7).front().hex(), "07 00 02 14 00");
    EXPECT_EQ(with_id(pool_items(), 8).front().hex(), "08 00 02 5A 00");
}

TEST_F(plim_block_fixture, outside_an_ossel_plant_the_block_sends_its_own_times)
{
    node().ring_time_ = 45;
    // A block above it answers its ring time (outside an Ossel plant blocks do).
    auto outer = boost::make_shared<plant::node_blockplim_t>(L"Outer", &block_type, L"");
    outer->ring_time_ = 20;
    plant.replace_vertex_data(area, outer);
    EXPECT_EQ(program(), "");
    EXPECT_EQ(with_id(pool_items(), 7).front().hex(), "07 00 02 2D 00");
}

TEST_F(plim_block_fixture, the_same_badges_reach_the_device_in_the_same_shuffled_order)
{
    const std::vector<std::wstring> codes{L"1111", L"2222", L"3333", L"4444", L"5555", L"6666"};
    for (const auto& code : codes)
        badge(units, 0x000105, code);
    EXPECT_EQ(program(), "");
    const auto first = with_id(pool_items(), 28);
    new_run();
    EXPECT_EQ(program(), "");
    EXPECT_EQ(with_id(pool_items(), 28), first);
    ASSERT_EQ(first.size(), codes.size());
    // Shuffled: not in code order.
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end(), [](const item_t& a, const item_t& b) { return a.bytes < b.bytes; });
    EXPECT_NE(sorted, first);
}

TEST_F(plim_block_fixture, a_refused_lift_control_fails_after_the_whole_pool)
{
    helper->otherwise.reset();
    helper->reply_next({}); // the probe
    helper->reply_next({0x2D, 0x00, 0x02, 0x49, 0x00});
    helper->otherwise = bytes_t{};
    EXPECT_EQ(program(), "Device does not support lift control.");
    EXPECT_EQ(helper->sent.back(), bytes_t{}) << "the empty packet went after the pool";
    EXPECT_FALSE(with_id(pool_items(), 16412).empty());
    // Another refusal code is no lift-control refusal.
    new_run();
    helper->reply_next({});
    helper->reply_next({0x2D, 0x00, 0x02, 0x48, 0x00});
    EXPECT_EQ(program(), "");
}

TEST_F(plim_block_fixture, a_silent_block_gives_no_reply_after_the_probe_wait)
{
    helper->otherwise.reset();
    EXPECT_EQ(program(), "No reply");
    EXPECT_EQ(helper->sent, std::vector<bytes_t>{(bytes_t{0x46, 0x40, 0x00})});
    EXPECT_EQ(helper->clock().now_ms(), 180u + 4096u);
}

TEST_F(plim_block_fixture, the_closing_wait_is_the_delay_option)
{
    test::restore_t<int> delay(opt::delay.value, 250);
    EXPECT_EQ(program(), "");
    EXPECT_NE(helper->log.back().find(" wait 250"), std::string::npos) << helper->log.back();
}

TEST_F(plim_block_fixture, a_plant_too_large_for_the_backup_is_programmed_without_it_with_a_warning)
{
    std::mt19937 random(5);
    std::wstring noise;
    for (int i = 0; i < 200000; ++i)
        noise += static_cast<wchar_t>(0x21 + random() % 0x5E);
    build.node(noise, nullptr);
    EXPECT_EQ(program(), "warning: Plant too large for the backup on the device; no backup stored");
    const auto items = pool_items();
    EXPECT_TRUE(with_id(items, 0x402E).empty());
    EXPECT_EQ(helper->sent.back(), bytes_t{});
    EXPECT_FALSE(with_id(items, 16412).empty());
    // The closing wait came before the warning.
    EXPECT_NE(helper->log.back().find(" wait 3000"), std::string::npos);
}

TEST_F(plim_block_fixture, a_badge_reader_group_over_255_bytes_is_refused_before_anything_is_sent)
{
    const vertex_handle_t hall = group(L"Hall", 0x100);
    for (std::uint32_t i = 0; i < 60; ++i)
        member(0x101 + i, hall, plant::badge_reader_e);
    EXPECT_EQ(program(), "");
    ASSERT_EQ(with_id(pool_items(), 29).size(), 1u);
    EXPECT_EQ(with_id(pool_items(), 29).front().bytes.size(), 8u + 60 * 4 + 4);

    member(0x101 + 60, hall, plant::badge_reader_e);
    new_run();
    EXPECT_NE(program().find("data bytes do not fit its 8-bit length field"), std::string::npos);
    EXPECT_EQ(helper->sent.size(), 1u) << "only the probe";
}

// ---- badge-reader groups ----------------------------------------------------------------------

TEST(plim_block_values, badge_reader_groups_have_eight_slots_at_least_and_their_name)
{
    const plant::group_key_t key{{0x100, 0xFFFFFF00}, nullptr};
    const auto members = [](std::size_t count, std::int32_t color) {
        plant::group_members_t out;
        for (std::size_t i = 0; i < count; ++i) {
            plant::group_member_t member;
            member.address = 0x101 + static_cast<std::uint32_t>(i);
            member.color = color;
            out.push_back(member);
        }
        return out;
    };
    const auto slots = [](const net::prog_value_t& value, const std::wstring& name) {
        return (value.length() - 8 - to_utf8(name).size()) / 4;
    };
    const auto ten = plant::make_badge_reader_group_value(key, members(10, 0), L"Hall");
    EXPECT_EQ(slots(ten, L"Hall"), 10u);
    const auto three = plant::make_badge_reader_group_value(key, members(3, 0), L"Hall");
    EXPECT_EQ(slots(three, L"Hall"), 8u);
    EXPECT_EQ(bytes_t(three.begin() + 8 + 12, three.begin() + 8 + 32), bytes_t(20, 0));
    const auto excluded = plant::make_badge_reader_group_value(key, members(4, 1), L"Hall");
    EXPECT_EQ(hex_of_value(excluded), "1D 00 2C 00 01 00 00 00 FF FF FF" + zeros(32) + " 48 61 6C 6C");
    // The name is cut to 23 bytes on a character boundary.
    const auto long_name = plant::make_badge_reader_group_value(key, members(1, 0), L"Entrance hall \u00e9\u00e9\u00e9\u00e9\u00e9");
    EXPECT_EQ(long_name.length(), 8u + 32u + 22u);
    // A group whose value would pass 255 bytes is refused like any programming value.
    EXPECT_THROW(plant::make_badge_reader_group_value(key, members(62, 0), L"Hall"), std::length_error);
}

TEST(plim_block_values, pruning_drops_tarn_members_and_groups_a_wider_group_repeats)
{
    const auto member = [](std::uint32_t address, bool tarn = false, std::int32_t color = 0) {
        plant::group_member_t m;
        m.address = address;
        m.tarn = tarn;
        m.color = color;
        return m;
    };
    plant::group_address_map_t map;
    const plant::group_key_t narrow{{0x100, 0xFFFFFFF0}, nullptr};
    const plant::group_key_t other{{0x120, 0xFFFFFFF0}, nullptr};
    const plant::group_key_t wide{{0x100, 0xFFFFFF00}, nullptr};
    map[narrow] = {member(0x101), member(0x102, true)};
    map[other] = {member(0x101), member(0x103)};
    map[wide] = {member(0x101)};
    plant::prune_badge_reader_groups(map);
    // The narrow group equals the wide one once the Tarn member is gone; the other differs.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first.range.first, 0x120u);
    EXPECT_EQ(map.rbegin()->second.size(), 1u);

    // Only the first wider group that contains it counts: a different one there keeps the
    // group, though a wider one further on repeats it.
    plant::group_address_map_t nested;
    const plant::group_key_t middle{{0x100, 0xFFFFFF80}, nullptr};
    nested[narrow] = {member(0x101)};
    nested[middle] = {member(0x101), member(0x103)};
    nested[wide] = {member(0x101)};
    plant::prune_badge_reader_groups(nested);
    EXPECT_EQ(nested.size(), 3u);

    // A colour difference keeps the narrower group.
    plant::group_address_map_t colours;
    colours[narrow] = {member(0x101, false, 1)};
    colours[wide] = {member(0x101)};
    plant::prune_badge_reader_groups(colours);
    EXPECT_EQ(colours.size(), 2u);
}

TEST(plim_block_values, records_and_password_forms)
{
    net::packet_ostream_t link;
    net::write_u32_u8(link, 0x000300, 2);
    EXPECT_EQ(hex_of_value(net::prog_value_t(27, link)), "1B 00 05 00 03 00 00 02");
    net::prog_pool_t pool;
    plant::add_block_devices(pool, {plant::block_device_record_t{0x000300, 0xA1B2C3, 4}}, true);
    ASSERT_EQ(pool.values_.size(), 2u);
    EXPECT_EQ(hex_of_value(pool.values_[0]), "29 40 00");
    EXPECT_EQ(hex_of_value(pool.values_[1]), "29 00 08 00 03 00 00 C3 B2 A1 04");
    EXPECT_EQ(hex_of_value(net::make_prog_value_plates({plant::plate_record_t{0x201, 0x0A1B2C, 1}})).size(),
              std::string("0C 00 30").size() + 48 * 3);

    doc::document_plim_t plain;
    ossel_document_t ossel;
    for (doc::document_t* document : {static_cast<doc::document_t*>(&plain), static_cast<doc::document_t*>(&ossel)})
        document->store_cache_data(L"plant-info", vfs::encrypt_text(L"12345"), false);
    EXPECT_EQ(net::make_block_password_text(plain, true), "12345");
    EXPECT_EQ(net::make_block_password_text(plain, false), std::string("12345") + std::string(7, '\xFF'));
    EXPECT_EQ(net::make_block_password_text(ossel, true), "");
    EXPECT_EQ(net::make_block_password_text(ossel, false), "");
    EXPECT_EQ(plant::read_hex_identifier(L"0a1B2c"), 0x0A1B2Cu);
    EXPECT_EQ(plant::read_hex_identifier(L""), 0u);
}

} // namespace
} // namespace plim_block_test
