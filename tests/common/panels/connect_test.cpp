// Wiring new nodes into the plant: the links to the nearest ancestor, the call keys and the
// warning that go with them, the code-input pad and the set-up of a Fastel module.
#include "panels/connect.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/transaction.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/user_nodes.hpp"
#include "panels/install.hpp"
#include "restore.hpp"
#include "views/unit_links.hpp"
#include "walks_fixture.hpp"

namespace connect_test {

using plant::vertex_handle_t;

struct connect_plant_t {
    test::test_document_t document;
    test::doc_builder_t build{document};
    plant::plant_t& plant = document.plant_;
    test::test_type_t group_type{L"block-ip", 0};
    test::test_type_t ossel_type{L"block_ossel", 0};
    test::test_type_t plim_type{L"plate_plim_a", doc::system_kind_plim};
    test::test_type_t tarn_type{L"plate_tarn_a", doc::system_kind_tarn};
    test::test_type_t user_type{L"user_marlo", 0};
    walks_test::tree_pads_t<test::doc_builder_t> tree{build};
    std::vector<std::wstring> warnings;
    lz::scoped_hook<lz::hook_t<void(const std::wstring&, const std::wstring&)>> warning_hook{
        plant::unit_link_services().optional_message,
        [this](const std::wstring& key, const std::wstring&) { warnings.push_back(key); }};

    // A node that may hang on pads of the categories, below the parent.
    vertex_handle_t node(const std::wstring& name, std::initializer_list<plant::category_t> attach,
                         vertex_handle_t parent = nullptr, doc::device_type_info_t* type = nullptr)
    {
        auto data = boost::make_shared<plant::node_named_t>(name, type ? type : &group_type);
        data->mask_ = plant::make_mask(attach);
        return tree.hang(plant.add_vertex(data), parent);
    }
    // A panel owning pads of the categories, below the parent.
    vertex_handle_t panel(const std::wstring& name, vertex_handle_t parent,
                          std::initializer_list<plant::category_t> pads,
                          doc::device_type_info_t* type = nullptr)
    {
        vertex_handle_t p = tree.hang(build.device(name, type ? type : &plim_type), parent);
        for (plant::category_t c : pads)
            build.pad(p, c);
        return p;
    }
    vertex_handle_t user(const std::wstring& name, vertex_handle_t parent)
    {
        return tree.hang(plant.add_vertex(boost::make_shared<plant::node_user_marlo_t>(name, &user_type)),
                         parent);
    }
    // A push-button module with that many keys on the panel; returns its keys.
    std::vector<vertex_handle_t> keys(vertex_handle_t panel, int count)
    {
        vertex_handle_t m = build.node(L"Buttons", nullptr);
        build.attach(m, build.pad(panel, plant::module_buttons_e));
        std::vector<vertex_handle_t> out;
        walks_test::add_call_keys(plant, m, std::vector<std::uint32_t>(std::size_t(count), 1), out);
        return out;
    }
    // "<category>:<name>" for every vertex attached to the owner's own pads but the push-button
    // pad, in pad order.
    std::vector<std::wstring> links(vertex_handle_t owner) const
    {
        std::vector<std::wstring> out;
        for (auto [it, end] = plant.incident_edges(owner); it != end; ++it) {
            if (plant.edge_color(*it) != plant::own_pad_color_e)
                continue;
            const vertex_handle_t pad = plant.far_end(*it);
            if (plant.data(pad).category() == plant::module_buttons_e)
                continue;
            for (auto [e, e_end] = plant.incident_edges(pad); e != e_end; ++e)
                if (plant.edge_color(*e) != plant::own_pad_color_e)
                    out.push_back(std::to_wstring(int(plant.data(pad).category())) + L":" +
                                  plant.data(plant.far_end(*e)).get_name());
        }
        return out;
    }
    std::vector<std::wstring> owners(const std::vector<vertex_handle_t>& keys) const
    {
        return walks_test::key_owners(plant, keys);
    }
};

const plant::category_mask_t connect_panel_mask =
    plant::make_mask({plant::user_group_e, plant::selfact_e, plant::badge_reader_e, plant::user_visible_e});

struct connect_case_t {
    const char* name;
    // Builds the plant; returns (start, target).
    std::function<std::pair<vertex_handle_t, vertex_handle_t>(connect_plant_t&)> build;
    plant::category_mask_t mask;
    std::vector<std::wstring> links; // of the target
};

class connect_to_ancestor_cases : public ::testing::TestWithParam<connect_case_t> {};

TEST_P(connect_to_ancestor_cases, links_the_target_to_the_nearest_ancestor_that_takes_it)
{
    connect_plant_t p;
    const auto [start, target] = GetParam().build(p);
    doc::transaction_t action(p.document);
    plant::connect_to_ancestor(p.document, start, target, GetParam().mask);
    EXPECT_EQ(p.links(target), GetParam().links);
    EXPECT_TRUE(p.warnings.empty());
}

const connect_case_t connect_cases[] = {
    {"the_nearest_qualifying_ancestor",
     [](connect_plant_t& p) {
         auto root = p.node(L"Root", {plant::user_group_e});
         auto block = p.node(L"Block", {plant::user_group_e}, root);
         return std::pair(block, p.panel(L"Panel", block, {plant::user_group_e}));
     },
     connect_panel_mask,
     {L"16:Block"}},
    {"an_ossel_block_is_skipped",
     [](connect_plant_t& p) {
         auto root = p.node(L"Root", {plant::user_group_e});
         auto ossel = p.node(L"Ossel", {plant::user_group_e}, root, &p.ossel_type);
         return std::pair(ossel, p.panel(L"Panel", ossel, {plant::user_group_e}));
     },
     connect_panel_mask,
     {L"16:Root"}},
    {"every_category_of_that_ancestor",
     [](connect_plant_t& p) {
         auto root = p.node(L"Root", {plant::user_group_e});
         auto block =
             p.node(L"Block", {plant::user_visible_e, plant::badge_reader_e, plant::user_group_e}, root);
         return std::pair(
             block,
             p.panel(L"Panel", block, {plant::user_visible_e, plant::badge_reader_e, plant::user_group_e}));
     },
     connect_panel_mask,
     {L"39:Block", L"24:Block", L"16:Block"}},
    {"only_the_masks_categories",
     [](connect_plant_t& p) {
         auto block = p.node(L"Block", {plant::user_visible_e, plant::user_group_e});
         return std::pair(block, p.panel(L"Panel", block, {plant::user_visible_e, plant::user_group_e}));
     },
     plant::make_mask({plant::user_group_e}),
     {L"16:Block"}},
    // The search ends at the first ancestor that meets the mask, even without a pad to take it.
    {"the_first_match_ends_the_search_without_a_pad",
     [](connect_plant_t& p) {
         auto root = p.node(L"Root", {plant::user_group_e});
         auto block = p.node(L"Block", {plant::badge_reader_e}, root);
         return std::pair(block, p.panel(L"Panel", block, {plant::user_group_e}));
     },
     connect_panel_mask,
     {}},
    {"the_start_itself_first",
     [](connect_plant_t& p) {
         auto block = p.node(L"Block", {plant::user_visible_e});
         auto panel = p.panel(L"Panel", block, {plant::user_visible_e});
         static_cast<plant::node_t&>(p.plant.data(panel)).mask_ = plant::make_mask({plant::user_visible_e});
         return std::pair(panel, panel);
     },
     plant::make_mask({plant::user_visible_e}),
     {L"39:Panel"}},
    {"no_ancestor_qualifies",
     [](connect_plant_t& p) {
         auto block = p.node(L"Block", {plant::plimplate_e});
         return std::pair(block, p.panel(L"Panel", block, {plant::user_group_e}));
     },
     connect_panel_mask,
     {}},
    {"no_start",
     [](connect_plant_t& p) {
         return std::pair(vertex_handle_t(nullptr), p.panel(L"Panel", nullptr, {plant::user_group_e}));
     },
     connect_panel_mask,
     {}},
};

INSTANTIATE_TEST_SUITE_P(cases, connect_to_ancestor_cases, ::testing::ValuesIn(connect_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(connect_to_ancestor, assigns_keys_once_per_call_category_and_warns_once_per_panel_and_action)
{
    for (const int key_count : {1, 2}) {
        SCOPED_TRACE(key_count);
        connect_plant_t p;
        auto block = p.node(L"Block", {plant::user_group_e, plant::selfact_e});
        p.user(L"A", block);
        p.user(L"B", block);
        auto panel = p.panel(L"Panel", block, {plant::user_group_e, plant::selfact_e});
        const auto keys = p.keys(panel, key_count);

        doc::transaction_t action(p.document);
        plant::connect_to_ancestor(p.document, block, panel, connect_panel_mask);
        EXPECT_EQ(p.links(panel), (std::vector<std::wstring>{L"16:Block", L"21:Block"}));
        if (key_count == 1) {
            EXPECT_EQ(p.owners(keys), (std::vector<std::wstring>{L"A"}));
            // Both categories fail to give B a key: one warning for the panel in this action.
            EXPECT_EQ(p.warnings, (std::vector<std::wstring>{L"plate_users_disabled"}));
        } else {
            EXPECT_EQ(p.owners(keys), (std::vector<std::wstring>{L"A", L"B"}));
            EXPECT_TRUE(p.warnings.empty());
        }
    }
}

TEST(connect_to_ancestor, a_full_pad_ends_the_call_and_keeps_the_links_made_before)
{
    connect_plant_t p;
    auto block = p.node(L"Block", {plant::user_group_e, plant::user_visible_e});
    auto panel = p.panel(L"Panel", block, {plant::user_group_e});
    p.build.pad(panel, plant::user_visible_e, 0);

    doc::transaction_t action(p.document);
    EXPECT_THROW(plant::connect_to_ancestor(p.document, block, panel, connect_panel_mask),
                 doc::exception_connect_t);
    EXPECT_EQ(p.links(panel), std::vector<std::wstring>{L"16:Block"});
}

TEST(connect_to_ancestor, is_the_wizards_hook_once_the_layer_is_installed)
{
    test::restore_t services(gui::wizard_services());
    plant::install_panels();
    connect_plant_t p;
    auto block = p.node(L"Block", {plant::user_group_e});
    auto panel = p.panel(L"Panel", block, {plant::user_group_e});
    ASSERT_TRUE(gui::wizard_services().connect_to_ancestor);
    doc::transaction_t action(p.document);
    gui::wizard_services().connect_to_ancestor(p.document, block, panel, connect_panel_mask);
    EXPECT_EQ(p.links(panel), std::vector<std::wstring>{L"16:Block"});
}

// ---- code-input pads and Fastel modules ----------------------------------------------------------

// (category, capacity) of every pad the node owns, in pad order.
std::vector<std::pair<int, std::uint32_t>> connect_own_pads(const plant::plant_t& plant, vertex_handle_t node)
{
    std::vector<std::pair<int, std::uint32_t>> out;
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it)
        if (plant.edge_color(*it) == plant::own_pad_color_e)
            out.emplace_back(int(plant.data(plant.far_end(*it)).category()),
                             plant.data(plant.far_end(*it)).degree());
    return out;
}

TEST(add_code_input_pad, capacity_follows_the_panels_system_family)
{
    connect_plant_t p;
    const std::pair<doc::device_type_info_t*, std::uint32_t> cases[] = {
        {&p.plim_type, 5}, {&p.tarn_type, 1}, {&p.group_type, 1}};
    for (const auto& [type, capacity] : cases) {
        SCOPED_TRACE(type->get_type_key());
        auto panel = p.panel(L"Panel", nullptr, {}, type);
        auto module = p.build.node(L"Module", &p.plim_type);
        {
            doc::transaction_t action(p.document);
            plant::add_code_input_pad(p.document, panel, module);
        }
        EXPECT_EQ(connect_own_pads(p.plant, module),
                  (std::vector<std::pair<int, std::uint32_t>>{{plant::code_input_e, capacity}}));
        EXPECT_TRUE(connect_own_pads(p.plant, panel).empty());
        p.document.undo(p.document);
        EXPECT_TRUE(connect_own_pads(p.plant, module).empty());
    }
}

TEST(attach_module_combo_pad, gives_the_panel_a_visible_users_pad_linked_upwards_once)
{
    connect_plant_t p;
    auto block = p.node(L"Block", {plant::user_visible_e, plant::user_group_e});
    auto panel = p.panel(L"Panel", block, {plant::user_group_e}, &p.tarn_type);
    auto module = p.build.node(L"Fastel", nullptr);

    doc::transaction_t action(p.document);
    plant::attach_module_combo_pad(p.document, panel, module);
    EXPECT_EQ(connect_own_pads(p.plant, module),
              (std::vector<std::pair<int, std::uint32_t>>{{plant::code_input_e, 1}}));
    EXPECT_EQ(connect_own_pads(p.plant, panel),
              (std::vector<std::pair<int, std::uint32_t>>{{plant::user_group_e, 64},
                                                          {plant::user_visible_e, 1024}}));
    EXPECT_EQ(p.links(panel), std::vector<std::wstring>{L"39:Block"});

    // A panel that has the pad keeps it, gets no second one and is not linked again.
    auto other = p.panel(L"Other", block, {plant::user_visible_e});
    plant::attach_module_combo_pad(p.document, other, p.build.node(L"Fastel 2", nullptr));
    EXPECT_EQ(connect_own_pads(p.plant, other),
              (std::vector<std::pair<int, std::uint32_t>>{{plant::user_visible_e, 64}}));
    EXPECT_TRUE(p.links(other).empty());
    // Nor is a panel whose pad the first module made.
    plant::attach_module_combo_pad(p.document, panel, p.build.node(L"Fastel 3", nullptr));
    EXPECT_EQ(p.links(panel), std::vector<std::wstring>{L"39:Block"});
}

} // namespace connect_test
