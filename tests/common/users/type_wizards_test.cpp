// The description pages of the user and camera types, run headless through the types'
// own drop handlers and wizards: shared and separate description records, the chained
// group and selector pages, the camera hook, one undo step per run.
#include "users/type_wizards.hpp"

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
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "support/restore.hpp"
#include "users/user_types.hpp"
#include "support/plant_text.hpp"

namespace {

using gui::headless::environment_t;
using gui::headless::window_t;
using plant::vertex_handle_t;

doc::device_type_info_t& type_wizard_type(const wchar_t* key) { return doc::registered_device_type(key); }

// A document offering the user and camera types of the pages.
class type_wizard_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Plant Zefra"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t table[] = {
            {doc::typeinfo::devroot, 0, false},       {doc::typeinfo::badge_user, 1, false},
            {doc::typeinfo::gsm_user_code, 1, false}, {doc::typeinfo::badge_group, 1, false},
            {doc::typeinfo::camera, 1, false},        {doc::typeinfo::camerasel, 1, false},
            {doc::typeinfo::camerasel01, 1, false},   {doc::typeinfo::gsm_user_telephone, 1, false},
            {nullptr, 0, false}};
        return table;
    }
};

// Keeps the pages' process-wide records as a test found them, and starts it from the
// first proposals (the display names).
class type_wizard_records_t {
public:
    type_wizard_records_t()
    {
        for (doc::node_init_t* record : records())
            saved_.push_back(*record);
        reset(gui::badge_page_t().node_init(), doc::typeinfo::badge_user);
        reset(gui::dialog_camera_wizard_t().node_init(), doc::typeinfo::camera);
        reset(gui::camerasel_page_t().node_init(), doc::typeinfo::camera);
        reset(gui::badge_group_page_t().group_node_init(), doc::typeinfo::badge_group);
        reset(gui::camerasel_page_t().group_node_init(), doc::typeinfo::camerasel);
        reset(gui::camerasel01_page_t().group_node_init(), doc::typeinfo::camerasel01);
    }
    ~type_wizard_records_t()
    {
        std::size_t i = 0;
        for (doc::node_init_t* record : records())
            *record = saved_[i++];
    }
    type_wizard_records_t(const type_wizard_records_t&) = delete;
    type_wizard_records_t& operator=(const type_wizard_records_t&) = delete;

private:
    static std::vector<doc::node_init_t*> records()
    {
        return {&gui::badge_page_t().node_init(),          &gui::dialog_camera_wizard_t().node_init(),
                &gui::camerasel_page_t().node_init(),      &gui::badge_group_page_t().group_node_init(),
                &gui::camerasel_page_t().group_node_init(), &gui::camerasel01_page_t().group_node_init()};
    }
    static void reset(doc::node_init_t& record, const wchar_t* key)
    {
        record = doc::node_init_t();
        record.name = type_wizard_type(key).get_display_name();
    }

    std::vector<doc::node_init_t> saved_;
};

// A root with pads for badges (23), code users (70), badge groups (36), selectors (32) and
// a panel (3); the panel owns a user-group pad (16) and a camera-input pad (30), so the
// root is its power supply, whose video input (the root's pad 32) takes `video_inputs`.
struct type_wizard_fixture : ::testing::Test {
    void SetUp() override { build_plant(4); }

    void build_plant(std::uint32_t video_inputs)
    {
        root = graph().add_vertex(
            boost::make_shared<plant::node_alias_t>(L"Plant", &type_wizard_type(doc::typeinfo::devroot), 0));
        for (auto [category, degree] : {std::pair{plant::badge_group_e, 16u}, std::pair{plant::gsm_code_input_e, 16u},
                                        std::pair{plant::cvgroup_e, 4u}, std::pair{plant::video_in_e, video_inputs},
                                        std::pair{plant::plimplate_e, 8u}})
            pad(root, category, degree);
        auto panel_node = boost::make_shared<plant::node_alias_t>(L"Panel", nullptr, 0);
        panel_node->add_attach_category(plant::plimplate_e);
        panel = graph().add_vertex(panel_node);
        graph().add_edge(graph().find_pad(root, plant::plimplate_e), panel, 0, plant::attach_color_e);
        pad(panel, plant::user_group_e, 8);
        pad(panel, plant::plimcamera_in_e, 4);
        // Chained members come through the document's handlers.
        for (const wchar_t* key : {doc::typeinfo::badge_user, doc::typeinfo::camera})
            document.add_typeinfo(key, std::make_shared<doc::dragndrop_record_t>(std::unique_ptr<doc::build_source_t>(
                                           type_wizard_type(key).make_dragndrop_handler(document))));
    }

    plant::plant_t& graph() { return document.plant_; }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }

    // Drops the type on the target; the page is played by `script`; the view's commit.
    void drop(const wchar_t* key, vertex_handle_t target, environment_t::modal_script_t script)
    {
        std::unique_ptr<doc::dragndrop_handler_t> handler(type_wizard_type(key).make_dragndrop_handler(document));
        ASSERT_TRUE(handler);
        env.on_modal(std::move(script));
        try {
            handler->drop(target);
        } catch (...) {
            document.end_transaction(document, true, true);
            throw;
        }
        document.end_transaction(document, true, true);
    }

    std::vector<std::wstring> names(vertex_handle_t node, plant::category_t category)
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : plant::get_child_nodes(graph(), node, plant::make_mask({category})))
            out.push_back(graph().data(v).get_name());
        return out;
    }

    // The plant file's text but for the id counter, which undo leaves as it is.
    std::wstring saved() { return test::plant_text_but_id_counter(graph()); }

    environment_t env;
    type_wizard_records_t records;
    type_wizard_document_t document;
    vertex_handle_t root = nullptr;
    vertex_handle_t panel = nullptr;
};

environment_t::modal_script_t type_wizard_fill(std::wstring count, std::wstring description = L"")
{
    return [count, description](window_t& w) {
        if (!description.empty())
            w.edit_at(w.widgets_of(gui::headless::widget_kind_e::edit_e).size() - 1).type(description);
        w.combo_at(0).pick(count);
        w.button(L"Ok").click();
    };
}

} // namespace

TEST_F(type_wizard_fixture, the_factory_gives_each_type_its_page)
{
    struct case_t {
        const wchar_t* key;
        bool page;
    };
    for (const case_t c : {case_t{doc::typeinfo::badge_user, true}, case_t{doc::typeinfo::gsm_user_code, true},
                           case_t{doc::typeinfo::gsm_user_plate, true}, case_t{doc::typeinfo::gsm_user_telephone, true},
                           case_t{doc::typeinfo::pilka_multi_user, true}, case_t{doc::typeinfo::camera, true},
                           case_t{doc::typeinfo::badge_group, true}, case_t{doc::typeinfo::camerasel, true},
                           case_t{doc::typeinfo::camerasel01, true}, case_t{doc::typeinfo::user_marlo, false},
                           case_t{doc::typeinfo::users, false}, case_t{doc::typeinfo::ip_camera, false}}) {
        std::unique_ptr<doc::build_wizard_t> wizard(gui::make_user_type_wizard(c.key));
        EXPECT_EQ(wizard != nullptr, c.page) << to_utf8(c.key);
    }
    std::unique_ptr<doc::build_wizard_t> badge(gui::make_user_type_wizard(doc::typeinfo::gsm_user_code));
    EXPECT_NE(dynamic_cast<gui::badge_page_t*>(badge.get()), nullptr) << "the code user takes the badge page";
    std::unique_ptr<doc::build_wizard_t> group(gui::make_user_type_wizard(doc::typeinfo::badge_group));
    auto* chained = dynamic_cast<gui::badge_group_page_t*>(group.get());
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(&chained->node_init(), &gui::badge_page_t().node_init()) << "group members use the badge record";
    EXPECT_EQ(chained->max_count(), 16);
    EXPECT_EQ(gui::dialog_camera_wizard_t().max_count(), 4);
    EXPECT_NE(&gui::camerasel_page_t().node_init(), &gui::dialog_camera_wizard_t().node_init());
    EXPECT_EQ(&gui::camerasel_page_t().node_init(), &gui::camerasel01_page_t().node_init());
}

TEST_F(type_wizard_fixture, badges_and_code_users_share_one_numbering)
{
    std::wstring proposed;
    drop(doc::typeinfo::badge_user, root, type_wizard_fill(L"2"));
    EXPECT_EQ(names(root, plant::badge_group_e), (std::vector<std::wstring>{L"User", L"User 1"}));
    drop(doc::typeinfo::gsm_user_code, root, [&](window_t& w) {
        proposed = w.edit_at(0).text();
        w.button(L"Ok").click();
    });
    EXPECT_EQ(proposed, L"User 2");
    EXPECT_EQ(names(root, plant::gsm_code_input_e), std::vector<std::wstring>{L"User 2"});
    EXPECT_EQ(gui::badge_page_t().node_init().name, L"User 3");
    ASSERT_EQ(document.get_undo_list().size(), 2u) << "one undo step per run";
}

TEST_F(type_wizard_fixture, three_badges_fill_the_count_and_the_next_run_continues)
{
    gui::badge_page_t().node_init().name = L"Badge 1";
    const std::wstring before = saved();
    drop(doc::typeinfo::badge_user, root, type_wizard_fill(L"3"));
    EXPECT_EQ(names(root, plant::badge_group_e), (std::vector<std::wstring>{L"Badge 1", L"Badge 2", L"Badge 3"}));
    std::wstring proposed;
    drop(doc::typeinfo::badge_user, root, [&](window_t& w) {
        proposed = w.edit_at(0).text();
        w.button(L"Cancel").click();
    });
    EXPECT_EQ(proposed, L"Badge 4");
    ASSERT_EQ(document.get_undo_list().size(), 1u);
    document.undo(document);
    EXPECT_EQ(saved(), before) << "undo restores the plant as it was saved";
}

TEST_F(type_wizard_fixture, the_chained_badge_group_builds_the_group_then_its_badges)
{
    const std::wstring before = saved();
    std::vector<std::wstring> labels;
    drop(doc::typeinfo::badge_group, root, [&](window_t& w) {
        for (std::size_t i = 0; i < w.widgets_of(gui::headless::widget_kind_e::label_e).size(); ++i)
            labels.push_back(w.label_at(i).text());
        w.edit_at(0).type(L"Group 1");
        w.edit_at(1).type(L"Badge 5");
        w.combo_at(0).pick(L"2");
        w.button(L"Ok").click();
    });
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"User group", L"User", L"Description:", L"How many?"}));
    const auto groups = plant::get_child_nodes(graph(), root, plant::make_mask({plant::cvgroup_e}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(graph().data(groups[0]).get_name(), L"Group 1");
    EXPECT_EQ(names(groups[0], plant::badge_group_e), (std::vector<std::wstring>{L"Badge 5", L"Badge 6"}));
    EXPECT_EQ(gui::badge_group_page_t().group_node_init().name, L"Group 2");
    EXPECT_EQ(gui::badge_page_t().node_init().name, L"Badge 7");
    ASSERT_EQ(document.get_undo_list().size(), 1u);
    document.undo(document);
    EXPECT_EQ(saved(), before);
}

TEST_F(type_wizard_fixture, cameras_under_a_panel_are_linked_to_the_power_supplys_video_input)
{
    drop(doc::typeinfo::camera, panel, type_wizard_fill(L"2"));
    const auto cameras = plant::get_child_nodes(graph(), panel, plant::make_mask({plant::plimcamera_in_e}));
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(names(panel, plant::plimcamera_in_e), (std::vector<std::wstring>{L"Camera", L"Camera 1"}));
    const vertex_handle_t video = graph().find_pad(root, plant::video_in_e);
    for (vertex_handle_t camera : cameras) {
        plant::edge_handle_t edge;
        ASSERT_TRUE(plant::find_edge(graph(), video, camera, edge));
        EXPECT_EQ(graph().edge_color(edge), plant::side_link_color_e);
        EXPECT_FALSE(graph().find_pad(camera, plant::selfact_e)) << "a user-group parent: no own pad";
    }
}

// The power supply's video input takes two more cameras.
struct type_wizard_small_supply_fixture : type_wizard_fixture {
    void SetUp() override { build_plant(2); }
};

TEST_F(type_wizard_small_supply_fixture, a_full_video_input_refuses_the_run_and_leaves_nothing)
{
    const std::wstring before = saved();
    EXPECT_THROW(drop(doc::typeinfo::camera, panel, type_wizard_fill(L"3")), doc::document_exception_t);
    EXPECT_EQ(saved(), before) << "the two linked cameras are rolled back with the third";
    EXPECT_TRUE(document.get_undo_list().empty());
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(gui::dialog_camera_wizard_t().node_init().name, L"Camera")
        << "nothing was made: the typed description is proposed again";

    // Two fill the video input exactly.
    drop(doc::typeinfo::camera, panel, type_wizard_fill(L"2"));
    EXPECT_EQ(names(panel, plant::plimcamera_in_e), (std::vector<std::wstring>{L"Camera", L"Camera 1"}));
    EXPECT_EQ(graph().get_degree(graph().find_pad(root, plant::video_in_e)), 3u);
}

TEST_F(type_wizard_fixture, new_telephone_users_are_ordered_after_those_under_the_parent)
{
    drop(doc::typeinfo::gsm_user_telephone, root, type_wizard_fill(L"3"));
    std::vector<std::wstring> orders;
    for (vertex_handle_t v : plant::get_child_nodes(graph(), root, plant::make_mask({plant::badge_group_e})))
        orders.push_back(dynamic_cast<plant::node_gsm_phone_user_t&>(graph().data(v)).order_);
    EXPECT_EQ(orders, (std::vector<std::wstring>{L"1", L"2", L"3"}));
}

TEST_F(type_wizard_fixture, a_selector_gets_its_cameras_each_with_a_self_activation_pad)
{
    std::vector<std::pair<void*, void*>> connected;
    test::restore_t hook(gui::wizard_services().connect_to_ancestor,
                         [&](doc::document_t&, void* start, void* vertex, const plant::category_mask_t& categories) {
                             EXPECT_EQ(categories, plant::make_mask({plant::selfact_e}));
                             connected.emplace_back(start, vertex);
                         });
    // The plain camera page numbers its own record: the selector's members start afresh.
    gui::dialog_camera_wizard_t().node_init().name = L"Camera 3";
    std::wstring member_proposal;
    drop(doc::typeinfo::camerasel, root, [&](window_t& w) {
        member_proposal = w.edit_at(1).text();
        w.edit_at(0).type(L"Selector 1");
        w.combo_at(0).pick(L"3");
        w.button(L"Ok").click();
    });
    EXPECT_EQ(member_proposal, L"Camera");
    const auto selectors = plant::get_child_nodes(graph(), root, plant::make_mask({plant::video_in_e}));
    ASSERT_EQ(selectors.size(), 1u);
    const vertex_handle_t selector = selectors[0];
    EXPECT_EQ(graph().data(selector).get_name(), L"Selector 1");
    EXPECT_FALSE(graph().find_pad(selector, plant::selfact_e)) << "the selector is no camera";
    const auto cameras = plant::get_child_nodes(graph(), selector, plant::make_mask({plant::plimcamera_in_e}));
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(names(selector, plant::plimcamera_in_e), (std::vector<std::wstring>{L"Camera", L"Camera 1", L"Camera 2"}));
    for (vertex_handle_t camera : cameras) {
        const vertex_handle_t own = graph().find_pad(camera, plant::selfact_e);
        ASSERT_TRUE(own);
        EXPECT_EQ(graph().data(own).degree(), 16u);
        EXPECT_TRUE(std::find(connected.begin(), connected.end(), std::pair<void*, void*>{selector, camera}) !=
                    connected.end());
    }
    EXPECT_EQ(connected.size(), 3u);
    EXPECT_EQ(gui::dialog_camera_wizard_t().node_init().name, L"Camera 3");
    EXPECT_EQ(gui::camerasel_page_t().group_node_init().name, L"Selector 2");
    EXPECT_EQ(document.get_undo_list().size(), 1u);
}
