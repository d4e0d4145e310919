// The headless widget factory's own behaviour, as later dialog tests rely on it.
#include <gtest/gtest.h>

#include <vector>

#include "base/assert.hpp"
#include "gui/container.hpp"
#include "gui/headless_factory.hpp"

namespace {

using gui::headless::environment_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;

TEST(headless_combo, selection_index_value_and_typed_text)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::unique_ptr<gui::combo_t> editable(dialog.make_combo(false));
    editable->append(L"COM1", 11);
    editable->append(L"COM2", 12);
    EXPECT_EQ(editable->get_selected_index(), -1);
    EXPECT_EQ(editable->get_selected_value(), 0);

    // Typed text equal to an entry's text names that entry, without selecting it.
    auto& fake = gui::headless::fake_of(editable.get());
    EXPECT_TRUE(fake.type(L"COM2"));
    EXPECT_EQ(editable->get_selected_index(), 1);
    EXPECT_EQ(editable->get_selected_value(), 0);
    EXPECT_TRUE(fake.type(L"/dev/ttyUSB0"));
    EXPECT_EQ(editable->get_selected_index(), -1);
    EXPECT_EQ(editable->get_text(), L"/dev/ttyUSB0");

    editable->select_value(12);
    EXPECT_EQ(editable->get_selected_index(), 1);
    EXPECT_EQ(editable->get_text(), L"COM2");

    int changes = 0;
    std::unique_ptr<gui::combo_t> fixed(dialog.make_combo(true));
    fixed->set_items({{L"Tarn", nullptr}, {L"Plim", &changes}});
    fixed->set_callback([&] { ++changes; });
    auto& fixed_fake = gui::headless::fake_of(fixed.get());
    EXPECT_FALSE(fixed_fake.type(L"free text"));  // no typing in a read-only combo
    fixed->set_text(L"free text");                // not an entry: refused
    EXPECT_EQ(fixed->get_selected_index(), -1);
    fixed->select(0);  // by the program: no change callback
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(fixed_fake.pick(L"Plim"));  // by the user
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fixed->get_selected_data(), &changes);
    EXPECT_FALSE(fixed_fake.pick(5));
    fixed->clear();
    EXPECT_EQ(fixed->get_selected_index(), -1);
}

TEST(headless_window, finds_fields_by_their_label_and_describes_itself)
{
    environment_t env;
    auto* window = new window_t(window_kind_e::modal_dialog_e);
    gui::container_t c(window);
    gui::label_slot_t name(L"Name"), port(L"Port");
    gui::edit_slot_t name_edit;
    gui::combo_slot_t port_combo;
    c << name << name_edit << gui::newline << port << port_combo;
    c.compute_layout();
    EXPECT_EQ(&window->edit_after(L"Name").object(), static_cast<gui::object_t*>(name_edit.widget));
    EXPECT_EQ(&window->combo_after(L"Port").object(), static_cast<gui::object_t*>(port_combo.widget));
    EXPECT_THROW(window->combo_after(L"Missing"), gui::headless::not_found_t);
    EXPECT_THROW(window->button(L"OK"), gui::headless::not_found_t);
    EXPECT_NE(window->describe().find(L"label 'Port' (10, 46, 144 x 26)"), std::wstring::npos);

    name_edit->set_focus();
    EXPECT_TRUE(window->edit_at(0).has_focus());
}

TEST(headless_window, child_windows_notebook_pages_and_titles)
{
    environment_t env;
    window_t frame(window_kind_e::frame_e);
    frame.set_rect({100, 50, 800, 600});
    std::unique_ptr<gui::widget_factory_t> splitter(frame.make_splitter(false, 0.5));
    std::unique_ptr<gui::widget_factory_t> notebook(splitter->make_notebook({}));
    ASSERT_NE(notebook, nullptr);
    notebook->set_title(L"Plant - Lumo/Zefra");  // the title of the top-level window
    EXPECT_EQ(frame.title(), L"Plant - Lumo/Zefra");

    auto& book = dynamic_cast<window_t&>(*notebook);
    std::unique_ptr<gui::widget_factory_t> page(frame.make_panel());
    int selected = 0;
    EXPECT_EQ(notebook->add_page(page.get(), L"Devices", L"", [&] { ++selected; }), 0);
    EXPECT_EQ(notebook->add_page(page.get(), L"Users", L"", {}), 1);
    EXPECT_TRUE(book.select_page(0));
    EXPECT_EQ(selected, 1);
    notebook->remove_page(-1);
    EXPECT_TRUE(book.pages().empty());
    EXPECT_EQ(notebook->add_page(page.get(), L"Devices", L"", {}), 0);
    EXPECT_THROW(notebook->make_panel(), stdext::assertion_failure_t);  // a notebook refuses

    // A dialog is centred on its parent frame.
    window_t dialog(window_kind_e::modal_dialog_e, &frame);
    dialog.set_client_size({300, 200});
    EXPECT_EQ(dialog.rect(), geo::rect_t<int>(350, 250, 300, 200));
    EXPECT_EQ(dialog.make_menu_bar(), nullptr);  // bars: frames only
}


namespace tree_fixture {

struct tag_t : gui::tree_item_data_t {
    tag_t(int value, int* gone) : value(value), gone(gone) {}
    ~tag_t() override
    {
        if (gone)
            ++*gone;
    }
    int value;
    int* gone;
};

int value_of(gui::tree_item_t* item)
{
    if (!item)
        return -1;
    auto* tag = dynamic_cast<tag_t*>(item->get_data());
    return tag ? tag->value : 0;
}

} // namespace tree_fixture

TEST(headless_tree, items_navigation_and_deletion_free_their_data)
{
    using tree_fixture::tag_t;
    environment_t env;
    window_t frame(window_kind_e::frame_e);
    int gone = 0;
    std::unique_ptr<gui::tree_t> tree(frame.make_tree());
    EXPECT_EQ(tree->get_first_child(nullptr), nullptr);

    gui::tree_item_t* root = tree->add_item(nullptr, new tag_t(1, &gone));
    EXPECT_EQ(tree->get_first_child(nullptr), root);
    EXPECT_EQ(tree_fixture::value_of(root), 1);
    gui::tree_item_t* a = tree->add_item(root, new tag_t(2, &gone));
    gui::tree_item_t* b = tree->add_item(nullptr, new tag_t(3, &gone));  // one root: becomes its last child
    gui::tree_item_t* a1 = tree->add_item(a, new tag_t(4, &gone));
    EXPECT_EQ(tree->get_first_child(root), a);
    EXPECT_EQ(tree->get_next_sibling(a), b);
    EXPECT_EQ(tree->get_next_sibling(b), nullptr);
    EXPECT_EQ(tree->get_next_sibling(root), nullptr);
    EXPECT_EQ(tree->get_children(nullptr), std::vector<gui::tree_item_t*>{root});
    EXPECT_EQ(tree->get_children(root), (std::vector<gui::tree_item_t*>{a, b}));
    EXPECT_EQ(tree->get_children(a), std::vector<gui::tree_item_t*>{a1});

    tree->set_item_text(a, L"alpha");
    EXPECT_EQ(tree->get_item_text(a), L"alpha");
    EXPECT_EQ(tree->get_item_text(nullptr), L"");
    auto& fake = gui::headless::fake_of(tree.get());
    EXPECT_EQ(&frame.tree_at(0), &fake);
    EXPECT_EQ(fake.find(L"alpha"), a);

    // Items of another tree are ignored.
    std::unique_ptr<gui::tree_t> other(frame.make_tree());
    gui::tree_item_t* foreign = other->add_item(nullptr, nullptr);
    other->set_item_text(foreign, L"x");
    EXPECT_EQ(tree->get_item_text(foreign), L"");
    tree->delete_item(foreign);
    EXPECT_EQ(other->get_item_text(foreign), L"x");
    gui::tree_item_t* c = tree->add_item(foreign, nullptr);  // foreign parent: under the root
    EXPECT_EQ(tree->get_next_sibling(b), c);
    EXPECT_TRUE(tree->get_children(foreign).empty());

    // Replacing data deletes the old; the same pointer again keeps it.
    auto* same = new tag_t(5, &gone);
    b->set_data(same);
    EXPECT_EQ(gone, 1);
    b->set_data(same);
    EXPECT_EQ(gone, 1);

    tree->select_item(a1);
    tree->delete_item(a);  // with its child
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(fake.selected(), nullptr);
    EXPECT_EQ(tree->get_first_child(root), b);
    EXPECT_EQ(tree->get_item_text(a), L"");  // a deleted item is no longer known
    tree->delete_all_items();
    EXPECT_EQ(gone, 5);
    EXPECT_EQ(tree->get_first_child(nullptr), nullptr);
    EXPECT_EQ(fake.item_count(), 0u);
}

TEST(headless_tree, selection_expansion_visibility_and_looks)
{
    environment_t env;
    window_t frame(window_kind_e::frame_e);
    std::unique_ptr<gui::tree_t> tree(frame.make_tree());
    auto& fake = gui::headless::fake_of(tree.get());
    std::vector<gui::tree_item_t*> selected, expanded, right;
    tree->set_selection_callback([&](gui::tree_item_t* i) { selected.push_back(i); });
    tree->set_expand_callback([&](gui::tree_item_t* i) { expanded.push_back(i); });
    tree->set_right_click_callback([&](gui::tree_item_t* i) { right.push_back(i); });

    gui::tree_item_t* root = tree->add_item(nullptr, nullptr);
    gui::tree_item_t* a = tree->add_item(root, nullptr);
    gui::tree_item_t* a1 = tree->add_item(a, nullptr);
    EXPECT_TRUE(tree->is_item_visible(root));
    EXPECT_FALSE(tree->is_item_visible(a));
    EXPECT_FALSE(tree->is_item_visible(nullptr));

    tree->select_item(a);
    tree->select_item(a);  // no change: no second call
    EXPECT_EQ(selected, std::vector<gui::tree_item_t*>{a});
    tree->expand_item(a1, true);  // no children: nothing to expand
    EXPECT_TRUE(expanded.empty());
    tree->ensure_item_visible(a1);
    EXPECT_EQ(expanded, (std::vector<gui::tree_item_t*>{root, a}));
    EXPECT_TRUE(tree->is_item_visible(a1));
    tree->expand_item(root, false);
    EXPECT_FALSE(tree->is_item_visible(a1));

    EXPECT_TRUE(fake.click(a1));
    EXPECT_EQ(selected.back(), a1);
    EXPECT_TRUE(fake.right_click(nullptr));  // empty space
    EXPECT_TRUE(fake.right_click(a));
    EXPECT_EQ(right, (std::vector<gui::tree_item_t*>{nullptr, a}));

    tree->set_item_colour(a, 0x0000FF);  // red in bits 0-7
    tree->set_item_bold(a, true);
    EXPECT_EQ(fake.own(a)->colour_, 0x0000FFu);
    EXPECT_TRUE(fake.own(a)->bold_);

    // Image lists: taken over by the tree; -1 keeps the image.
    std::unique_ptr<gui::image_list_t> list(frame.make_image_list(L"Graphics/", 16));
    ASSERT_NE(list, nullptr);
    tree->set_item_image(a, L"door.png");  // no list yet: nothing
    EXPECT_EQ(fake.own(a)->image_, 0);
    tree->set_image_list(list.release());
    tree->set_item_image(a, L"lock.png");
    tree->set_item_image(a1, L"door.png");
    EXPECT_EQ(fake.own(a)->image_, 0);
    EXPECT_EQ(fake.own(a1)->image_, 1);
    tree->set_item_image_index(a1, -1);
    EXPECT_EQ(fake.own(a1)->image_, 1);
    EXPECT_EQ(fake.image_list()->find(L"door.png"), 1);
    tree->set_state_image_list(frame.make_image_list(L"Graphics/", 16));
    EXPECT_NE(fake.state_image_list(), nullptr);
}

TEST(headless_tree, drag_and_drop_follows_the_toolkit_tree)
{
    environment_t env;
    window_t frame(window_kind_e::frame_e);
    std::unique_ptr<gui::tree_t> source(frame.make_tree());
    std::unique_ptr<gui::tree_t> tree(frame.make_tree());
    auto& from = gui::headless::fake_of(source.get());
    auto& fake = gui::headless::fake_of(tree.get());
    gui::tree_item_t* dragged = source->add_item(nullptr, nullptr);
    gui::tree_item_t* root = tree->add_item(nullptr, nullptr);
    gui::tree_item_t* target = tree->add_item(root, nullptr);
    std::vector<gui::tree_item_t*> begun, dropped, source_dropped;
    source->set_drag_callbacks([&](gui::tree_item_t* i) { begun.push_back(i); },
                               [&](gui::tree_item_t* i) { source_dropped.push_back(i); }, {});
    auto drop = [&](gui::tree_item_t* i) { dropped.push_back(i); };
    auto accept = [&](gui::tree_item_t* i) { return i == target; };

    // Without a drop callback there is no drop target: drag-over answers nothing and no
    // drop is taken.
    tree->set_drag_callbacks({}, {}, accept);
    EXPECT_TRUE(from.begin_drag(dragged));
    EXPECT_FALSE(fake.drag_over(target));
    EXPECT_FALSE(fake.drop(target));
    EXPECT_FALSE(fake.has_drop_target());
    from.end_drag(nullptr);  // nobody took the drop: the source's own end delivers it
    EXPECT_EQ(source_dropped, std::vector<gui::tree_item_t*>{nullptr});
    EXPECT_FALSE(gui::headless::fake_tree_t::drag_active());

    tree->set_drag_callbacks({}, drop, accept);
    EXPECT_TRUE(fake.has_drop_target());
    EXPECT_FALSE(fake.drag_over(target));  // no drag under way
    EXPECT_TRUE(from.begin_drag(dragged));
    EXPECT_FALSE(fake.drag_over(root));  // refused by the accept callback
    EXPECT_TRUE(fake.drag_over(target));
    EXPECT_TRUE(fake.drop(target));
    EXPECT_FALSE(fake.drop(target));  // one drop per drag
    from.end_drag(dragged);           // already delivered: nothing more
    EXPECT_FALSE(fake.take_drag_flag());  // the drop cleared it
    EXPECT_EQ(begun, (std::vector<gui::tree_item_t*>{dragged, dragged}));
    EXPECT_EQ(dropped, std::vector<gui::tree_item_t*>{target});
    EXPECT_EQ(source_dropped.size(), 1u);

    // A drag that passes over and ends elsewhere leaves the flag up once.
    EXPECT_TRUE(from.begin_drag(dragged));
    fake.drag_over(root);
    from.end_drag(nullptr);
    EXPECT_TRUE(tree->take_drag_flag());
    EXPECT_FALSE(tree->take_drag_flag());
    // A drag starting on no item runs the begin callback with null and goes nowhere.
    EXPECT_FALSE(from.begin_drag(nullptr));
    EXPECT_FALSE(gui::headless::fake_tree_t::drag_active());
}

TEST(headless_grid, cell_selection_by_the_user_runs_the_callback)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::unique_ptr<gui::grid_t> grid(dialog.make_grid(3, 2));
    auto& fake = gui::headless::fake_of(grid.get());
    EXPECT_EQ(&dialog.grid_at(0), &fake);
    EXPECT_THROW(dialog.grid_at(1), gui::headless::not_found_t);
    std::vector<std::pair<int, int>> cells;
    EXPECT_TRUE(fake.pick_cell(0, 0));  // no callback yet: only the selection
    grid->set_cell_select_callback([&](int r, int c) { cells.emplace_back(r, c); });
    grid->select(2, 1);  // by the program: no callback
    EXPECT_EQ(fake.selected_, std::make_pair(2, 1));
    EXPECT_TRUE(cells.empty());
    EXPECT_TRUE(fake.pick_cell(1, 1));
    EXPECT_FALSE(fake.pick_cell(3, 0));
    EXPECT_FALSE(fake.pick_cell(0, 2));
    grid->show(false);
    EXPECT_FALSE(fake.pick_cell(0, 0));
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 1}}));

    // Columns: formats other than 1 and 2 leave the format; unknown columns are ignored.
    grid->set_column(L"Floor", 0, 80, 2);
    grid->set_column(L"Level", 0, 90, 3);
    grid->set_column(L"None", 5, 10, 1);
    EXPECT_EQ(fake.column_specs_.size(), 1u);
    EXPECT_EQ(fake.column_specs_[0].label, L"Level");
    EXPECT_EQ(fake.column_specs_[0].width, 90);
    EXPECT_EQ(fake.column_specs_[0].format, 2);

    // A throwing callback is reported, as the window's dispatch does.
    grid->show(true);
    grid->set_cell_select_callback([](int, int) { throw std::runtime_error("bad cell"); });
    EXPECT_TRUE(fake.pick_cell(0, 1));
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_NE(env.messages()[0].text.find(L"bad cell"), std::wstring::npos);
}

TEST(headless_menus, items_share_the_windows_ids_and_free_them_with_the_menu)
{
    environment_t env;
    window_t frame(window_kind_e::frame_e);
    auto* panel = dynamic_cast<window_t*>(frame.make_panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(frame.add_handler([] {}), 5000);

    std::vector<std::wstring> ran;
    std::unique_ptr<gui::menu_item_t> menu(panel->make_menu(L"Node"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->add_item(L"Delete\tDel", [&] { ran.push_back(L"delete"); }, L"delete.png"), 5001);
    EXPECT_EQ(menu->add_item(L"", {}, L""), 0);  // separator
    gui::menu_item_t* more = menu->add_submenu(L"More", L"");
    EXPECT_EQ(more->add_item(L"Rename", [&] { ran.push_back(L"rename"); }, L""), 5002);

    auto& fake = dynamic_cast<gui::headless::fake_menu_t&>(*menu);
    EXPECT_EQ(fake.labels(), (std::vector<std::wstring>{L"Delete", L"-", L"More"}));
    // A pop-up plays the scripted user; the choice runs through the frame's handler list.
    env.on_popup([](gui::headless::fake_menu_t& m) { EXPECT_TRUE(m.choose(L"Rename")); });
    menu->popup();
    menu->popup();  // no script: dismissed
    EXPECT_EQ(fake.popups(), 2);
    EXPECT_TRUE(frame.command(5001));
    EXPECT_EQ(ran, (std::vector<std::wstring>{L"rename", L"delete"}));
    EXPECT_FALSE(fake.choose(L"Missing"));

    menu.reset();  // frees 5001 and 5002
    EXPECT_FALSE(frame.command(5001));
    EXPECT_EQ(frame.add_handler([] {}), 5001);
    delete panel;
}

TEST(headless_menus, bars_exist_on_frames_only)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    EXPECT_EQ(dialog.make_menu_bar(), nullptr);
    EXPECT_EQ(dialog.make_status_bar(), nullptr);
    EXPECT_EQ(dialog.make_tool_bar(), nullptr);
    std::unique_ptr<gui::accelerator_t> keys(dialog.make_accelerator());
    ASSERT_NE(keys, nullptr);

    window_t frame(window_kind_e::frame_e);
    std::unique_ptr<gui::menu_bar_t> bar(frame.make_menu_bar());
    std::unique_ptr<gui::status_bar_t> status(frame.make_status_bar());
    std::unique_ptr<gui::tool_bar_t> tools(frame.make_tool_bar());
    ASSERT_TRUE(bar && status && tools);
    gui::menu_item_t* file = bar->add_menu(L"File");
    int opened = 0;
    const int open_id = file->add_item(L"Open", [&] { ++opened; }, L"");
    bar->append_menu(frame.make_menu(L"Help"));
    EXPECT_EQ(dynamic_cast<gui::headless::fake_menu_bar_t&>(*bar).menus_.size(), 2u);
    tools->add_tool(open_id, L"Open", L"open.png", L"Open a plant");
    tools->add_separator();
    EXPECT_EQ(tools->get_tool_count(), 2);
    EXPECT_TRUE(frame.command(open_id));
    EXPECT_EQ(opened, 1);
    const int widths[3] = {-1, 150, 100};
    status->set_fields(3, widths);
    status->set_text(L"Connected: /dev/ttyUSB0", 0);
    status->set_text(L"ignored", 3);
    EXPECT_EQ(dynamic_cast<gui::headless::fake_status_bar_t&>(*status).texts_,
              (std::vector<std::wstring>{L"Connected: /dev/ttyUSB0", L"", L""}));
}

TEST(headless_list, rows_without_cells_are_not_added_and_the_user_picks_rows)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::unique_ptr<gui::list_t> list(dialog.make_list());
    list->add_column(L"Name", 100);
    list->add_column(L"Address", 60);
    list->add_row({}, 3);
    list->add_row({L"x", L"y"}, 7);
    auto& fake = dialog.list_at(0);
    ASSERT_EQ(fake.rows_.size(), 1u);
    EXPECT_EQ(list->get_item_text(0, 1), L"y");
    std::vector<unsigned> picked;
    list->set_item_callback([&](unsigned row) { picked.push_back(row); });
    EXPECT_TRUE(fake.pick_row(0));
    EXPECT_FALSE(fake.pick_row(1));
    EXPECT_EQ(picked, std::vector<unsigned>{0});
}

} // namespace
