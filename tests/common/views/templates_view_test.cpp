// The templates view: its rule over an Ossel-like plant, the option that makes it, the
// template page on selection, its menu and context menu.
#include "views/templates_view.hpp"

#include <gtest/gtest.h>

#include "core/commands.hpp"
#include "devtypes/template_page.hpp"
#include "shell/options.hpp"
#include "views_fixture.hpp"

namespace {

using gui::headless::window_kind_e;
using plant::vertex_handle_t;
using strings_t = std::vector<std::wstring>;

strings_t* page_events = nullptr;
bool refuse_apply = false;

class recording_template_t : public doc::template_page_t {
public:
    explicit recording_template_t(std::wstring name) : name_(std::move(name)) {}
    ~recording_template_t() override { page_events->push_back(L"close " + name_); }
    void show(doc::document_t&, vertex_handle_t) override { page_events->push_back(L"show " + name_); }
    void apply() override
    {
        page_events->push_back(L"apply " + name_);
        if (refuse_apply)
            throw doc::document_keep_editing_t(std::string("refused"));
    }

private:
    std::wstring name_;
};

class templated_node_t : public plant::node_named_t {
public:
    using node_named_t::node_named_t;
    doc::template_page_t* create_template_dialog(gui::widget_factory_t&) override
    {
        return new recording_template_t(get_name());
    }
};

const doc::device_type_ref_t ossel_table[] = {{L"devroot", 0, true},    {L"block_ossel", 1, true},
                                              {L"user-ip", 2, true},    {L"plate_ip", 2, true},
                                              {nullptr, 0, false}};

// root
//   Users (users)
//     Anna (user-ip)
//     Bob (user_plain: hidden)
//   Block (block_ossel)
//     Plate (plate_ip: hidden)
//       Carl (user-ip, lifted under Block)
//     Monitor (kestro_7_ip_master on a camera pad of the plate: hidden)
//     Screen (kestro_7_ip_master)
class templates_view_test : public ::testing::Test {
protected:
    templates_view_test() : frame(window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)), build(document)
    {
        page_events = &events;
        refuse_apply = false;
        document.table_ = ossel_table;
        root = build.node(L"devroot", L"root", nullptr);
        users = build.node(L"users", L"Users", root);
        anna = templated(L"user-ip", L"Anna", users);
        build.node(L"user_plain", L"Bob", users);
        block = templated(L"block_ossel", L"Block", root);
        plate = build.node(L"plate_ip", L"Plate", block, true);
        build.node(L"user-ip", L"Carl", plate);
        vertex_handle_t monitor = build.node(L"kestro_7_ip_master", L"Monitor", block);
        build.attach(monitor, build.pad(plate, plant::plimplate_camera_e));
        build.node(L"kestro_7_ip_master", L"Screen", block);
        saved_option_ = opt::enable_panelsmith.value;
    }
    ~templates_view_test() override
    {
        opt::enable_panelsmith.value = saved_option_;
        view.reset();
        page_events = nullptr;
    }
    vertex_handle_t templated(const std::wstring& key, const std::wstring& name, vertex_handle_t parent)
    {
        vertex_handle_t v = document.plant_.add_vertex(boost::make_shared<templated_node_t>(name, views_test::type_of(key)));
        build.attach(v, build.tree_pad(parent));
        return v;
    }
    void open()
    {
        opt::enable_panelsmith.value = true;
        view = doc::view_templates_t::create_if_enabled(document, notebook.get());
        ASSERT_NE(view, nullptr);
    }
    gui::headless::fake_tree_t& tree() { return views_test::fake(view->tree()); }
    bool click(vertex_handle_t v) { return tree().click(view->wrapper().find_item(v)); }

    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
    test::test_document_t document;
    views_test::plant_builder_t build;
    vertex_handle_t root, users, anna, block, plate;
    strings_t events;
    std::shared_ptr<doc::view_templates_t> view;
    bool saved_option_ = false;
};

TEST_F(templates_view_test, exists_only_with_the_option)
{
    opt::enable_panelsmith.value = false;
    EXPECT_EQ(doc::view_templates_t::create_if_enabled(document, notebook.get()), nullptr);
    open();
    auto& pages = dynamic_cast<gui::headless::window_t&>(*notebook).pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].title, L"Templates view");
    EXPECT_EQ(pages[0].image, L"users.png");
}

TEST_F(templates_view_test, shows_the_grouping_skeleton_with_plain_images)
{
    open();
    view->wrapper().expand_to_depth(tree().root(), 6);
    EXPECT_EQ(views_test::dump(tree(), true),
              (strings_t{L"root [default.ico]", L"  Users [default.ico]", L"    Anna [default.ico]",
                         L"  Block [default.ico]", L"    Carl [default.ico]", L"    Screen [default.ico]"}));
    // A physical node shows its image without the state marker.
    auto& physical = dynamic_cast<plant::node_physical_t&>(document.plant_.data(plate));
    EXPECT_EQ(physical.get_icon(&document.plant_, plate), L"U-default.ico");
}

TEST_F(templates_view_test, selection_applies_the_open_page_once_and_keeps_it_for_the_same_node)
{
    open();
    view->wrapper().expand_to_depth(tree().root(), 6);
    test::message_recorder_t boxes;
    ASSERT_TRUE(click(anna));
    view->on_select(view->wrapper().find_item(anna));
    EXPECT_EQ(events, (strings_t{L"show Anna"}));
    ASSERT_TRUE(click(block));
    EXPECT_EQ(events, (strings_t{L"show Anna", L"apply Anna", L"close Anna", L"show Block"}));
    // A refused apply moves on without a message; the new node's page replaces the old one.
    refuse_apply = true;
    ASSERT_TRUE(click(anna));
    EXPECT_EQ(events, (strings_t{L"show Anna", L"apply Anna", L"close Anna", L"show Block", L"apply Block",
                                 L"close Block", L"show Anna"}));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(templates_view_test, menu_shortcuts_and_context_menu)
{
    open();
    auto menu = std::unique_ptr<gui::menu_item_t>(frame.make_menu(L"Edit"));
    EXPECT_EQ(view->accelerators(), nullptr) << "the shortcuts come with the first activation";
    view->activate(menu.get());
    EXPECT_EQ(dynamic_cast<gui::headless::fake_menu_t&>(*menu).labels(), (strings_t{L"Undo", L"Redo"}));
    auto* keys = dynamic_cast<gui::headless::fake_accelerator_t*>(view->accelerators());
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->applied_.size(), 2u);
    EXPECT_EQ(keys->applied_[0].key, 'Z');
    EXPECT_EQ(keys->applied_[1].key, 'Y');

    strings_t offered;
    gui::headless::environment_t* env = gui::headless::environment_t::current();
    std::unique_ptr<gui::headless::environment_t> own;
    if (!env) {
        own = std::make_unique<gui::headless::environment_t>();
        env = own.get();
    }
    env->on_popup([&](gui::headless::fake_menu_t& popup) {
        offered = popup.labels();
        popup.choose(L"Expand");
    });
    ASSERT_TRUE(tree().right_click(tree().root()));
    EXPECT_EQ(offered, (strings_t{L"Expand", L"Collapse"}));
    EXPECT_TRUE(tree().own(view->wrapper().find_item(block))->expanded_);
}

} // namespace
