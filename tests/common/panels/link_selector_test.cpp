// The link selector: which nodes it offers, what it selects, and the edge changes its apply
// makes through the document.
#include "panels/link_selector.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"

namespace selector_test {

using gui::headless::fake_combo_t;
using plant::vertex_handle_t;

template <const wchar_t* KEY, int KIND>
class selector_type_t : public doc::type_helper_t<selector_type_t<KEY, KIND>, KEY> {
public:
    selector_type_t() : doc::type_helper_t<selector_type_t<KEY, KIND>, KEY>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", KEY, L"", L"", 0};
        return record;
    }
    doc::system_kind_t get_system_kind() const override
    {
        return doc::system_kind_t(static_cast<doc::system_kind_e>(KIND));
    }
};

// The test's types are registered only while a plant of the test exists (selector_registry_t):
// a type registered for the whole program ("devroot" above all) would change what other tests
// of the program load and upgrade.
#define SELECTOR_TEST_TYPE(name, key, kind)                                                                 \
    inline constexpr wchar_t name[] = key;                                                                  \
    inline const doc::device_type_entry_t entry_##name{name, &selector_type_t<name, doc::kind>::create_instance};

SELECTOR_TEST_TYPE(selector_devroot_key, L"devroot", kind_independent_e)
SELECTOR_TEST_TYPE(selector_porter_sip_key, L"porter_sip", kind_independent_e)
SELECTOR_TEST_TYPE(selector_porter_group_key, L"porter_group", kind_independent_e)
SELECTOR_TEST_TYPE(selector_porter_tarn_key, L"porter-tarn", kind_independent_e)
SELECTOR_TEST_TYPE(selector_other_key, L"test-selector-other", kind_independent_e)
// A bus device: hung nowhere, it and what hangs below it are not linked to the root.
SELECTOR_TEST_TYPE(selector_bus_key, L"test-selector-bus", kind_plim_e)

#undef SELECTOR_TEST_TYPE

// Puts the test's types in front of the registry; restores the registry when it ends.
class selector_registry_t {
public:
    selector_registry_t() : saved_(doc::device_type_registry())
    {
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(),
                        {entry_selector_devroot_key, entry_selector_porter_sip_key, entry_selector_porter_group_key,
                         entry_selector_porter_tarn_key, entry_selector_other_key, entry_selector_bus_key});
    }
    ~selector_registry_t() { doc::device_type_registry() = saved_; }
    selector_registry_t(const selector_registry_t&) = delete;
    selector_registry_t& operator=(const selector_registry_t&) = delete;

private:
    std::vector<doc::device_type_entry_t> saved_;
};

doc::device_type_info_t* selector_registered(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

class selector_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
};

// Root: Group (porter group), Sip (SIP porter), Other (not a porter), Panel (pad 40),
// Tarn (a Tarn porter); Loose, a porter group below a bus device hung on nothing.
struct selector_plant_t {
    selector_registry_t registry;  // first: the types exist while the plant is built and used

    selector_plant_t()
    {
        root = node(selector_devroot_key, L"Root");
        tree = pad(root, plant::plimplate_e, 64);
        group = node(selector_porter_group_key, L"Group", tree);
        sip = node(selector_porter_sip_key, L"Sip", tree);
        node(selector_other_key, L"Other", tree);
        panel = node(selector_other_key, L"Panel", tree);
        porter_pad = pad(panel, plant::porter_call_e, 1);
        tarn = node(selector_porter_tarn_key, L"Tarn", tree);
        const vertex_handle_t bus = node(selector_bus_key, L"Bus");
        loose = node(selector_porter_group_key, L"Loose", pad(bus, plant::plimplate_e, 64));
    }

    plant::plant_t& graph() { return document.plant_; }
    vertex_handle_t node(const std::wstring& key, const std::wstring& name, vertex_handle_t on_pad = nullptr)
    {
        vertex_handle_t v = graph().add_vertex(boost::make_shared<plant::node_named_t>(name, selector_registered(key)));
        if (on_pad)
            attach(v, on_pad);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t child, vertex_handle_t on_pad) { graph().add_edge(on_pad, child, 0, plant::attach_color_e); }
    std::vector<std::wstring> attached()
    {
        std::vector<std::wstring> out;
        for (auto [it, end] = graph().incident_edges(porter_pad); it != end; ++it)
            if (graph().edge_color(*it) != plant::own_pad_color_e)
                out.push_back(graph().data(graph().far_end(*it)).get_name());
        return out;
    }

    static plant::typename_pred_t porter_types()
    {
        plant::typename_pred_t types(L"porter_sip");
        types.add(L"porter_group").add(L"porter-tarn");
        return types;
    }
    fake_combo_t& show(vertex_handle_t edited = nullptr)
    {
        fake_combo_t& combo = gui::headless::fake_of(window.make_combo(true));
        plant::pad_links_t links(graph(), edited ? edited : panel, plant::porter_call_e);
        plant::make_link_selector(document, links, porter_types()).fill_choices(combo);
        return combo;
    }
    void apply(fake_combo_t& combo, vertex_handle_t edited = nullptr)
    {
        doc::transaction_t transaction(document);
        plant::pad_links_t links(graph(), edited ? edited : panel, plant::porter_call_e);
        plant::make_link_selector(document, links, porter_types()).apply_choice(combo);
    }

    gui::headless::window_t window{gui::headless::window_kind_e::panel_e};
    selector_document_t document;
    vertex_handle_t root, tree, group, sip, panel, porter_pad, tarn, loose;
};

struct selector_case_t {
    const char* name;
    std::function<void(selector_plant_t&)> before;  // the attachment before the page is shown
    const wchar_t* shown;                            // selected at show ("" for none)
    const wchar_t* pick;                             // null: the combo is left alone
    std::vector<std::wstring> after;
    std::size_t commands;                            // edge commands of the apply
};

// The edge commands of one undo step.
std::size_t selector_edge_commands(const doc::command_t& step)
{
    if (const auto* seq = dynamic_cast<const doc::command_seq_t*>(&step)) {
        std::size_t n = 0;
        for (const doc::command_ptr_t& command : seq->commands())
            n += selector_edge_commands(*command);
        return n;
    }
    return dynamic_cast<const doc::command_edge_t*>(&step) ? 1 : 0;
}

class link_selector_choice : public ::testing::TestWithParam<selector_case_t> {};

TEST_P(link_selector_choice, relinks_the_pad_as_chosen_and_undo_restores_it)
{
    const selector_case_t& c = GetParam();
    selector_plant_t p;
    c.before(p);
    const std::vector<std::wstring> before = p.attached();

    fake_combo_t& combo = p.show();
    // Plant order, the loose group left out, "<None>" last.
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"Group", L"Sip", L"Tarn", L"<None>"}));
    EXPECT_EQ(combo.get_text(), c.shown);
    if (c.pick) {
        ASSERT_TRUE(combo.pick(c.pick));
    }
    p.apply(combo);
    EXPECT_EQ(p.attached(), c.after);
    const auto& undo = p.document.get_undo_list();
    ASSERT_EQ(undo.size(), c.commands ? 1u : 0u);
    if (c.commands) {
        EXPECT_EQ(selector_edge_commands(*undo.back()), c.commands);
        p.document.undo(p.document);
        EXPECT_EQ(p.attached(), before);
    }
}

const selector_case_t selector_cases[] = {
    {"none_to_a_group", [](selector_plant_t&) {}, L"<None>", L"Group", {L"Group"}, 1},
    {"group_to_another_porter", [](selector_plant_t& p) { p.attach(p.group, p.porter_pad); }, L"Group", L"Tarn",
     {L"Tarn"}, 2},
    {"none_removes_the_link", [](selector_plant_t& p) { p.attach(p.sip, p.porter_pad); }, L"Sip", L"<None>", {}, 1},
    {"the_current_choice_changes_nothing", [](selector_plant_t& p) { p.attach(p.sip, p.porter_pad); }, L"Sip", L"Sip",
     {L"Sip"}, 0},
    {"none_again_changes_nothing", [](selector_plant_t&) {}, L"<None>", L"<None>", {}, 0},
    // An attached node the list does not offer shows no selection; leaving the combo alone
    // keeps the link.
    {"an_unlisted_link_is_kept", [](selector_plant_t& p) { p.attach(p.loose, p.porter_pad); }, L"", nullptr,
     {L"Loose"}, 0},
    {"an_unlisted_link_is_replaced_when_chosen", [](selector_plant_t& p) { p.attach(p.loose, p.porter_pad); }, L"",
     L"Sip", {L"Sip"}, 2},
};

INSTANTIATE_TEST_SUITE_P(cases, link_selector_choice, ::testing::ValuesIn(selector_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(link_selector, nodes_of_one_name_are_told_apart_by_their_vertex)
{
    selector_plant_t p;
    const vertex_handle_t twin = p.node(selector_porter_sip_key, L"Group", p.tree);
    fake_combo_t& combo = p.show();
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"Group", L"Sip", L"Tarn", L"Group", L"<None>"}));
    ASSERT_TRUE(combo.pick(3));
    p.apply(combo);
    ASSERT_EQ(p.attached().size(), 1u);
    plant::pad_links_t links(p.graph(), p.panel, plant::porter_call_e);
    EXPECT_EQ(links.current(), twin);
    // The next show selects the twin, not the first "Group".
    EXPECT_EQ(p.show().selected_, 3);
}

TEST(link_selector, a_node_without_the_pad_shows_none_and_links_nothing)
{
    selector_plant_t p;
    fake_combo_t& combo = p.show(p.sip);
    EXPECT_EQ(combo.get_text(), L"<None>");
    ASSERT_TRUE(combo.pick(L"Group"));
    p.apply(combo, p.sip);
    EXPECT_TRUE(p.document.get_undo_list().empty());
    EXPECT_EQ(p.graph().get_degree(p.group), 1u);
}

TEST(link_selector, a_plant_without_candidates_offers_none_alone)
{
    selector_plant_t p;
    fake_combo_t& combo = gui::headless::fake_of(p.window.make_combo(true));
    plant::pad_links_t links(p.graph(), p.panel, plant::porter_call_e);
    plant::make_link_selector(p.document, links, plant::typename_pred_t(L"test-selector-absent")).fill_choices(combo);
    EXPECT_EQ(combo.entry_texts(), std::vector<std::wstring>{L"<None>"});
    EXPECT_EQ(combo.get_text(), L"<None>");
}

} // namespace selector_test
