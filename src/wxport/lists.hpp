#pragma once
// Combo boxes, report lists and grids.
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

#include "adapters.hpp"
#include "image_list.hpp"

namespace gui::wx {

// Selection events of id 4000 run the stored function.
class wxMyComboBox : public wxComboBox {
public:
    wxMyComboBox(wxWindow* parent, wxWindowID id, bool read_only);
    void set_on_select(callback_t function) { on_select_.swap(function); }

private:
    void on_select(wxCommandEvent& event);
    callback_t on_select_;
    wxDECLARE_EVENT_TABLE();
};

// Item-selected events of id 1000 reach the wrapper's item callback (while it lives).
class wxMyListView : public wxListView {
public:
    wxMyListView(wxWindow* parent, wxWindowID id, aspect_callback_item_t<unsigned int>* owner);
    ~wxMyListView() override;
    // The wrapper going first cuts the link.
    void set_owner(aspect_callback_item_t<unsigned int>* owner) { owner_ = owner; }
    aspect_callback_item_t<unsigned int>* owner() const { return owner_; }

private:
    void on_selected(wxListEvent& event);
    aspect_callback_item_t<unsigned int>* owner_;
    wxDECLARE_EVENT_TABLE();
};

// Cell-selection events reach the wrapper (while it lives); the grid's own
// handling goes on.
class wxMyGrid : public wxGrid {
public:
    wxMyGrid(wxWindow* parent, wxWindowID id, grid_t* owner);
    void set_owner(grid_t* owner) { owner_ = owner; }
    grid_t* owner() const { return owner_; }

private:
    void on_select_cell(wxGridEvent& event);
    grid_t* owner_;
    wxDECLARE_EVENT_TABLE();
};

class wx_combo_t : public combo_t,
                   public native_holder_t<wxMyComboBox>,
                   public wx_aspect_text_t<wx_combo_t, wxMyComboBox>,
                   public wx_aspect_focus_t<wx_combo_t, wxMyComboBox>,
                   public wx_aspect_visible_t<wx_combo_t, wxMyComboBox>,
                   public wx_aspect_position_t<wx_combo_t, wxMyComboBox> {
public:
    wx_combo_t(wxWindow* parent, bool read_only);
    wxMyComboBox* native() override { return control(); }
    void detach_native() override { forget(); }

    // The entry field's text.
    std::wstring get_text() override;
    // The entry field's text (a read-only combo shows only an entry's text).
    void set_text(const std::wstring& text) override;

    // The selected entry; with none, the first entry whose text equals the entry field's
    // text exactly; -1 when there is none.
    int get_selected_index() override;
    void* get_selected_data() override;
    void clear() override;
    void select(int index) override;
    void select_data(void* data) override;
    void append(const std::wstring& text, int value) override;
    void set_callback(callback_t function) override;
    void set_items(const std::vector<textlist_item_t>& items) override;
};

class wx_list_t : public list_t,
                  public native_holder_t<wxMyListView>,
                  public wx_aspect_text_t<wx_list_t, wxMyListView>,
                  public wx_aspect_visible_t<wx_list_t, wxMyListView>,
                  public wx_aspect_position_t<wx_list_t, wxMyListView>,
                  public wx_aspect_imagelist_t<long, unsigned int>,
                  public wx_aspect_callback_item_t<wx_list_t, unsigned int> {
public:
    explicit wx_list_t(wxWindow* parent);
    ~wx_list_t() override;
    wxMyListView* native() override { return control(); }
    void detach_native() override;

    std::wstring get_item_text(int row, int column) override;
    geo::rect_t<int> get_item_rect(int row, int column) override;
    void clear() override;
    void select(int row) override;
    // Background 0xRRGGBB.
    void set_row_colour(int row, unsigned colour) override;
    void add_column(const std::wstring& title, int width) override;
    void add_row(const std::vector<std::wstring>& cells, int data) override;
    void set_item_text(const std::wstring& text, int row, int column) override;

    int last_selected() const { return last_selected_; }

protected:
    void install_image_list(wx_image_list_t* list) override;
    bool to_native_item(unsigned int item, long& native_item) override;
    void apply_item_image(const long& native_item, int index) override;

private:
    bool has_cell(int row, int column);
    int last_selected_ = -1;
};

class wx_grid_t : public grid_t,
                  public native_holder_t<wxMyGrid>,
                  public wx_aspect_text_t<wx_grid_t, wxMyGrid>,
                  public wx_aspect_visible_t<wx_grid_t, wxMyGrid>,
                  public wx_aspect_position_t<wx_grid_t, wxMyGrid> {
public:
    wx_grid_t(wxWindow* parent, int rows, int columns);
    ~wx_grid_t() override;
    wxMyGrid* native() override { return control(); }
    void detach_native() override;

    int get_row_count() override;
    int get_column_count() override;
    std::wstring get_cell_text(int row, int column) override;
    // format 1: integer column; 2: floating point; other values keep the format.
    void set_column(const std::wstring& label, int column, int width, int format) override;
    void select(int row, int column) override;
    void insert_rows(int position, int count) override;
    void delete_row(int position) override;
    void set_cell_text(const std::wstring& text, int row, int column) override;

    void set_cell_select_callback(std::function<void(int, int)> function) override;
    void on_cell_selected(int row, int column) override;

private:
    bool has_cell(int row, int column);
    std::function<void(int, int)> on_select_;
};

} // namespace gui::wx
