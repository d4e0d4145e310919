// Combo boxes, report lists and grids of the wxWidgets port, on real controls.
#include <gtest/gtest.h>

#include <memory>

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include "wxport/lists.hpp"
#include "wxport/widgets.hpp"
#include "wx_test_support.hpp"

namespace {

using namespace gui;

class wx_lists_test : public testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(500, 400));
        panel_ = new wxPanel(frame_);
        frame_->Show();
    }
    void TearDown() override
    {
        frame_->Destroy();
        wxtest::run_for(5);
    }
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(wx_lists_test, combo_routes_id_4000_and_answers_by_text)
{
    int picks = 0;
    std::unique_ptr<combo_t> combo(wx::make_combo(panel_, false));
    auto* control = static_cast<wxComboBox*>(wx::native_window(combo.get()));
    EXPECT_EQ(control->GetId(), 4000);
    combo->set_callback([&] { ++picks; });
    combo->append(L"A", 1);
    combo->append(L"B", 2);

    wxCommandEvent other(wxEVT_COMBOBOX, 4001);
    control->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(picks, 0);
    wxCommandEvent pick(wxEVT_COMBOBOX, 4000);
    control->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(picks, 1);

    // Nothing selected: the typed text names the entry (exactly, case-sensitive).
    struct case_t {
        const wchar_t* typed;
        int index;
    } cases[] = {{L"B", 1}, {L"A", 0}, {L"b", -1}, {L"", -1}, {L"C", -1}};
    for (const case_t& c : cases) {
        control->SetSelection(wxNOT_FOUND);
        combo->set_text(c.typed);
        EXPECT_EQ(combo->get_text(), c.typed);
        EXPECT_EQ(combo->get_selected_index(), c.index) << c.typed;
        EXPECT_EQ(combo->get_selected_data(), nullptr);  // no text search for the data
    }
    EXPECT_EQ(picks, 1);  // the program's own changes run no callback
}

TEST_F(wx_lists_test, read_only_combo_selects_by_value)
{
    std::unique_ptr<combo_t> combo(wx::make_combo(panel_, true));
    combo->append(L"A", 1);
    combo->append(L"B", 2);
    EXPECT_EQ(combo->get_selected_index(), -1);
    EXPECT_EQ(combo->get_selected_value(), 0);
    combo->select_value(2);
    EXPECT_EQ(combo->get_selected_index(), 1);
    EXPECT_EQ(combo->get_selected_value(), 2);
    EXPECT_EQ(combo->get_text(), L"B");
    combo->select_value(9);  // no entry carries it
    EXPECT_EQ(combo->get_selected_index(), 1);

    int tags[2];
    combo->set_items({{L"x", &tags[0]}, {L"y", &tags[1]}});
    auto* control = static_cast<wxComboBox*>(wx::native_window(combo.get()));
    EXPECT_EQ(control->GetCount(), 2u);
    combo->select_data(&tags[1]);
    EXPECT_EQ(combo->get_selected_data(), &tags[1]);
    combo->set_items({});
    EXPECT_EQ(control->GetCount(), 0u);
}

TEST_F(wx_lists_test, list_routes_id_1000_rows_and_colours)
{
    std::vector<unsigned> fired;
    std::unique_ptr<list_t> list(wx::make_list(panel_));
    auto* control = static_cast<wxListView*>(wx::native_window(list.get()));
    EXPECT_EQ(control->GetId(), 1000);
    list->set_item_callback([&](unsigned row) { fired.push_back(row); });
    list->add_column(L"Name", 80);
    list->add_column(L"Value", 80);
    list->add_row({L"x", L"y"}, 7);
    list->add_row({}, 8);  // nothing
    list->add_row({L"p", L"q", L"beyond"}, 9);
    ASSERT_EQ(control->GetItemCount(), 2);
    EXPECT_EQ(list->get_item_text(0, 0), L"x");
    EXPECT_EQ(list->get_item_text(0, 1), L"y");
    EXPECT_EQ(list->get_item_text(1, 1), L"q");
    EXPECT_EQ(list->get_item_text(5, 0), L"");
    EXPECT_EQ(control->GetItemData(0), 7);
    const geo::rect_t<int> cell = list->get_item_rect(1, 1);
    EXPECT_GT(cell.width, 0);
    EXPECT_GT(cell.height, 0);
    EXPECT_EQ(list->get_item_rect(7, 0), geo::rect_t<int>());
    list->set_item_text(L"z", 1, 0);
    EXPECT_EQ(list->get_item_text(1, 0), L"z");

    // 0xRRGGBB: 0xFF0000 is red.
    list->set_row_colour(0, 0xFF0000);
    list->set_row_colour(1, 0x0000FF);
    EXPECT_EQ(control->GetItemBackgroundColour(0), wxColour(255, 0, 0));
    EXPECT_EQ(control->GetItemBackgroundColour(1), wxColour(0, 0, 255));

    wxListEvent other(wxEVT_LIST_ITEM_SELECTED, 1001);
    other.m_itemIndex = 1;
    control->GetEventHandler()->ProcessEvent(other);
    EXPECT_TRUE(fired.empty());
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, 1000);
    selected.m_itemIndex = 1;
    control->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(fired, std::vector<unsigned>{1});

    // select leaves exactly one row selected.
    list->add_row({L"r", L"s"}, 10);
    for (long i = 0; i < 3; ++i)
        control->Select(i, true);
    list->select(2);
    EXPECT_EQ(control->GetSelectedItemCount(), 1);
    EXPECT_TRUE(control->IsSelected(2));

    list->clear();
    EXPECT_EQ(control->GetItemCount(), 0);
    EXPECT_EQ(control->GetColumnCount(), 2);
}

TEST_F(wx_lists_test, list_rows_take_images_from_a_list_they_do_not_own)
{
    std::unique_ptr<list_t> list(wx::make_list(panel_));
    auto* control = static_cast<wxListView*>(wx::native_window(list.get()));
    list->add_column(L"c", 50);
    list->add_row({L"a"}, 1);
    auto image_of = [control] {
        wxListItem item;
        item.SetId(0);
        item.SetMask(wxLIST_MASK_IMAGE);
        control->GetItem(item);
        return item.GetImage();
    };
    list->set_item_image(0, L"open.png");  // no list yet: nothing
    const int before = image_of();

    // The test main writes Graphics/menu/open.png into the program's folder.
    std::unique_ptr<image_list_t> images(wx::make_image_list(L"Graphics/menu", 16));
    list->set_image_list(images.get());
    EXPECT_EQ(control->GetImageList(wxIMAGE_LIST_SMALL), dynamic_cast<wxImageList*>(images.get()));
    images->add(L"tab.png");
    list->set_item_image(0, L"open.png");
    EXPECT_EQ(image_of(), 1);
    EXPECT_EQ(images->find(L"open.png"), 1);
    list->set_item_image_index(0, -1);
    EXPECT_EQ(image_of(), 1);
    list->set_item_image(0, L"missing.png");
    EXPECT_EQ(image_of(), 1);
    list->set_item_image_index(0, 0);
    EXPECT_EQ(image_of(), 0);
    EXPECT_NE(before, 1);
    list.reset();  // the control stays with the window; the image list with this test
    control->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

TEST_F(wx_lists_test, list_wrapper_gone_first_leaves_control_quiet)
{
    int fired = 0;
    list_t* list = wx::make_list(panel_);
    auto* control = static_cast<wx::wxMyListView*>(wx::native_window(list));
    list->set_item_callback([&](unsigned) { ++fired; });
    list->add_column(L"c", 50);
    list->add_row({L"a"}, 1);
    delete list;
    EXPECT_EQ(control->owner(), nullptr);
    EXPECT_EQ(control->GetItemCount(), 1);  // the control stays with its window
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, 1000);
    selected.m_itemIndex = 0;
    control->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(fired, 0);

    int cells = 0;
    grid_t* gone = wx::make_grid(panel_, 2, 2);
    auto* grid_control = static_cast<wx::wxMyGrid*>(wx::native_window(gone));
    gone->set_cell_select_callback([&](int, int) { ++cells; });
    delete gone;
    EXPECT_EQ(grid_control->owner(), nullptr);
    grid_control->SetGridCursor(1, 1);
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(grid_control->GetGridCursorRow(), 1);

    // The other way round: the window destroys the control, then the wrapper goes.
    grid_t* grid = wx::make_grid(panel_, 2, 2);
    wx::native_window(grid)->Destroy();
    delete grid;
}

TEST_F(wx_lists_test, grid_routes_id_1000_and_inserts_rows)
{
    std::vector<std::pair<int, int>> selected;
    std::unique_ptr<grid_t> grid(wx::make_grid(panel_, 3, 2));
    auto* control = static_cast<wx::wxMyGrid*>(wx::native_window(grid.get()));
    EXPECT_EQ(control->GetId(), 1000);
    grid->set_cell_select_callback([&](int r, int c) { selected.emplace_back(r, c); });
    EXPECT_EQ(grid->get_row_count(), 3);
    EXPECT_EQ(grid->get_column_count(), 2);
    grid->set_cell_text(L"r0", 0, 0);
    grid->set_cell_text(L"r2", 2, 1);

    grid->insert_rows(0, 2);
    EXPECT_EQ(grid->get_row_count(), 5);
    EXPECT_EQ(grid->get_cell_text(0, 0), L"");
    EXPECT_EQ(grid->get_cell_text(1, 0), L"");
    EXPECT_EQ(grid->get_cell_text(2, 0), L"r0");
    EXPECT_EQ(grid->get_cell_text(4, 1), L"r2");
    grid->delete_row(0);
    EXPECT_EQ(grid->get_row_count(), 4);
    EXPECT_EQ(grid->get_cell_text(1, 0), L"r0");

    grid->set_column(L"Count", 0, 80, 3);
    EXPECT_EQ(control->GetColLabelValue(0), "Count");
    EXPECT_EQ(control->GetColSize(0), 80);

    control->SetGridCursor(2, 1);  // the toolkit's cell-selection event
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), std::make_pair(2, 1));
    EXPECT_EQ(control->GetGridCursorRow(), 2);  // the toolkit went on with its handling


    grid->select(1, 1);
    EXPECT_TRUE(control->IsInSelection(1, 1));
    grid->select(3, 0);
    EXPECT_FALSE(control->IsInSelection(1, 1));
    EXPECT_TRUE(control->IsInSelection(3, 0));
}

} // namespace
