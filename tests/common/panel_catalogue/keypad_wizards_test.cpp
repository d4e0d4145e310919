// The keypad and button-module creation wizards: the model choice of each page and the model
// carried to the next run, the chain of modules built from a panel with call keys given to
// its users afterwards, the optional message about users left without a key, and the counts
// that build nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/modules.hpp"
#include "common/shell/user_folders_fixture.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "panel_catalogue/keypad_models.hpp"
#include "panel_catalogue/keypad_wizards.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/panel_wizards.hpp"
#include "shell/config.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "types_fixture.hpp"
#include "views/unit_links.hpp"

namespace keypad_wizards_tests {

using gui::headless::environment_t;
using gui::headless::window_t;
using plant::vertex_handle_t;
namespace ti = doc::typeinfo;

inline constexpr wchar_t kw_panel_key[] = L"plate_plim_a";
inline constexpr wchar_t kw_user_key[] = L"user_marlo";

// A keypad type: a keyboard node of the record's model with one key pad per cell (the model's
// key type at the top-left cell of each key, degree 1; covers of degree 0) and a pad of the
// chain category for the next module.
template <const wchar_t* KEY, plant::category_t CHAIN, std::uint32_t CHAIN_DEGREE = 1>
class kw_keypad_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static kw_keypad_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return KEY; }
    std::wstring get_display_name() const override { return std::wstring(L"Keypad ") + KEY; }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        vertex_handle_t v = document.add_vertex(boost::make_shared<plant::node_keyboard_t>(init.name, this, init.value));
        const auto& model = gui::details::get_plate_model(init.value);
        const auto [w, h] = gui::details::walk_span(model.key);
        for (int r = 0; r < model.rows; ++r)
            for (int c = 0; c < model.cols; ++c) {
                const bool key = r % h == 0 && c % w == 0;
                auto pad = boost::make_shared<plant::pad_plate_key_t>(
                    static_cast<std::uint32_t>(r * model.cols + c), key ? model.key : plant::key_types::cover_e,
                    key ? 1 : 0);
                document.add_edge(v, document.add_vertex(pad), 0, plant::own_pad_color_e);
            }
        document.add_edge(v, document.add_vertex(boost::make_shared<plant::pad_t>(CHAIN, CHAIN_DEGREE)), 0,
                          plant::own_pad_color_e);
        return v;
    }
};

using kw_keyboard_t = kw_keypad_type_t<ti::keyboard, plant::module_buttons_e>;
using kw_hrn2_t = kw_keypad_type_t<ti::module_hrn2, plant::module_hrn2_e>;
using kw_glm4_t = kw_keypad_type_t<ti::module_glm4, plant::module_glm4_e>;
using kw_glm8_t = kw_keypad_type_t<ti::module_glm8, plant::module_glm8_e>;

class kw_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Keypad wizard plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t types[] = {{ti::keyboard, 0, false},    {ti::module_hrn2, 0, false},
                                                       {ti::module_glm4, 0, false}, {ti::module_glm8, 0, false},
                                                       {nullptr, 0, false}};
        return types;
    }
};

// The keypad types in front of the registry, a document with one panel (user group 16 and
// one pad of each key-module category), the headless windows, and the four creation records
// restored afterwards.
class keypad_wizard_test : public shell_test::user_folders_fixture {
protected:
    void SetUp() override
    {
        user_folders_fixture::SetUp();
        cfg::get_config_store().reload();
        const std::vector<doc::device_type_entry_t> entries = {{ti::keyboard, &kw_keyboard_t::instance},
                                                               {ti::module_hrn2, &kw_hrn2_t::instance},
                                                               {ti::module_glm4, &kw_glm4_t::instance},
                                                               {ti::module_glm8, &kw_glm8_t::instance}};
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(), entries.begin(), entries.end());
        for (const wchar_t* key : {ti::keyboard, ti::module_hrn2, ti::module_glm4, ti::module_glm8})
            saved_records_.emplace_back(gui::keyboard_creation_record(key), *gui::keyboard_creation_record(key));
        env_ = std::make_unique<environment_t>();
        env_->set_modal_timeout(std::chrono::milliseconds(3000));
        panel_ = graph().add_vertex(
            boost::make_shared<plant::node_plate_plim_t>(L"Gate", test::keyed_type<kw_panel_key>(), L""));
        for (plant::category_t c : {plant::user_group_e, plant::module_buttons_e, plant::module_glm4_e,
                                    plant::module_glm8_e, plant::module_hrn2_e})
            graph().add_edge(panel_, graph().add_vertex(boost::make_shared<plant::pad_t>(c, c == plant::user_group_e ? 64 : 1)),
                             0, plant::own_pad_color_e);
    }
    void TearDown() override
    {
        env_.reset();
        for (auto& [record, saved] : saved_records_)
            *record = saved;
        doc::device_type_registry() = saved_registry_;
        user_folders_fixture::TearDown();
    }

    plant::plant_t& graph() { return document_.plant_; }
    vertex_handle_t user(const std::wstring& name)
    {
        vertex_handle_t u = graph().add_vertex(boost::make_shared<plant::node_user_marlo_t>(name, test::keyed_type<kw_user_key>()));
        graph().add_edge(graph().find_pad(panel_, plant::user_group_e), u, 0, plant::attach_color_e);
        return u;
    }
    // The modules on the node's pad of the category (the chain's next step).
    std::vector<vertex_handle_t> modules_on(vertex_handle_t node, plant::category_t category)
    {
        return plant::get_child_nodes(graph(), node, plant::make_mask({category}));
    }
    // The keypad and key number the user hangs on; (null, 0) for none.
    std::pair<vertex_handle_t, std::uint32_t> key_of(vertex_handle_t u)
    {
        for (auto [it, end] = graph().incident_edges(u); it != end; ++it) {
            vertex_handle_t far = graph().far_end(*it);
            if (auto* key = dynamic_cast<plant::pad_plate_key_t*>(&graph().data(far)))
                return {graph().get_pad_owner(far), key->number_};
        }
        return {nullptr, 0};
    }
    // Runs the key's wizard with the script (and `then` for the next modal window), building under the parent through the category;
    // the action is committed as the devices view does.
    void run(const std::wstring& key, vertex_handle_t parent, plant::category_t category,
             std::function<void(window_t&)> script, std::function<void(window_t&)> then = nullptr)
    {
        env_->on_modal(std::move(script));
        if (then)
            env_->on_modal(std::move(then));
        std::unique_ptr<doc::build_wizard_t> wizard(gui::make_keyboard_wizard(key));
        ASSERT_NE(wizard, nullptr);
        doc::dragndrop_handler_add_t handler(&document_, &doc::registered_device_type(key), plant::make_mask({category}));
        doc::transaction_t action(document_);
        if (wizard->run(document_))
            wizard->build(document_, parent, handler);
    }

    std::vector<doc::device_type_entry_t> saved_registry_ = doc::device_type_registry();
    std::vector<std::pair<doc::node_init_t*, doc::node_init_t>> saved_records_;
    std::unique_ptr<environment_t> env_;
    kw_document_t document_;
    vertex_handle_t panel_ = nullptr;
};

struct keypad_model_choice_case_t {
    const wchar_t* key;
    int limit;
    std::vector<std::wstring> models;
    std::wstring first;
    bool enabled;
};

TEST_F(keypad_wizard_test, each_page_offers_its_models_and_count)
{
    const keypad_model_choice_case_t cases[] = {
        {ti::keyboard, 10, {L"5  buttons", L"10 buttons", L"20 buttons"}, L"20 buttons", true},
        {ti::module_glm8, 12, {L"Module GLM"}, L"Module GLM", false},
        {ti::module_hrn2, 1, {L"Brelon buttons"}, L"Brelon buttons", false},
        {ti::module_glm4, 1, {L"Base connector"}, L"Base connector", false},
    };
    for (const keypad_model_choice_case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        std::vector<std::wstring> models;
        std::wstring selected, description;
        bool model_enabled = false, count_enabled = false;
        std::size_t counts = 0;
        env_->on_modal([&](window_t& w) {
            description = w.edit_at(0).text();
            auto& count = w.combo_at(0);
            counts = count.entry_texts().size();
            count_enabled = count.is_enabled();
            auto& model = w.combo_after(L"Model:");
            models = model.entry_texts();
            selected = model.get_text();
            model_enabled = model.is_enabled();
            w.button(L"Cancel").click();
        });
        std::unique_ptr<doc::build_wizard_t> wizard(gui::make_keyboard_wizard(c.key));
        EXPECT_FALSE(wizard->run(document_));
        EXPECT_EQ(models, c.models);
        EXPECT_EQ(selected, c.first);
        EXPECT_EQ(model_enabled, c.enabled);
        EXPECT_EQ(counts, static_cast<std::size_t>(c.limit));
        EXPECT_EQ(count_enabled, c.limit >= 2);
        EXPECT_EQ(description, gui::keyboard_creation_record(c.key)->name);
    }
    EXPECT_EQ(gui::make_keyboard_wizard(L"plate-mod-ch"), nullptr);
}

TEST_F(keypad_wizard_test, the_chosen_model_and_description_start_the_next_run)
{
    run(ti::keyboard, panel_, plant::module_buttons_e, [](window_t& w) {
        w.edit_at(0).type(L"Keys");
        ASSERT_TRUE(w.combo_after(L"Model:").pick(L"5  buttons"));
        w.button(L"Ok").click();
    });
    const std::vector<vertex_handle_t> built = modules_on(panel_, plant::module_buttons_e);
    ASSERT_EQ(built.size(), 1u);
    auto& keypad = dynamic_cast<plant::node_keyboard_t&>(graph().data(built[0]));
    EXPECT_EQ(keypad.model_, 1);
    EXPECT_EQ(keypad.get_name(), L"Keys");

    std::wstring model, description;
    env_->on_modal([&](window_t& w) {
        model = w.combo_after(L"Model:").get_text();
        description = w.edit_at(0).text();
        w.button(L"Cancel").click();
    });
    std::unique_ptr<doc::build_wizard_t> next(gui::make_keyboard_wizard(ti::keyboard));
    kw_document_t other;
    EXPECT_FALSE(next->run(other));
    EXPECT_EQ(model, L"5  buttons");
    EXPECT_EQ(description, L"Keys");
}

TEST_F(keypad_wizard_test, modules_chain_from_the_panel_and_users_get_keys)
{
    std::vector<std::pair<std::wstring, std::wstring>> shown;
    test::restore_t hook(plant::unit_link_services().optional_message,
                         [&](const std::wstring& key, const std::wstring& text) { shown.emplace_back(key, text); });
    const vertex_handle_t flat1 = user(L"Flat 1");
    const vertex_handle_t flat2 = user(L"Flat 2");
    run(ti::keyboard, panel_, plant::module_buttons_e, [](window_t& w) {
        ASSERT_TRUE(w.combo_at(0).pick(L"3"));
        w.button(L"Ok").click();
    });
    EXPECT_EQ(document_.get_undo_list().size(), 1u) << "one run, one undo step";
    std::vector<vertex_handle_t> chain;
    for (vertex_handle_t v = panel_;;) {
        const std::vector<vertex_handle_t> next = modules_on(v, plant::module_buttons_e);
        if (next.empty())
            break;
        ASSERT_EQ(next.size(), 1u);
        chain.push_back(v = next[0]);
    }
    ASSERT_EQ(chain.size(), 3u);
    for (vertex_handle_t keypad : chain)
        EXPECT_EQ(dynamic_cast<plant::node_keyboard_t&>(graph().data(keypad)).model_, 3);
    EXPECT_EQ(plant::find_chain_parent(graph(), chain[2]), chain[1]);
    EXPECT_EQ(key_of(flat1), std::make_pair(chain[0], 0u));
    EXPECT_EQ(key_of(flat2), std::make_pair(chain[0], 1u));
    EXPECT_TRUE(shown.empty());

    document_.undo(document_);
    EXPECT_TRUE(modules_on(panel_, plant::module_buttons_e).empty());
    EXPECT_EQ(key_of(flat1).first, nullptr);
}

TEST_F(keypad_wizard_test, a_chain_started_deep_grows_at_most_one_past_the_limit)
{
    // Eleven GLM8 modules already chained from the panel (the page's limit is 12): the run
    // starts at depth 12 and so may add two.
    vertex_handle_t last = panel_;
    for (int i = 0; i < 11; ++i) {
        doc::node_init_t init;
        init.name = L"GLM";
        init.value = 6;
        vertex_handle_t module = kw_glm8_t::instance()->create_node(document_, init);
        document_.attach_to_pad(last, module, plant::module_glm8_e);
        last = module;
    }
    document_.end_transaction(document_, true, false);
    run(ti::module_glm8, last, plant::module_glm8_e, [](window_t& w) {
        w.combo_at(0).type(L"5");
        w.button(L"Ok").click();
    });
    std::size_t length = 0;
    for (std::vector<vertex_handle_t> next = modules_on(panel_, plant::module_glm8_e); !next.empty();
         next = modules_on(next[0], plant::module_glm8_e))
        ++length;
    EXPECT_EQ(length, 13u);
}

TEST_F(keypad_wizard_test, a_full_pad_ends_the_run_and_leaves_nothing)
{
    // Keypads whose chain pad takes nothing: the second module cannot be linked.
    using closed_t = kw_keypad_type_t<ti::keyboard, plant::module_buttons_e, 0>;
    auto& registry = doc::device_type_registry();
    registry.insert(registry.begin(), {ti::keyboard, &closed_t::instance});
    user(L"Flat 1");
    const std::size_t edges = graph().num_edges();
    env_->on_modal([](window_t& w) {
        ASSERT_TRUE(w.combo_at(0).pick(L"2"));
        w.button(L"Ok").click();
    });
    std::unique_ptr<doc::build_wizard_t> wizard(gui::make_keyboard_wizard(ti::keyboard));
    doc::dragndrop_handler_add_t handler(&document_, closed_t::instance(), plant::make_mask({plant::module_buttons_e}));
    ASSERT_TRUE(wizard->run(document_));
    EXPECT_THROW(wizard->build(document_, panel_, handler), doc::exception_connect_t);
    EXPECT_EQ(graph().num_edges(), edges);
    EXPECT_TRUE(modules_on(panel_, plant::module_buttons_e).empty());
    EXPECT_TRUE(document_.get_undo_list().empty());
}

TEST_F(keypad_wizard_test, counts_of_sixteen_or_none_and_refused_parents_build_nothing)
{
    std::vector<std::wstring> shown;
    test::restore_t hook(plant::unit_link_services().optional_message,
                         [&](const std::wstring& key, const std::wstring&) { shown.push_back(key); });
    user(L"Flat 1");
    for (const wchar_t* typed : {L"16", L"0", L"x"}) {
        run(ti::keyboard, panel_, plant::module_buttons_e, [typed](window_t& w) {
            w.combo_at(0).type(typed);
            w.button(L"Ok").click();
        });
        EXPECT_TRUE(modules_on(panel_, plant::module_buttons_e).empty()) << to_utf8(typed);
    }
    // A parent without a free pad of the category: nothing, and no key given.
    run(ti::keyboard, panel_, plant::module_ch_e, [](window_t& w) { w.button(L"Ok").click(); });
    EXPECT_EQ(graph().num_edges(), 6u) << "the panel's five pads and its user only";
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(env_->messages().empty());
}

TEST_F(keypad_wizard_test, users_left_without_a_key_are_told_until_switched_off)
{
    for (int i = 1; i <= 13; ++i)
        user(L"Flat " + std::to_wstring(i));
    const std::wstring text = L"It's impossible to connect every user of the panel Gate to a button.\n"
                              L"Some users cannot be called. Additional keyboards are required.";
    int messages = 0;
    const auto message = [&](bool switch_off) {
        return [&, switch_off](window_t& w) {
            ++messages;
            EXPECT_NO_THROW(w.label(text));
            if (switch_off)
                w.checkbox(L"Don't show this message anymore").toggle();
            w.button(L"Ok").click();
        };
    };
    const auto ok = [](window_t& w) { w.button(L"Ok").click(); };
    // Each GLM4 module (four keys) chains on the one before; its keys go to the panel's users.
    vertex_handle_t parent = panel_;
    const auto add_glm4 = [&](std::function<void(window_t&)> then) {
        run(ti::module_glm4, parent, plant::module_glm4_e, ok, std::move(then));
        const std::vector<vertex_handle_t> added = modules_on(parent, plant::module_glm4_e);
        ASSERT_EQ(added.size(), 1u);
        parent = added[0];
    };
    add_glm4(message(false)); // 4 of 13 users called: told once
    EXPECT_EQ(messages, 1);
    add_glm4(message(true)); // 8 of 13: told, and switched off
    EXPECT_EQ(messages, 2);
    add_glm4(nullptr); // 12 of 13: silent
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(env_->pending_scripts(), 0u);
    EXPECT_EQ(cfg::get_config()->disabled_msgs, std::vector<std::wstring>{L"plate_users_disabled"});
}

// Through the registered types: the "keyboard" type's drop handler and wizard add keypads
// behind a Plim panel's built-in keypad, and the panel's users fill the built-in keys first.
TEST(keypad_wizard_catalogue_test, keypads_dropped_on_a_panel_chain_behind_its_built_in_keypad)
{
    types_test::plant_builder_t fx;
    doc::node_init_t* record = gui::keyboard_creation_record(ti::keyboard);
    test::restore_t<doc::node_init_t> saved_record(*record);
    std::vector<std::wstring> shown;
    test::restore_t hook(plant::unit_link_services().optional_message,
                         [&](const std::wstring& key, const std::wstring&) { shown.push_back(key); });
    environment_t env;
    doc::node_init_t init;
    init.name = L"Gate";
    const vertex_handle_t panel = doc::registered_device_type(L"plate_plim_a").create_node(fx.document, init);
    fx.document.end_transaction(fx.document, true, false);
    const vertex_handle_t group = fx.graph().find_pad(panel, plant::user_group_e);
    std::vector<vertex_handle_t> users;
    for (int i = 1; i <= 10; ++i) {
        users.push_back(fx.graph().add_vertex(
            boost::make_shared<plant::node_user_marlo_t>(L"Flat " + std::to_wstring(i), test::keyed_type<kw_user_key>())));
        fx.attach(group, users.back());
    }
    const auto chained = [&](vertex_handle_t v) {
        const std::vector<vertex_handle_t> next =
            plant::get_child_nodes(fx.graph(), v, plant::make_mask({plant::module_buttons_e}));
        return next.empty() ? nullptr : next.front();
    };
    const vertex_handle_t built_in = chained(panel);
    ASSERT_NE(built_in, nullptr);

    doc::device_type_info_t& type = doc::registered_device_type(ti::keyboard);
    std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(fx.document));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->accepts(panel), 0) << "the panel's keypad pad holds its built-in keypad";
    ASSERT_EQ(handler->accepts(built_in), plant::module_buttons_e);
    std::unique_ptr<doc::build_wizard_t> wizard(type.make_build_wizard());
    ASSERT_NE(dynamic_cast<gui::dialog_keyboard_wizard_t*>(wizard.get()), nullptr);
    env.on_modal([](window_t& w) {
        ASSERT_TRUE(w.combo_at(0).pick(L"3"));
        ASSERT_TRUE(w.combo_after(L"Model:").pick(L"10 buttons"));
        w.button(L"Ok").click();
    });
    {
        doc::transaction_t action(fx.document);
        ASSERT_TRUE(wizard->run(fx.document));
        wizard->build(fx.document, built_in, *handler);
    }
    std::vector<vertex_handle_t> chain;
    for (vertex_handle_t v = chained(built_in); v; v = chained(v))
        chain.push_back(v);
    ASSERT_EQ(chain.size(), 3u);
    for (vertex_handle_t v : chain)
        EXPECT_EQ(dynamic_cast<plant::node_keyboard_t&>(fx.graph().data(v)).model_, 2);
    // Eight users on the built-in keys, the next two on the first new keypad's wide keys.
    const auto key_owner = [&](vertex_handle_t user) -> std::pair<vertex_handle_t, std::uint32_t> {
        for (auto [it, end] = fx.graph().incident_edges(user); it != end; ++it)
            if (auto* key = dynamic_cast<plant::pad_plate_key_t*>(&fx.graph().data(fx.graph().far_end(*it))))
                return {fx.graph().get_pad_owner(fx.graph().far_end(*it)), key->number_};
        return {nullptr, 0};
    };
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(key_owner(users[i]).first, built_in) << i;
    EXPECT_EQ(key_owner(users[8]), std::make_pair(chain[0], 0u));
    EXPECT_EQ(key_owner(users[9]), std::make_pair(chain[0], 2u));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(fx.document.get_undo_list().size(), 2u) << "the panel, then the run";
}

} // namespace keypad_wizards_tests
