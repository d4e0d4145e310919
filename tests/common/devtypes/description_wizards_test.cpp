#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "core/transaction.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "pages_fixture.hpp"

using namespace pages_test;
using gui::headless::environment_t;
using gui::headless::window_t;

namespace {

inline constexpr wchar_t descwiz_group_key[] = L"test-descwiz-group";
inline constexpr wchar_t descwiz_group_model[] = L"Test group";
inline constexpr wchar_t descwiz_other_group_key[] = L"test-descwiz-other-group";
inline constexpr wchar_t descwiz_other_group_model[] = L"Other group";

// How often the group type's own wizard ran its after_link, and on which vertex.
struct descwiz_group_hook_t {
    static inline int runs = 0;
    static inline void* last = nullptr;
};

class descwiz_group_wizard_t : public doc::build_wizard_t {
public:
    void after_link(doc::document_t&, void*, void* vertex) override
    {
        ++descwiz_group_hook_t::runs;
        descwiz_group_hook_t::last = vertex;
    }
};

// A group: a named node hung on category 3 that owns a category-23 pad for 4 members.
template <const wchar_t* KEY, const wchar_t* MODEL>
class descwiz_group_type_t
    : public doc::type_helper_plim_t<descwiz_group_type_t<KEY, MODEL>, KEY, descwiz_group_wizard_t> {
public:
    using base_t = doc::type_helper_plim_t<descwiz_group_type_t<KEY, MODEL>, KEY, descwiz_group_wizard_t>;
    descwiz_group_type_t() : base_t(descriptor()) {}

    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", MODEL, L"", L"", 0};
        return record;
    }

    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        auto group = boost::make_shared<plant::node_named_t>(init.name, this);
        group->add_attach_category(plant::plimplate_e);
        plant::vertex_handle_t vertex = document.add_vertex(group);
        plant::vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::badge_group_e, 4));
        document.add_edge(vertex, pad, 0, plant::own_pad_color_e);
        return vertex;
    }
};

using descwiz_group_type = descwiz_group_type_t<descwiz_group_key, descwiz_group_model>;
using descwiz_other_group_type = descwiz_group_type_t<descwiz_other_group_key, descwiz_other_group_model>;
inline doc::device_type_registrar_t descwiz_register_group{descwiz_group_key, &descwiz_group_type::create_instance};
inline doc::device_type_registrar_t descwiz_register_other_group{descwiz_other_group_key,
                                                                 &descwiz_other_group_type::create_instance};

// A page over the door page that is not itself a value page.
struct descwiz_derived_door_t : door_wizard_t {};

using descwiz_chained_t = gui::dialog_description_chained_t<descwiz_group_key, door_wizard_t>;
using descwiz_chained_derived_t = gui::dialog_description_chained_t<descwiz_group_key, descwiz_derived_door_t>;
using descwiz_other_chained_derived_t =
    gui::dialog_description_chained_t<descwiz_other_group_key, descwiz_derived_door_t>;
using descwiz_plain_t = gui::dialog_description_t<door_key>;

// The pages' document offering the group types too.
class descwiz_document_t : public pages_test::document_t {
public:
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t table[] = {{root_key, 0, false},
                                                       {door_key, 1, false},
                                                       {descwiz_group_key, 1, false},
                                                       {descwiz_other_group_key, 1, false},
                                                       {nullptr, 0, false}};
        return table;
    }
};

std::vector<std::wstring> descwiz_labels(const window_t& w)
{
    std::vector<std::wstring> texts;
    const std::size_t count = w.widgets_of(gui::headless::widget_kind_e::label_e).size();
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(w.label_at(i).text());
    return texts;
}

struct descwiz_fixture : ::testing::Test {
    void SetUp() override
    {
        root = plant().add_vertex(boost::make_shared<plant::node_named_t>(L"Root", type_of<root_type_t>()));
        plates_pad = plant().add_vertex(boost::make_shared<plant::pad_t>(plant::plimplate_e, 8));
        plant().add_edge(root, plates_pad, 0, plant::own_pad_color_e);
        // Members join a group through the document's handler of the door type.
        document.add_typeinfo(door_key, std::make_shared<doc::dragndrop_record_t>(
                                            std::make_unique<doc::dragndrop_handler_add_t>(
                                                &document, type_of<door_type_t>(),
                                                plant::make_mask({plant::badge_group_e}))));
        // Records live for the process: start each test from known proposals.
        descwiz_chained_t().node_init().name = L"Door unit";
        descwiz_chained_t().group_node_init().name = L"Test group";
        descwiz_plain_t().node_init().name = L"Door unit";
        descwiz_group_hook_t::runs = 0;
    }

    plant::plant_t& plant() { return document.plant_; }
    std::vector<plant::vertex_handle_t> children(plant::vertex_handle_t node, plant::category_t category)
    {
        return plant::get_child_nodes(plant(), node, plant::make_mask({category}));
    }
    std::vector<std::wstring> names(const std::vector<plant::vertex_handle_t>& vertices)
    {
        std::vector<std::wstring> result;
        for (auto v : vertices)
            result.push_back(plant().data(v).get_name());
        return result;
    }
    void commit() { document.end_transaction(document, true, true); }
    // A drop of the group type with the chained page (the group type's own wizard is the
    // plain one whose after_link the chained build runs).
    void run_chained() { run_chained(document, root); }
    void run_chained(doc::document_t& target_document, plant::vertex_handle_t target)
    {
        doc::dragndrop_handler_add_t handler(&target_document, type_of<descwiz_group_type>(),
                                             plant::make_mask({plant::plimplate_e}));
        descwiz_chained_t page;
        {
            doc::transaction_t transaction(target_document, doc::transaction_t::part_e);
            if (page.run(target_document))
                page.build(target_document, target, handler);
        }
        target_document.end_transaction(target_document, true, true);
    }

    environment_t env;
    descwiz_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t plates_pad = nullptr;
};

} // namespace

TEST_F(descwiz_fixture, the_plain_page_builds_one_device_and_proposes_the_next_description)
{
    std::vector<std::wstring> labels;
    std::size_t combos = 1;
    env.on_modal([&](window_t& w) {
        labels = descwiz_labels(w);
        combos = w.widgets_of(gui::headless::widget_kind_e::combo_e).size();
        EXPECT_EQ(w.edit_at(0).text(), L"Door unit");
        w.edit_at(0).type(L"Hall 7");
        w.button(L"Ok").click();
    });
    descwiz_plain_t page;
    ASSERT_TRUE(page.run(document));
    doc::dragndrop_handler_add_t handler(&document, type_of<door_type_t>(), plant::make_mask({plant::plimplate_e}));
    page.build(document, root, handler);
    commit();

    EXPECT_EQ(labels, std::vector<std::wstring>{L"Description:"});
    EXPECT_EQ(combos, 0u) << "no count row";
    EXPECT_EQ(names(children(root, plant::plimplate_e)), std::vector<std::wstring>{L"Hall 7"});
    EXPECT_EQ(descwiz_plain_t().node_init().name, L"Hall 8");
    EXPECT_NE(&descwiz_plain_t().node_init(), &door_wizard_t().node_init()) << "a record per page class";
}

TEST_F(descwiz_fixture, the_chained_page_builds_the_group_then_its_members_in_one_undo_step)
{
    std::vector<std::wstring> labels;
    env.on_modal([&](window_t& w) {
        labels = descwiz_labels(w);
        EXPECT_EQ(w.edit_at(0).text(), L"Test group");
        EXPECT_EQ(w.edit_at(1).text(), L"Door unit");
        w.edit_at(0).type(L"Group 1");
        w.edit_at(1).type(L"Badge 5");
        w.combo_at(0).pick(L"2");
        w.button(L"Ok").click();
    });
    const std::size_t before = plant().num_vertices();
    run_chained();

    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Test group", L"Door unit", L"Description:", L"How many?"}));
    const auto groups = children(root, plant::plimplate_e);
    ASSERT_EQ(names(groups), std::vector<std::wstring>{L"Group 1"});
    EXPECT_EQ(names(children(groups[0], plant::badge_group_e)), (std::vector<std::wstring>{L"Badge 5", L"Badge 6"}));
    EXPECT_EQ(descwiz_group_hook_t::runs, 1) << "a fresh group wizard's after_link, once";
    EXPECT_EQ(descwiz_group_hook_t::last, groups[0]);
    EXPECT_EQ(descwiz_chained_t().group_node_init().name, L"Group 2");
    EXPECT_EQ(descwiz_chained_t().node_init().name, L"Badge 7");
    EXPECT_EQ(door_wizard_t().node_init().name, L"Badge 7") << "the member record is the value page's own";

    ASSERT_EQ(document.get_undo_list().size(), 1u);
    document.undo(document);
    EXPECT_EQ(plant().num_vertices(), before);
    EXPECT_TRUE(children(root, plant::plimplate_e).empty());
}

TEST_F(descwiz_fixture, members_stop_at_the_groups_capacity_and_a_missing_member_handler_builds_the_group_alone)
{
    env.on_modal([](window_t& w) {
        w.combo_at(0).pick(L"3");
        w.button(L"Ok").click();
    });
    run_chained();
    auto groups = children(root, plant::plimplate_e);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(children(groups[0], plant::badge_group_e).size(), 3u);

    descwiz_document_t bare;
    plant::vertex_handle_t bare_root =
        bare.plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Root", type_of<root_type_t>()));
    plant::vertex_handle_t pad = bare.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplate_e, 8));
    bare.plant_.add_edge(bare_root, pad, 0, plant::own_pad_color_e);
    env.on_modal([](window_t& w) { w.button(L"Ok").click(); });
    run_chained(bare, bare_root);
    groups = plant::get_child_nodes(bare.plant_, bare_root, plant::make_mask({plant::plimplate_e}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(plant::get_child_nodes(bare.plant_, groups[0], plant::make_mask({plant::badge_group_e})).empty());
}

TEST(descwiz_records_test, chained_pages_over_the_same_derived_page_share_a_member_record_of_their_own)
{
    environment_t env;
    doc::node_init_t& derived = descwiz_derived_door_t().node_init();
    doc::node_init_t& chained = descwiz_chained_derived_t().node_init();
    EXPECT_NE(&chained, &derived) << "not the record the derived page inherits";
    EXPECT_EQ(&chained, &descwiz_other_chained_derived_t().node_init());
    EXPECT_EQ(&descwiz_chained_t().node_init(), &door_wizard_t().node_init());
    EXPECT_NE(&descwiz_chained_derived_t().group_node_init(), &descwiz_other_chained_derived_t().group_node_init());
    EXPECT_EQ(descwiz_other_chained_derived_t().group_node_init().name, L"Other group");
}
