// The devices view's selection as an installer meets it in the main window on a real
// display: Find starts from the node the tree shows selected whatever tab was shown before,
// and a value that another node already holds keeps the page and the tree on the node whose
// value was refused.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>

#include <functional>
#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/aspects.hpp"
#include "users/user_pages.hpp"
#include "views/devices_view.hpp"
#include "views/find.hpp"
#include "wxport/factories.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_page_support.hpp"
#include "wx_test_support.hpp"

namespace {

template <class Control>
void controls_below(wxWindow* window, std::vector<Control*>& out)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            out.push_back(control);
        controls_below(child, out);
    }
}

wxButton* button_below(wxWindow* window, const wxString& label)
{
    std::vector<wxButton*> buttons;
    controls_below(window, buttons);
    for (wxButton* button : buttons)
        if (button->GetLabel() == label)
            return button;
    return nullptr;
}

class wx_devices_selection : public wxtest::main_window_test {
protected:
    void TearDown() override
    {
        view_ = nullptr;
        tree_ = nullptr;
        document_ = nullptr;
        if (window_)
            window_->set_document(nullptr);
        wxtest::run_for(20);
        wxtest::main_window_test::TearDown();
    }

    bool open(const char* file)
    {
        frame_->SetSize(0, 0, 1000, 700);
        if (!window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + file)))
            return false;
        wxtest::run_for(50);
        wxtest::take_duplicated_address_boxes();
        document_ = window_->get_document().get();
        view_ = document_ ? dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get()) : nullptr;
        auto* wx_tree = view_ ? dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree()) : nullptr;
        tree_ = wx_tree ? wx_tree->native() : nullptr;
        notebook_ = dynamic_cast<wxNotebook*>(
            dynamic_cast<gui::wx::wx_widget_factory_base_t*>(window_->views_notebook())->get_window());
        return tree_ && notebook_;
    }

    plant::vertex_handle_t node(const std::wstring& name) const
    {
        plant::vertex_handle_t found = nullptr;
        plant::for_each_vertex(document_->plant_, [&](plant::vertex_handle_t v) {
            if (!found && document_->plant_.data(v).type() == plant::node_e && document_->plant_.data(v).get_name() == name)
                found = v;
        });
        return found;
    }

    // The user clicks the node's item in the tree.
    void select(const std::wstring& name)
    {
        const plant::vertex_handle_t vertex = node(name);
        ASSERT_NE(vertex, nullptr) << to_utf8(name);
        gui::tree_item_t* item = view_->wrapper().reveal_item(vertex);
        ASSERT_NE(item, nullptr);
        view_->plant_tree()->select_item(item);
        wxtest::run_for(30);
    }

    // The node of the item the tree shows selected.
    plant::vertex_handle_t tree_selection() const
    {
        const wxTreeItemId id = tree_->GetSelection();
        if (!id.IsOk())
            return nullptr;
        return gui::find_item_value(dynamic_cast<gui::wx::wx_tree_item_t*>(tree_->GetItemData(id)));
    }

    // The user clicks the tab with this caption.
    void show_tab(const wxString& caption)
    {
        for (std::size_t i = 0; i < notebook_->GetPageCount(); ++i)
            if (notebook_->GetPageText(i) == caption) {
                notebook_->SetSelection(i);
                wxtest::run_for(50);
                return;
            }
        ADD_FAILURE() << "no tab " << caption;
    }

    doc::document_t* document_ = nullptr;
    doc::view_tree_t* view_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxNotebook* notebook_ = nullptr;
};

// ---- Find after the tabs ----------------------------------------------------------------------

struct find_case_t {
    const char* name;
    const char* file;
    // The node the user clicks first; null: none (the tree shows its first item selected).
    const wchar_t* clicked;
    // The tabs shown in turn before "Devices view" again.
    std::vector<const char*> tabs;
    const wchar_t* text;
};

class wx_find_after_tabs : public wx_devices_selection, public ::testing::WithParamInterface<find_case_t> {};

TEST_P(wx_find_after_tabs, finds_from_the_node_the_tree_shows_selected)
{
    const find_case_t& c = GetParam();
    ASSERT_TRUE(open(c.file));
    if (c.clicked)
        select(c.clicked);
    const plant::vertex_handle_t start = tree_selection();
    ASSERT_NE(start, nullptr);
    for (const char* tab : c.tabs)
        show_tab(tab);
    show_tab("Devices view");
    ASSERT_EQ(tree_selection(), start);
    // Coming back shows the selection's page again.
    EXPECT_EQ(view_->page_vertex(), start);

    const gui::find_settings_t saved = gui::find_settings();
    wxtest::clear_messages();
    std::wstring found_name;
    plant::vertex_handle_t found = nullptr;
    EXPECT_TRUE(wxtest::with_dialog([&] { wxtest::choose_edit_entry(frame_, "Find"); },
                                    [&](wxDialog& dialog) {
                                        std::vector<wxComboBox*> combos;
                                        controls_below(&dialog, combos);
                                        ASSERT_FALSE(combos.empty());
                                        combos[0]->SetValue(c.text);
                                        wxButton* find = button_below(&dialog, "Find");
                                        ASSERT_NE(find, nullptr);
                                        wxtest::press(find);
                                        wxtest::run_for(50);
                                        found = tree_selection();
                                        if (found)
                                            found_name = document_->plant_.data(found).get_name();
                                        wxButton* cancel = button_below(&dialog, "Cancel");
                                        ASSERT_NE(cancel, nullptr);
                                        wxtest::press(cancel);
                                    }));
    gui::find_settings() = saved;
    for (const wxtest::message_t& shown : wxtest::messages())
        ADD_FAILURE() << "box: " << to_utf8(shown.text);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, start);
    EXPECT_EQ(found_name.find(c.text), 0u) << to_utf8(found_name);
    // The match lies below the start or after it: never before the node the search began at.
    bool below = false;
    for (plant::vertex_handle_t v = found; v; v = view_->walker().parent_of(document_->plant_, v))
        below = below || v == start;
    if (c.clicked)
        EXPECT_TRUE(below) << to_utf8(found_name);
}

const find_case_t find_cases[] = {
    {"unit_view_then_back", "modular_plim.quor-zefra", L"Zefra/Single block Plant", {"Unit view"}, L"Relay"},
    {"unit_view_twice", "modular_plim.quor-zefra", L"plate-modzefra-a", {"Unit view", "Devices view", "Unit view"}, L"Relay"},
    {"no_click_no_tab", "modular_plim.quor-zefra", nullptr, {}, L"Relay"},
    {"no_click_unit_view", "modular_plim.quor-zefra", nullptr, {"Unit view"}, L"Relay"},
    {"tarn_plant_unit_view", "blocks_tarn.quor-tarn", nullptr, {"Unit view"}, L"Block"},
    {"tarn_plant_clicked_root", "blocks_tarn.quor-tarn", L"Plant Tarn", {"Unit view"}, L"Block"},
};

INSTANTIATE_TEST_SUITE_P(orders, wx_find_after_tabs, ::testing::ValuesIn(find_cases),
                         [](const ::testing::TestParamInfo<find_case_t>& info) { return info.param.name; });

// ---- a value another node holds ------------------------------------------------------------

plant::node_user_marlo_properties_t* unit_page(doc::view_tree_t& view)
{
    return dynamic_cast<plant::node_user_marlo_properties_t*>(view.page());
}

std::wstring call_code_of(const doc::document_t& document, plant::vertex_handle_t vertex)
{
    return dynamic_cast<const plant::node_user_marlo_t&>(document.plant_.data(vertex)).call_code_;
}

TEST_F(wx_devices_selection, a_call_code_another_unit_holds_keeps_the_page_and_the_tree_on_the_unit)
{
    ASSERT_TRUE(open("receivers_plim.quor-zefra"));
    const plant::vertex_handle_t flat1 = node(L"Flat 1");
    const plant::vertex_handle_t flat2 = node(L"Flat 2");
    ASSERT_TRUE(flat1 && flat2);
    select(L"Flat 1");
    ASSERT_NE(unit_page(*view_), nullptr);
    unit_page(*view_)->call_code_edit_->set_text(L"100");
    select(L"Flat 2");
    ASSERT_EQ(call_code_of(*document_, flat1), L"100");
    ASSERT_NE(unit_page(*view_), nullptr);
    const std::wstring before = call_code_of(*document_, flat2);
    unit_page(*view_)->call_code_edit_->set_text(L"100");

    // What the tree and the page show while the box is up.
    plant::vertex_handle_t tree_at_box = nullptr;
    plant::vertex_handle_t page_at_box = nullptr;
    gui::message_box_hook_t recorder;
    recorder = gui::set_message_box_hook([&](int style, const std::wstring& text, const std::wstring& caption) {
        tree_at_box = tree_selection();
        page_at_box = view_->page_vertex();
        return recorder ? recorder(style, text, caption) : 0;
    });
    wxtest::clear_messages();
    select(L"Flat 1");
    gui::set_message_box_hook(recorder);

    const std::vector<wxtest::message_t> shown = wxtest::messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.find(L"Call code Duplicate value: 100"), 0u) << to_utf8(shown[0].text);
    EXPECT_NE(shown[0].text.find(L"Flat 1"), std::wstring::npos) << to_utf8(shown[0].text);
    EXPECT_EQ(tree_at_box, flat2);
    EXPECT_EQ(page_at_box, flat2);
    // Afterwards: the tree and the page on Flat 2, the typed value kept, the unit unchanged.
    EXPECT_EQ(tree_selection(), flat2);
    EXPECT_EQ(view_->page_vertex(), flat2);
    ASSERT_NE(unit_page(*view_), nullptr);
    EXPECT_EQ(unit_page(*view_)->call_code_edit_->get_text(), L"100");
    EXPECT_EQ(call_code_of(*document_, flat2), before);
    EXPECT_EQ(call_code_of(*document_, flat1), L"100");

    // The installer corrects the value; leaving the unit now stores it.
    wxtest::clear_messages();
    unit_page(*view_)->call_code_edit_->set_text(L"101");
    select(L"Flat 1");
    EXPECT_TRUE(wxtest::messages().empty());
    EXPECT_EQ(call_code_of(*document_, flat2), L"101");
    EXPECT_EQ(tree_selection(), flat1);
    EXPECT_EQ(view_->page_vertex(), flat1);
}

} // namespace
