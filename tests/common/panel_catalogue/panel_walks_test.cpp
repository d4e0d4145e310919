// The walks the panel programming and the IP-panel files share: language codes, the cells
// and key pads of a panel's keypads, the call server above a vertex, the master IP panel,
// cameras and the dusk input.
#include "panel_catalogue/panel_walks.hpp"

#include "aspects/modules.hpp"
#include "common/core/doc_fixture.hpp"
#include "devtypes/aspect_base.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/ip_panels.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panel_walks_test {

using plant::vertex_handle_t;

doc::device_type_info_t* walks_type(const wchar_t* key)
{
    static std::vector<std::unique_ptr<test::test_type_t>> types;
    types.push_back(std::make_unique<test::test_type_t>(key, 0));
    return types.back().get();
}

// ---- languages ------------------------------------------------------------------------------

TEST(panel_walks_languages, file_codes_of_windows_identifiers)
{
    const std::pair<std::int32_t, const wchar_t*> cases[] = {
        {6, L"da"},  {7, L"de"},  {9, L"en"},  {10, L"es"}, {11, L"fi"}, {12, L"fr"}, {16, L"it"}, {19, L"du"},
        {20, L"no"}, {21, L"pl"}, {22, L"pt"}, {25, L"ru"}, {29, L"sv"}, {36, L"sl"}, {8, L""},   {13, L""},
        {40, L""},   {0, L""},    {255, L""},  {-1, L""},
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(plant::language_code(id), code) << id;
}

TEST(panel_walks_languages, identifiers_and_display_names_of_stored_names)
{
    const struct {
        const wchar_t* name;
        std::int32_t id;
        const wchar_t* display;
    } cases[] = {
        {L"en", 9, L"English"},      {L"it", 16, L"Italian"},   {L"IT_it", 16, L"Italian"},
        {L"en-GB", 9, L"English"},   {L"nl", 19, L"Dutch"},     {L"sl", 36, L"Slovenian"},
        {L"de.UTF-8", 7, L"German"}, {L"English", 9, L"English"}, {L"", 255, L"Unknown"},
        {L"xx", 255, L"Unknown"},    {L"e", 255, L"Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plant::windows_language_id(c.name), c.id) << std::wstring(c.name).size();
        EXPECT_EQ(plant::language_display_name(c.name), c.display);
    }
}

// ---- keypads of a panel ---------------------------------------------------------------------

// A panel with keypads of model 8 (one row of two single keys), each key calling a user whose
// address is the keypad's base plus the key number.
struct keypad_plant_t {
    keypad_plant_t() : b(document)
    {
        panel = b.plant.add_vertex(boost::make_shared<plant::node_plate_plim_t>(L"Panel", walks_type(L"plate_plim_a"), L""));
    }

    // A keypad hung on the owner's pad of the category (made on first use).
    vertex_handle_t keypad(vertex_handle_t owner, plant::category_t category, std::uint32_t base)
    {
        const vertex_handle_t k =
            b.plant.add_vertex(boost::make_shared<plant::node_keyboard_t>(L"Keypad", walks_type(L"keyboard"), 8));
        for (std::uint32_t number = 0; number < 2; ++number) {
            auto key = boost::make_shared<plant::pad_plate_key_t>(number, plant::pad_plate_key_t::type_e(0), 1);
            const vertex_handle_t kv = b.plant.add_vertex(key);
            b.plant.add_edge(k, kv, 0, plant::own_pad_color_e);
            keys.push_back(key.get());
            auto user = boost::make_shared<plant::node_user_marlo_t>(L"User", walks_type(L"user_marlo"));
            user->address_ = base + number;
            b.attach(b.plant.add_vertex(user), kv);
        }
        vertex_handle_t& pad = pads[{owner, category}];
        if (!pad)
            pad = b.pad(owner, category);
        b.attach(k, pad);
        return k;
    }

    std::vector<std::uint32_t> cells()
    {
        std::vector<std::uint32_t> out;
        plant::collect_button_cell_addresses(b.plant, panel, out);
        return out;
    }

    test::test_document_t document;
    test::doc_builder_t b;
    vertex_handle_t panel = nullptr;
    std::map<std::pair<vertex_handle_t, plant::category_t>, vertex_handle_t> pads;
    std::vector<plant::pad_plate_key_t*> keys; // in creation order
};

TEST(panel_walks_keypads, a_first_keypad_at_the_glm8_pad_starts_at_position_four)
{
    keypad_plant_t p;
    p.keypad(p.panel, plant::module_glm8_e, 0x500);
    p.keypad(p.panel, plant::module_hrn2_e, 0x600);
    EXPECT_EQ(p.cells(), (std::vector<std::uint32_t>{0, 0, 0, 0, 0x500, 0x501, 0x600, 0x601}));
}

TEST(panel_walks_keypads, no_zero_cells_after_earlier_keypads)
{
    for (plant::category_t first : {plant::module_buttons_e, plant::module_glm4_e}) {
        keypad_plant_t p;
        p.keypad(p.panel, plant::module_glm8_e, 0x500);
        p.keypad(p.panel, first, 0x100);
        EXPECT_EQ(p.cells(), (std::vector<std::uint32_t>{0x100, 0x101, 0x500, 0x501})) << first;
    }
}

TEST(panel_walks_keypads, chained_keypads_depth_first_by_category)
{
    keypad_plant_t p;
    const vertex_handle_t k1 = p.keypad(p.panel, plant::module_buttons_e, 0x100);
    p.keypad(p.panel, plant::module_ch_e, 0x900);
    p.keypad(k1, plant::module_buttons_e, 0x200);      // chained below the first
    p.keypad(p.panel, plant::module_buttons_e, 0x300); // second on the panel's own pad
    p.keypad(k1, plant::module_glm4_e, 0x400);         // another category: not followed from k1
    EXPECT_EQ(p.cells(), (std::vector<std::uint32_t>{0x100, 0x101, 0x200, 0x201, 0x300, 0x301, 0x900, 0x901}));

    std::vector<plant::pad_plate_key_t*> pads;
    plant::collect_linked_key_pads(p.b.plant, p.panel, pads);
    const std::vector<plant::pad_plate_key_t*> expected = {p.keys[0], p.keys[1], p.keys[4], p.keys[5],
                                                           p.keys[6], p.keys[7], p.keys[2], p.keys[3]};
    EXPECT_EQ(pads, expected);
}

TEST(panel_walks_keypads, key_pads_take_no_zero_entries_and_a_panel_without_keypads_gives_nothing)
{
    keypad_plant_t p;
    EXPECT_TRUE(p.cells().empty());
    p.keypad(p.panel, plant::module_glm8_e, 0x500);
    std::vector<plant::pad_plate_key_t*> pads;
    plant::collect_linked_key_pads(p.b.plant, p.panel, pads);
    EXPECT_EQ(pads, (std::vector<plant::pad_plate_key_t*>{p.keys[0], p.keys[1]}));
}

TEST(panel_walks_keypads, the_gsm_panel_reads_the_same_cells_through_its_hook)
{
    plant::install_panel_walks();
    keypad_plant_t p;
    p.keypad(p.panel, plant::module_glm8_e, 0x500);
    std::vector<std::uint32_t> entries;
    ASSERT_TRUE(plant::panel_services().collect_linked_io_nodes);
    plant::panel_services().collect_linked_io_nodes(p.b.plant, p.panel, entries);
    EXPECT_EQ(entries, p.cells());
}

// ---- plant lookups --------------------------------------------------------------------------

// A chain root -> server -> block -> panel, each below the one before through a tree pad.
struct lookup_plant_t {
    lookup_plant_t() : b(document)
    {
        root = b.node(L"Root", walks_type(L"devroot"));
        server = b.node(L"Server", walks_type(L"server_sip"));
        block = b.node(L"Block", walks_type(L"block_plim"));
        panel = b.plant.add_vertex(boost::make_shared<plant::node_plate_ip_t>(L"Gate", walks_type(L"plate_ip_a"), L""));
        b.attach(server, b.pad(root, plant::block_ip_e));
        b.attach(block, b.pad(server, plant::block_ip_e));
        b.attach(panel, b.pad(block, plant::block_ip_e));
    }
    ~lookup_plant_t() { plant::catalogue_services().is_call_server = nullptr; }

    test::test_document_t document;
    test::doc_builder_t b;
    vertex_handle_t root, server, block, panel;
};

TEST(panel_walks_lookups, the_call_server_above_through_the_hook)
{
    lookup_plant_t p;
    EXPECT_EQ(plant::find_server_vertex_above(p.b.plant, p.panel), nullptr) << "no hook: no node is a server";

    plant::catalogue_services().is_call_server = [](const plant::node_t& node) {
        return node.get_name() == L"Server";
    };
    EXPECT_EQ(plant::find_server_vertex_above(p.b.plant, p.panel), p.server);
    EXPECT_EQ(plant::find_server_vertex_above(p.b.plant, p.server), p.server) << "the vertex itself";
    EXPECT_EQ(plant::find_server_vertex_above(p.b.plant, p.root), nullptr);
    EXPECT_EQ(plant::find_server_above(p.b.plant, p.panel), &p.b.plant.data(p.server));
    EXPECT_EQ(plant::find_server_above(p.b.plant, p.root), nullptr);
}

TEST(panel_walks_lookups, the_master_as_its_ip_part)
{
    lookup_plant_t p;
    EXPECT_EQ(plant::find_master_ip_aspect(p.b.plant), nullptr);
    auto& gate = dynamic_cast<plant::node_plate_ip_t&>(p.b.plant.data(p.panel));
    gate.master_ = 1;
    gate.ip_ = L"10.0.0.1";
    auto loose = boost::make_shared<plant::node_plate_ip_t>(L"Loose", walks_type(L"plate_ip_a"), L"");
    loose->master_ = 1;
    loose->ip_ = L"10.0.0.2";
    p.b.plant.add_vertex(loose); // later in vertex order, but linked to nothing
    plant::aspect_ip_t* master = plant::find_master_ip_aspect(p.b.plant);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->get_ip_address(), "10.0.0.1");
}

TEST(panel_walks_lookups, cameras_and_attachments)
{
    lookup_plant_t p;
    EXPECT_FALSE(plant::has_plate_camera(p.b.plant, p.panel));
    const vertex_handle_t cameras = p.b.pad(p.panel, plant::plimplate_camera_e);
    EXPECT_FALSE(plant::has_plate_camera(p.b.plant, p.panel)) << "an empty camera pad";
    p.b.attach(p.b.node(L"Camera", walks_type(L"camera")), cameras);
    EXPECT_TRUE(plant::has_plate_camera(p.b.plant, p.panel));
    EXPECT_FALSE(plant::has_plate_camera(p.b.plant, p.block)) << "only the vertex's own pads";

    EXPECT_TRUE(plant::is_attached_at_category(p.b.plant, p.panel, plant::block_ip_e));
    EXPECT_FALSE(plant::is_attached_at_category(p.b.plant, p.panel, plant::plimplate_camera_e));
    EXPECT_FALSE(plant::is_attached_at_category(p.b.plant, p.root, plant::block_ip_e));
}

TEST(panel_walks_lookups, tarn_av_by_type_key)
{
    plant::node_plate_tarn_t av(L"A", walks_type(L"plate_tarn_av"), L"");
    plant::node_plate_tarn_t a(L"B", walks_type(L"plate_tarn_a"), L"");
    EXPECT_TRUE(plant::is_tarn_av(av));
    EXPECT_FALSE(plant::is_tarn_av(a));
}

TEST(panel_walks_lookups, the_dusk_input_of_a_panel)
{
    test::test_document_t document;
    test::doc_builder_t b(document);
    const vertex_handle_t panel =
        b.plant.add_vertex(boost::make_shared<plant::node_plate_plim_t>(L"Panel", walks_type(L"plate_plim_a"), L""));
    auto input = [&](std::uint32_t number) {
        auto node = boost::make_shared<plant::node_input_t>(L"1", walks_type(L"input"));
        node->input_ = number;
        return b.plant.add_vertex(node);
    };
    using result_t = std::pair<std::uint32_t, std::uint8_t>;
    EXPECT_EQ(plant::get_linked_input_number(b.plant, panel), result_t(0, 0)) << "no pad";
    const vertex_handle_t pad = b.pad(panel, plant::plimevent_target_e);
    EXPECT_EQ(plant::get_linked_input_number(b.plant, panel), result_t(0, 0)) << "nothing linked";
    b.attach(input(7), pad);
    b.attach(input(9), pad);
    EXPECT_EQ(plant::get_linked_input_number(b.plant, panel), result_t(7, 1)) << "the first one";

    test::test_document_t other;
    test::doc_builder_t o(other);
    const vertex_handle_t plain =
        o.plant.add_vertex(boost::make_shared<plant::node_plate_plim_t>(L"Panel", walks_type(L"plate_plim_a"), L""));
    const vertex_handle_t other_pad = o.pad(plain, plant::plimevent_target_e);
    o.attach(o.node(L"Not an input", walks_type(L"x")), other_pad);
    auto side = boost::make_shared<plant::node_input_t>(L"2", walks_type(L"input"));
    side->input_ = 4;
    o.attach(o.plant.add_vertex(side), other_pad, plant::side_link_color_e);
    EXPECT_EQ(plant::get_linked_input_number(o.plant, plain), result_t(0, 0)) << "the first linked node is no input";

    test::test_document_t third;
    test::doc_builder_t t(third);
    const vertex_handle_t panel3 =
        t.plant.add_vertex(boost::make_shared<plant::node_plate_plim_t>(L"Panel", walks_type(L"plate_plim_a"), L""));
    auto inactive = boost::make_shared<plant::node_input_t>(L"3", walks_type(L"input"));
    inactive->input_ = 5;
    t.attach(t.plant.add_vertex(inactive), t.pad(panel3, plant::plimevent_target_e), plant::side_link_color_e);
    EXPECT_EQ(plant::get_linked_input_number(t.plant, panel3), result_t(5, 0)) << "an inactive link";
}

} // namespace panel_walks_test
