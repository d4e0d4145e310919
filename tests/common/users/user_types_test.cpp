// The device types of users, cameras and camera selectors: what each answers, the nodes
// they build, the camera selectors' cameras, the badge group's address before an
// allocation, and where the plant documents offer them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "addressing/allocation.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/address_ranges.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "gui/headless_factory.hpp"
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "core/update_strategy.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"
#include "support/keyed_type.hpp"
#include "users/install.hpp"
#include "users/user_types.hpp"

namespace {

using plant::category_t;

std::string narrow(const std::wstring& text) { return to_utf8(text); }
using plant::vertex_handle_t;
namespace ti = doc::typeinfo;
namespace strategies = doc::details;

doc::device_type_info_t* user_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

// The set bits of a kind set as one word.
std::uint32_t kind_word(const doc::system_kind_t& kind) { return kind.bits_[0]; }

std::vector<unsigned> categories_of(const plant::category_mask_t& mask)
{
    std::vector<unsigned> out;
    for (unsigned c = 0; c < plant::category_count; ++c)
        if (mask.test(c))
            out.push_back(c);
    return out;
}

std::vector<unsigned> sorted(std::vector<category_t> categories)
{
    std::vector<unsigned> out(categories.begin(), categories.end());
    std::sort(out.begin(), out.end());
    return out;
}

enum class hint_e { code_text, six_digits, rfid };

struct type_row_t {
    const wchar_t* key;
    const char* display;
    const wchar_t* icon;
    std::uint32_t kind;
    int product;
    std::vector<category_t> drops;
    // Identifiers accepted and refused (badge and code types: the clear codes, encrypted here).
    std::vector<std::wstring> accepted;
    std::vector<std::wstring> refused;
    bool encrypted;
    hint_e hint;
    doc::update_strategy_t* strategy;
};

doc::update_strategy_t* plain_strategy() { return &doc::update_strategy_t::instance(); }

const std::vector<std::wstring> any_hex_ok = {L"12345678", L"abcdef09"};
const std::vector<std::wstring> any_hex_bad = {L"1234567", L"123456789", L"1234567G", L""};

std::vector<type_row_t> type_rows()
{
    using namespace plant;
    return {
        {ti::badge_group, "User group", L"badgegroup.ico", 0x18, -1, {cvgroup_e}, any_hex_ok, any_hex_bad, false,
         hint_e::code_text, plain_strategy()},
        {ti::badge_user, "User", L"badge.ico", 0x58, 254, {badge_group_e}, {L"abcd", L"0123456789abcdef"},
         {L"abc", L"0123456789abcdefX", L""}, true, hint_e::rfid, &strategies::update_strategy_badge_user_t::instance()},
        {ti::camera, "Camera", L"camera.ico", 0x08, -1, {plimcamera_in_e}, any_hex_ok, any_hex_bad, false,
         hint_e::code_text, &strategies::update_strategy_plates_t::instance_two_levels()},
        {ti::camerasel01, "Camera selector QMB/01", L"moduledin.ico", 0x04, 177, {tarnplate_e},
         {L"B1234567", L"b1abcdef"}, {L"B2345678", L"1B234567", L"B123456"}, false, hint_e::code_text,
         &strategies::update_strategy_edge_owner_t::instance_b()},
        {ti::camerasel, "Camera selector QMB/08", L"moduledin.ico", 0x02, 4, {video_in_e}, {L"a1b2c3", L"000000"},
         {L"a1b2c", L"a1b2c3d", L"a1b2cg"}, false, hint_e::six_digits, &strategies::update_strategy_plates_t::instance()},
        {ti::devroot, "Devices", L"plant.ico", 0x08, -1, {}, any_hex_ok, any_hex_bad, false, hint_e::code_text,
         plain_strategy()},
        {ti::gsm_user_code, "User Code", L"badge.ico", 0x58, -1, {gsm_code_input_e}, {L"1234", L"12345678"},
         {L"123", L"123456789"}, true, hint_e::rfid, &strategies::update_strategy_owner_t::instance()},
        {ti::gsm_user_plate, "Dial to open", L"badge.ico", 0x58, -1, {gsm_badge_group_e}, any_hex_ok, any_hex_bad,
         false, hint_e::code_text, &strategies::update_strategy_owner_t::instance()},
        {ti::gsm_user_telephone, "User Telephone", L"badge.ico", 0x58, -1, {badge_group_e}, any_hex_ok, any_hex_bad,
         false, hint_e::code_text, &strategies::update_strategy_owner_t::instance()},
        {ti::gsm_users, "Sub-block", L"users.ico", 0x18, -1, {tarnsubline_e, tarnupline_e}, any_hex_ok, any_hex_bad,
         false, hint_e::code_text, &strategies::update_strategy_srv_only_t::instance()},
        {ti::ip_camera, "IP Camera", L"camera.ico", 0x08, -1, {ip_camera_e}, any_hex_ok, any_hex_bad, false,
         hint_e::code_text, plain_strategy()},
        {ti::pozz_zefra, "POZZ-ZEFRA", L"moduledin.ico", 0x02, 9, {}, {L"ABCDEF"}, {L"ABCDEF0", L"ABCDE"}, false,
         hint_e::six_digits, plain_strategy()},
        {ti::unknown, "Unknown device", L"unknown.ico", 0x02, 256, {}, {L"123abc"}, {L"12345678"}, false,
         hint_e::six_digits, plain_strategy()},
        {ti::unknown_tarn, "Unknown Tarn device", L"unknown.ico", 0x04, 255, {}, {L"FF000001", L"ff123456"},
         {L"FE000001", L"FF00000"}, false, hint_e::code_text, plain_strategy()},
        {ti::user_marlo, "Unit", L"user.ico", 0x18, -1, {tarnusers_e}, any_hex_ok, any_hex_bad, false,
         hint_e::code_text, &strategies::update_strategy_user_marlo_t::instance()},
        {ti::gsm_user, "GSM Unit", L"user.ico", 0x18, -1, {tarnusers_e}, any_hex_ok, any_hex_bad, false,
         hint_e::code_text, &strategies::update_strategy_user_marlo_t::instance()},
        {ti::users, "Sub-block", L"users.ico", 0x18, -1, {tarnsubline_e, tarnupline_e}, any_hex_ok, any_hex_bad, false,
         hint_e::code_text, &strategies::update_strategy_srv_only_t::instance()},
        {ti::pilka_multi_user, "Additional name", L"newname.ico", 0x18, -1, {badge_group_e}, {L"abcd", L"abcdefgh"},
         {L"abc", L"abcdefghi"}, true, hint_e::code_text, &strategies::update_strategy_pilka_multi_user_t::instance()},
    };
}

std::wstring stored(const std::wstring& clear, bool encrypted)
{
    return encrypted && !clear.empty() ? vfs::encrypt_text(clear) : clear;
}

// A document offering every type of the layer.
class user_types_document_t : public test::test_document_t {
public:
    user_types_document_t()
    {
        plant::install_users();
        static const doc::device_type_ref_t table[] = {
            {ti::devroot, 0, false},     {ti::users, 1, false},           {ti::user_marlo, 2, false},
            {ti::badge_group, 2, true},  {ti::badge_user, 3, true},       {ti::pilka_multi_user, 3, false},
            {ti::camerasel, 2, false},   {ti::camerasel01, 2, false},     {ti::camera, 3, false},
            {ti::ip_camera, 2, false},   {ti::gsm_users, 1, false},       {ti::gsm_user, 2, false},
            {ti::gsm_user_code, 3, false}, {ti::gsm_user_plate, 3, false}, {ti::gsm_user_telephone, 3, false},
            {nullptr, 0, false}};
        table_ = table;
    }
};

TEST(user_types, each_type_answers_its_key_texts_kind_codes_identifiers_and_strategy)
{
    // The wizards build their pages on the (headless) display.
    gui::headless::environment_t env;
    plant::install_users();
    user_types_document_t document;
    for (const type_row_t& row : type_rows()) {
        SCOPED_TRACE(testing::Message() << "type " << narrow(row.key));
        doc::device_type_info_t* type = user_type(row.key);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->get_type_key(), row.key);
        EXPECT_EQ(narrow(type->get_display_name()), row.display);
        EXPECT_EQ(type->get_icon(), row.icon);
        EXPECT_EQ(kind_word(type->get_system_kind()), row.kind);
        EXPECT_EQ(type->get_product_code(), row.product);
        EXPECT_EQ(&type->get_update_strategy(), row.strategy);
        EXPECT_EQ(type->get_level(), -1);
        for (const std::wstring& text : row.accepted)
            EXPECT_TRUE(type->is_valid_identifier(stored(text, row.encrypted), nullptr)) << narrow(text);
        for (const std::wstring& text : row.refused)
            EXPECT_FALSE(type->is_valid_identifier(stored(text, row.encrypted), nullptr)) << narrow(text);
        const std::wstring hint = type->get_identifier_hint(L"", nullptr);
        switch (row.hint) {
        case hint_e::code_text:
            EXPECT_EQ(hint.rfind(L"It should be a hex value like", 0), 0u) << narrow(hint);
            break;
        case hint_e::six_digits:
            EXPECT_EQ(hint, doc::make_digit_count_hint(6));
            break;
        case hint_e::rfid:
            EXPECT_EQ(hint, L"RFID must be between 4 and 8 bytes");
            break;
        }
        // Drop handler: exactly the drop categories, none for the types never dropped.
        std::unique_ptr<doc::dragndrop_handler_t> handler(type->make_dragndrop_handler(document));
        if (row.drops.empty()) {
            EXPECT_EQ(handler, nullptr);
        } else {
            auto* add = dynamic_cast<doc::dragndrop_handler_add_t*>(handler.get());
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(categories_of(add->categories()), sorted(row.drops));
            EXPECT_EQ(add->get_device_type(), type);
        }
        // Every type has a build wizard.
        std::unique_ptr<doc::build_wizard_t> wizard(type->make_build_wizard());
        EXPECT_NE(wizard, nullptr);
    }
}

TEST(user_types, hints_name_the_code_text_of_the_tarn_types)
{
    plant::install_users();
    EXPECT_EQ(user_type(ti::camerasel01)->get_identifier_hint(L"", nullptr), doc::make_identifier_hint(L"B1"));
    EXPECT_EQ(user_type(ti::unknown_tarn)->get_identifier_hint(L"", nullptr), doc::make_identifier_hint(L"FF"));
    EXPECT_EQ(user_type(ti::pilka_multi_user)->get_identifier_hint(L"", nullptr), doc::make_identifier_hint(L""));
}

TEST(user_types, each_key_is_registered_once_and_unknown_keys_fall_back_to_unknown)
{
    plant::install_users();
    plant::install_users();
    for (const type_row_t& row : type_rows()) {
        int count = 0;
        for (const doc::device_type_entry_t& entry : doc::device_type_registry())
            count += entry.key_ == row.key;
        EXPECT_EQ(count, 1) << narrow(row.key);
    }
    plant::node_named_t stray;
    stray.type_name_ = L"no-such-type-anywhere";
    doc::device_type_info_t* type = stray.get_device_type_info();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->get_type_key(), L"unknown");
}

// ---- create_node ---------------------------------------------------------------------------------

struct pad_row_t {
    category_t category;
    std::uint32_t capacity;
    bool operator==(const pad_row_t&) const = default;
};

std::ostream& operator<<(std::ostream& out, const pad_row_t& pad)
{
    return out << "(" << pad.category << ", " << pad.capacity << ")";
}

struct shape_row_t {
    const wchar_t* key;
    bool (*is_class)(const plant::vertex_data_t&);
    std::vector<category_t> attach;
    std::vector<pad_row_t> pads;
};

template <class Node>
bool exactly(const plant::vertex_data_t& data)
{
    return typeid(data) == typeid(Node);
}

struct UserTypesBuild : ::testing::Test {
    UserTypesBuild() { plant::install_users(); }

    plant::plant_t& plant() { return document.plant_; }

    std::vector<pad_row_t> own_pads(vertex_handle_t node)
    {
        std::vector<pad_row_t> pads;
        for (auto [it, end] = plant().incident_edges(node); it != end; ++it) {
            if (plant().edge_color(*it) != plant::own_pad_color_e)
                continue;
            const plant::vertex_data_t& pad = plant().data(plant().far_end(*it));
            pads.push_back({static_cast<category_t>(pad.category()), static_cast<std::uint32_t>(pad.degree())});
        }
        return pads;
    }

    // The vertices attached to the pad (colour 0), in edge order.
    std::vector<vertex_handle_t> attached(vertex_handle_t pad)
    {
        std::vector<vertex_handle_t> out;
        for (auto [it, end] = plant().incident_edges(pad); it != end; ++it)
            if (plant().edge_color(*it) == plant::attach_color_e)
                out.push_back(plant().far_end(*it));
        return out;
    }

    user_types_document_t document;
};

TEST_F(UserTypesBuild, each_type_builds_its_node_with_attach_categories_and_own_pads)
{
    using namespace plant;
    const std::vector<category_t> container = {tarnsubline_e, tarnupline_e, user_group_e,
                                               user_visible_e, selfact_e, badge_reader_e};
    const std::vector<pad_row_t> container_pads = {
        {tarnusers_e, 100}, {porters_tarn_e, 1}, {cvgroup_e, 16}, {user_visible_e, 64}};
    const std::vector<category_t> unit = {tarnusers_e, calls_e, user_group_e, user_visible_e, badge_reader_e,
                                          address_alloc_e};
    const std::vector<shape_row_t> rows = {
        {ti::badge_group, exactly<node_addressable_t>, {cvgroup_e, address_alloc_e, badge_reader_e},
         {{badge_group_e, 2048}}},
        {ti::badge_user, exactly<node_badge_user_t>, {badge_group_e, user_visible_e}, {}},
        {ti::camera, exactly<node_camera_t>, {plimcamera_in_e}, {{plate_jw16e_e, 2}}},
        {ti::camerasel01, exactly<node_camera_selector_t>, {tarnplate_e, address_alloc_e, inclusion_e},
         {{plimcamera_in_e, 4}}},
        {ti::camerasel, exactly<node_camera_selector_t>, {video_in_e, address_alloc_e, inclusion_e},
         {{plimcamera_in_e, 4}}},
        {ti::gsm_user_code, exactly<node_gsm_code_user_t>, {badge_group_e, user_visible_e}, {}},
        {ti::gsm_user_plate, exactly<node_gsm_phone_user_t>, {gsm_badge_group_e, user_visible_e}, {}},
        {ti::gsm_user_telephone, exactly<node_gsm_phone_user_t>, {badge_group_e, user_visible_e}, {}},
        {ti::gsm_users, exactly<node_named_t>, container, container_pads},
        {ti::ip_camera, exactly<node_ip_camera_t>, {ip_camera_e}, {}},
        {ti::pozz_zefra, exactly<node_physical_t>, {}, {}},
        {ti::unknown, exactly<node_physical_t>, {}, {}},
        {ti::unknown_tarn, exactly<node_physical_t>, {}, {}},
        {ti::user_marlo, exactly<node_user_marlo_t>, unit, {{tarnreceiver_e, 30}, {badge_group_e, 16}}},
        {ti::gsm_user, exactly<node_user_marlo_t>, unit, {{badge_group_e, 5}}},
        {ti::users, exactly<node_named_t>, container, container_pads},
        {ti::pilka_multi_user, exactly<node_pilka_multi_user_t>, {badge_group_e, user_visible_e}, {}},
    };
    for (const shape_row_t& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << narrow(row.key));
        doc::device_type_info_t* type = user_type(row.key);
        doc::node_init_t init;
        init.name = L"New one";
        init.identifier = L"a1b2c3";
        vertex_handle_t vertex = type->create_node(document, init);
        ASSERT_NE(vertex, nullptr);
        const plant::vertex_data_t& data = plant().data(vertex);
        EXPECT_TRUE(row.is_class(data)) << typeid(data).name();
        const auto& named = dynamic_cast<const node_named_t&>(data);
        EXPECT_EQ(named.get_name(), L"New one");
        EXPECT_EQ(named.get_type_name(), row.key);
        EXPECT_EQ(named.get_device_type_info(), type);
        EXPECT_EQ(categories_of(data.attach_categories()), sorted(row.attach));
        // The type's own pads first; "users" then has the address pads its upgrade adds
        // ("gsm_users" has none to add).
        std::vector<pad_row_t> pads = own_pads(vertex);
        const bool upgraded = row.key == std::wstring(ti::users);
        ASSERT_GE(pads.size(), row.pads.size());
        EXPECT_EQ(std::vector<pad_row_t>(pads.begin(), pads.begin() + row.pads.size()), row.pads);
        EXPECT_EQ(pads.size() > row.pads.size(), upgraded);
        for (std::size_t i = row.pads.size(); i < pads.size(); ++i)
            EXPECT_EQ(pads[i].category, address_alloc_e);
        if (auto* addressable = dynamic_cast<const node_addressable_t*>(&data)) {
            EXPECT_EQ(addressable->get_address(), 0u);
        }
        // Physical nodes keep the record's identifier; the other classes take none of it.
        if (dynamic_cast<const node_physical_t*>(&data)) {
            EXPECT_EQ(data.get_identifier(), L"a1b2c3");
        } else if (!dynamic_cast<const node_badge_user_t*>(&data)) {
            EXPECT_EQ(data.get_identifier(), L"");
        }
    }
    EXPECT_EQ(user_type(ti::devroot)->create_node(document, doc::node_init_t()), nullptr);
}

TEST_F(UserTypesBuild, badge_takes_its_codes_from_the_record_and_unit_and_camera_start_empty)
{
    doc::node_init_t init;
    init.name = L"Badge";
    init.identifier = L"1234\tABCDEF01";
    vertex_handle_t badge = user_type(ti::badge_user)->create_node(document, init);
    const auto& node = dynamic_cast<const plant::node_badge_user_t&>(plant().data(badge));
    EXPECT_EQ(node.get_manual_code(), L"1234");
    EXPECT_EQ(node.get_rfid(), L"ABCDEF01");

    vertex_handle_t unit = user_type(ti::user_marlo)->create_node(document, init);
    EXPECT_EQ(dynamic_cast<const plant::node_user_marlo_t&>(plant().data(unit)).call_code_, L"");
    vertex_handle_t camera = user_type(ti::camera)->create_node(document, init);
    EXPECT_EQ(dynamic_cast<const plant::node_camera_t&>(plant().data(camera)).aux_, 0u);
}

class UserTypesSelector : public UserTypesBuild, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(UserTypesSelector, builds_the_asked_cameras_on_its_camera_pad)
{
    doc::device_type_info_t* type = user_type(GetParam());
    for (int count : {0, 3, 4}) {
        SCOPED_TRACE(count);
        doc::node_init_t init;
        init.name = L"Selector";
        init.value = count;
        vertex_handle_t selector = type->create_node(document, init);
        vertex_handle_t pad = plant().find_pad(selector, plant::plimcamera_in_e);
        ASSERT_NE(pad, nullptr);
        const std::vector<vertex_handle_t> cameras = attached(pad);
        ASSERT_EQ(cameras.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto* camera = dynamic_cast<const plant::node_camera_t*>(&plant().data(cameras[i]));
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(camera->get_name(), L"Camera " + std::to_wstring(i + 1));
            EXPECT_EQ(camera->get_type_name(), L"camera");
            EXPECT_EQ(own_pads(cameras[i]), (std::vector<pad_row_t>{{plant::plate_jw16e_e, 2}}));
        }
    }
}

TEST_P(UserTypesSelector, refuses_more_cameras_than_its_inputs_before_making_anything)
{
    doc::device_type_info_t* type = user_type(GetParam());
    const std::size_t before = plant().num_vertices();
    for (int count : {5, 100, -1}) {
        doc::node_init_t init;
        init.value = count;
        EXPECT_THROW(type->create_node(document, init), doc::document_exception_t) << count;
        EXPECT_EQ(plant().num_vertices(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(user_types, UserTypesSelector, ::testing::Values(ti::camerasel, ti::camerasel01));

TEST_F(UserTypesBuild, a_build_is_one_undo_step)
{
    const std::size_t before = plant().num_vertices();
    {
        doc::transaction_t transaction(document);
        doc::node_init_t init;
        init.value = 2;
        user_type(ti::camerasel)->create_node(document, init);
        user_type(ti::users)->create_node(document, init);
    }
    EXPECT_GT(plant().num_vertices(), before);
    document.undo(document);
    EXPECT_EQ(plant().num_vertices(), before);
}

// ---- the badge group's address ----------------------------------------------------------------------

inline constexpr wchar_t user_types_block_ip_key[] = L"block-ip";
inline constexpr wchar_t user_types_sub_ip_key[] = L"sub-ip";
inline constexpr wchar_t user_types_other_key[] = L"user-types-other";

struct UserTypesBadgeGroup : UserTypesBuild {
    // A node of the key (a plain named node, or addressable with the address) under `parent`.
    vertex_handle_t node(vertex_handle_t parent, boost::shared_ptr<plant::node_named_t> data)
    {
        vertex_handle_t vertex = plant().add_vertex(data);
        if (parent)
            hang(parent, vertex);
        return vertex;
    }
    // Hangs the child on a new cvgroup pad of the parent (a tree category).
    void hang(vertex_handle_t parent, vertex_handle_t child)
    {
        vertex_handle_t pad = plant().add_vertex(boost::make_shared<plant::pad_t>(plant::cvgroup_e, 16));
        plant().add_edge(parent, pad, 0, plant::own_pad_color_e);
        plant().add_edge(pad, child, 0, plant::attach_color_e);
    }
    vertex_handle_t group_under(vertex_handle_t parent, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(L"Group", user_type(ti::badge_group));
        data->set_address(address);
        return node(parent, data);
    }
    std::uint32_t address(vertex_handle_t v)
    {
        return dynamic_cast<plant::node_addressable_t&>(plant().data(v)).get_address();
    }
    // The type's hook in one user action; whether it added an undo step.
    bool prepare(vertex_handle_t group)
    {
        const std::size_t steps = document.get_undo_list().size();
        {
            doc::transaction_t transaction(document);
            user_type(ti::badge_group)->before_allocation(document, group);
        }
        return document.get_undo_list().size() > steps;
    }
    template <const wchar_t* KEY>
    boost::shared_ptr<plant::node_named_t> keyed(std::uint32_t address = 0, bool addressable = false)
    {
        if (addressable) {
            auto data = boost::make_shared<plant::node_addressable_t>(L"Parent", test::keyed_type<KEY>());
            data->set_address(address);
            return data;
        }
        return boost::make_shared<plant::node_named_t>(L"Parent", test::keyed_type<KEY>());
    }
};

TEST_F(UserTypesBadgeGroup, moves_to_the_start_of_the_category_its_parent_asks_for_and_undo_restores_it)
{
    const std::uint32_t start0 = plant::addresses::get_category_start(0);
    const std::uint32_t start3 = plant::addresses::get_category_start(3);
    const std::uint32_t inside3 = start3 + 0x105;
    const std::uint32_t inside0 = 0x000205;
    struct row_t {
        const char* what;
        boost::shared_ptr<plant::node_named_t> parent;
        bool through_other;  // a node of another key sits between parent and group
        std::uint32_t before;
        std::uint32_t after;
        bool command;
    };
    const std::vector<row_t> rows = {
        {"under users, from category 3", boost::make_shared<plant::node_named_t>(L"Users", user_type(ti::users)),
         false, inside3, start0, true},
        {"under users through another node", boost::make_shared<plant::node_named_t>(L"Users", user_type(ti::users)),
         true, inside3, start0, true},
        {"under users, inside category 0 stays", boost::make_shared<plant::node_named_t>(L"Users", user_type(ti::users)),
         false, inside0, inside0, false},
        {"under users, at the start again", boost::make_shared<plant::node_named_t>(L"Users", user_type(ti::users)),
         false, start0, start0, true},
        {"under block-ip", keyed<user_types_block_ip_key>(), false, 0x000105, start3, true},
        {"under sub-ip", keyed<user_types_sub_ip_key>(), false, 0x000105, start3, true},
        {"under sub-ip, inside category 3 stays", keyed<user_types_sub_ip_key>(), false, inside3, inside3, false},
        {"under an addressable node of category 0", keyed<user_types_other_key>(0x000105, true), false, inside3,
         start0, true},
        {"under an addressable node of category 3", keyed<user_types_other_key>(inside3, true), false, 0x000105,
         start3, true},
        {"under an addressable node of category 1", keyed<user_types_other_key>(0xD00005, true), false, 0x000105,
         start3, true},
        {"under an addressable node at address 0", keyed<user_types_other_key>(0, true), false, inside3, start0, true},
        {"no deciding ancestor", keyed<user_types_other_key>(), false, inside3, inside3, false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        vertex_handle_t parent = node(nullptr, row.parent);
        if (row.through_other)
            parent = node(parent, keyed<user_types_other_key>());
        vertex_handle_t group = group_under(parent, row.before);
        EXPECT_EQ(prepare(group), row.command);
        EXPECT_EQ(address(group), row.after);
        if (row.command) {
            document.undo(document);
            EXPECT_EQ(address(group), row.before);
            document.redo(document);
            EXPECT_EQ(address(group), row.after);
        }
    }
    EXPECT_EQ(doc::badge_group_target_category(document, group_under(nullptr, 5)), -1);
}

TEST_F(UserTypesBadgeGroup, the_allocation_prepares_the_group_before_its_passes)
{
    vertex_handle_t block = node(nullptr, keyed<user_types_block_ip_key>());
    vertex_handle_t group = group_under(block, 0x000105);
    {
        doc::transaction_t transaction(document);
        plant::addresses::allocate_addresses(document, plant::tree_walk_categories_t(plant::tree_categories()), block);
    }
    EXPECT_EQ(plant::addresses::get_address_category(address(group)), 3u);
}

} // namespace
