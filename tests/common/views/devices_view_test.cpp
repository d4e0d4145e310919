// The devices view through the headless window makers: the plant tree of every family,
// the menu and its shortcuts, the palette and its images, the selection and the property
// page, refresh after undoable edits.
#include "views/devices_view.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document_file.hpp"
#include "core/plant_types.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/node_gsm.hpp"
#include "devtypes/property_page.hpp"
#include "shell/options.hpp"
#include "views_fixture.hpp"

namespace {

using gui::headless::fake_menu_t;
using gui::headless::window_kind_e;
using plant::vertex_handle_t;
using strings_t = std::vector<std::wstring>;

std::wstring golden(const char* file) { return from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file); }

// A frame with the views notebook and the Edit menu, as the main window has.
struct host_t {
    host_t() : frame(window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)), menu(frame.make_menu(L"Edit"))
    {
        notebook->set_client_size({1000, 700});
    }
    fake_menu_t& edit() { return dynamic_cast<fake_menu_t&>(*menu); }
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
    std::unique_ptr<gui::menu_item_t> menu;
};

// The root's first containment pad.
vertex_handle_t root_tree_pad(const plant::plant_t& plant)
{
    vertex_handle_t root = plant::find_root_node(plant);
    for (auto [it, end] = plant.incident_edges(root); it != end; ++it) {
        vertex_handle_t far = plant.far_end(*it);
        if (plant.edge_color(*it) == plant::own_pad_color_e && plant::tree_categories().test(plant.data(far).category()))
            return far;
    }
    return nullptr;
}

// ---- the plant tree of every family --------------------------------------------------------------

struct family_case_t {
    const char* name;
    const char* file;  // the family's reference plant
    strings_t expected;
};

class devices_view_family_test : public ::testing::TestWithParam<family_case_t> {};

// Below the root: a block with a plate, a relay (an input/output point) and a user linked to
// the plate's call group; the user and the call group are no part of the containment tree.
TEST_P(devices_view_family_test, shows_the_containment_tree_with_state_icons)
{
    doc::register_devtypes_device_types();
    const family_case_t& c = GetParam();
    host_t host;
    auto document = doc::open_document_file(golden(c.file));
    ASSERT_NE(document, nullptr);
    plant::plant_t& plant = document->plant_;
    views_test::plant_builder_t build(*document);
    vertex_handle_t block = build.node(L"block_plim", L"Block 1", nullptr, true);
    build.attach(block, root_tree_pad(plant));
    auto& block_data = dynamic_cast<plant::node_physical_t&>(plant.data(block));
    block_data.identifier_ = L"00AA00";
    block_data.edited_ = false;
    vertex_handle_t plate = build.node(L"plate_plim", L"Plate 1", block, true);
    build.node(L"io_point", L"Relay", plate);
    vertex_handle_t user = build.node(L"user_plain", L"User", nullptr);
    build.attach(user, build.pad(plate, plant::user_group_e));

    auto view = doc::view_tree_t::create(*document, host.notebook.get());
    gui::tree_t* tree = view->plant_tree();
    // Built lazily: the root and its children only.
    EXPECT_EQ(view->wrapper().item_count(), 2u);
    view->wrapper().expand_to_depth(tree->get_first_child(nullptr), 6);
    EXPECT_EQ(views_test::dump(views_test::fake(tree), true), c.expected);
    EXPECT_EQ(view->wrapper().find_item(user), nullptr);
    EXPECT_EQ(view->walker().parent_of(plant, plate), block);
}

const family_case_t family_cases[] = {
    {"gsm", "gsm.quor-zefra",
     {L"GSM block Plant [default.ico]", L"  Block 1 [default.ico]", L"    Plate 1 [U-default.ico]",
      L"      Relay [default.ico]"}},
    {"plim", "plim.quor-zefra",
     {L"Zefra/Single block Plant [default.ico]", L"  Block 1 [default.ico]", L"    Plate 1 [U-default.ico]",
      L"      Relay [default.ico]"}},
    {"plim_mb", "plim_mb.quor-zefra",
     {L"Zefra/Multi block Plant [default.ico]", L"  Block 1 [default.ico]", L"    Plate 1 [U-default.ico]",
      L"      Relay [default.ico]"}},
    {"tarn", "tarn.quor-tarn",
     {L"Plant Tarn [default.ico]", L"  Block 1 [default.ico]", L"    Plate 1 [U-default.ico]",
      L"      Relay [default.ico]"}},
    {"sp_tarn", "sp_tarn.quor-tarn",
     {L"Single plate Tarn plant [default.ico]", L"  Block 1 [default.ico]", L"    Plate 1 [U-default.ico]",
      L"      Relay [default.ico]"}},
};

INSTANTIATE_TEST_SUITE_P(families, devices_view_family_test, ::testing::ValuesIn(family_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(devices_view_gsm_test, a_gsm_panel_without_identifier_shows_no_unassigned_state)
{
    doc::register_devtypes_device_types();
    host_t host;
    auto document = doc::open_document_file(golden("gsm_panel.quor-zefra"));
    ASSERT_NE(document, nullptr);
    auto view = doc::view_tree_t::create(*document, host.notebook.get());
    view->wrapper().expand_to_depth(view->plant_tree()->get_first_child(nullptr), 6);
    EXPECT_EQ(views_test::dump(views_test::fake(view->plant_tree()), true),
              (strings_t{L"GSM block Plant [default.ico]", L"  GSM 1 [E-platea.ico]", L"    Relay 1 []"}));
    // The image list holds the panel's states.
    gui::image_list_t* images = views_test::fake(view->plant_tree()).image_list();
    ASSERT_NE(images, nullptr);
    EXPECT_NE(images->find(L"E-platea.ico"), -1);
    EXPECT_NE(images->find(L"U-platea.ico"), -1);
}

// ---- menu and shortcuts ------------------------------------------------------------------------

const doc::device_type_ref_t plim_table[] = {{L"devroot", 0, true}, {L"block_plim", 1, true}, {nullptr, 0, false}};
const doc::device_type_ref_t ossel_table[] = {{L"devroot", 0, true}, {L"block_ossel", 1, true}, {nullptr, 0, false}};
const doc::device_type_ref_t plain_table[] = {{L"devroot", 0, true}, {nullptr, 0, false}};

struct menu_case_t {
    const char* name;
    const doc::device_type_ref_t* table;
    int debug_level;
    strings_t labels;
    std::vector<int> keys;  // accelerator keys in order
};

class devices_view_menu_test : public ::testing::TestWithParam<menu_case_t> {
protected:
    void SetUp() override
    {
        saved_level_ = opt::debug_level.value;
        saved_ = doc::devices_view_services();
        doc::devices_view_services().set_plant_password = [this](doc::document_t&) { ++passwords_; };
        doc::devices_view_services().collect_logs = [this](doc::document_t&) { ++logs_; };
        doc::devices_view_services().rinse = [](doc::document_t&) {};
    }
    void TearDown() override
    {
        opt::debug_level.value = saved_level_;
        doc::devices_view_services() = saved_;
    }
    int saved_level_ = 0;
    doc::devices_view_services_t saved_;
    int passwords_ = 0;
    int logs_ = 0;
};

const strings_t common_head = {L"Undo", L"Redo", L"-", L"Cut", L"Copy", L"Paste", L"Delete"};

strings_t with_head(strings_t tail)
{
    strings_t all = common_head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

TEST_P(devices_view_menu_test, entries_depend_on_the_family_and_the_debug_level)
{
    const menu_case_t& c = GetParam();
    opt::debug_level.value = c.debug_level;
    host_t host;
    test::test_document_t document;
    document.table_ = c.table;
    views_test::plant_builder_t(document).node(L"devroot", L"root", nullptr);
    auto view = doc::view_tree_t::create(document, host.notebook.get());
    view->activate(host.menu.get());
    EXPECT_EQ(host.edit().labels(), c.labels);
    auto* keys = dynamic_cast<gui::headless::fake_accelerator_t*>(view->accelerators());
    ASSERT_NE(keys, nullptr);
    std::vector<int> applied;
    for (const auto& entry : keys->applied_) {
        EXPECT_EQ(entry.modifier, 2);
        EXPECT_NE(entry.id, 0);
        applied.push_back(entry.key);
    }
    EXPECT_EQ(applied, c.keys);
    // Activating again rebuilds the menu and replaces the table.
    view->activate(host.menu.get());
    EXPECT_EQ(host.edit().labels(), c.labels);
    if (host.edit().id_of(L"Set plant password")) {
        EXPECT_TRUE(host.edit().choose(L"Set plant password"));
        EXPECT_EQ(passwords_, 1);
    }
    if (host.edit().id_of(L"Collect logs")) {
        EXPECT_TRUE(host.edit().choose(L"Collect logs"));
        EXPECT_EQ(logs_, 1);
    }
    // Hidden without a menu.
    view->activate(nullptr);
}

const std::vector<int> base_keys = {'Z', 'Y', 'C', 'X', 'V', '+', '-', 'F', 65537};
std::vector<int> with_logs_key()
{
    std::vector<int> keys{'L'};
    keys.insert(keys.end(), base_keys.begin(), base_keys.end());
    return keys;
}

const menu_case_t menu_cases[] = {
    {"bus_plant", plim_table, 0,
     with_head({L"-", L"Expand", L"Collapse", L"Find", L"-", L"Set plant password"}), base_keys},
    {"bus_plant_debug", plim_table, 1,
     with_head({L"-", L"Rinse", L"-", L"Expand", L"Collapse", L"Find", L"-", L"Set plant password"}), base_keys},
    {"ossel_plant", ossel_table, 0, with_head({L"-", L"Expand", L"Collapse", L"Find", L"Collect logs"}),
     with_logs_key()},
    {"neither", plain_table, 0, with_head({L"-", L"Expand", L"Collapse", L"Find"}), base_keys},
};

INSTANTIATE_TEST_SUITE_P(plants, devices_view_menu_test, ::testing::ValuesIn(menu_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the other subsystems' services the entries stay where the families put them,
// disabled; installing a service alone enables its entry at the next activation.
TEST_F(devices_view_menu_test, entries_without_their_service_show_disabled)
{
    for (const menu_case_t* c : {&menu_cases[0], &menu_cases[2]}) {
        SCOPED_TRACE(c->name);
        doc::devices_view_services() = doc::devices_view_services_t();
        host_t host;
        test::test_document_t document;
        document.table_ = c->table;
        views_test::plant_builder_t(document).node(L"devroot", L"root", nullptr);
        auto view = doc::view_tree_t::create(document, host.notebook.get());
        view->activate(host.menu.get());
        EXPECT_EQ(host.edit().labels(), c->labels);
        const std::wstring label = c == &menu_cases[0] ? L"Set plant password" : L"Collect logs";
        const auto* entry = host.edit().find_entry(label);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->enabled);
        EXPECT_FALSE(host.edit().choose(label));
        doc::devices_view_services().set_plant_password = [this](doc::document_t&) { ++passwords_; };
        doc::devices_view_services().collect_logs = [this](doc::document_t&) { ++logs_; };
        view->activate(host.menu.get());
        EXPECT_TRUE(host.edit().find_entry(label)->enabled);
        EXPECT_TRUE(host.edit().choose(label));
        view->activate(nullptr);
    }
    EXPECT_EQ(passwords_, 1);
    EXPECT_EQ(logs_, 1);
}

TEST(devices_view_frame_test, panes_page_and_activation)
{
    host_t host;
    test::test_document_t document;
    document.table_ = plain_table;
    views_test::plant_builder_t(document).node(L"devroot", L"root", nullptr);
    auto view = doc::view_tree_t::create(document, host.notebook.get());
    auto& notebook = dynamic_cast<gui::headless::window_t&>(*host.notebook);
    ASSERT_EQ(notebook.pages().size(), 1u);
    EXPECT_EQ(notebook.pages()[0].title, L"Devices view");
    EXPECT_EQ(notebook.pages()[0].image, L"structure.png");
    auto* outer = notebook.pages()[0].window;
    EXPECT_EQ(outer->sash_position(), 1000 - 444);
    document.create_views(nullptr, host.menu.get(), nullptr, nullptr);
    document.attach_view(view, host.menu.get(), nullptr, nullptr);
    EXPECT_EQ(document.get_active_view(), view.get());
    EXPECT_TRUE(outer->is_visible());
    // Choosing the page makes it the active view again (after another one was active).
    auto other = std::make_shared<doc::view_t>();
    document.attach_view(other, host.menu.get(), nullptr, nullptr);
    document.set_active_view(other.get());
    EXPECT_FALSE(outer->is_visible());
    EXPECT_TRUE(notebook.select_page(0));
    EXPECT_EQ(document.get_active_view(), view.get());
    EXPECT_TRUE(outer->is_visible());
}

// ---- selection and property page ---------------------------------------------------------------

// A page that records what it is asked and refuses its apply when told.
struct page_log_t {
    strings_t events;
    enum { accept_e, keep_editing_e, fail_e } apply = accept_e;
};

class recording_page_t : public doc::property_page_t {
public:
    recording_page_t(page_log_t& log, std::wstring name) : log_(log), name_(std::move(name)) {}
    ~recording_page_t() override { log_.events.push_back(L"close " + name_); }
    void show(doc::document_t&, vertex_handle_t) override { log_.events.push_back(L"show " + name_); }
    void apply() override
    {
        log_.events.push_back(L"apply " + name_);
        if (log_.apply == page_log_t::keep_editing_e)
            throw doc::document_keep_editing_t(std::string("Too many lines"));
        if (log_.apply == page_log_t::fail_e)
            throw std::runtime_error("disk on fire");
    }

private:
    page_log_t& log_;
    std::wstring name_;
};

page_log_t* page_log = nullptr;

class paged_node_t : public plant::node_named_t {
public:
    using node_named_t::node_named_t;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t&) override
    {
        return new recording_page_t(*page_log, get_name());
    }
};

class devices_view_page_test : public ::testing::Test {
protected:
    devices_view_page_test()
    {
        page_log = &log;
        document.table_ = plain_table;
        views_test::plant_builder_t build(document);
        root = build.node(L"devroot", L"root", nullptr);
        a = add(L"A");
        b = add(L"B");
        view = doc::view_tree_t::create(document, host.notebook.get());
        document.attach_view(view, host.menu.get(), nullptr, nullptr);
    }
    ~devices_view_page_test() override { page_log = nullptr; }

    vertex_handle_t add(const std::wstring& name)
    {
        vertex_handle_t v = document.plant_.add_vertex(boost::make_shared<paged_node_t>(name, nullptr));
        views_test::plant_builder_t build(document);
        build.attach(v, build.tree_pad(root));
        return v;
    }
    gui::headless::fake_tree_t& tree() { return views_test::fake(view->plant_tree()); }
    bool click(vertex_handle_t v) { return tree().click(view->wrapper().find_item(v)); }
    // A change to the plant inside the open transaction, as a page's apply makes it.
    void touch(vertex_handle_t v)
    {
        auto copy = boost::make_shared<paged_node_t>(L"A edited", nullptr);
        document.update_vertex(v, copy);
    }

    host_t host;
    page_log_t log;
    test::test_document_t document;
    vertex_handle_t root, a, b;
    std::shared_ptr<doc::view_tree_t> view;
};

TEST_F(devices_view_page_test, moving_the_selection_commits_the_page_and_opens_the_next)
{
    test::message_recorder_t boxes;
    ASSERT_TRUE(click(a));
    EXPECT_EQ(log.events, (strings_t{L"show A"}));
    touch(a);
    ASSERT_TRUE(click(b));
    EXPECT_EQ(log.events, (strings_t{L"show A", L"apply A", L"close A", L"show B"}));
    EXPECT_FALSE(document.has_open_transaction()) << "the page's change is one committed step";
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    // The same node again keeps the page without applying it.
    view->on_selection_changed(view->wrapper().find_item(b));
    EXPECT_EQ(log.events.size(), 4u);
    // Deactivation (notify 0) commits and closes the page.
    view->notify(0);
    EXPECT_EQ(log.events.back(), L"close B");
    EXPECT_EQ(view->page(), nullptr);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(devices_view_page_test, a_refused_value_keeps_the_page_and_another_error_rolls_back)
{
    test::message_recorder_t boxes;
    ASSERT_TRUE(click(a));
    log.apply = page_log_t::keep_editing_e;
    ASSERT_TRUE(click(b));
    ASSERT_EQ(boxes.texts, (strings_t{L"Too many lines"}));
    EXPECT_EQ(log.events, (strings_t{L"show A", L"apply A"})) << "A's page stays open with its values";
    EXPECT_NE(view->page(), nullptr);

    log.apply = page_log_t::fail_e;
    touch(a);
    ASSERT_TRUE(click(root));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], L"disk on fire");
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_TRUE(document.get_undo_list().empty()) << "the failed page's change was rolled back";
    EXPECT_EQ(document.plant_.data(a).get_name(), L"A");
    // The selection went on: the root shows no page of its own (a plain named node).
    EXPECT_EQ(log.events.back(), L"close A");
}

TEST_F(devices_view_page_test, refresh_after_undoable_edits_and_undo)
{
    tree().expand_by_user(tree().root());
    vertex_handle_t c;
    {
        doc::transaction_t transaction(document);
        c = document.add_vertex(boost::make_shared<plant::node_named_t>(L"C", views_test::type_of(L"area")));
        views_test::plant_builder_t build(document);
        document.add_edge(build.tree_pad(root), c, 0, plant::attach_color_e);
        document.update_vertex(a, boost::make_shared<paged_node_t>(L"A renamed", nullptr));
    }
    EXPECT_EQ(views_test::dump(tree()), (strings_t{L"root", L"  A renamed", L"  B", L"  C"}));
    document.undo(document);
    EXPECT_EQ(views_test::dump(tree()), (strings_t{L"root", L"  A", L"  B"}));
    document.redo(document);
    EXPECT_EQ(views_test::dump(tree()), (strings_t{L"root", L"  A renamed", L"  B", L"  C"}));
}

TEST_F(devices_view_page_test, a_background_change_flags_and_redecorates_the_device)
{
    views_test::plant_builder_t build(document);
    vertex_handle_t device = build.node(L"plate_plim", L"P", root, true);
    auto& physical = dynamic_cast<plant::node_physical_t&>(document.plant_.data(device));
    physical.identifier_ = L"123456";
    physical.edited_ = false;
    tree().expand_by_user(tree().root());
    view->refresh({device});
    ASSERT_NE(view->wrapper().find_item(device), nullptr);
    EXPECT_EQ(tree().own(view->wrapper().find_item(device))->image_name_, L"default.ico");
    view->redecorate_vertex(document.plant_.get_vertex_id(device));
    EXPECT_TRUE(dynamic_cast<plant::node_physical_t&>(document.plant_.data(device)).edited_);
    EXPECT_EQ(tree().own(view->wrapper().find_item(device))->image_name_, L"E-default.ico");
    view->redecorate_vertex(0xFFFFFF);  // gone: nothing
}

// The flag a check finds joins the committed edit that caused it: one undo takes both.
TEST_F(devices_view_page_test, a_background_flag_joins_the_last_step)
{
    views_test::plant_builder_t build(document);
    vertex_handle_t device = build.node(L"plate_plim", L"P", root, true);
    auto& physical = dynamic_cast<plant::node_physical_t&>(document.plant_.data(device));
    physical.identifier_ = L"123456";
    physical.edited_ = false;
    touch(a);
    document.end_transaction(document, true, true);
    document.mark_saved();
    view->redecorate_vertex(document.plant_.get_vertex_id(device));
    EXPECT_TRUE(dynamic_cast<plant::node_physical_t&>(document.plant_.data(device)).edited_);
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_FALSE(document.is_saved());
    document.undo(document);
    EXPECT_FALSE(dynamic_cast<plant::node_physical_t&>(document.plant_.data(device)).edited_);
    EXPECT_EQ(document.plant_.data(a).get_name(), L"A");
}

} // namespace
