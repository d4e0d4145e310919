#include "lists.hpp"

#include <wx/arrstr.h>
#include <wx/colour.h>

#include "widgets.hpp"

namespace gui::wx {

// ---- combo box ------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxMyComboBox, wxComboBox)
    EVT_COMBOBOX(combo_id, wxMyComboBox::on_select)
wxEND_EVENT_TABLE()

wxMyComboBox::wxMyComboBox(wxWindow* parent, wxWindowID id, bool read_only)
    : wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, read_only ? wxCB_READONLY : 0,
                 wxDefaultValidator, "comboBox")
{
}

void wxMyComboBox::on_select(wxCommandEvent&)
{
    if (on_select_) {
        const callback_t keep = on_select_;
        invoke_callback(keep);
    }
}

wx_combo_t::wx_combo_t(wxWindow* parent, bool read_only) { hold(new wxMyComboBox(parent, combo_id, read_only)); }

std::wstring wx_combo_t::get_text() { return from_wx(native()->GetValue()); }

void wx_combo_t::set_text(const std::wstring& text)
{
    wxMyComboBox* control = native();
    if (control->HasFlag(wxCB_READONLY)) {
        const int index = control->FindString(to_wx(text), true);
        if (index != wxNOT_FOUND)
            control->SetSelection(index);
        return;
    }
    control->ChangeValue(to_wx(text));
}

int wx_combo_t::get_selected_index()
{
    wxMyComboBox* control = native();
    const int selected = control->GetSelection();
    if (selected != wxNOT_FOUND)
        return selected;
    const wxString typed = control->GetValue();
    for (unsigned i = 0; i < control->GetCount(); ++i)
        if (control->GetString(i) == typed)
            return static_cast<int>(i);
    return -1;
}

void* wx_combo_t::get_selected_data()
{
    wxMyComboBox* control = native();
    const int selected = control->GetSelection();
    return selected == wxNOT_FOUND ? nullptr : control->GetClientData(selected);
}

void wx_combo_t::clear() { native()->Clear(); }

void wx_combo_t::select(int index)
{
    wxMyComboBox* control = native();
    if (index >= -1 && index < static_cast<int>(control->GetCount()))
        control->SetSelection(index);
}

void wx_combo_t::select_data(void* data)
{
    wxMyComboBox* control = native();
    for (unsigned i = 0; i < control->GetCount(); ++i) {
        if (control->GetClientData(i) == data) {
            control->SetSelection(static_cast<int>(i));
            return;
        }
    }
}

void wx_combo_t::append(const std::wstring& text, int value)
{
    native()->Append(to_wx(text), reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

void wx_combo_t::set_callback(callback_t function) { native()->set_on_select(std::move(function)); }

void wx_combo_t::set_items(const std::vector<textlist_item_t>& items)
{
    wxMyComboBox* control = native();
    control->Freeze();
    wxArrayString texts;
    for (const auto& item : items)
        texts.Add(to_wx(item.text));
    control->Set(texts);
    for (std::size_t i = 0; i < items.size(); ++i)
        control->SetClientData(static_cast<unsigned>(i), items[i].data);
    control->Thaw();
}

combo_t* make_combo(wxWindow* parent, bool read_only) { return new wx_combo_t(parent, read_only); }

// ---- report list ----------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxMyListView, wxListView)
    EVT_LIST_ITEM_SELECTED(list_id, wxMyListView::on_selected)
wxEND_EVENT_TABLE()

wxMyListView::wxMyListView(wxWindow* parent, wxWindowID id, aspect_callback_item_t<unsigned int>* owner)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator, "listCtrl"),
      owner_(owner)
{
}

wxMyListView::~wxMyListView() { owner_ = nullptr; }

void wxMyListView::on_selected(wxListEvent& event)
{
    if (owner_ && event.GetIndex() >= 0)
        owner_->fire_item(static_cast<unsigned int>(event.GetIndex()));
}

wx_list_t::wx_list_t(wxWindow* parent)
{
    leave_control_to_window();
    hold(new wxMyListView(parent, list_id, this));
}

// The control stays with its window; it must not call back into a wrapper that is gone.
wx_list_t::~wx_list_t()
{
    if (wxMyListView* control = native_holder_t<wxMyListView>::control())
        control->set_owner(nullptr);
}

void wx_list_t::detach_native()
{
    if (wxMyListView* control = native_holder_t<wxMyListView>::control())
        control->set_owner(nullptr);
    forget();
}

bool wx_list_t::has_cell(int row, int column)
{
    wxMyListView* control = native();
    return row >= 0 && row < control->GetItemCount() && column >= 0 && column < control->GetColumnCount();
}

std::wstring wx_list_t::get_item_text(int row, int column)
{
    if (!has_cell(row, column))
        return std::wstring();
    return from_wx(native()->GetItemText(row, column));
}

geo::rect_t<int> wx_list_t::get_item_rect(int row, int column)
{
    wxRect r;
    if (!has_cell(row, column) || !native()->GetSubItemRect(row, column, r))
        return geo::rect_t<int>();
    return geo::rect_t<int>(r.x, r.y, r.width, r.height);
}

void wx_list_t::clear() { native()->DeleteAllItems(); }

void wx_list_t::select(int row)
{
    wxMyListView* control = native();
    for (long i = control->GetFirstSelected(); i != -1; i = control->GetNextSelected(i))
        control->Select(i, false);
    last_selected_ = row;
    if (row >= 0 && row < control->GetItemCount())
        control->Select(row, true);
}

void wx_list_t::set_row_colour(int row, unsigned colour)
{
    wxMyListView* control = native();
    if (row < 0 || row >= control->GetItemCount())
        return;
    control->SetItemBackgroundColour(row, wxColour((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
}

void wx_list_t::add_column(const std::wstring& title, int width)
{
    native()->AppendColumn(to_wx(title), wxLIST_FORMAT_LEFT, width);
}

// Cells beyond the last column have nowhere to go and are dropped.
void wx_list_t::add_row(const std::vector<std::wstring>& cells, int data)
{
    if (cells.empty())
        return;
    wxMyListView* control = native();
    const long row = control->InsertItem(control->GetItemCount(), to_wx(cells[0]));
    if (row < 0)
        return;
    control->SetItemData(row, data);
    const int columns = control->GetColumnCount();
    for (std::size_t i = 1; i < cells.size() && static_cast<int>(i) < columns; ++i)
        control->SetItem(row, static_cast<int>(i), to_wx(cells[i]));
}

void wx_list_t::set_item_text(const std::wstring& text, int row, int column)
{
    if (has_cell(row, column))
        native()->SetItem(row, column, to_wx(text));
}

// The list does not take the image list over.
void wx_list_t::install_image_list(wx_image_list_t* list) { native()->SetImageList(list, wxIMAGE_LIST_SMALL); }

bool wx_list_t::to_native_item(unsigned int item, long& native_item)
{
    if (static_cast<long>(item) >= native()->GetItemCount())
        return false;
    native_item = static_cast<long>(item);
    return true;
}

void wx_list_t::apply_item_image(const long& native_item, int index) { native()->SetItemImage(native_item, index, -1); }

list_t* make_list(wxWindow* parent) { return new wx_list_t(parent); }

// ---- grid -----------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(wxMyGrid, wxGrid)
    EVT_GRID_SELECT_CELL(wxMyGrid::on_select_cell)
wxEND_EVENT_TABLE()

wxMyGrid::wxMyGrid(wxWindow* parent, wxWindowID id, grid_t* owner)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid"), owner_(owner)
{
}

void wxMyGrid::on_select_cell(wxGridEvent& event)
{
    if (owner_ && event.Selecting())
        owner_->on_cell_selected(event.GetRow(), event.GetCol());
    event.Skip();
}

wx_grid_t::wx_grid_t(wxWindow* parent, int rows, int columns)
{
    leave_control_to_window();
    auto* control = new wxMyGrid(parent, grid_id, this);
    hold(control);
    control->CreateGrid(rows, columns, wxGrid::wxGridSelectCells);
}

wx_grid_t::~wx_grid_t()
{
    if (wxMyGrid* control = native_holder_t<wxMyGrid>::control())
        control->set_owner(nullptr);
}

void wx_grid_t::detach_native()
{
    if (wxMyGrid* control = native_holder_t<wxMyGrid>::control())
        control->set_owner(nullptr);
    forget();
}

bool wx_grid_t::has_cell(int row, int column)
{
    wxMyGrid* control = native();
    return row >= 0 && row < control->GetNumberRows() && column >= 0 && column < control->GetNumberCols();
}

int wx_grid_t::get_row_count() { return native()->GetNumberRows(); }

int wx_grid_t::get_column_count() { return native()->GetNumberCols(); }

std::wstring wx_grid_t::get_cell_text(int row, int column)
{
    if (!has_cell(row, column))
        return std::wstring();
    return from_wx(native()->GetCellValue(row, column));
}

void wx_grid_t::set_column(const std::wstring& label, int column, int width, int format)
{
    wxMyGrid* control = native();
    if (column < 0 || column >= control->GetNumberCols())
        return;
    control->SetColLabelValue(column, to_wx(label));
    control->SetColSize(column, width);
    if (format == 1)
        control->SetColFormatNumber(column);
    else if (format == 2)
        control->SetColFormatFloat(column);
}

void wx_grid_t::select(int row, int column)
{
    if (has_cell(row, column))
        native()->SelectBlock(row, column, row, column, false);
}

void wx_grid_t::insert_rows(int position, int count)
{
    wxMyGrid* control = native();
    if (count > 0 && position >= 0 && position <= control->GetNumberRows())
        control->InsertRows(position, count);
}

void wx_grid_t::delete_row(int position)
{
    wxMyGrid* control = native();
    if (position >= 0 && position < control->GetNumberRows())
        control->DeleteRows(position, 1);
}

void wx_grid_t::set_cell_text(const std::wstring& text, int row, int column)
{
    if (has_cell(row, column))
        native()->SetCellValue(row, column, to_wx(text));
}

void wx_grid_t::set_cell_select_callback(std::function<void(int, int)> function) { on_select_.swap(function); }

void wx_grid_t::on_cell_selected(int row, int column)
{
    if (!on_select_)
        return;
    const std::function<void(int, int)> keep = on_select_;
    invoke_callback([&keep, row, column] { keep(row, column); });
}

grid_t* make_grid(wxWindow* parent, int rows, int columns) { return new wx_grid_t(parent, rows, columns); }

} // namespace gui::wx
