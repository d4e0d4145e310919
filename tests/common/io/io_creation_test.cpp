// create_node of the I/O types: the trees of the modules, the relays' event pads and the
// process-wide levels, the panel outputs, the inputs, the relay events by code; and the drops.
#include <gtest/gtest.h>

#include <string>

#include "base/text.hpp"
#include "devtypes/io_nodes.hpp"
#include "io/io_types.hpp"
#include "io_types_fixture.hpp"

namespace {

using namespace io_test;

// Each line of the expected dumps is translated the way the program names the nodes.
std::wstring tr(const wchar_t* text) { return translate(text); }

TEST(io_creation, jw16e_module_tree)
{
    fixture_t fx;
    // The module sets the relays' level itself, whatever the last creator left.
    type(L"relay").set_level(3);
    const vertex_handle_t module = fx.create(L"module-ojw16e", L"Reader");
    auto& node = dynamic_cast<plant::node_module_jw16e_t&>(fx.graph().data(module));
    EXPECT_EQ(node.name_, L"Reader");
    EXPECT_EQ(node.get_address(), 0u);
    EXPECT_EQ(node.identifier_, L"");
    EXPECT_EQ(node.aux_, 0u);
    EXPECT_TRUE(node.attach_categories().test(plant::access_ctrl_jw16e_e));
    const std::wstring relay = tr(L"Relay") + L" ";
    const std::wstring input = tr(L"Input") + L" ";
    EXPECT_EQ(fx.dump(module), L"26/1 #0\n"
                               L"- gresk3outputs '" + tr(L"Outputs") + L"'\n"
                               L"  26/1 #0\n"
                               L"  - relay '" + relay + L"1'\n"
                               L"    27/10\n"
                               L"  26/1 #1\n"
                               L"  - relay '" + relay + L"2'\n"
                               L"    27/10\n"
                               L"26/1 #1\n"
                               L"- gresk3inputs '" + tr(L"Inputs") + L"'\n"
                               L"  26/1 #0\n"
                               L"  - digitalinput '" + input + tr(L"Brown") + L"'\n"
                               L"  26/1 #1\n"
                               L"  - digitalinput '" + input + tr(L"Orange") + L"'\n"
                               L"  26/1 #2\n"
                               L"  - digitalinput '" + input + tr(L"Yellow") + L"'\n"
                               L"59/1\n"
                               L"24/64\n");
    EXPECT_EQ(type(L"relay").get_level(), doc::jw16e_relay_level);
}

TEST(io_creation, tsn08_module_with_no_and_with_two_cameras)
{
    fixture_t fx;
    const vertex_handle_t bare = fx.create(L"module-tsn08", L"TSN", 0, L"00AB12");
    auto& node = dynamic_cast<plant::node_module_tsn08_t&>(fx.graph().data(bare));
    EXPECT_EQ(node.get_identifier(), L"00AB12");
    for (plant::category_t c : {plant::plimaccessories_e, plant::address_alloc_e, plant::inclusion_e})
        EXPECT_TRUE(node.attach_categories().test(c));
    EXPECT_EQ(fx.dump(bare), L"58/4\n");

    const std::wstring camera = type(L"camera").get_display_name();
    const vertex_handle_t with_cameras = fx.create(L"module-tsn08", L"TSN", 2);
    EXPECT_EQ(fx.attached(fx.graph().find_pad(with_cameras, plant::access_ctrl_jw16e_e)),
              (std::vector<std::wstring>{L"camera '" + camera + L" 1'", L"camera '" + camera + L" 2'"}));
    // No capacity check: five cameras on a pad of four.
    const vertex_handle_t crowded = fx.create(L"module-tsn08", L"TSN", 5);
    EXPECT_EQ(fx.attached(fx.graph().find_pad(crowded, plant::access_ctrl_jw16e_e)).size(), 5u);
}

TEST(io_creation, gresk3_module_continues_from_the_relay_count_and_joins_each_pair_by_an_input_event)
{
    fixture_t fx;
    fx.create(L"relay", L"1");
    fx.create(L"relay", L"2");
    fx.create(L"relay_doorstatus", L"Other");  // not a "relay": not counted
    const vertex_handle_t module = fx.create(L"plimgresk3", L"Gresk", 0, L"0A0B0C");
    auto& node = dynamic_cast<plant::node_gresk3plim_t&>(fx.graph().data(module));
    EXPECT_EQ(node.get_identifier(), L"0A0B0C");
    for (plant::category_t c : {plant::plimaccessories_e, plant::address_alloc_e, plant::inclusion_e})
        EXPECT_TRUE(node.attach_categories().test(c));
    std::wstring expected = L"26/1 #0\n- gresk3outputs '" + tr(L"Outputs") + L"'\n";
    for (int i = 0; i < 3; ++i)
        expected += L"  26/1 #" + std::to_wstring(i) + L"\n  - relay '" + tr(L"Relay") + L" " + std::to_wstring(3 + i) +
                    L"'\n    27/25\n    - relayevent '" + tr(L"Input event") + L"'\n      28/1\n      - digitalinput '" +
                    tr(L"Input") + L" " + std::to_wstring(3 + i) + L"'\n";
    expected += L"26/1 #1\n- gresk3inputs '" + tr(L"Inputs") + L"'\n";
    for (int i = 0; i < 3; ++i)
        expected += L"  26/1 #" + std::to_wstring(i) + L"\n  - digitalinput '" + tr(L"Input") + L" " +
                    std::to_wstring(3 + i) + L"'\n";
    EXPECT_EQ(fx.dump(module), expected);
    // Every event is an input event of code 34.
    plant::for_each_vertex(fx.graph(), [&](vertex_handle_t v) {
        if (auto* event = dynamic_cast<const plant::node_relay_event_t*>(&fx.graph().data(v))) {
            EXPECT_NE(dynamic_cast<const plant::node_relay_event_input_t*>(event), nullptr);
            EXPECT_EQ(event->type_, 34u);
        }
    });
}

TEST(io_creation, relay_event_pad_follows_the_level_10_while_unset_and_25_after_a_gresk3)
{
    fixture_t fx;
    doc::device_type_info_t& relay = type(L"relay");
    const int saved = relay.get_level();
    relay.set_level(-1);
    EXPECT_EQ(fx.dump(fx.create(L"relay", L"A")), L"27/10\n");
    relay.set_level(7);
    EXPECT_EQ(fx.dump(fx.create(L"relay", L"B")), L"27/7\n");
    fx.create(L"plimgresk3", L"Gresk");
    EXPECT_EQ(fx.dump(fx.create(L"relay", L"C")), L"27/25\n");
    // The other relay types keep their own level.
    type(L"relay_opendoor").set_level(-1);
    EXPECT_EQ(fx.dump(fx.create(L"relay_opendoor", L"D")), L"27/10\n");
    relay.set_level(saved);
}

TEST(io_creation, panel_outputs_gresk2_relay_and_inputs)
{
    fixture_t fx;
    struct output_case_t {
        const wchar_t* key;
        int value;
        const wchar_t* pads;
    } outputs[] = {
        {L"plate-mod-relay", 17, L"27/50\n"}, {L"plate_mod_ioa", 17, L"27/50\n"}, {L"plate-mod-io", 18, L"27/1\n"},
        {L"plate_mod_io2", 19, L"27/1\n"},    {L"plate-mod-door", 0, L""},        {L"plate_mod_io3", 5, L""},
    };
    for (const output_case_t& c : outputs) {
        SCOPED_TRACE(to_utf8(c.key) + " " + std::to_string(c.value));
        const vertex_handle_t v = fx.create(c.key, L"Out", c.value);
        auto& node = dynamic_cast<plant::node_relay2_t&>(fx.graph().data(v));
        EXPECT_EQ(node.number_, static_cast<std::uint32_t>(c.value));
        EXPECT_EQ(node.time_, 1u);
        EXPECT_EQ(node.name_, L"Out");
        EXPECT_EQ(fx.dump(v), c.pads);
    }
    const vertex_handle_t gresk2 = fx.create(L"gresk2relay", L"G2");
    auto& relay2 = dynamic_cast<plant::node_relay2_t&>(fx.graph().data(gresk2));
    EXPECT_EQ(relay2.number_, 0u);
    EXPECT_EQ(relay2.time_, 1u);
    EXPECT_EQ(fx.dump(gresk2), L"27/10\n41/1\n");

    const vertex_handle_t code = fx.create(L"codeinput", L"Door");
    auto& code_node = dynamic_cast<plant::node_input_code_t&>(fx.graph().data(code));
    EXPECT_EQ(typeid(code_node), typeid(plant::node_input_code_t));
    EXPECT_EQ(code_node.name_, tr(L"Input") + L" Door");
    EXPECT_EQ(code_node.code_, L"");
    EXPECT_TRUE(code_node.attach_categories().test(plant::code_input_e));
    EXPECT_FALSE(code_node.attach_categories().test(plant::rfid_input_e));

    const vertex_handle_t badge = fx.create(L"rfid-input", L"Badge 1");
    auto& badge_node = dynamic_cast<plant::node_input_rfid_t&>(fx.graph().data(badge));
    EXPECT_EQ(badge_node.name_, L"Badge 1");
    EXPECT_EQ(badge_node.code_, L"");
    EXPECT_TRUE(badge_node.attach_categories().test(plant::rfid_input_e));
    EXPECT_FALSE(badge_node.attach_categories().test(plant::code_input_e));

    const vertex_handle_t digital = fx.create(L"digitalinput", L"Hall");
    EXPECT_EQ(typeid(fx.graph().data(digital)), typeid(plant::node_input_t));
    EXPECT_EQ(fx.name(digital), tr(L"Input") + L" Hall");
    const vertex_handle_t group = fx.create(L"gresk3inputs", L"Group");
    EXPECT_EQ(typeid(fx.graph().data(group)), typeid(plant::node_named_t));
}

TEST(io_creation, relay_events_take_their_class_from_the_code)
{
    fixture_t fx;
    struct event_case_t {
        int code;
        const std::type_info* cls;  // null: nothing is created
    } cases[] = {
        {32, &typeid(plant::node_relay_event_door_t)},     {33, &typeid(plant::node_relay_event_door_t)},
        {35, &typeid(plant::node_relay_event_door_t)},     {36, &typeid(plant::node_relay_event_door_t)},
        {34, &typeid(plant::node_relay_event_input_t)},    {1, &typeid(plant::node_relay_event_aux_t)},
        {15, &typeid(plant::node_relay_event_aux_t)},      {48, &typeid(plant::node_relay_event_aux_t)},
        {81, &typeid(plant::node_relay_event_aux_t)},      {96, &typeid(plant::node_relay_event_aux_t)},
        {17, &typeid(plant::node_relay_event_intercom_t)}, {26, &typeid(plant::node_relay_event_intercom_t)},
        {0, nullptr},  {16, nullptr}, {27, nullptr},       {31, nullptr},
        {37, nullptr}, {47, nullptr}, {97, nullptr},       {-1, nullptr},
    };
    for (const wchar_t* key : {L"relayevent", L"gsm_relayevent"})
        for (const event_case_t& c : cases) {
            SCOPED_TRACE(to_utf8(key) + " " + std::to_string(c.code));
            const std::size_t vertices = fx.graph().num_vertices();
            const vertex_handle_t v = fx.create(key, L"Event", c.code);
            if (!c.cls) {
                EXPECT_EQ(v, nullptr);
                EXPECT_EQ(fx.graph().num_vertices(), vertices);
                continue;
            }
            ASSERT_NE(v, nullptr);
            auto& event = dynamic_cast<plant::node_relay_event_t&>(fx.graph().data(v));
            EXPECT_EQ(typeid(event), *c.cls);
            EXPECT_EQ(event.type_, static_cast<std::uint32_t>(c.code));
            EXPECT_EQ(event.name_, L"Event");
            EXPECT_EQ(event.get_device_type_info(), &type(key));
            EXPECT_TRUE(event.attach_categories().test(plant::plimevent_e));
            EXPECT_EQ(fx.dump(v), L"28/1\n");
        }
}

TEST(io_creation, drops_are_taken_exactly_by_owners_of_a_pad_of_the_category_with_room)
{
    fixture_t fx;
    const vertex_handle_t root = fx.branch(L"devroot", L"Root");
    const vertex_handle_t tsn08 = fx.create(L"module-tsn08", L"TSN");
    fx.attach(tsn08, fx.below(root));
    EXPECT_EQ(fx.accepts(L"module-ojw16e", tsn08), plant::access_ctrl_jw16e_e);
    EXPECT_EQ(fx.accepts(L"module-ojw16e", root), 0);
    EXPECT_EQ(fx.accepts(L"codeinput", tsn08), 0);
    const vertex_handle_t pad58 = fx.graph().find_pad(tsn08, plant::access_ctrl_jw16e_e);
    for (int i = 0; i < 4; ++i)
        fx.attach(fx.node(L"module-ojw16e", L"J" + std::to_wstring(i)), pad58);
    EXPECT_EQ(fx.accepts(L"module-ojw16e", tsn08), 0);

    // A Gresk/2 relay takes one code input and ten relay events.
    const vertex_handle_t gresk2 = fx.create(L"gresk2relay", L"G2");
    EXPECT_EQ(fx.accepts(L"codeinput", gresk2), plant::code_input_e);
    fx.attach(fx.create(L"codeinput", L"C"), fx.graph().find_pad(gresk2, plant::code_input_e));
    EXPECT_EQ(fx.accepts(L"codeinput", gresk2), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fx.accepts(L"relayevent", gresk2), plant::plimevent_e);
        EXPECT_EQ(fx.accepts(L"gsm_relayevent", gresk2), plant::plimevent_e);
        fx.attach(fx.create(L"relayevent", L"E", 34), fx.graph().find_pad(gresk2, plant::plimevent_e));
    }
    EXPECT_EQ(fx.accepts(L"relayevent", gresk2), 0);
    // Types without a drop category give no handler.
    for (const wchar_t* key : {L"relay", L"digitalinput", L"gresk3inputs", L"gresk3outputs", L"plate-mod-door",
                               L"plate-mod-relay", L"plate-mod-io", L"plate_mod_io2", L"plate_mod_io3", L"plate_mod_ioa"})
        EXPECT_EQ(fx.accepts(key, gresk2), -1) << to_utf8(key);
}

} // namespace

namespace {

using namespace io_test;

// Each module dropped through its handler is one undo step, and undo gives the plant back
// as it was; redo makes the same tree again.
TEST(io_creation, a_dropped_module_is_one_undo_step)
{
    fixture_t fx;
    const vertex_handle_t root = fx.branch(L"devroot", L"Root");
    const vertex_handle_t block = fx.node(L"block_plim", L"Block", fx.below(root));
    fx.pad(block, plant::plimaccessories_e, 64);
    for (const wchar_t* key : {L"plimgresk3", L"module-tsn08"}) {
        SCOPED_TRACE(to_utf8(key));
        const std::size_t vertices = fx.graph().num_vertices();
        const std::size_t edges = fx.graph().num_edges();
        const std::size_t steps = fx.document.get_undo_list().size();
        std::unique_ptr<doc::dragndrop_handler_t> handler(type(key).make_dragndrop_handler(fx.document));
        doc::build_wizard_t plain;
        handler->build_plain(plain, fx.document, block);
        fx.document.end_transaction(fx.document, true, false);
        const std::wstring built = fx.dump(block);
        EXPECT_NE(built.find(std::wstring(L"- ") + key), std::wstring::npos);
        EXPECT_EQ(fx.document.get_undo_list().size(), steps + 1);
        fx.document.undo(fx.document);
        EXPECT_EQ(fx.graph().num_vertices(), vertices);
        EXPECT_EQ(fx.graph().num_edges(), edges);
        fx.document.redo(fx.document);
        EXPECT_EQ(fx.dump(block), built);
    }
}

} // namespace
