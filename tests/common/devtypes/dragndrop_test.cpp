#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devtypes/dragndrop.hpp"
#include "pages_fixture.hpp"

using namespace pages_test;
using gui::headless::environment_t;

namespace {

// What the last recording wizard was told.
struct told_t {
    int runs = 0;
    int builds = 0;
    bool name_set = false;
    std::wstring name;
    std::wstring text2;
    bool go_on = true;
};
told_t& told()
{
    static told_t t;
    return t;
}

class recording_wizard_t : public doc::build_wizard_t {
public:
    ~recording_wizard_t() override { ++destroyed; }
    bool run(doc::document_t&) override
    {
        ++told().runs;
        return told().go_on;
    }
    void set_name(std::wstring text) override
    {
        told().name_set = true;
        told().name = text;
    }
    void set_text2(std::wstring text) override { told().text2 = text; }
    void build(doc::document_t& document, void* parent, doc::build_source_t& handler) override
    {
        ++told().builds;
        doc::build_wizard_t::build(document, parent, handler);
    }
    static inline int destroyed = 0;
};

inline constexpr wchar_t recorded_key[] = L"test-pages-recorded";
inline constexpr wchar_t recorded_model[] = L"Recorded unit";
using recorded_type_t = type_t<recorded_key, recorded_model, make_e::kit_e, recording_wizard_t>;
doc::device_type_registrar_t register_recorded{recorded_key, &recorded_type_t::create_instance};

// The fixture's document also offers the recorded type.
class recording_document_t : public document_t {
public:
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t table[] = {
            {root_key, 0, false}, {kit_key, 1, false}, {recorded_key, 1, false}, {nullptr, 0, false}};
        return table;
    }
};

struct drop_test : ::testing::Test {
    void SetUp() override
    {
        told() = told_t();
        root = plant().add_vertex(boost::make_shared<plant::node_named_t>(L"Root", type_of<root_type_t>()));
    }
    plant::plant_t& plant() { return document.plant_; }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }

    environment_t env;
    recording_document_t document;
    plant::vertex_handle_t root = nullptr;
};

} // namespace

TEST_F(drop_test, accepts_the_lowest_free_category_the_handler_allows)
{
    plant::vertex_handle_t plates = pad(root, plant::plimplate_e, 1);
    pad(root, plant::video_in_e, 1);
    doc::dragndrop_handler_add_t both(&document, type_of<kit_type_t>(),
                                      plant::make_mask({plant::video_in_e, plant::plimplate_e}));
    doc::dragndrop_handler_add_t other(&document, type_of<kit_type_t>(), plant::make_mask({plant::callprog_e}));

    EXPECT_EQ(both.accepts(root), plant::plimplate_e);
    EXPECT_EQ(other.accepts(root), 0);

    plant().add_edge(plates, plant().add_vertex(boost::make_shared<plant::node_named_t>(L"x", nullptr)), 0,
                     plant::attach_color_e);
    EXPECT_EQ(both.accepts(root), plant::video_in_e) << "the full category-3 pad is passed over";
    EXPECT_EQ(both.get_capacity(root), 0x10000u);
}

TEST_F(drop_test, a_type_the_document_does_not_offer_is_refused)
{
    pad(root, plant::plimplate_e, 8);
    doc::dragndrop_handler_add_t absent(&document, type_of<absent_type_t>(), plant::make_mask({plant::plimplate_e}));
    const std::size_t before = plant().num_vertices();
    EXPECT_EQ(absent.accepts(root), 0);
    EXPECT_EQ(absent.drop(root), nullptr);
    EXPECT_EQ(plant().num_vertices(), before);
    EXPECT_FALSE(document.has_open_transaction());
}

TEST_F(drop_test, a_drop_on_a_child_names_the_target_and_its_parent_types)
{
    plant::vertex_handle_t plates = pad(root, plant::plimplate_e, 8);
    plant::vertex_handle_t child =
        plant().add_vertex(boost::make_shared<plant::node_named_t>(L"Kit", type_of<kit_type_t>()));
    plant().add_edge(plates, child, 0, plant::attach_color_e);
    pad(child, plant::plimplate_e, 8);

    doc::dragndrop_handler_add_t handler(&document, type_of<recorded_type_t>(), plant::make_mask({plant::plimplate_e}));
    const int destroyed = recording_wizard_t::destroyed;
    handler.drop(child);
    EXPECT_TRUE(told().name_set);
    EXPECT_EQ(told().name, kit_key);
    EXPECT_EQ(told().text2, root_key);
    EXPECT_EQ(told().builds, 1);
    EXPECT_EQ(recording_wizard_t::destroyed, destroyed + 1);
}

TEST_F(drop_test, a_drop_on_the_root_runs_the_wizard_without_type_keys)
{
    pad(root, plant::plimplate_e, 8);
    doc::dragndrop_handler_add_t handler(&document, type_of<recorded_type_t>(), plant::make_mask({plant::plimplate_e}));
    handler.drop(root);
    EXPECT_FALSE(told().name_set);
    EXPECT_EQ(told().runs, 1);
}

TEST_F(drop_test, a_cancelled_wizard_changes_nothing)
{
    pad(root, plant::plimplate_e, 8);
    told().go_on = false;
    const std::size_t before = plant().num_vertices();
    doc::dragndrop_handler_add_t handler(&document, type_of<recorded_type_t>(), plant::make_mask({plant::plimplate_e}));
    EXPECT_EQ(handler.drop(root), nullptr);
    EXPECT_EQ(told().builds, 0);
    EXPECT_EQ(plant().num_vertices(), before);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_TRUE(document.get_undo_list().empty());
}

TEST_F(drop_test, a_drop_with_built_in_parts_is_undone_in_one_step)
{
    pad(root, plant::plimplate_e, 8);
    const std::size_t before = plant().num_vertices();
    doc::dragndrop_handler_add_t handler(&document, type_of<kit_type_t>(), plant::make_mask({plant::plimplate_e}));
    handler.drop(root);
    document.end_transaction(document, true, true);
    EXPECT_EQ(plant().num_vertices(), before + 3) << "device, its pad and its built-in part";
    ASSERT_EQ(document.get_undo_list().size(), 1u);

    document.undo(document);
    EXPECT_EQ(plant().num_vertices(), before);
    document.redo(document);
    EXPECT_EQ(plant().num_vertices(), before + 3);
}
