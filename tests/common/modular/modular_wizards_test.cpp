// The creation wizards of the modular panels and modules, run as the devices view runs a drop
// (the type's handler and wizard in one transaction): counts and names, the links after the
// panel's, the address of CAN modules, the plug-in modules' pad and key steps, the key-module
// chains. Every run is one undo step that restores the plant exactly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "modular/modular_parts.hpp"
#include "modular_fixture.hpp"
#include "support/plant_text.hpp"

namespace {

using namespace modular_test;
using gui::headless::environment_t;
using gui::headless::window_t;

// A page answer: the description (null: as proposed) and the typed count.
struct page_t {
    const wchar_t* description = nullptr;
    const wchar_t* count = L"1";
};

// Drops the type on the target through its handler and wizard, as one user action. Checks
// that the action is one undo step and that undo restores the plant and redo the result.
void drop(plant_builder_t& fx, environment_t& env, const std::wstring& key, vertex_handle_t target,
          const page_t* page = nullptr)
{
    doc::device_type_info_t& type = doc::registered_device_type(key);
    std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(fx.document));
    std::unique_ptr<doc::build_wizard_t> wizard(type.make_build_wizard());
    if (page)
        env.on_modal([page](window_t& w) {
            if (page->description)
                w.edit_at(0).type(page->description);
            w.combo_at(0).type(page->count);
            w.button(L"Ok").click();
        });
    const std::wstring before = test::plant_text_but_id_counter(fx.graph());
    const std::size_t undo_steps = fx.document.get_undo_list().size();
    {
        doc::transaction_t action(fx.document);
        ASSERT_TRUE(wizard->run(fx.document));
        wizard->build(fx.document, target, *handler);
    }
    const std::wstring after = test::plant_text_but_id_counter(fx.graph());
    if (after == before)
        return;
    ASSERT_EQ(fx.document.get_undo_list().size(), undo_steps + 1) << "one drop, one undo step";
    fx.document.undo(fx.document);
    EXPECT_EQ(test::plant_text_but_id_counter(fx.graph()), before);
    fx.document.redo(fx.document);
    EXPECT_EQ(test::plant_text_but_id_counter(fx.graph()), after);
}

std::vector<std::wstring> names_on(const plant::plant_t& plant, vertex_handle_t node, plant::category_t category)
{
    std::vector<std::wstring> names;
    for (vertex_handle_t child : plant::get_child_nodes(plant, node, plant::category_mask_t(category)))
        names.push_back(plant.data(child).get_name());
    return names;
}

std::size_t edges_between(const plant::plant_t& plant, vertex_handle_t pad, vertex_handle_t node)
{
    std::size_t count = 0;
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.far_end(*it) == node)
            ++count;
    return count;
}

TEST(modular_wizards, panel_names_run_on_across_runs_and_bad_counts_create_nothing)
{
    environment_t env;
    plant_builder_t fx;
    const vertex_handle_t root = fx.node(L"Root");
    fx.pad(root, plant::tarnplate_e, 6);
    const std::wstring d = doc::registered_device_type(L"plate-pavroa").get_display_name();
    const page_t three{nullptr, L"3"};
    drop(fx, env, L"plate-pavroa", root, &three);
    EXPECT_EQ(names_on(fx.graph(), root, plant::tarnplate_e), (std::vector<std::wstring>{d, d + L" 1", d + L" 2"}));
    EXPECT_TRUE(env.messages().empty());
    std::unique_ptr<doc::build_wizard_t> next(doc::registered_device_type(L"plate-pavroa").make_build_wizard());
    EXPECT_EQ(dynamic_cast<gui::dialog_description_base_t&>(*next).node_init().name, d + L" 3");

    for (const wchar_t* bad : {L"4", L"0", L"x"}) {
        const page_t page{L"Gate", bad};
        drop(fx, env, L"plate-pavrov", root, &page);
        ASSERT_FALSE(env.messages().empty()) << to_utf8(bad);
        EXPECT_EQ(env.messages().back().text, L"Invalid value entered. How many?: enter a whole number from 1 to 3.");
        env.clear_messages();
        EXPECT_EQ(names_on(fx.graph(), root, plant::tarnplate_e).size(), 3u);
    }
    // Room for one: one panel, no message.
    const vertex_handle_t small = fx.node(L"Small");
    fx.pad(small, plant::tarnplate_e, 1);
    drop(fx, env, L"plate-modra-lite", small, &three);
    EXPECT_EQ(names_on(fx.graph(), small, plant::tarnplate_e).size(), 1u);
    EXPECT_TRUE(env.messages().empty()) << (env.messages().empty() ? "" : to_utf8(env.messages().back().text));
}

TEST(modular_wizards, a_zefra_video_panel_is_linked_to_the_target_s_video_and_ossel_pads_once)
{
    environment_t env;
    plant_builder_t fx;
    const page_t one;
    // Attached through 3, linked to 32 and 33.
    const vertex_handle_t target = fx.node(L"Target");
    const vertex_handle_t p3 = fx.pad(target, plant::plimplate_e, 4);
    const vertex_handle_t p32 = fx.pad(target, plant::video_in_e, 4);
    const vertex_handle_t p33 = fx.pad(target, plant::osselchild_e, 4);
    drop(fx, env, L"plate-modzefra-av", target, &one);
    ASSERT_EQ(names_on(fx.graph(), target, plant::plimplate_e).size(), 1u);
    const vertex_handle_t panel = plant::get_child_nodes(fx.graph(), target, plant::category_mask_t(plant::plimplate_e))[0];
    EXPECT_EQ(edges_between(fx.graph(), p3, panel), 1u);
    EXPECT_EQ(edges_between(fx.graph(), p32, panel), 1u);
    EXPECT_EQ(edges_between(fx.graph(), p33, panel), 1u);

    // Dropped through 33 itself: no second edge.
    const vertex_handle_t ossel = fx.node(L"Ossel");
    const vertex_handle_t o33 = fx.pad(ossel, plant::osselchild_e, 4);
    drop(fx, env, L"plate-modzefra-av", ossel, &one);
    const vertex_handle_t second = plant::get_child_nodes(fx.graph(), ossel, plant::category_mask_t(plant::osselchild_e))[0];
    EXPECT_EQ(edges_between(fx.graph(), o33, second), 1u);

    // A full pad 33 is left alone.
    const vertex_handle_t full = fx.node(L"Full");
    fx.pad(full, plant::plimplate_e, 4);
    const vertex_handle_t f33 = fx.pad(full, plant::osselchild_e, 1);
    fx.node(L"Occupant", f33);
    drop(fx, env, L"plate-modzefra-a", full, &one);
    EXPECT_EQ(fx.graph().get_degree(f33), 2u) << "its owner and the occupant only";

    // A modular Tarn video panel never takes the video pad.
    const vertex_handle_t tarn = fx.node(L"Tarn");
    fx.pad(tarn, plant::tarnplate_e, 4);
    const vertex_handle_t t32 = fx.pad(tarn, plant::video_in_e, 4);
    const vertex_handle_t t33 = fx.pad(tarn, plant::osselchild_e, 4);
    drop(fx, env, L"plate-modra-av", tarn, &one);
    EXPECT_EQ(fx.graph().get_degree(t32), 1u);
    EXPECT_EQ(fx.graph().get_degree(t33), 2u);
}

TEST(modular_wizards, can_modules_count_to_eight_and_take_the_category_13_address)
{
    environment_t env;
    plant_builder_t fx;
    const vertex_handle_t target =
        fx.graph().add_vertex(boost::make_shared<plant::node_physical_t>(L"Gateway", test::keyed_type<target_key>(), L""));
    dynamic_cast<plant::node_physical_t&>(fx.graph().data(target)).set_address(0xE00123);
    fx.pad(target, plant::plimaccessories_e, 16);
    const std::wstring d = doc::registered_device_type(L"plate-na-can").get_display_name();
    const page_t eight{nullptr, L"8"};
    drop(fx, env, L"plate-na-can", target, &eight);
    const std::vector<std::wstring> names = names_on(fx.graph(), target, plant::plimaccessories_e);
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.front(), d);
    EXPECT_EQ(names.back(), d + L" 7");
    for (vertex_handle_t module : plant::get_child_nodes(fx.graph(), target, plant::category_mask_t(plant::plimaccessories_e)))
        EXPECT_EQ(dynamic_cast<plant::node_addressable_t&>(fx.graph().data(module)).get_address(), 0xE00000u);

    const page_t nine{nullptr, L"9"};
    drop(fx, env, L"plate-can-rfid", target, &nine);
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages().back().text, L"Invalid value entered. How many?: enter a whole number from 1 to 8.");

    // Elsewhere the address stays as create_node made it.
    const vertex_handle_t plain = fx.node(L"Plain");
    fx.pad(plain, plant::plimaccessories_e, 2);
    const page_t one;
    drop(fx, env, L"plate-can-rfid", plain, &one);
    const vertex_handle_t module = plant::get_child_nodes(fx.graph(), plain, plant::category_mask_t(plant::plimaccessories_e))[0];
    EXPECT_EQ(dynamic_cast<plant::node_addressable_t&>(fx.graph().data(module)).get_address(), 0u);
}

TEST(modular_wizards, display_modules_give_their_panel_a_visible_users_pad_except_in_a_single_plate_plant)
{
    for (const bool single : {false, true}) {
        environment_t env;
        plant_builder_t fx(translate(single ? L"Single plate Tarn plant" : L"Plant Tarn"));
        for (int n = 0; n < 2; ++n) {
            const vertex_handle_t panel = fx.create(L"plate-modra-av", L"P");
            const std::wstring before = dump_owned(fx.graph(), panel);
            drop(fx, env, L"plate-mod-dy", panel);
            const std::wstring after = dump_owned(fx.graph(), panel);
            EXPECT_NE(after.find(L"63/1\n- plate-mod-dy"), std::wstring::npos);
            EXPECT_EQ(after.find(L"39/1024\n") != std::wstring::npos, !single) << to_utf8(after);
            // Nothing else changes on the panel: its built-in keys keep their types.
            EXPECT_NE(after.find(L"18/1 key 1 type 10"), std::wstring::npos);
        }
    }
}

TEST(modular_wizards, plug_in_modules_take_over_the_keys_of_the_target_s_button_keyboard)
{
    environment_t env;
    plant_builder_t fx;
    const vertex_handle_t target = fx.node(L"Panel");
    fx.pad(target, plant::module_bf_e);
    const vertex_handle_t buttons = fx.pad(target, plant::module_buttons_e);
    const vertex_handle_t keyboard =
        fx.graph().add_vertex(boost::make_shared<plant::node_keyboard_t>(L"Keys", test::keyed_type<target_key>(), 2));
    fx.attach(buttons, keyboard);
    std::vector<vertex_handle_t> keys;
    for (std::uint32_t n = 0; n < 8; ++n) {
        const auto type = plant::pad_plate_key_t::type_e(n == 2 || n == 3 ? 5 : 10);
        keys.push_back(fx.graph().add_vertex(boost::make_shared<plant::pad_plate_key_t>(n, type, 1)));
        fx.graph().add_edge(keyboard, keys.back(), 0, plant::own_pad_color_e);
        if (n >= 4)
            fx.node(L"User " + std::to_wstring(n), keys.back());
    }
    drop(fx, env, L"plate-mod-bf", target);
    const vertex_handle_t module = fx.graph().find_pad(target, plant::module_bf_e);
    const vertex_handle_t bf = plant::get_child_nodes(fx.graph(), target, plant::category_mask_t(plant::module_bf_e))[0];
    ASSERT_TRUE(module && bf);
    auto type_of = [&](std::size_t n) { return dynamic_cast<plant::pad_plate_key_t&>(fx.graph().data(keys[n])).type_; };
    EXPECT_EQ(type_of(0), 10);
    EXPECT_EQ(type_of(2), 4);
    EXPECT_EQ(type_of(3), 4);
    for (std::size_t n = 4; n < 8; ++n) {
        const plant::vertex_list_t on_key = plant::get_child_nodes(fx.graph(), keyboard, plant::category_mask_t(plant::user_key_e));
        EXPECT_EQ(edges_between(fx.graph(), keys[n], bf), 1u) << n;
        EXPECT_EQ(fx.graph().get_degree(keys[n]), 2u) << "its owner and the module only";
    }

    // On a modular Tarn panel and a Pavro panel the built-in keys stay as they are.
    for (const wchar_t* key : {L"plate-modra-a", L"plate-pavrov"}) {
        const vertex_handle_t panel = fx.create(key, L"P");
        const vertex_handle_t holder = fx.node(L"Holder");
        fx.attach(fx.pad(holder, plant::module_kb_e), panel);
        std::wstring before = dump_owned(fx.graph(), panel);
        if (fx.graph().find_pad(panel, plant::module_kb_e)) {
            drop(fx, env, L"plate-mod-kb", panel);
            std::wstring after = dump_owned(fx.graph(), panel);
            EXPECT_EQ(after.find(L"type 4"), std::wstring::npos);
            EXPECT_NE(after.find(L"64/1\n- plate-mod-kb"), std::wstring::npos);
        } else {
            EXPECT_EQ(fx.accepts(L"plate-mod-kb", panel), 0) << "a Pavro panel has no module pads";
        }
    }
}

TEST(modular_wizards, key_modules_form_chains_of_alike_named_modules)
{
    environment_t env;
    plant_builder_t fx;
    // "plate-mod-ch0" offers one module, its count disabled.
    const vertex_handle_t panel = fx.create(L"plate-modra-a", L"P");
    std::unique_ptr<doc::build_wizard_t> ch0(doc::registered_device_type(L"plate-mod-ch0").make_build_wizard());
    env.on_modal([](window_t& w) {
        EXPECT_EQ(w.combo_at(0).entry_texts(), std::vector<std::wstring>{L"1"});
        EXPECT_FALSE(w.combo_at(0).enabled());
        EXPECT_EQ(w.edit_at(0).text(), translate(L"Module keys"));
        w.button(L"Cancel").click();
    });
    EXPECT_FALSE(ch0->run(fx.document));

    auto chain_below = [&](vertex_handle_t start) {
        std::vector<std::wstring> chain;
        for (vertex_handle_t v = start; v;) {
            const plant::vertex_list_t next =
                plant::get_child_nodes(fx.graph(), v, plant::category_mask_t(plant::module_ch_e));
            if (next.empty())
                break;
            v = next[0];
            chain.push_back(fx.graph().data(v).get_name());
        }
        return chain;
    };
    const page_t twelve{nullptr, L"12"};
    drop(fx, env, L"plate-mod-ch", panel, &twelve);
    EXPECT_EQ(chain_below(panel), std::vector<std::wstring>(12, translate(L"Calls module")));

    // A typed 15 stops after the module made past the limit of 12; 16 makes none.
    const page_t fifteen{nullptr, L"15"};
    const vertex_handle_t second = fx.create(L"plate-modzefra-a", L"Z");
    drop(fx, env, L"plate-mod-ch", second, &fifteen);
    EXPECT_EQ(chain_below(second).size(), 13u);
    const page_t sixteen{nullptr, L"16"};
    const vertex_handle_t third = fx.create(L"plate-modra-av", L"T");
    drop(fx, env, L"plate-mod-ch", third, &sixteen);
    EXPECT_TRUE(chain_below(third).empty());
    EXPECT_TRUE(env.messages().empty());
}

} // namespace
