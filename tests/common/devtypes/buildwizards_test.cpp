#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "pages_fixture.hpp"
#include "support/param_name.hpp"
#include "support/restore.hpp"

using namespace pages_test;
using gui::headless::environment_t;
using gui::headless::window_t;

namespace {

// A drop handler with a fixed capacity.
class limited_handler_t : public doc::dragndrop_handler_add_t {
public:
    limited_handler_t(doc::document_t* document, doc::device_type_info_t* type, unsigned capacity)
        : dragndrop_handler_add_t(document, type, plant::make_mask({plant::plimplate_e})), capacity_(capacity)
    {
    }
    unsigned int get_capacity(plant::vertex_handle_t) override { return capacity_; }

private:
    unsigned capacity_;
};

// A handler that claims category 3 even when the pad is full.
class blind_handler_t : public doc::dragndrop_handler_add_t {
public:
    blind_handler_t(doc::document_t* document, doc::device_type_info_t* type)
        : dragndrop_handler_add_t(document, type, plant::make_mask({plant::plimplate_e}))
    {
    }
    int accepts(plant::vertex_handle_t) override { return plant::plimplate_e; }
};

// Plays the user of the door wizard: description, count (picked or typed), then Ok.
environment_t::modal_script_t fill_wizard(std::wstring description, std::wstring count, bool typed = false)
{
    return [description, count, typed](window_t& w) {
        w.edit_at(0).type(description);
        if (typed)
            w.combo_at(0).type(count);
        else
            w.combo_at(0).pick(count);
        w.button(L"Ok").click();
    };
}

struct wizard_test : ::testing::Test {
    void SetUp() override
    {
        // The description carries over from run to run in the process: start afresh.
        door_wizard_t wizard;
        wizard.node_init().name = L"Door unit";
    }

    environment_t env;
    plant_fixture_t fx;
};

} // namespace

TEST_F(wizard_test, plain_wizard_builds_one_node_named_after_the_type)
{
    doc::dragndrop_handler_add_t handler(&fx.document, type_of<plain_type_t>(), plant::make_mask({plant::plimplate_e}));
    EXPECT_EQ(handler.drop(fx.root), nullptr);
    fx.commit();

    ASSERT_EQ(fx.plate_names(), std::vector<std::wstring>{L"Plain unit"});
    EXPECT_EQ(fx.plant().data(fx.plates()[0]).get_identifier(), L"");
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    EXPECT_EQ(env.windows().size(), 0u) << "the plain wizard asks nothing";
}

TEST_F(wizard_test, two_doors_are_numbered_and_the_next_run_goes_on_from_there)
{
    doc::dragndrop_handler_add_t handler(&fx.document, type_of<door_type_t>(), plant::make_mask({plant::plimplate_e}));
    env.on_modal(fill_wizard(L"Door", L"2"));
    handler.drop(fx.root);
    fx.commit();
    EXPECT_EQ(fx.plate_names(), (std::vector<std::wstring>{L"Door", L"Door 1"}));
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u) << "one drop, one undo step";

    std::wstring proposed;
    env.on_modal([&](window_t& w) {
        proposed = w.edit_at(0).text();
        EXPECT_EQ(w.title(), L"Pages test plant");
        w.button(L"Cancel").click();
    });
    handler.drop(fx.root);
    EXPECT_EQ(proposed, L"Door 2");
    EXPECT_EQ(fx.plates().size(), 2u) << "a cancelled wizard builds nothing";
    EXPECT_FALSE(fx.document.has_open_transaction());
}

TEST_F(wizard_test, count_combo_offers_one_to_n_and_is_disabled_for_a_single_device)
{
    std::vector<std::wstring> door_counts;
    bool door_enabled = false;
    env.on_modal([&](window_t& w) {
        door_counts = w.combo_at(0).entry_texts();
        door_enabled = w.combo_at(0).enabled();
        EXPECT_EQ(w.combo_at(0).get_selected_index(), 0);
        EXPECT_GT(w.button(L"Ok").rect().x, w.button(L"Cancel").rect().x) << w.describe();
        EXPECT_EQ(w.label_at(0).text(), L"Description:");
        EXPECT_EQ(w.label_at(1).text(), L"How many?");
        w.button(L"Cancel").click();
    });
    door_wizard_t door;
    EXPECT_FALSE(door.run(fx.document));
    EXPECT_EQ(door_counts, (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_TRUE(door_enabled);

    std::vector<std::wstring> single_counts;
    bool single_enabled = true;
    env.on_modal([&](window_t& w) {
        single_counts = w.combo_at(0).entry_texts();
        single_enabled = w.combo_at(0).enabled();
        w.button(L"Ok").click();
    });
    single_wizard_t single;
    EXPECT_TRUE(single.run(fx.document));
    EXPECT_EQ(single_counts, std::vector<std::wstring>{L"1"});
    EXPECT_FALSE(single_enabled);
}

struct count_case_t {
    const wchar_t* picked; // null: a text that is no number is typed
    unsigned capacity;
    std::size_t built;
    bool refused;
    const wchar_t* next; // the following proposal
};

class picked_count_test : public ::testing::TestWithParam<count_case_t> {};

TEST_P(picked_count_test, builds_the_smaller_of_capacity_and_count_or_refuses)
{
    const count_case_t c = GetParam();
    environment_t env;
    plant_fixture_t fx;
    limited_handler_t handler(&fx.document, type_of<door_type_t>(), c.capacity);
    env.on_modal([&c](window_t& w) {
        w.edit_at(0).type(L"Gate");
        if (c.picked)
            w.combo_at(0).pick(c.picked);
        else
            w.combo_at(0).type(L"abc");
        w.button(L"Ok").click();
    });
    handler.drop(fx.root);
    fx.commit();

    EXPECT_EQ(fx.plates().size(), c.built);
    const auto texts = message_texts(env);
    if (c.refused)
        EXPECT_EQ(texts, std::vector<std::wstring>{L"Invalid value entered. How many?: enter a whole number from 1 to 3."});
    else
        EXPECT_TRUE(texts.empty()) << "nothing is reported";
    EXPECT_EQ(door_wizard_t().node_init().name, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    counts, picked_count_test,
    ::testing::Values(count_case_t{L"2", 0x10000, 2, false, L"Gate 2"},  // the chosen count
                      count_case_t{L"3", 3, 3, false, L"Gate 3"},        // exactly the capacity
                      count_case_t{L"3", 2, 2, false, L"Gate 2"},        // limited: the capacity decides, silently
                      count_case_t{L"2", 0, 0, false, L"Gate"},          // capacity 0: nothing, silently
                      count_case_t{nullptr, 0x10000, 0, true, L"Gate"},  // not a number: the largest count, above N
                      count_case_t{nullptr, 2, 2, false, L"Gate 2"}),    // ... the capacity still decides
    [](const auto& info) {
        return "picked_" + test::name_part(info.param.picked ? info.param.picked : L"none") + "_capacity_" +
               std::to_string(info.param.capacity);
    });

TEST_F(wizard_test, a_refused_commit_keeps_the_dialog_open)
{
    struct picky_wizard_t : door_wizard_t {
        void commit() override
        {
            if (description_edit()->get_text().empty())
                throw std::runtime_error("empty");
        }
    } wizard;
    env.on_modal([](window_t& w) {
        w.edit_at(0).type(L"");
        w.button(L"Ok").click();
        EXPECT_FALSE(w.is_ended());
        w.edit_at(0).type(L"Hall");
        w.button(L"Ok").click();
    });
    EXPECT_TRUE(wizard.run(fx.document));
    EXPECT_EQ(message_texts(env), std::vector<std::wstring>{L"Invalid value"});
}

TEST_F(wizard_test, a_full_pad_rolls_the_whole_creation_back)
{
    plant_fixture_t small(1);
    small.device(type_of<plain_type_t>(), L"Taken", L"", small.plates_pad);
    const std::size_t before = small.plant().num_vertices();

    blind_handler_t handler(&small.document, type_of<kit_type_t>());
    try {
        handler.drop(small.root);
        FAIL() << "the full pad must be refused";
    } catch (const doc::document_exception_t& e) {
        // Rolled back before the error reaches the caller (who may not show it).
        EXPECT_EQ(small.plant().num_vertices(), before) << "no orphan node, pad or built-in part";
        EXPECT_FALSE(small.document.has_open_transaction());
        EXPECT_EQ(e.message(small.document), L"Cannot insert Kit 2000: limits reached");
    }
    EXPECT_TRUE(small.document.get_undo_list().empty());
}

TEST_F(wizard_test, a_count_that_overflows_the_pad_builds_none_of_the_devices)
{
    plant_fixture_t small(2);
    const std::size_t before = small.plant().num_vertices();
    blind_handler_t handler(&small.document, type_of<door_type_t>());
    env.on_modal(fill_wizard(L"Door", L"3"));
    EXPECT_THROW(handler.drop(small.root), doc::exception_connect_t);
    EXPECT_EQ(small.plant().num_vertices(), before);
    EXPECT_FALSE(small.document.has_open_transaction());
}

TEST_F(wizard_test, a_type_that_refuses_its_creation_leaves_nothing_behind)
{
    const std::size_t before = fx.plant().num_vertices();
    doc::dragndrop_handler_add_t handler(&fx.document, type_of<refused_type_t>(),
                                         plant::make_mask({plant::plimplate_e}));
    EXPECT_THROW(handler.drop(fx.root), doc::document_exception_simple_t);
    EXPECT_EQ(fx.plant().num_vertices(), before);
    EXPECT_FALSE(fx.document.has_open_transaction());
}

TEST_F(wizard_test, telephone_users_are_numbered_by_the_users_already_under_the_parent)
{
    std::vector<std::wstring> orders;
    test::restore_t order_hook(gui::wizard_services().set_phone_user_order,
                               [&](plant::vertex_data_t&, const std::wstring& order) {
                                   orders.push_back(order);
                                   return true;
                               });
    plant::vertex_handle_t badges = fx.pad(fx.root, plant::gsm_badge_group_e, 8);
    fx.device(type_of<plain_type_t>(), L"User", L"", badges);

    env.on_modal(fill_wizard(L"Phone", L"2"));
    doc::dragndrop_handler_add_t handler(&fx.document, type_of<door_type_t>(),
                                         plant::make_mask({plant::gsm_badge_group_e}));
    handler.drop(fx.root);

    // One user under category 71 (none under 23): the new ones come second and third.
    EXPECT_EQ(orders, (std::vector<std::wstring>{L"2", L"3"}));
}

TEST_F(wizard_test, a_new_panel_is_wired_to_the_parent_and_its_ancestors)
{
    plant::vertex_handle_t ossel_pad = fx.pad(fx.root, plant::osselchild_e, 8);
    plant::vertex_handle_t video_pad = fx.pad(fx.root, plant::video_in_e, 8);
    plant::category_mask_t asked;
    test::restore_t connect_hook(gui::wizard_services().connect_to_ancestor,
                                 [&](doc::document_t&, void* start, void*, const plant::category_mask_t& categories) {
                                     EXPECT_EQ(start, fx.root);
                                     asked = categories;
                                 });
    env.on_modal(fill_wizard(L"Gate", L"1"));
    doc::dragndrop_handler_add_t handler(&fx.document, type_of<panel_type_t>(), plant::make_mask({plant::plimplate_e}));
    handler.drop(fx.root);

    ASSERT_EQ(fx.plates().size(), 1u);
    plant::vertex_handle_t panel = fx.plates()[0];
    plant::edge_handle_t edge;
    EXPECT_TRUE(plant::find_edge(fx.plant(), ossel_pad, panel, edge));
    EXPECT_FALSE(plant::find_edge(fx.plant(), video_pad, panel, edge))
        << "no programming protocol and no Ossel parent: no video link";
    EXPECT_EQ(asked, plant::make_mask({plant::user_group_e, plant::selfact_e, plant::badge_reader_e,
                                       plant::user_visible_e}));
}

struct increment_case_t {
    const wchar_t* text;
    const wchar_t* next;
};

class increment_description_test : public ::testing::TestWithParam<increment_case_t> {};

TEST_P(increment_description_test, proposes_the_next_description_and_empties_the_identifier)
{
    EXPECT_EQ(gui::increment_description(GetParam().text), GetParam().next);
    doc::node_init_t record;
    record.name = GetParam().text;
    record.identifier = L"0A0B0C";
    record.value = 7;
    gui::increment_description(record);
    EXPECT_EQ(record.name, GetParam().next);
    EXPECT_EQ(record.identifier, L"");
    EXPECT_EQ(record.value, 7);
}

INSTANTIATE_TEST_SUITE_P(texts, increment_description_test,
                         ::testing::Values(increment_case_t{L"Door", L"Door 1"}, increment_case_t{L"Door 1", L"Door 2"},
                                           increment_case_t{L"Door 9", L"Door 10"},
                                           increment_case_t{L"Flat 12 b", L"Flat 13 b"},
                                           // written back without leading zeros, never wrapped
                                           increment_case_t{L"A007", L"A8"}, increment_case_t{L"Door 099", L"Door 100"},
                                           increment_case_t{L"Door 4294967295", L"Door 4294967296"},
                                           increment_case_t{L"", L" 1"},
                                           // the digits of a type's display name are not the count
                                           increment_case_t{L"Kit 2000", L"Kit 2000 1"},
                                           increment_case_t{L"Kit 2000 4", L"Kit 2000 5"},
                                           // after the name, the run reaches back into it
                                           increment_case_t{L"Kit 20009", L"Kit 20010"}),
                         [](const auto& info) { return test::name_part(info.param.text); });

namespace {
inline constexpr wchar_t short_kit_key[] = L"test-pages-short-kit";
inline constexpr wchar_t short_kit_model[] = L"Kit";
inline constexpr wchar_t camera_like_key[] = L"test-pages-camera-like";
inline constexpr wchar_t camera_like_model[] = L"Camera";
inline constexpr wchar_t selector_like_key[] = L"test-pages-selector-like";
inline constexpr wchar_t selector_like_model[] = L"Camera selector QMB/08";
inline constexpr wchar_t badge_like_key[] = L"test-pages-badge-like";
inline constexpr wchar_t badge_like_model[] = L"Badge";
using short_kit_type_t = type_t<short_kit_key, short_kit_model, make_e::device_e>;
using camera_like_type_t = type_t<camera_like_key, camera_like_model, make_e::device_e>;
using selector_like_type_t = type_t<selector_like_key, selector_like_model, make_e::device_e>;
using badge_like_type_t = type_t<badge_like_key, badge_like_model, make_e::device_e>;

class increment_registry_test : public ::testing::TestWithParam<increment_case_t> {
protected:
    // Registers the names in both orders: the longest matching name wins either way.
    std::vector<std::wstring> next_in_both_orders(const std::wstring& text)
    {
        auto& registry = doc::device_type_registry();
        const auto saved = registry;
        std::vector<std::wstring> results;
        registry.push_back({selector_like_key, &selector_like_type_t::create_instance});
        registry.push_back({camera_like_key, &camera_like_type_t::create_instance});
        registry.push_back({badge_like_key, &badge_like_type_t::create_instance});
        registry.push_back({short_kit_key, &short_kit_type_t::create_instance});
        results.push_back(gui::increment_description(text));
        registry = saved;
        registry.insert(registry.begin(), {short_kit_key, &short_kit_type_t::create_instance});
        registry.push_back({camera_like_key, &camera_like_type_t::create_instance});
        registry.push_back({selector_like_key, &selector_like_type_t::create_instance});
        registry.push_back({badge_like_key, &badge_like_type_t::create_instance});
        results.push_back(gui::increment_description(text));
        registry = saved;
        return results;
    }
};

} // namespace

TEST_P(increment_registry_test, the_longest_matching_display_name_is_skipped)
{
    const std::wstring next = GetParam().next;
    EXPECT_EQ(next_in_both_orders(GetParam().text), (std::vector<std::wstring>{next, next}));
}

INSTANTIATE_TEST_SUITE_P(
    names, increment_registry_test,
    ::testing::Values(increment_case_t{L"Kit 2000", L"Kit 2000 1"}, increment_case_t{L"Kit 20005", L"Kit 20006"},
                      increment_case_t{L"Camera", L"Camera 1"}, increment_case_t{L"Camera 2", L"Camera 3"},
                      increment_case_t{L"Camera selector QMB/08", L"Camera selector QMB/08 1"},
                      increment_case_t{L"Camera selector QMB/085", L"Camera selector QMB/86"},
                      increment_case_t{L"Badge 007", L"Badge 8"}, increment_case_t{L"Badge 09", L"Badge 10"},
                      increment_case_t{L"Badge 9", L"Badge 10"}, increment_case_t{L"Flat 12A", L"Flat 13A"},
                      increment_case_t{L"Floor 2 Flat 5", L"Floor 2 Flat 6"},
                      increment_case_t{L"Flat 4294967295", L"Flat 4294967296"}, increment_case_t{L"12", L"13"},
                      increment_case_t{L"Door", L"Door 1"}, increment_case_t{L"", L" 1"}),
    [](const auto& info) { return test::name_part(info.param.text); });
