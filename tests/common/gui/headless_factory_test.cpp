// The headless widget factory's own behaviour, as later dialog tests rely on it.
#include <gtest/gtest.h>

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
    EXPECT_EQ(frame.make_menu_bar(), nullptr);  // bars are not modelled headless
}

} // namespace
