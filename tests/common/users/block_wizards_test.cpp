// The block creation wizards, run headless: the block section of the Plim and IP block
// pages (heading, the "How many?" row by plant title), the complete Tarn block wizard
// (the number of blocks where Plim blocks are offered, the remembered count and record,
// groups and units inside every block) and one undo step per run. The block types come
// from a later part of the program: the test registers its own under their keys.
#include "users/block_wizards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "core/wizard_proposals.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "users/user_types.hpp"
#include "support/plant_text.hpp"

namespace {

using gui::headless::environment_t;
using gui::headless::window_t;
using plant::vertex_handle_t;

// A block: a named node dropped on category 3 that owns a sub-line pad (6) for groups
// and a user-visible pad (39).
template <const wchar_t* KEY>
class block_wizard_type_t : public doc::device_type_info_t {
public:
    explicit block_wizard_type_t(std::wstring display) : display_(std::move(display)) {}
    std::wstring get_type_key() const override { return KEY; }
    std::wstring get_display_name() const override { return display_; }
    doc::dragndrop_handler_t* make_dragndrop_handler(doc::document_t& document) override
    {
        return new doc::dragndrop_handler_add_t(&document, this, plant::make_mask({plant::plimplate_e}));
    }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        auto node = boost::make_shared<plant::node_alias_t>(init.name, this, 0);
        node->add_attach_category(plant::plimplate_e);
        node->add_attach_category(plant::user_visible_e);
        vertex_handle_t v = document.add_vertex(node);
        for (auto [category, degree] : {std::pair{plant::tarnsubline_e, 100u}, std::pair{plant::user_visible_e, 4u}}) {
            vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
            document.add_edge(v, pad, 0, plant::own_pad_color_e);
        }
        return v;
    }

    static doc::device_type_info_t* instance();

private:
    std::wstring display_;
};

template <>
doc::device_type_info_t* block_wizard_type_t<doc::typeinfo::block_tarn>::instance()
{
    static block_wizard_type_t type(L"Tarn block");
    return &type;
}
template <>
doc::device_type_info_t* block_wizard_type_t<doc::typeinfo::block_plim>::instance()
{
    static block_wizard_type_t type(L"Block Zefra");
    return &type;
}
template <>
doc::device_type_info_t* block_wizard_type_t<doc::typeinfo::block_ip>::instance()
{
    static block_wizard_type_t type(L"IP block");
    return &type;
}

// Registers the block types in front of the registry; restores the registry, the Tarn
// record and the remembered count, and the several-units records afterwards.
class block_wizard_registry_t {
public:
    block_wizard_registry_t()
        : saved_(doc::device_type_registry()), tarn_(gui::block_tarn_node_init()),
          count_(gui::remembered_tarn_block_count()), users_(gui::users_node_init(L"Sub-block")),
          unit_(gui::user_node_init(L"Unit"))
    {
        doc::register_user_device_types();
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(),
                        {{doc::typeinfo::block_tarn, &block_wizard_type_t<doc::typeinfo::block_tarn>::instance},
                         {doc::typeinfo::block_plim, &block_wizard_type_t<doc::typeinfo::block_plim>::instance},
                         {doc::typeinfo::block_ip, &block_wizard_type_t<doc::typeinfo::block_ip>::instance}});
        gui::block_tarn_node_init() = {L"Block Tarn", L"", 0, L"", L"", L""};
        gui::remembered_tarn_block_count() = 1;
        gui::users_node_init(L"") = {L"Sub-block", L"", 0, L"", L"", L""};
        gui::user_node_init(L"") = {L"Unit", L"", 0, L"", L"", L""};
    }
    ~block_wizard_registry_t()
    {
        doc::device_type_registry() = saved_;
        gui::block_tarn_node_init() = tarn_;
        gui::remembered_tarn_block_count() = count_;
        gui::users_node_init(L"") = users_;
        gui::user_node_init(L"") = unit_;
    }
    block_wizard_registry_t(const block_wizard_registry_t&) = delete;
    block_wizard_registry_t& operator=(const block_wizard_registry_t&) = delete;

private:
    std::vector<doc::device_type_entry_t> saved_;
    doc::node_init_t tarn_;
    int count_;
    doc::node_init_t users_, unit_;
};

class block_wizard_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t with_plim[] = {
            {doc::typeinfo::devroot, 0, false},    {doc::typeinfo::block_tarn, 1, false},
            {doc::typeinfo::block_plim, 1, false}, {doc::typeinfo::block_ip, 1, false},
            {doc::typeinfo::users, 1, false},      {doc::typeinfo::user_marlo, 1, false},
            {nullptr, 0, false}};
        static const doc::device_type_ref_t tarn_only[] = {
            {doc::typeinfo::devroot, 0, false}, {doc::typeinfo::block_tarn, 1, false},
            {doc::typeinfo::users, 1, false},   {doc::typeinfo::user_marlo, 1, false},
            {nullptr, 0, false}};
        return offers_plim_ ? with_plim : tarn_only;
    }

    std::wstring title_ = L"Plant Tarn";
    bool offers_plim_ = true;
};

// The block record of a test block-type page.
template <const wchar_t* NAME>
doc::node_init_t& block_wizard_test_record()
{
    static doc::node_init_t record{NAME, L"", 0, L"", L"", L""};
    return record;
}

// A test block-type page over the base: the block record of its own.
template <const wchar_t* NAME>
class block_wizard_test_page_t : public gui::dialog_block_base_wizard_t {
public:
    using gui::dialog_block_base_wizard_t::dialog_block_base_wizard_t;
    doc::node_init_t& block_node_init() override { return block_wizard_test_record<NAME>(); }
};

inline constexpr wchar_t block_wizard_plim_caption[] = L"Block Zefra";
inline constexpr wchar_t block_wizard_ip_caption[] = L"Block IP";

std::vector<std::wstring> block_wizard_labels(const window_t& w)
{
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < w.widgets_of(gui::headless::widget_kind_e::label_e).size(); ++i)
        texts.push_back(w.label_at(i).text());
    return texts;
}

struct block_wizard_fixture : ::testing::Test {
    block_wizard_fixture()
    {
        root = graph().add_vertex(
            boost::make_shared<plant::node_alias_t>(L"Plant", &doc::registered_device_type(doc::typeinfo::devroot), 0));
        vertex_handle_t pad = graph().add_vertex(boost::make_shared<plant::pad_t>(plant::plimplate_e, 8));
        graph().add_edge(root, pad, 0, plant::own_pad_color_e);
        block_wizard_test_record<block_wizard_plim_caption>().name = block_wizard_plim_caption;
        block_wizard_test_record<block_wizard_ip_caption>().name = block_wizard_ip_caption;
    }

    plant::plant_t& graph() { return document.plant_; }

    void drop(const wchar_t* key, doc::build_wizard_t& wizard, environment_t::modal_script_t script)
    {
        std::unique_ptr<doc::dragndrop_handler_t> rule(
            doc::registered_device_type(key).make_dragndrop_handler(document));
        env.on_modal(std::move(script));
        if (wizard.run(document))
            wizard.build(document, root, *rule);
        document.end_transaction(document, true, true);
    }

    std::vector<vertex_handle_t> blocks() const
    {
        return plant::get_child_nodes(document.plant_, root, plant::make_mask({plant::plimplate_e}));
    }
    std::vector<std::wstring> names_of(const std::vector<vertex_handle_t>& vertices) const
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : vertices)
            out.push_back(document.plant_.data(v).get_name());
        return out;
    }

    std::wstring saved() { return test::plant_text_but_id_counter(graph()); }

    block_wizard_registry_t registry;
    environment_t env;
    block_wizard_document_t document;
    vertex_handle_t root = nullptr;
};

} // namespace

TEST_F(block_wizard_fixture, the_block_count_row_shows_only_for_ip_blocks_in_multi_server_plants)
{
    struct case_t {
        const wchar_t* title;
        bool plim;
        bool row;
    };
    for (const case_t c : {case_t{L"Zefra Multi server", false, true}, case_t{L"Plate IP serverless", false, true},
                           case_t{L"Plant Zefra", false, false}, case_t{L"Zefra Multi server", true, false},
                           case_t{L"Plant Zefra", true, false}}) {
        document.title_ = c.title;
        std::unique_ptr<gui::dialog_block_base_wizard_t> page;
        if (c.plim)
            page = std::make_unique<block_wizard_test_page_t<block_wizard_plim_caption>>();
        else
            page = std::make_unique<block_wizard_test_page_t<block_wizard_ip_caption>>(gui::dialog_block_base_wizard_t::ip_e);
        std::vector<std::wstring> labels;
        std::vector<std::wstring> counts;
        env.on_modal([&](window_t& w) {
            labels = block_wizard_labels(w);
            if (c.row)
                counts = w.combo_after(L"How many?").entry_texts();
            EXPECT_EQ(w.edit_at(0).text(), c.plim ? L"Block Zefra" : L"Block IP");
            w.button(L"Cancel").click();
        });
        page->run(document);
        const std::string what = to_utf8(c.title) + (c.plim ? " Plim" : " IP");
        ASSERT_GE(labels.size(), 3u) << what;
        EXPECT_EQ(labels[0], c.plim ? L"Block Zefra" : L"IP block") << what;
        EXPECT_EQ(labels[1], L"Description") << what;
        EXPECT_EQ(labels[2] == L"How many?", c.row) << what;
        if (c.row) {
            ASSERT_EQ(counts.size(), 16u);
            EXPECT_EQ(counts.front(), L"1");
            EXPECT_EQ(counts.back(), L"16");
        }
        EXPECT_EQ(page->get_block_count(), 1) << what << ": one block without a choice";
    }
}

TEST_F(block_wizard_fixture, the_base_builds_one_block_with_its_groups_and_units)
{
    block_wizard_test_page_t<block_wizard_plim_caption> page;
    const std::wstring before = saved();
    drop(doc::typeinfo::block_plim, page, [](window_t& w) {
        w.edit_at(0).type(L"Block 4");
        w.combo_at(0).pick(L"2");  // groups
        w.button(L"Ok").click();
    });
    ASSERT_EQ(names_of(blocks()), std::vector<std::wstring>{L"Block 4"});
    const vertex_handle_t block = blocks()[0];
    const auto groups = plant::get_child_nodes(graph(), block, plant::make_mask({plant::tarnsubline_e}));
    EXPECT_EQ(groups.size(), 2u);
    for (vertex_handle_t group : groups)
        EXPECT_EQ(plant::get_child_nodes(graph(), group, plant::make_mask({plant::tarnusers_e})).size(), 1u);
    EXPECT_EQ(page.get_server_key(), doc::typeinfo::devroot) << "the target's type, once units are added";
    vertex_handle_t visible = graph().find_pad(block, plant::user_visible_e);
    plant::edge_handle_t edge;
    EXPECT_TRUE(plant::find_edge(graph(), visible, block, edge)) << "the block hangs on its own pad 39";
    EXPECT_EQ(page.block_node_init().name, L"Block 5");
    ASSERT_EQ(document.get_undo_list().size(), 1u);
    document.undo(document);
    EXPECT_EQ(saved(), before);
}

TEST_F(block_wizard_fixture, tarn_blocks_follow_the_chosen_number_and_it_is_remembered)
{
    std::vector<std::wstring> labels;
    std::vector<std::wstring> counts;
    {
        gui::dialog_block_tarn_wizard_t page;
        drop(doc::typeinfo::block_tarn, page, [&](window_t& w) {
            labels = block_wizard_labels(w);
            counts = w.combo_after(L"Number of blocks").entry_texts();
            EXPECT_EQ(w.combo_after(L"Number of blocks").get_selected_index(), 1);
            w.combo_after(L"Number of blocks").pick(L"3");
            w.checkbox(L"Add units").toggle();
            w.button(L"Ok").click();
        });
    }
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], L"Tarn block:");
    EXPECT_EQ(labels[1], L"Description:");
    EXPECT_EQ(labels[2], L"Number of blocks");
    ASSERT_EQ(counts.size(), 64u);
    EXPECT_EQ(counts.front(), L"0");
    EXPECT_EQ(counts.back(), L"63");
    EXPECT_EQ(names_of(blocks()), (std::vector<std::wstring>{L"Block Tarn", L"Block Tarn 1", L"Block Tarn 2"}));
    for (vertex_handle_t block : blocks())
        EXPECT_TRUE(plant::get_child_nodes(graph(), block, plant::make_mask({plant::tarnsubline_e})).empty());
    EXPECT_EQ(gui::remembered_tarn_block_count(), 3);

    int preselected = -1;
    std::wstring proposed;
    gui::dialog_block_tarn_wizard_t again;
    drop(doc::typeinfo::block_tarn, again, [&](window_t& w) {
        preselected = w.combo_after(L"Number of blocks").get_selected_index();
        proposed = w.edit_at(0).text();
        w.combo_after(L"Number of blocks").pick(L"0");
        w.button(L"Ok").click();
    });
    EXPECT_EQ(preselected, 3);
    EXPECT_EQ(proposed, L"Block Tarn 3");
    EXPECT_EQ(blocks().size(), 3u) << "0 blocks: nothing, no message";
    EXPECT_TRUE(env.messages().empty());
    EXPECT_EQ(document.get_undo_list().size(), 1u) << "the empty run adds no undo step";
}

TEST_F(block_wizard_fixture, without_plim_blocks_the_tarn_page_makes_one_block_with_groups_and_units)
{
    document.offers_plim_ = false;
    gui::remembered_tarn_block_count() = 5;
    const std::wstring before = saved();
    std::vector<std::wstring> labels;
    gui::dialog_block_tarn_wizard_t page;
    drop(doc::typeinfo::block_tarn, page, [&](window_t& w) {
        labels = block_wizard_labels(w);
        w.combo_at(0).pick(L"2");  // groups
        w.edit_at(3).type(L"2");   // units per group
        w.button(L"Ok").click();
    });
    EXPECT_TRUE(std::find(labels.begin(), labels.end(), L"Number of blocks") == labels.end());
    ASSERT_EQ(blocks().size(), 1u);
    EXPECT_EQ(gui::remembered_tarn_block_count(), 1);
    const auto groups = plant::get_child_nodes(graph(), blocks()[0], plant::make_mask({plant::tarnsubline_e}));
    ASSERT_EQ(names_of(groups), (std::vector<std::wstring>{L"Sub-block", L"Sub-block 1"}));
    std::vector<std::wstring> units;
    for (vertex_handle_t group : groups)
        for (const std::wstring& name :
             names_of(plant::get_child_nodes(graph(), group, plant::make_mask({plant::tarnusers_e}))))
            units.push_back(name);
    EXPECT_EQ(units, (std::vector<std::wstring>{L"Unit", L"Unit 1", L"Unit 2", L"Unit 3"}));
    ASSERT_EQ(document.get_undo_list().size(), 1u);
    document.undo(document);
    EXPECT_EQ(saved(), before);
}

// The proposals a run leaves for the next one (block description, number of blocks, group
// and unit descriptions) go back to their first state when a plant is made or opened.
TEST_F(block_wizard_fixture, a_new_plant_restarts_the_block_group_and_unit_proposals)
{
    // The first state of each record, as the main window's restart brings it back.
    doc::restart_wizard_proposals();
    const doc::node_init_t tarn = gui::block_tarn_node_init();
    const doc::node_init_t group = gui::users_node_init(L"");
    const doc::node_init_t unit = gui::user_node_init(L"");
    EXPECT_EQ(tarn.name, L"Block Tarn");
    {
        gui::dialog_block_tarn_wizard_t page;
        drop(doc::typeinfo::block_tarn, page, [&](window_t& w) {
            w.combo_after(L"Number of blocks").pick(L"2");
            w.button(L"Ok").click();
        });
    }
    ASSERT_EQ(blocks().size(), 2u);
    EXPECT_NE(gui::block_tarn_node_init().name, tarn.name);
    EXPECT_NE(gui::users_node_init(L"").name, group.name);
    EXPECT_NE(gui::user_node_init(L"").name, unit.name);
    EXPECT_EQ(gui::remembered_tarn_block_count(), 2);

    doc::restart_wizard_proposals();
    EXPECT_EQ(gui::block_tarn_node_init().name, tarn.name);
    EXPECT_EQ(gui::users_node_init(L"").name, group.name);
    EXPECT_EQ(gui::user_node_init(L"").name, unit.name);
    EXPECT_EQ(gui::remembered_tarn_block_count(), 1);
}
