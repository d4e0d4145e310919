// The programming values of users and cameras as devices receive them: the golden bytes of
// every value, the walks that collect them, and the MIFARE settings.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "support/keyed_type.hpp"
#include "core/commands.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_entries.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"
#include "shell/settings.hpp"

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr wchar_t entries_ip_panel_key[] = L"plate_ip_a";
constexpr wchar_t entries_plim_panel_key[] = L"plate_plim_a";
constexpr wchar_t entries_group_key[] = L"badge_group";
constexpr wchar_t entries_user_key[] = L"user_marlo";
// A pad category of the plant tree that carries no meaning for the walks.
constexpr plant::category_t entries_tree_pad = plant::category_t(25);

// The pool's values in the form the device receives them, "21 00 20 ..." each, joined by "; ".
std::string entries_hex(const net::prog_pool_t& pool)
{
    std::string out;
    for (const auto& value : pool.values_) {
        net::packet_t item;
        net::prog_pool_t::append_item(item, value);
        if (!out.empty())
            out += "; ";
        for (std::uint32_t i = 0; i < item.size(); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", item[i]);
            out += byte;
        }
    }
    return out;
}

std::string entries_zeros(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += " 00";
    return out;
}

std::string entries_repeat(const char* byte, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += std::string(" ") + byte;
    return out;
}

// A plant with a Plim panel (camera pad 29), a camera selector with three cameras on its
// camera input, the first also shown by the panel, and a unit and a group under an IP
// panel's badge reader.
class user_entries_plant : public ::testing::Test {
protected:
    user_entries_plant()
    {
        panel = physical<plant::node_plate_t>(L"Door", L"00A1B2", 0x010100, test::keyed_type<entries_plim_panel_key>());
        panel_cameras = b.pad(panel, plant::plimplate_camera_e);
        selector = physical<plant::node_camera_selector_t>(L"CS", L"a1b2c3", 0x010208, nullptr);
        inputs = b.pad(selector, plant::plimcamera_in_e);
        for (int i = 0; i < 3; ++i)
            cameras.push_back(camera(L"Camera " + std::to_wstring(i + 1), 0x010208 + i, inputs));
        b.attach(cameras[0], panel_cameras, plant::side_link_color_e);
    }

    template <class Node>
    plant::vertex_handle_t physical(const std::wstring& name, const std::wstring& identifier, std::uint32_t address,
                                    doc::device_type_info_t* type)
    {
        auto node = boost::make_shared<Node>(name, type, identifier);
        node->set_address(address);
        return b.plant.add_vertex(node);
    }
    plant::vertex_handle_t camera(const std::wstring& name, std::uint32_t address, plant::vertex_handle_t pad,
                                  std::uint32_t aux = 0)
    {
        auto node = boost::make_shared<plant::node_camera_t>(name, nullptr);
        node->set_address(address);
        node->aux_ = aux;
        const plant::vertex_handle_t v = b.plant.add_vertex(node);
        b.attach(v, pad);
        return v;
    }
    plant::vertex_handle_t unit(const std::wstring& name, std::uint32_t address, const std::wstring& code,
                                plant::vertex_handle_t pad)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, test::keyed_type<entries_user_key>());
        node->set_address(address);
        node->call_code_ = code;
        const plant::vertex_handle_t v = b.plant.add_vertex(node);
        b.pad(v, plant::badge_group_e);
        b.attach(v, pad);
        return v;
    }
    plant::vertex_handle_t group(const std::wstring& name, std::uint32_t address, plant::vertex_handle_t pad)
    {
        auto node = boost::make_shared<plant::node_addressable_t>(name, test::keyed_type<entries_group_key>());
        node->set_address(address);
        const plant::vertex_handle_t v = b.plant.add_vertex(node);
        b.pad(v, plant::badge_group_e);
        b.attach(v, pad);
        return v;
    }
    std::vector<plant::tl08_input_t> inputs_of(plant::vertex_handle_t v)
    {
        std::vector<plant::tl08_input_t> out;
        plant::collect_tl08_inputs(b.plant, v, out);
        return out;
    }

    test::plant_builder_t b;
    plant::vertex_handle_t panel = nullptr, panel_cameras = nullptr, selector = nullptr, inputs = nullptr;
    std::vector<plant::vertex_handle_t> cameras;
};

TEST_F(user_entries_plant, golden_bytes_of_every_value)
{
    const std::string pair = " 00 01 01 00 08 02 01 00";
    struct case_t {
        const char* what;
        std::function<void(net::prog_pool_t&)> build;
        std::string bytes;
    };
    const case_t cases[] = {
        {"2, name CS", [](auto& pool) { pool.push_back(net::make_name_value(L"CS")); }, "02 00 03 43 53 00"},
        {"33, one pair", [&](auto& pool) { plant::add_tl08_inputs(pool, b.plant, selector, false); },
         "21 00 20" + pair + entries_zeros(24)},
        {"33, no camera", [&](auto& pool) { plant::add_tl08_inputs(pool, b.plant, panel, false); },
         "21 00 20" + entries_zeros(32)},
        {"15, Ossel block", [](auto& pool) { pool.push_back(net::make_prog_value_u32(15, 0x000300)); },
         "0F 00 04 00 03 00 00"},
        {"34, camera Cam",
         [&](auto& pool) {
             auto& cam = dynamic_cast<plant::node_camera_t&>(b.plant.data(cameras[1]));
             cam.set_name(L"Cam");
             plant::add_device_entry(pool, b.plant, cameras[1], false);
         },
         "22 00 09 09 02 01 00 10 43 61 6D 00"},
        {"73, aux 48 and aux 0",
         [&](auto& pool) {
             dynamic_cast<plant::node_camera_t&>(b.plant.data(cameras[1])).aux_ = 48;
             plant::collect_aux_entries(pool, b.plant, selector);
         },
         "49 00 05 09 02 01 00 30"},
        {"36, unit Flat 1",
         [&](auto& pool) {
             const auto flat = unit(L"Flat 1", 0x000105, L"0012", b.pad(panel, plant::badge_group_e));
             plant::collect_marlo_user_entries(pool, b.plant, flat);
         },
         "24 00 11 07 05 01 00 00 46 6C 61 74 20 31 00 30 30 31 32 00"},
    };
    for (const auto& c : cases) {
        net::prog_pool_t pool;
        c.build(pool);
        EXPECT_EQ(entries_hex(pool), c.bytes) << c.what;
    }
}

TEST_F(user_entries_plant, tl08_pairs_padding_and_the_extended_form)
{
    const std::string pair = " 00 01 01 00 08 02 01 00";
    // A camera shown by two panels gives one pair per panel; one shown by none gives none.
    const auto second_panel = physical<plant::node_plate_t>(L"Back", L"00A1B3", 0x010200, nullptr);
    b.attach(cameras[1], b.pad(second_panel, plant::plimplate_camera_e), plant::side_link_color_e);
    b.attach(cameras[1], panel_cameras, plant::side_link_color_e);
    EXPECT_EQ(inputs_of(selector), (std::vector<plant::tl08_input_t>{
                                       {0x010100, 0x010208}, {0x010200, 0x010209}, {0x010100, 0x010209}}));

    // Five pairs: refused in the plain form, nothing added.
    b.attach(cameras[2], panel_cameras, plant::side_link_color_e);
    const auto fourth = camera(L"Camera 4", 0x01020B, inputs);
    b.attach(fourth, panel_cameras, plant::side_link_color_e);
    ASSERT_EQ(inputs_of(selector).size(), 5u);
    net::prog_pool_t pool;
    try {
        plant::add_tl08_inputs(pool, b.plant, selector, false);
        ADD_FAILURE() << "five pairs accepted";
    } catch (const doc::document_exception_t& e) {
        EXPECT_STREQ(e.what(), "Too many plates/cameras on TL08");
    }
    EXPECT_TRUE(pool.values_.empty());

    // Extended: the marker, four pairs, then the fifth alone.
    plant::add_tl08_inputs(pool, b.plant, selector, true);
    ASSERT_EQ(pool.values_.size(), 3u);
    EXPECT_EQ(entries_hex(pool).substr(0, 12), "21 40 00; 21");
    EXPECT_EQ(pool.values_[1].length(), 32u);
    EXPECT_EQ(entries_hex(pool).substr(entries_hex(pool).rfind("; ") + 2),
              "21 00 08 00 01 01 00 0B 02 01 00");
}

TEST_F(user_entries_plant, device_entries_walk_listed_nodes_and_badge_readers)
{
    // An IP panel with a badge reader: a unit, a group (its members not visited), a user
    // excluded by a side link, a plain node passing the walk on, and a camera below.
    const auto ip = physical<plant::node_plate_t>(L"IP", L"00A1B4", 0x000100, test::keyed_type<entries_ip_panel_key>());
    const auto reader = b.pad(ip, plant::badge_reader_e);
    unit(L"Flat 1", 0x000105, L"0012", reader);
    const auto hall = group(L"Hall", 0x000200, reader);
    unit(L"Member", 0x000201, L"7", b.pad(hall, plant::badge_group_e));
    const auto excluded = unit(L"Gone", 0x000106, L"99", reader);
    dynamic_cast<plant::node_named_t&>(b.plant.data(excluded)).add_attach_category(plant::badge_reader_e);
    b.attach(excluded, reader, plant::side_link_color_e);
    const auto folder = b.node(L"Folder", test::keyed_type<entries_group_key>());
    b.attach(folder, reader);
    group(L"Deep", 0x000300, b.pad(folder, entries_tree_pad));
    const auto below = camera(L"Cam", 0x000107, b.pad(ip, plant::plimcamera_in_e));

    net::prog_pool_t with_readers;
    plant::collect_device_entries(with_readers, b.plant, ip, true);
    std::vector<std::uint16_t> ids;
    for (const auto& v : with_readers.values_)
        ids.push_back(v.id());
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{34, 36, 36, 36, 34}));
    const std::string hex = entries_hex(with_readers);
    EXPECT_NE(hex.find("24 00 0A 03 00 02 00 00 48 61 6C 6C 00"), std::string::npos) << hex;
    EXPECT_EQ(hex.find("47 6F 6E 65"), std::string::npos) << "the excluded user";
    EXPECT_EQ(hex.find("4D 65 6D"), std::string::npos) << "a group's members";
    EXPECT_NE(hex.find("44 65 65 70"), std::string::npos) << "the group below a plain node";

    // Without badge readers the walk from the panel still visits its children, but a panel
    // reached by the walk covers its tree.
    net::prog_pool_t without;
    plant::collect_device_entries(without, b.plant, ip, false);
    EXPECT_EQ(without.values_.size(), 2u);
    const auto top = b.node(L"Top");
    b.attach(ip, b.pad(top, entries_tree_pad));
    net::prog_pool_t from_top;
    plant::collect_device_entries(from_top, b.plant, top, false);
    EXPECT_EQ(entries_hex(from_top).substr(0, 8), "22 00 08") << "the panel's entry only";
    EXPECT_EQ(from_top.values_.size(), 1u);
    // With badge readers an IP panel reached by the walk lets it go on below it.
    net::prog_pool_t readers_from_top;
    plant::collect_device_entries(readers_from_top, b.plant, top, true);
    EXPECT_EQ(readers_from_top.values_.size(), 5u);
    // Any other listed node ends the walk below it.
    b.attach(b.node(L"Other", test::keyed_type<entries_plim_panel_key>()), b.pad(top, entries_tree_pad));
    b.attach(panel, b.pad(top, entries_tree_pad));
    b.attach(below, b.pad(panel, entries_tree_pad));
    net::prog_pool_t past_plim;
    plant::collect_device_entries(past_plim, b.plant, top, true);
    EXPECT_EQ(past_plim.values_.size(), 6u) << "the Plim panel's entry, not the camera below it again";
}

TEST_F(user_entries_plant, a_listed_camera_with_aux_0_adds_nothing_and_hides_its_tree)
{
    // A listed camera with aux 0 adds nothing and hides the tree below it.
    const auto root = b.node(L"Root");
    const auto holder = camera(L"Holder", 0x000400, b.pad(root, entries_tree_pad));
    camera(L"Below", 0x000401, b.pad(holder, entries_tree_pad), 5);
    net::prog_pool_t pool;
    plant::collect_aux_entries(pool, b.plant, root);
    EXPECT_TRUE(pool.values_.empty());
    // Started at the camera, the walk looks below it.
    plant::collect_aux_entries(pool, b.plant, holder);
    EXPECT_EQ(entries_hex(pool), "49 00 05 01 04 00 00 05");
}

// ---- MIFARE --------------------------------------------------------------------------------

class user_entries_mifare : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        vfs::reset_encryption_key();
        previous = plant::root_key_decryptor();
        plant::root_key_decryptor() = [](const std::wstring& stored) { return vfs::decrypt_text(stored); };
        auto node = boost::make_shared<plant::node_root_t>();
        root = node.get();
        b.pad(b.plant.add_vertex(node), plant::category_t(34));
    }
    void TearDown() override
    {
        plant::root_key_decryptor() = previous;
        user_folders_fixture::TearDown();
    }
    std::string value(bool packed)
    {
        net::prog_pool_t pool;
        plant::add_mifare_settings(pool, b.plant, packed);
        return entries_hex(pool);
    }

    std::function<std::wstring(const std::wstring&)> previous;
    test::plant_builder_t b;
    plant::node_root_t* root = nullptr;
};

TEST_F(user_entries_mifare, golden_bytes_of_the_settings)
{
    const std::string factory = entries_repeat("46", 12);
    struct case_t {
        const char* what;
        bool on;
        const wchar_t* key;
        std::int32_t sector;
        bool packed;
        std::string bytes;
    };
    const case_t cases[] = {
        {"off", false, L"A1B2C3D4E5F6", 5, false, "5A 00 0E 00" + factory + " 00"},
        {"on", true, L"A1B2C3D4E5F6", 5, false, "5A 00 0E 05 41 31 42 32 43 33 44 34 45 35 46 36 00"},
        {"on, 16 characters", true, L"A1B2C3D4E5F60718", 5, false, "5A 00 0E 05 41 31 42 32 43 33 44 34 45 35 46 36 00"},
        {"on, empty key", true, L"", 5, false, "5A 00 0E 05" + factory + " 00"},
        {"on, sector 300", true, L"", 300, false, "5A 00 0E 2C" + factory + " 00"},
        {"packed, off", false, L"", 0, true, "4D 00 12 05 5A 00 0E 00" + factory + " 00"},
    };
    for (const auto& c : cases) {
        root->enable_encrypted_mifare_ = c.on;
        root->keya_ = *c.key ? vfs::encrypt_text(c.key) : std::wstring();
        root->sector_ = c.sector;
        EXPECT_EQ(plant::is_encrypted_mifare_enabled(b.plant), c.on) << c.what;
        EXPECT_EQ(value(c.packed), c.bytes) << c.what;
    }
}

TEST_F(user_entries_mifare, the_factory_key_is_a_setting_and_a_plant_without_root_is_off)
{
    cfg::set_device_secret(plant::mifare_factory_key_setting, L"A0A1A2A3A4A5");
    EXPECT_EQ(value(false), "5A 00 0E 00 41 30 41 31 41 32 41 33 41 34 41 35 00");
    EXPECT_EQ(shell_test::read_bytes(to_utf8(cfg::get_device_settings_file())).find("A0A1A2"), std::string::npos)
        << "the key is stored encrypted";

    test::plant_builder_t bare;
    bare.node(L"Loose");
    net::prog_pool_t pool;
    plant::add_mifare_settings(pool, bare.plant, false);
    EXPECT_FALSE(plant::is_encrypted_mifare_enabled(bare.plant));
    EXPECT_EQ(entries_hex(pool), "5A 00 0E 00 41 30 41 31 41 32 41 33 41 34 41 35 00");
}

} // namespace
