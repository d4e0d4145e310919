// The virtual keyboard pages of a Lidra keypad, rebuilt by the layout choice of its page: which
// pages are kept, replaced or added and how they are numbered, one category-17 pad per page,
// what else hangs on the keypad stays, and each change is one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aspects/keypad_page.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "modular/virtual_pages.hpp"
#include "modular_fixture.hpp"
#include "support/restore.hpp"

namespace {

using namespace modular_test;
using gui::headless::window_t;

// A Lidra keypad (the "keyboard" type's model 11) on a node, with a direct-call user on
// the keypad's own pad 45.
struct lidra_t {
    lidra_t()
    {
        panel = fx.node(L"Panel");
        keypad = fx.create(L"keyboard", L"Layout", plant::keypad_model_lidra);
        fx.attach(fx.pad(panel, plant::module_buttons_e), keypad);
        user = fx.node(L"Porter", fx.pad(keypad, plant::block_ip_e));
        fx.document.end_transaction(fx.document, true, false);
    }

    // "<name> m<model>" per page, in pad order; "-" for an empty category-17 pad.
    std::vector<std::wstring> pages() const
    {
        std::vector<std::wstring> out;
        for (const plant::virtual_keyboard_page_t& entry : plant::virtual_keyboard_pages(fx.document.plant_, keypad)) {
            if (!entry.page) {
                out.push_back(L"-");
                continue;
            }
            const auto& page = dynamic_cast<const plant::node_keyboard_t&>(fx.document.plant_.data(entry.page));
            out.push_back(page.get_name() + L" m" + std::to_wstring(page.model_));
        }
        return out;
    }
    std::vector<vertex_handle_t> page_vertices() const
    {
        std::vector<vertex_handle_t> out;
        for (const plant::virtual_keyboard_page_t& entry : plant::virtual_keyboard_pages(fx.document.plant_, keypad))
            out.push_back(entry.page);
        return out;
    }
    // The pages' vertex ids: a plant never hands an id out twice, while the handle of a
    // removed vertex may come back for a new one.
    std::vector<std::uint32_t> page_ids() const
    {
        std::vector<std::uint32_t> out;
        for (vertex_handle_t v : page_vertices())
            out.push_back(fx.document.plant_.get_vertex_id(v));
        return out;
    }
    // Every category-17 pad of the keypad, as "cat/degree:attachments".
    std::vector<std::wstring> own_pads_17() const
    {
        std::vector<std::wstring> out;
        const plant::plant_t& plant = fx.document.plant_;
        for (plant::typed_neighbour_iterator_t<plant::pad_t> pad(plant, keypad, plant::own_pad_color_e); pad; ++pad)
            if (pad->category() == plant::module_buttons_e) {
                int attached = 0;
                for (plant::typed_neighbour_iterator_t<plant::node_named_t> it(plant, pad.vertex(), plant::attach_color_e); it; ++it)
                    ++attached;
                out.push_back(L"17/" + std::to_wstring(pad->degree()) + L":" + std::to_wstring(attached));
            }
        return out;
    }
    // What a user sees of the keypad: its pages in order with their key numbers, its
    // category-17 pads, the direct-call user, and the number of vertices in the plant.
    std::wstring state() const
    {
        const plant::plant_t& plant = fx.document.plant_;
        std::wstring out;
        for (const std::wstring& p : pages())
            out += p + L";";
        for (vertex_handle_t v : page_vertices()) {
            std::vector<std::uint32_t> keys;
            for (plant::typed_neighbour_iterator_t<plant::pad_plate_key_t> key(plant, v, plant::own_pad_color_e); key; ++key)
                keys.push_back(key->number_);
            std::sort(keys.begin(), keys.end());
            for (std::uint32_t k : keys)
                out += std::to_wstring(k) + L",";
            out += L";";
        }
        for (const std::wstring& p : own_pads_17())
            out += p + L";";
        out += user_stays() ? L"user;" : L"no user;";
        out += std::to_wstring(plant.num_vertices());
        return out;
    }
    bool user_stays() const
    {
        const plant::plant_t& plant = fx.document.plant_;
        return plant.contains(user) && plant::find_parent_node(plant, user, plant::tree_categories()) == keypad;
    }

    mutable plant_builder_t fx;
    vertex_handle_t panel = nullptr;
    vertex_handle_t keypad = nullptr;
    vertex_handle_t user = nullptr;
};

constexpr int m5 = plant::keypad_model_page_5;
constexpr int m10 = plant::keypad_model_page_10;

std::wstring named(int number, int model)
{
    return L"Virtual Keyboard Page " + std::to_wstring(number) + L" m" + std::to_wstring(model);
}

TEST(virtual_pages, a_layout_change_keeps_replaces_or_adds_pages_as_one_undo_step)
{
    struct case_t {
        const char* name;
        int from;  // layout that built the pages before (0: none)
        int to;
        std::vector<std::wstring> pages;
        std::size_t kept;  // pages of before that are still there (the first ones)
    } cases[] = {
        {"three 5-button pages to two: all new", 5, 3, {named(1, m5), named(2, m5)}, 0},
        {"one 5-button page to two 10-button pages", 1, 4, {named(1, m10), named(2, m10)}, 0},
        {"one 10-button page to three: two added", 2, 6, {named(1, m10), named(2, m10), named(3, m10)}, 1},
        {"none to one 5-button page", 0, 1, {named(1, m5)}, 0},
        {"two 10-button pages to five", 4, 10,
         {named(1, m10), named(2, m10), named(3, m10), named(4, m10), named(5, m10)}, 2},
        {"same layout again: nothing", 4, 4, {named(1, m10), named(2, m10)}, 2},
        {"\"-\": nothing", 5, 0, {named(1, m5), named(2, m5), named(3, m5)}, 3},
        {"out of range: nothing", 3, 11, {named(1, m5), named(2, m5)}, 2},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        lidra_t lidra;
        plant_builder_t& fx = lidra.fx;
        if (c.from)
            plant::build_virtual_pages(fx.document, lidra.keypad, c.from);
        const std::vector<std::uint32_t> before_pages = lidra.page_ids();
        const std::wstring before = lidra.state();
        const std::size_t steps = fx.document.get_undo_list().size();

        plant::build_virtual_pages(fx.document, lidra.keypad, c.to);

        EXPECT_EQ(lidra.pages(), c.pages);
        std::vector<std::wstring> one_pad_each(c.pages.size(), L"17/1:1");
        EXPECT_EQ(lidra.own_pads_17(), one_pad_each) << "one 17/1 pad per page, none left empty";
        const std::vector<vertex_handle_t> after_pages = lidra.page_vertices();
        const std::vector<std::uint32_t> after_ids = lidra.page_ids();
        for (std::size_t i = 0; i < after_ids.size(); ++i)
            EXPECT_EQ(i < before_pages.size() && after_ids[i] == before_pages[i], i < c.kept) << i;
        EXPECT_TRUE(lidra.user_stays()) << "the direct-call user on pad 45 is no page";
        // Every page has the keys of its model.
        for (vertex_handle_t v : after_pages) {
            int keys = 0;
            for (plant::typed_neighbour_iterator_t<plant::pad_plate_key_t> key(fx.graph(), v, plant::own_pad_color_e); key; ++key)
                ++keys;
            EXPECT_EQ(keys, dynamic_cast<plant::node_keyboard_t&>(fx.graph().data(v)).model_ == m5 ? 5 : 10);
        }

        const std::wstring after = lidra.state();
        if (after == before) {
            EXPECT_EQ(fx.document.get_undo_list().size(), steps) << "no change, no undo step";
            continue;
        }
        ASSERT_EQ(fx.document.get_undo_list().size(), steps + 1) << "one change, one undo step";
        fx.document.undo(fx.document);
        EXPECT_EQ(lidra.state(), before);
        fx.document.redo(fx.document);
        EXPECT_EQ(lidra.state(), after);
    }
}

TEST(virtual_pages, only_the_keypad_s_own_category_17_pads_hold_pages)
{
    lidra_t lidra;
    plant_builder_t& fx = lidra.fx;
    // A page deleted by hand leaves its empty pad; a keypad on another pad of the keypad
    // (a direct-call target) is no page.
    plant::build_virtual_pages(fx.document, lidra.keypad, 3);
    const vertex_handle_t second = lidra.page_vertices()[1];
    fx.document.delete_node(second, true);
    vertex_handle_t stranger = fx.create(L"keyboard", L"Stranger", m10);
    fx.attach(fx.pad(lidra.keypad, plant::block_ip_e), stranger);
    fx.document.end_transaction(fx.document, true, false);
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m5), L"-"}));
    EXPECT_EQ(plant::node_keyboard_t::properties_t::derived_layout(fx.graph(), lidra.keypad), 1)
        << "one page of 5 buttons, the stranger not counted";

    plant::build_virtual_pages(fx.document, lidra.keypad, 3);
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m5), named(2, m5)}));
    EXPECT_EQ(lidra.own_pads_17(), (std::vector<std::wstring>{L"17/1:1", L"17/1:1"}));
    EXPECT_TRUE(fx.graph().contains(stranger));
    EXPECT_TRUE(lidra.user_stays());
    EXPECT_EQ(plant::node_keyboard_t::properties_t::derived_layout(fx.graph(), lidra.keypad), 3);
}

// The layout combo of the keypad page: picking a layout rebuilds the pages at once, one
// undo step per pick; "-" changes nothing.
TEST(virtual_pages, the_keypad_page_s_layout_combo_rebuilds_the_pages)
{
    gui::headless::environment_t env;
    test::restore_t<plant::lidra_layout_state_t> saved_state{plant::lidra_layout_state()};
    plant::lidra_layout_state().clear();
    lidra_t lidra;
    plant_builder_t& fx = lidra.fx;
    plant::build_virtual_pages(fx.document, lidra.keypad, 2);
    const std::size_t steps = fx.document.get_undo_list().size();

    window_t frame(gui::headless::window_kind_e::frame_e);
    auto& keypad = dynamic_cast<plant::node_keyboard_t&>(fx.graph().data(lidra.keypad));
    std::unique_ptr<doc::property_page_t> page(keypad.create_property_dialog(frame));
    page->show(fx.document, lidra.keypad);
    window_t& w = *frame.children().back();
    ASSERT_TRUE(w.combo_after(L"Search Type:").pick(L"Virtual Keyboard"));
    EXPECT_EQ(w.combo_after(L"Virtual Keyboard Layout:").get_text(), L"1 page - 10 buttons");

    ASSERT_TRUE(w.combo_after(L"Virtual Keyboard Layout:").pick(L"2 pages - 10 buttons"));
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m10), named(2, m10)}));
    EXPECT_EQ(fx.document.get_undo_list().size(), steps + 1);
    ASSERT_TRUE(w.combo_after(L"Virtual Keyboard Layout:").pick(L"-"));
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m10), named(2, m10)}));
    ASSERT_TRUE(w.combo_after(L"Virtual Keyboard Layout:").pick(L"3 pages - 5 buttons"));
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m5), named(2, m5), named(3, m5)}));
    EXPECT_EQ(fx.document.get_undo_list().size(), steps + 2);
    EXPECT_TRUE(lidra.user_stays());

    fx.document.undo(fx.document);
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m10), named(2, m10)}));
    fx.document.undo(fx.document);
    EXPECT_EQ(lidra.pages(), (std::vector<std::wstring>{named(1, m10)}));
}

} // namespace
