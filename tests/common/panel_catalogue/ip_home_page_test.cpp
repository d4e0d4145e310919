// The Kelvane panel's touch home page as its "Plant.sql" collects it (language, the keys of
// the virtual keyboard, searches, functions and pages) and the search groups of the plant tree.
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "builders_fixture.hpp"
#include "core/categories.hpp"
#include "core/root_node.hpp"
#include "panel_catalogue/ip_home_page.hpp"
#include "keypad_fixture.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/fake_helper.hpp"
#include "support/sqlite_loader.hpp"
#include "support/keyed_type.hpp"
#include "support/plant_text.hpp"

namespace {

using plant::vertex_handle_t;
namespace kt = plant::key_types;

inline constexpr wchar_t home_page_kelvane_key[] = L"plate-kelvane";
inline constexpr wchar_t home_page_area_key[] = L"area";
inline constexpr wchar_t home_page_block_ip_key[] = L"block-ip";
inline constexpr wchar_t home_page_block_tarn_key[] = L"block_tarn";
inline constexpr wchar_t home_page_block_plim_key[] = L"block_plim";
inline constexpr wchar_t home_page_sub_ip_key[] = L"sub-ip";
inline constexpr wchar_t home_page_users_key[] = L"users";
inline constexpr wchar_t home_page_user_ip_key[] = L"user-ip";
inline constexpr wchar_t home_page_user_kestro_key[] = L"user-kestro";
inline constexpr wchar_t home_page_user_marlo_key[] = L"user_marlo";
inline constexpr wchar_t home_page_relay_key[] = L"relay";

// The users the search groups list as contacts, as the IP and users families, which this program
// does not link, register them.
const doc::device_type_registrar_t register_home_page_user_ip(home_page_user_ip_key, &test::keyed_type<home_page_user_ip_key>,
                                                              {doc::capability_e::search_contact});
const doc::device_type_registrar_t register_home_page_user_kestro(home_page_user_kestro_key,
                                                                  &test::keyed_type<home_page_user_kestro_key>,
                                                                  {doc::capability_e::search_contact});
const doc::device_type_registrar_t register_home_page_user_marlo(home_page_user_marlo_key,
                                                                 &test::keyed_type<home_page_user_marlo_key>,
                                                                 {doc::capability_e::search_contact});

// A plant with a root, a Kelvane panel below it and a virtual keyboard (model 11) on the
// panel, its six keys made first as the keypad builder makes them.
struct home_page_plant_t : keypad_test::keypad_plant_t {
    home_page_plant_t()
    {
        root = add(boost::make_shared<plant::node_root_t>());
        root_pad = pad(root, plant::plimplant_e);
        auto node = boost::make_shared<plant::node_plate_kelvane_t>(
            L"Lobby", test::keyed_type<home_page_kelvane_key>(), L"0A0B0C");
        panel_node = node.get();
        panel = add(node, root_pad);
        keyboard = virtual_keyboard(pad(panel, plant::module_buttons_e, 1));
    }

    // A model-11 keyboard attached to the pad once its keys are made.
    vertex_handle_t virtual_keyboard(vertex_handle_t on_pad)
    {
        const vertex_handle_t v = keypad(plant::keypad_model_lidra);
        graph().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }
    plant::pad_plate_key_t& key_at(std::uint32_t position) { return key_data(keyboard, position); }
    void set_key(std::uint32_t position, plant::pad_plate_key_t::type_e type, std::int32_t layout)
    {
        key_at(position).type_ = type;
        key_at(position).layout_type_ = layout;
    }
    // A page of that model below the keyboard, with a user on each of its first keys.
    vertex_handle_t page(int model, const std::vector<std::wstring>& users)
    {
        const vertex_handle_t v = keypad(model);
        graph().add_edge(pad_of(keyboard, plant::module_buttons_e), v, 0, plant::attach_color_e);
        for (std::size_t i = 0; i < users.size(); ++i)
            page_users.push_back(
                user(users[i], 0x100 + static_cast<std::uint32_t>(i), key(v, static_cast<std::uint32_t>(i))));
        return v;
    }

    net::panel_sql::plant_data_t collect()
    {
        net::panel_sql::plant_data_t data(graph(), *panel_node);
        plant::collect_kelvane_home_page(data, panel);
        return data;
    }

    vertex_handle_t root = nullptr;
    vertex_handle_t root_pad = nullptr;
    vertex_handle_t panel = nullptr;
    vertex_handle_t keyboard = nullptr;
    plant::node_plate_kelvane_t* panel_node = nullptr;
    std::vector<vertex_handle_t> page_users;
};

// "pos:type:description:rawdata" per function row.
std::vector<std::string> home_page_functions_text(const net::panel_sql::plant_data_t& data)
{
    std::vector<std::string> out;
    for (const auto& row : data.homepage_functions)
        out.push_back(std::to_string(row.pos) + ":" + std::to_string(row.type) + ":" + row.description + ":" +
                      row.rawdata);
    return out;
}

using strings_t = std::vector<std::string>;

struct home_page_language_case_t {
    std::int32_t language;
    const char* code;
};

TEST(ip_home_page, language_row_is_the_panel_language_code_or_english)
{
    const home_page_language_case_t cases[] = {{9, "en"}, {7, "de"}, {16, "it"}, {42, "en"}, {255, "en"}};
    for (const auto& c : cases) {
        home_page_plant_t plant;
        plant.panel_node->language_ = c.language;
        const auto data = plant.collect();
        ASSERT_EQ(data.languages.size(), 1u) << c.language;
        EXPECT_EQ(data.languages[0].code, c.code) << c.language;
        EXPECT_EQ(data.languages[0].id, 1) << c.language;
    }
}

TEST(ip_home_page, untouched_virtual_keys_are_read_with_their_default_screens_and_stay_untouched)
{
    home_page_plant_t plant;
    plant.key_at(1).homepage_message_ = L"Welcome";
    const std::wstring before = test::plant_text_but_id_counter(plant.graph());

    // Every key still holds -1: positions 1, 3, 4, 5 read as Contacts, Access, Keypad, Call.
    for (int run = 0; run < 2; ++run) {
        const auto data = plant.collect();
        ASSERT_EQ(data.homepage_layouts.size(), 1u) << run;
        EXPECT_EQ(data.homepage_layouts[0].func, "1-3");
        EXPECT_EQ(data.homepage_layouts[0].custom_homepage_text, "Welcome");
        EXPECT_EQ(home_page_functions_text(data), (strings_t{"1:0::", "3:6::", "4:5::", "5:4::"})) << run;
        EXPECT_TRUE(data.search_groups.empty());
        EXPECT_TRUE(data.search_buttons.empty());
    }
    for (std::uint32_t position = 0; position < 6; ++position)
        EXPECT_EQ(plant.key_at(position).layout_type_, -1) << position;
    EXPECT_EQ(test::plant_text_but_id_counter(plant.graph()), before);
}

TEST(ip_home_page, key_at_position_one_gives_the_layout_row_only_with_a_screen)
{
    struct case_t {
        plant::pad_plate_key_t::type_e type;
        std::int32_t layout;
        std::wstring message;
        std::size_t rows;
        const char* text;
    };
    const case_t cases[] = {
        {kt::virtual_3_e, -1, L"", 1, ""},      // read as its default
        {kt::virtual_3_e, 5, L"Hi", 1, "Hi"},
        {kt::virtual_2_e, -1, L"Hi", 0, ""},    // only the "1-3" keys have defaults
        {kt::virtual_0_e, 6, L"", 1, ""},
    };
    for (const auto& c : cases) {
        home_page_plant_t plant;
        plant.set_key(1, c.type, c.layout);
        plant.key_at(1).layout_config_ = L"2-1";
        plant.key_at(1).homepage_message_ = c.message;
        const auto data = plant.collect();
        ASSERT_EQ(data.homepage_layouts.size(), c.rows) << c.type << " " << c.layout;
        if (c.rows) {
            EXPECT_EQ(data.homepage_layouts[0].func, "2-1");
            EXPECT_EQ(data.homepage_layouts[0].custom_homepage_text, c.text);
        }
    }
}

TEST(ip_home_page, smaller_keys_leave_out_the_positions_a_larger_key_covers)
{
    struct case_t {
        plant::pad_plate_key_t::type_e type;
        strings_t rows;
    };
    const case_t cases[] = {
        {kt::virtual_3_e, {"1:6::", "3:6::", "4:6::", "5:6::"}},
        {kt::virtual_2_e, {"1:6::", "3:6::", "5:6::"}},
        {kt::virtual_1_e, {"1:6::", "4:6::"}},
        {kt::virtual_0_e, {"1:6::"}},
        {kt::single_e, {}},
    };
    for (const auto& c : cases) {
        home_page_plant_t plant;
        // Positions 0 and 2 never count, whatever their key.
        for (std::uint32_t position = 0; position < 6; ++position)
            plant.set_key(position, c.type, 6);
        EXPECT_EQ(home_page_functions_text(plant.collect()), c.rows) << c.type;
    }
}

TEST(ip_home_page, call_key_gives_one_row_per_matching_button)
{
    home_page_plant_t plant;
    plant.set_key(3, kt::virtual_3_e, 4);
    plant.key_at(3).address_ = 0x000201;
    plant.set_key(4, kt::virtual_3_e, 4);
    plant.key_at(4).address_ = 0x000999; // matches no button
    net::panel_sql::plant_data_t data(plant.graph(), *plant.panel_node);
    auto add_extension = [&](std::int32_t id, const std::string& description) {
        net::panel_sql::extension_row_t row;
        row.id = id;
        row.description = description;
        data.extensions.push_back(row);
    };
    add_extension(1, "Flat 1");
    add_extension(3, "Flat 1 handset");
    add_extension(4, "Flat 2");
    data.keypad_buttons = {{1, 0x000201, 1}, {2, 0x000202, 4}, {3, 0x000201, 3}, {4, 0x000201, 0}};
    plant::collect_kelvane_home_page(data, plant.panel);
    EXPECT_EQ(home_page_functions_text(data), (strings_t{"1:0::", "3:4:Flat 1:1", "3:4:Flat 1 handset:3", "3:4::0",
                                                          "4:4::", "5:4::"}));
}

TEST(ip_home_page, last_page_decides_what_the_pages_functions_open)
{
    struct case_t {
        std::vector<int> models;
        const char* rawdata;
    };
    const case_t cases[] = {
        {{plant::keypad_model_page_5}, "5-1"},
        {{plant::keypad_model_page_10}, "5-2"},
        {{plant::keypad_model_page_5, plant::keypad_model_page_10}, "5-2"},
        {{plant::keypad_model_page_10, plant::keypad_model_page_5}, "5-1"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        home_page_plant_t plant;
        plant.set_key(3, kt::virtual_3_e, 3);
        plant.set_key(4, kt::virtual_3_e, 3);
        for (int model : c.models)
            plant.page(model, {});
        // A direct-call user below the keyboard is no page.
        plant.user(L"Direct", 0x000301, plant.pad_of(plant.keyboard, plant::module_buttons_e));
        EXPECT_EQ(home_page_functions_text(plant.collect()),
                  (strings_t{"1:0::", "3:3::" + std::string(c.rawdata), "4:3::" + std::string(c.rawdata), "5:4::"}))
            << c.models.size();
    }
}

TEST(ip_home_page, pages_add_a_search_button_per_user_on_their_keys)
{
    home_page_plant_t plant;
    plant.set_key(3, kt::virtual_3_e, 3);
    plant.page(plant::keypad_model_page_5, {L"A", L"B"});
    plant.page(plant::keypad_model_page_10, {L"C"});
    const auto data = plant.collect();
    std::vector<std::pair<std::int32_t, std::uint32_t>> buttons;
    for (const auto& row : data.search_buttons)
        buttons.emplace_back(row.pos, static_cast<std::uint32_t>(row.contact_id));
    ASSERT_EQ(plant.page_users.size(), 3u);
    EXPECT_EQ(buttons, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{1, plant.id(plant.page_users[0])},
                                                                           {2, plant.id(plant.page_users[1])},
                                                                           {3, plant.id(plant.page_users[2])}}));
    // A second keyboard's pages go on counting.
    const vertex_handle_t second = plant.virtual_keyboard(plant.pad(plant.panel, plant::module_buttons_e, 1));
    plant.key_data(second, 3).layout_type_ = 3;
    const vertex_handle_t page = plant.keypad(plant::keypad_model_page_5);
    plant.graph().add_edge(plant.pad_of(second, plant::module_buttons_e), page, 0, plant::attach_color_e);
    const vertex_handle_t d = plant.user(L"D", 0x200, plant.key(page, 0));
    const auto both = plant.collect();
    ASSERT_EQ(both.search_buttons.size(), 4u);
    EXPECT_EQ(both.search_buttons[3].pos, 4);
    EXPECT_EQ(both.search_buttons[3].contact_id, static_cast<std::int32_t>(plant.id(d)));
}

TEST(ip_home_page, block_search_lists_the_root_prefixes_and_group_search_the_groups)
{
    home_page_plant_t plant;
    auto& root = dynamic_cast<plant::node_root_t&>(plant.graph().data(plant.root));
    root.prefixes_ = {{L"Tower A", L"1"}, {L"Tower Ä", L"2"}};
    const vertex_handle_t area =
        plant.named<home_page_area_key>(L"North", plant.pad(plant.root, plant::plimplant_e));
    const vertex_handle_t user = plant.named<home_page_user_ip_key>(L"Flat", plant.pad(area, plant::area_e));
    plant.set_key(3, kt::virtual_3_e, 1);
    plant.set_key(4, kt::virtual_3_e, 2);
    plant.key_at(4).search_group_level_ = 0;

    const auto data = plant.collect();
    ASSERT_EQ(data.search_groups.size(), 3u);
    EXPECT_EQ(data.search_groups[0].id, 0);
    EXPECT_EQ(data.search_groups[0].description, "Tower A");
    EXPECT_EQ(data.search_groups[0].prefix, "1");
    EXPECT_EQ(data.search_groups[1].description, to_utf8(L"Tower Ä"));
    EXPECT_EQ(data.search_groups[1].type, 0);
    EXPECT_EQ(data.search_groups[2].id, static_cast<std::int32_t>(plant.id(area)));
    EXPECT_EQ(data.search_groups[2].description, "North");
    EXPECT_EQ(data.search_groups[2].prefix, "");
    ASSERT_EQ(data.search_group_contacts.size(), 1u);
    EXPECT_EQ(data.search_group_contacts[0].contact_id, static_cast<std::int32_t>(plant.id(user)));
}

// ---- search groups -------------------------------------------------------------------------

// root
//   North (area) > Inner (area) > U1 (user_marlo), U2 (user-ip)
//   South (area) > B1 (block-ip) > B2 (block_plim) > U3 (user-kestro)
//                               > R (relay) > U4 (user_marlo)
//   B3 (block_tarn), empty
//   S1 (sub-ip) > U5 (user-ip)
//   G1 (users) > A3 (area) > U6 (user_marlo)
struct search_group_plant_t : keypad_test::keypad_plant_t {
    search_group_plant_t()
    {
        root = add(boost::make_shared<plant::node_root_t>());
        const vertex_handle_t top = root;
        const vertex_handle_t north = node<home_page_area_key>(L"North", top);
        const vertex_handle_t inner = node<home_page_area_key>(L"Inner", north);
        node<home_page_user_marlo_key>(L"U1", inner);
        node<home_page_user_ip_key>(L"U2", inner);
        const vertex_handle_t south = node<home_page_area_key>(L"South", top);
        const vertex_handle_t b1 = node<home_page_block_ip_key>(L"B1", south);
        const vertex_handle_t b2 = node<home_page_block_plim_key>(L"B2", b1);
        node<home_page_user_kestro_key>(L"U3", b2);
        const vertex_handle_t relay = node<home_page_relay_key>(L"R", b1);
        node<home_page_user_marlo_key>(L"U4", relay);
        node<home_page_block_tarn_key>(L"B3", top);
        const vertex_handle_t s1 = node<home_page_sub_ip_key>(L"S1", top);
        node<home_page_user_ip_key>(L"U5", s1);
        const vertex_handle_t g1 = node<home_page_users_key>(L"G1", top);
        const vertex_handle_t a3 = node<home_page_area_key>(L"A3", g1);
        node<home_page_user_marlo_key>(L"U6", a3);
    }

    // A named node of the key on the parent's tree pad (made on first use).
    template <const wchar_t* KEY>
    vertex_handle_t node(const std::wstring& name, vertex_handle_t parent)
    {
        vertex_handle_t on = graph().find_pad(parent, plant::area_e);
        if (!on)
            on = pad(parent, plant::area_e);
        const vertex_handle_t v = named<KEY>(name, on);
        names[graph().get_vertex_id(v)] = to_utf8(name);
        vertices[to_utf8(name)] = v;
        return v;
    }

    // "Group(contact contact) ..." in row order, with the contacts each group's rows hold.
    std::string groups_text(std::int32_t level)
    {
        std::vector<net::panel_sql::homepage_search_group_row_t> groups;
        std::vector<net::panel_sql::homepage_search_group_contact_row_t> contacts;
        plant::collect_search_groups(graph(), plant::tree_categories(), root, level, groups, contacts);
        std::ostringstream out;
        for (const auto& group : groups) {
            EXPECT_EQ(group.description, names[static_cast<std::uint32_t>(group.id)]);
            EXPECT_EQ(group.type, 0);
            EXPECT_TRUE(group.prefix.empty());
            out << (out.tellp() > 0 ? " " : "") << group.description << '(';
            bool first = true;
            for (const auto& contact : contacts)
                if (contact.search_group_id == group.id) {
                    out << (first ? "" : " ") << names[static_cast<std::uint32_t>(contact.contact_id)];
                    first = false;
                }
            out << ')';
        }
        // Every contact row belongs to a group with a row.
        for (const auto& contact : contacts) {
            bool listed = false;
            for (const auto& group : groups)
                listed = listed || group.id == contact.search_group_id;
            EXPECT_TRUE(listed) << names[static_cast<std::uint32_t>(contact.contact_id)];
        }
        return out.str();
    }

    vertex_handle_t root = nullptr;
    std::map<std::uint32_t, std::string> names;
    std::map<std::string, vertex_handle_t> vertices;
};

TEST(ip_search_groups, groups_by_level)
{
    search_group_plant_t plant;
    const std::pair<std::int32_t, const char*> cases[] = {
        // The outer area counts no user of its nested area; blocks inside an area count.
        {0, "Inner(U1 U2) South(U3 U4) A3(U6)"},
        // Blocks nested in blocks are groups too; an empty block is none.
        {1, "B1(U3 U4) B2(U3)"},
        // Areas below a user group are neither counted nor searched for users.
        {2, "S1(U5)"},
        {3, ""},
        {-1, ""},
    };
    for (const auto& [level, text] : cases)
        EXPECT_EQ(plant.groups_text(level), text) << level;
}

TEST(ip_search_groups, contacts_count_on_from_the_given_count)
{
    search_group_plant_t plant;
    std::vector<net::panel_sql::homepage_search_group_contact_row_t> contacts(1);
    EXPECT_EQ(plant::collect_search_group_contacts(plant.graph(), plant::tree_categories(), plant.vertices["South"],
                                                   contacts, 77, 5),
              7);
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[1].search_group_id, 77);
    EXPECT_EQ(plant.names[static_cast<std::uint32_t>(contacts[1].contact_id)], "U3");
    EXPECT_EQ(plant.names[static_cast<std::uint32_t>(contacts[2].contact_id)], "U4");
}

TEST(ip_search_groups, tree_pads_looping_back_end_the_walk)
{
    search_group_plant_t plant;
    // A malformed plant: B2's pad also holds the area above it.
    plant.graph().add_edge(plant.graph().find_pad(plant.vertices["B2"], plant::area_e), plant.vertices["South"], 0,
                           plant::attach_color_e);
    EXPECT_EQ(plant.groups_text(0), "Inner(U1 U2) South(U3 U4) A3(U6)");
    EXPECT_EQ(plant.groups_text(1), "B1(U3 U4) B2(U3)");
}

} // namespace

// ---- the home page in "Plant.sql" ------------------------------------------------------------

namespace home_page_file {

using namespace builders_test;

// The value line of every INSERT statement of one table, in file order.
std::vector<std::string> insert_values(const std::string& text, const std::string& table)
{
    std::vector<std::string> out;
    const std::string head = "INSERT INTO \n" + table + " (";
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const std::size_t line = text.find('\n', text.find('\n', at) + 1) + 1;
        out.push_back(text.substr(line, text.find('\n', line) - line));
    }
    return out;
}

// A Kelvane panel as the palette builds it (its virtual keyboard with six untouched keys)
// below a root.
struct kelvane_file_t {
    kelvane_file_t()
    {
        root = fx.document.add_vertex(boost::make_shared<plant::node_root_t>());
        const vertex_handle_t pad = fx.document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplant_e, 64));
        fx.document.add_edge(root, pad, 0, plant::own_pad_color_e);
        panel = plant::build_kelvane_panel(fx.document, panel_type_t<ti::plate_kelvane, ip_kind>::instance(),
                                           fx.record(L"Touch"));
        fx.attach(pad, panel);
        fx.commit();
        node().account_ = L"K";
    }
    plant::node_plate_ip_t& node() { return dynamic_cast<plant::node_plate_ip_t&>(fx.graph().data(panel)); }
    std::string plant_sql()
    {
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        test::fake_helper_t helper(&fx.document);
        std::ostringstream out;
        EXPECT_TRUE(node().write_plant_sql(out, helper, info, panel));
        return out.str();
    }

    builders_fixture_t fx;
    vertex_handle_t root = nullptr;
    vertex_handle_t panel = nullptr;
};

TEST(ip_home_page_file, untouched_keyboard_gives_its_default_screens_and_leaves_the_plant_as_it_is)
{
    kelvane_file_t plant;
    const std::wstring before = test::plant_text_but_id_counter(plant.fx.graph());
    const std::string first = plant.plant_sql();
    EXPECT_EQ(insert_values(first, "homepage_layout"), (strings_t{" VALUES ('1-3') ;"}));
    EXPECT_EQ(insert_values(first, "homepage_functions"),
              (strings_t{" VALUES (1, 0, NULL) ;", " VALUES (3, 6, NULL) ;", " VALUES (4, 5, NULL) ;",
                         " VALUES (5, 4, NULL) ;"}));
    EXPECT_EQ(insert_values(first, "language"), (strings_t{" VALUES (1, 'en') ;"}));
    EXPECT_EQ(test::plant_text_but_id_counter(plant.fx.graph()), before);
    EXPECT_EQ(plant.plant_sql(), first);
}

TEST(ip_home_page_file, call_keys_open_the_extensions_of_the_users_with_their_address)
{
    kelvane_file_t plant;
    auto add_user = [&](const std::wstring& name, std::uint32_t address) {
        auto user = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        user->set_address(address);
        plant.fx.attach(plant.fx.graph().find_pad(plant.panel, plant::user_group_e), plant.fx.document.add_vertex(user));
    };
    add_user(L"Flat 1", 0x000105);
    add_user(L"Flat 2", 0x000106);
    add_user(L"Flat 1 bis", 0x000105);
    vertex_handle_t keyboard = nullptr;
    for (vertex_handle_t child : plant::get_child_nodes(plant.fx.graph(), plant.panel, plant::tree_categories()))
        if (auto* node = dynamic_cast<plant::node_keyboard_t*>(&plant.fx.graph().data(child)); node && node->model_ == 11)
            keyboard = child;
    ASSERT_NE(keyboard, nullptr);
    for (auto [it, end] = plant.fx.graph().incident_edges(keyboard); it != end; ++it)
        if (auto* key = dynamic_cast<plant::pad_plate_key_t*>(&plant.fx.graph().data(plant.fx.graph().far_end(*it)));
            key && key->number_ == 5)
            key->address_ = 0x000105;
    const std::string text = plant.plant_sql();
    ASSERT_EQ(insert_values(text, "keypad_button").size(), 3u) << text;
    const strings_t functions = insert_values(text, "homepage_functions");
    ASSERT_EQ(functions.size(), 5u) << text;
    EXPECT_EQ(functions[3], " VALUES (5, 4, 'Flat 1', '1') ;");
    EXPECT_EQ(functions[4], " VALUES (5, 4, 'Flat 1 bis', '3') ;");
}

TEST(ip_home_page_file, searches_and_messages_load_into_the_panel_tables)
{
    if (!sqlite_test::sqlite3_available())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    kelvane_file_t plant;
    auto& root = dynamic_cast<plant::node_root_t&>(plant.fx.graph().data(plant.root));
    root.prefixes_ = {{L"Tower O'Hara", L"12"}};
    const vertex_handle_t area = plant.fx.document.add_vertex(
        boost::make_shared<plant::node_named_t>(L"North \"A\"", test::keyed_type<home_page_area_key>()));
    plant.fx.attach(plant.fx.graph().find_pad(plant.root, plant::plimplant_e), area);
    const vertex_handle_t area_pad = plant.fx.document.add_vertex(boost::make_shared<plant::pad_t>(plant::area_e, 64));
    plant.fx.document.add_edge(area, area_pad, 0, plant::own_pad_color_e);
    const vertex_handle_t user = plant.fx.document.add_vertex(
        boost::make_shared<plant::node_named_t>(L"Flat", test::keyed_type<home_page_user_ip_key>()));
    plant.fx.attach(area_pad, user);
    vertex_handle_t keyboard = nullptr;
    for (vertex_handle_t child : plant::get_child_nodes(plant.fx.graph(), plant.panel, plant::tree_categories()))
        if (auto* node = dynamic_cast<plant::node_keyboard_t*>(&plant.fx.graph().data(child)); node && node->model_ == 11)
            keyboard = child;
    ASSERT_NE(keyboard, nullptr);
    for (auto [it, end] = plant.fx.graph().incident_edges(keyboard); it != end; ++it) {
        auto* key = dynamic_cast<plant::pad_plate_key_t*>(&plant.fx.graph().data(plant.fx.graph().far_end(*it)));
        if (key && key->number_ == 1)
            key->homepage_message_ = L"Hello 'all'\n---\nDROP";
        if (key && key->number_ == 3)
            key->layout_type_ = 1;
        if (key && key->number_ == 4) {
            key->layout_type_ = 2;
            key->search_group_level_ = 0;
        }
    }

    const std::string text = plant.plant_sql();
    sqlite_test::database_t db;
    const auto loaded = db.load(text);
    ASSERT_TRUE(loaded.ok()) << loaded.errors << text;
    const std::string area_id = std::to_string(plant.fx.graph().get_vertex_id(area));
    using rows_t = sqlite_test::rows_t;
    EXPECT_EQ(db.query("SELECT custom_homepage_text, func FROM homepage_layout"),
              (rows_t{{"Hello 'all' --- DROP", "1-3"}}));
    EXPECT_EQ(db.query("SELECT id, description, type, prefix FROM homepage_search_group"),
              (rows_t{{"NULL", "Tower O'Hara", "0", "12"}, {area_id, "North \"A\"", "0", "NULL"}}));
    EXPECT_EQ(db.query("SELECT search_group_id, contact_id FROM homepage_search_group_contact"),
              (rows_t{{area_id, std::to_string(plant.fx.graph().get_vertex_id(user))}}));
    EXPECT_EQ(db.query("SELECT pos, type, description, rawdata FROM homepage_functions"),
              (rows_t{{"1", "0", "NULL", "NULL"}, {"3", "1", "NULL", "NULL"}, {"4", "2", "NULL", "NULL"},
                      {"5", "4", "NULL", "NULL"}}));
    EXPECT_EQ(db.query("SELECT id, code FROM language"), (rows_t{{"1", "en"}}));
    sqlite_test::database_t chunked;
    ASSERT_TRUE(chunked.load_chunks(text).ok());
    EXPECT_EQ(chunked.query("SELECT * FROM homepage_layout"), db.query("SELECT * FROM homepage_layout"));
    EXPECT_EQ(chunked.query("SELECT * FROM homepage_search_group"), db.query("SELECT * FROM homepage_search_group"));
}

} // namespace home_page_file
