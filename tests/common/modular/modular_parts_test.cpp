// The built-in parts of every modular type as create_node makes them (the owned pads in
// order with what hangs on them), the CAN modules' numbering, the key modules by model and
// the queries over the parts.
#include <gtest/gtest.h>

#include <string>

#include "modular/modular_panels.hpp"
#include "base/text.hpp"
#include "devtypes/io_nodes.hpp"
#include "modular/modular_parts.hpp"
#include "modular_fixture.hpp"

namespace {

using namespace modular_test;

const std::wstring standard_parts = L"16/64\n21/12\n24/64\n63/1\n64/1\n65/1\n66/1\n62/1\n17/1\n"
                                    L"- plate-mod-ch0 'Built-in keys'\n  18/1 key 0 type 10\n  18/1 key 1 type 10\n";
const std::wstring aux_output = L"57/32\n- plate-mod-relay 'Aux'\n  27/50\n";
const std::wstring pavro_parts = L"16/64\n21/12\n24/64\n17/1\n- keyboard 'Module'\n  18/1 key 0 type 1\n"
                                 L"  18/1 key 1 type 3\n  18/1 key 2 type 1\n  18/1 key 3 type 3\n" +
                                 aux_output;
const std::wstring zefra_relay = L"26/1 #1\n- relay 'Relay Aux'\n  27/50\n";

struct parts_case_t {
    const wchar_t* key;
    std::wstring parts;
    std::vector<plant::category_t> hangs_by;
};

TEST(modular_parts, each_type_creates_its_pads_and_built_in_parts_in_order)
{
    const parts_case_t cases[] = {
        {L"plate-modra-a", standard_parts + aux_output, {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e}},
        {L"plate-modra-av", standard_parts + aux_output, {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e}},
        {L"plate-pavroa", pavro_parts, {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e}},
        {L"plate-pavrov", pavro_parts, {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e}},
        {L"plate-pavrov-plus", pavro_parts + L"67/16\n", {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e}},
        {L"plate-modra-lite",
         L"16/64\n21/12\n62/1\n17/1\n- plate-mod-ch0 'Built-in keys'\n  18/1 key 0 type 10\n  18/1 key 1 type 10\n57/32\n",
         {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e}},
        {L"plate-modzefra-a",
         L"28/1\n59/2\n29/1\n" + standard_parts + zefra_relay,
         {plant::plimplate_e, plant::address_alloc_e, plant::osselchild_e, plant::inclusion_e, plant::user_visible_e}},
        {L"plate-modzefra-av",
         L"28/1\n59/2\n" + standard_parts + zefra_relay,
         {plant::plimplate_e, plant::address_alloc_e, plant::osselchild_e, plant::inclusion_e, plant::user_visible_e,
          plant::video_in_e}},
        {L"plate-mod-dy", L"68/1\n", {plant::module_dy_e}},
        {L"plate-mod-kb", L"41/16\n", {plant::module_kb_e}},
        {L"plate-mod-bf", L"", {plant::module_bf_e}},
        {L"plate-mod-na", L"", {plant::plimaccessories_e}},
        {L"plate-mod-rfid", L"67/16\n", {plant::module_rf_e}},
    };
    for (const parts_case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        plant_builder_t fx;
        const vertex_handle_t v = fx.create(c.key, L"New");
        ASSERT_TRUE(v);
        EXPECT_EQ(dump_owned(fx.graph(), v), c.parts);
        plant::category_mask_t mask;
        for (plant::category_t category : c.hangs_by)
            mask.set(category);
        EXPECT_EQ(fx.graph().data(v).attach_categories(), mask);
        // Nothing links the new node to a parent.
        EXPECT_EQ(plant::find_parent_node(fx.graph(), v, plant::tree_categories()), nullptr);
    }
}

TEST(modular_parts, the_built_in_relays_carry_their_function_and_level)
{
    plant_builder_t fx;
    const vertex_handle_t panel = fx.create(L"plate-modra-a", L"P");
    const vertex_handle_t output = plant::find_child_node(fx.graph(), panel, plant::category_mask_t(plant::relay_gresk2_e));
    ASSERT_TRUE(output);
    const auto& relay = dynamic_cast<const plant::node_relay2_t&>(fx.graph().data(output));
    EXPECT_EQ(relay.number_, 17u);
    EXPECT_EQ(relay.get_name(), translate(L"Aux"));
    EXPECT_EQ(doc::registered_device_type(L"plate-mod-relay").get_level(), plant::modular_relay_level);
    const auto& panel_node = dynamic_cast<const plant::node_modular_tarn_t&>(fx.graph().data(panel));
    EXPECT_EQ(panel_node.osd_enabled_, -1) << "the audio-only panel has no display";
}

TEST(modular_parts, can_modules_number_their_relays_and_inputs_on_from_the_plant)
{
    plant_builder_t fx;
    const vertex_handle_t first = fx.create(L"plate-na-can", L"CAN");
    const std::wstring module_parts = L"59/2\n26/1 #0\n- gresk3outputs 'Outputs'\n"
                                      L"  26/1 #0\n  - relay 'Relay 1'\n    27/50\n    - relayevent 'Input event'\n"
                                      L"      28/1\n      - digitalinput 'Input 1'\n"
                                      L"  26/1 #1\n  - relay 'Relay 2'\n    27/50\n    - relayevent 'Input event'\n"
                                      L"      28/1\n      - digitalinput 'Input 2'\n"
                                      L"26/1 #5\n- gresk3inputs 'Inputs'\n  26/1 #0\n  - digitalinput 'Input 1'\n"
                                      L"  26/1 #1\n  - digitalinput 'Input 2'\n";
    EXPECT_EQ(dump_owned(fx.graph(), first),
              module_parts + L"26/1 #4\n- gresk3inputs 'Codes'\n  41/16\n24/64\n");
    const vertex_handle_t second = fx.create(L"plate-can-rfid", L"CAN 2");
    const std::wstring second_dump = dump_owned(fx.graph(), second);
    EXPECT_NE(second_dump.find(L"relay 'Relay 3'"), std::wstring::npos) << to_utf8(second_dump);
    EXPECT_NE(second_dump.find(L"relay 'Relay 4'"), std::wstring::npos);
    EXPECT_NE(second_dump.find(L"digitalinput 'Input 4'"), std::wstring::npos);
    EXPECT_NE(second_dump.find(L"26/1 #4\n- gresk3inputs 'RFIDs'\n  67/16\n24/64\n"), std::wstring::npos);
    EXPECT_EQ(plant::count_nodes_of_type(fx.graph(), L"relay"), 4u);
    EXPECT_EQ(plant::count_nodes_of_type(fx.graph(), L"relayevent"), 4u);
    EXPECT_EQ(plant::count_nodes_of_type(fx.graph(), L"no-such-type"), 0u);
}

TEST(modular_parts, keyboard_modules_get_their_pads_by_the_gsm_block_plant_title)
{
    plant_builder_t gsm(translate(L"GSM block Plant"));
    EXPECT_EQ(dump_owned(gsm.graph(), gsm.create(L"plate-mod-kb")), L"70/2000\n");
}

struct key_module_case_t {
    int model;
    std::wstring first_lines;
    std::size_t keys;
};

TEST(modular_parts, key_modules_get_one_key_pad_per_cell_of_their_model)
{
    plant_builder_t fx;
    // Model 1: five blocks of 2x2 cells after a chaining pad 17/1.
    std::wstring model_1 = L"17/1\n";
    for (int k = 0; k < 20; ++k)
        model_1 += L"18/1 key " + std::to_wstring(k) + L" type " + (k % 4 == 0 ? L"2" : L"3") + L"\n";
    EXPECT_EQ(dump_owned(fx.graph(), fx.create(L"plate-mod-ch", L"K", 1)), model_1);
    // Model 11: six virtual keys, no chaining pad, each with the layout text "1-3".
    const vertex_handle_t virtual_keys = fx.create(L"plate-mod-ch", L"K", 11);
    std::wstring model_11;
    for (int k = 0; k < 6; ++k)
        model_11 += L"18/1 key " + std::to_wstring(k) + L" type 11\n";
    EXPECT_EQ(dump_owned(fx.graph(), virtual_keys), model_11);
    for (plant::child_iterator_t<plant::pad_plate_key_t> it(fx.graph(), virtual_keys); !it.at_end(); ++it)
        EXPECT_EQ((*it)->layout_config_, L"1-3");
    // Model 10: a chaining pad 62/1 and eight keys of type 10.
    std::wstring model_10 = L"62/1\n";
    for (int k = 0; k < 8; ++k)
        model_10 += L"18/1 key " + std::to_wstring(k) + L" type 10\n";
    EXPECT_EQ(dump_owned(fx.graph(), fx.create(L"plate-mod-ch", L"K", 10)), model_10);
}

TEST(modular_parts, a_device_on_pad_59_answers_the_owner_s_bus_address)
{
    plant_builder_t fx;
    const vertex_handle_t panel = fx.create(L"plate-modzefra-av", L"P");
    const vertex_handle_t can = fx.create(L"plate-na-can", L"CAN");
    auto& can_node = dynamic_cast<plant::node_modular_can_t&>(fx.graph().data(can));
    can_node.set_address(0x00A1B2);
    auto& panel_node = dynamic_cast<plant::node_modular_zefra_t&>(fx.graph().data(panel));
    panel_node.set_address(0x001234);
    // Free: the module gives its own address entry.
    EXPECT_TRUE(can_node.has_address_info(fx.graph(), can));
    EXPECT_EQ(plant::get_linked_bus_address(fx.graph(), can), 0x00A1B2u);
    fx.attach(fx.graph().find_pad(panel, plant::plate_jw16e_e), can);
    EXPECT_FALSE(can_node.has_address_info(fx.graph(), can));
    EXPECT_EQ(plant::find_linked_addressable(fx.graph(), can), &panel_node);
    EXPECT_EQ(plant::get_linked_bus_address(fx.graph(), can), 0x001234u);
    // A device on the module's pad 59 answers the module's address.
    const vertex_handle_t device = fx.create(L"plate-na-can", L"Inner");
    dynamic_cast<plant::node_modular_can_t&>(fx.graph().data(device)).set_address(0x00FFFF);
    fx.attach(fx.graph().find_pad(can, plant::plate_jw16e_e), device);
    EXPECT_EQ(plant::get_linked_bus_address(fx.graph(), device), 0x00A1B2u);
    // The address entry carries the lift control's aux_.
    can_node.aux_ = 7;
    const plant::node_value_text_t info = can_node.get_address_info(fx.graph(), can);
    EXPECT_EQ(info.address, 0x00A1B2u) << "the module's own bus address";
    EXPECT_EQ(info.flags, 1);
    EXPECT_EQ(info.name, L"CAN");
    EXPECT_EQ(info.value, 7);
}

TEST(modular_parts, zefra_panels_video_inputs_and_lift_event)
{
    plant_builder_t fx;
    const vertex_handle_t video = fx.create(L"plate-modzefra-av", L"V");
    const vertex_handle_t audio = fx.create(L"plate-modzefra-a", L"A");
    auto& video_node = dynamic_cast<plant::node_modular_zefra_t&>(fx.graph().data(video));
    auto& audio_node = dynamic_cast<plant::node_modular_zefra_t&>(fx.graph().data(audio));
    EXPECT_EQ(video_node.video_input_count(fx.graph(), video), 1);
    EXPECT_NE(video_node.get_programming_protocol(fx.graph(), video), nullptr);
    EXPECT_EQ(audio_node.video_input_count(fx.graph(), audio), 0);
    EXPECT_EQ(audio_node.get_programming_protocol(fx.graph(), audio), nullptr);
    const vertex_handle_t cameras = fx.pad(audio, plant::plimcamera_in_e, 4);
    fx.node(L"Camera", cameras);
    fx.node(L"Camera 2", cameras);
    EXPECT_EQ(audio_node.video_input_count(fx.graph(), audio), 2);
    EXPECT_EQ(video_node.osd_enabled_, 0);
    EXPECT_EQ(audio_node.osd_enabled_, -1);
    video_node.aux_ = 12;
    EXPECT_EQ(video_node.get_panel_value(), 12);
    EXPECT_EQ(video_node.get_lift_event(), 12);
}

} // namespace
