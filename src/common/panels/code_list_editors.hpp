#pragma once
// The two list editors of the plant-wide settings page: the code prefixes (a text and the
// numeric code standing for it) and the alphanumeric call strings. Each is a small modal
// dialog with a grid over a list of text pairs the caller owns; "Ok" checks every cell and
// ends the dialog with 1 when all pass, "Cancel" ends it with 0. The editor never writes
// the caller's list: after a result of 1 the caller reads the rows with read_grid.
//
//   plant::dialog_code_prefixes_t editor(parent, root.prefixes_);
//   if (editor.show_modal() == 1)
//       editor.read_grid(edited);
#include <string>

#include "core/root_node.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace plant {

// What tells the two editors apart.
struct code_list_form_t {
    const wchar_t* title;  // untranslated
    int columns;           // 1 or 2
    // The check of each column's cells: length range and doc::char_mode_e.
    struct column_check_t {
        int min_length;
        int max_length;
        int mode;
    };
    column_check_t checks[2];
};

class code_list_editor_t : public gui::dialog_base_t {
public:
    // The list is read when the dialog is built; it must outlive the dialog.
    code_list_editor_t(gui::widget_factory_t* parent, const text_pair_list_t& list, const code_list_form_t& form);
    ~code_list_editor_t() override;

    // The grid (8 rows at first), a close handler answering false, the rows, the list.
    void build(gui::widget_factory_t& factory) override;
    void add_controls(gui::container_t& container);
    // Shows the list's entries from the first row; adds rows when the list has more entries
    // than the grid has rows; never removes rows.
    void fill_grid(const text_pair_list_t& list);
    // One empty row at the end.
    void on_add();
    // Deletes the last row reported by the grid (clamped to the last row); nothing when the
    // grid is empty.
    void on_remove();
    // Checks every cell row by row; the first refused cell is reported ("Error in row ...")
    // and the dialog stays open; otherwise it ends with 1.
    void on_ok();
    // The filled-in rows, in grid order: {text, code} when every column of the row is
    // filled ({text, ""} for the one-column editor); other rows are dropped.
    void read_grid(text_pair_list_t& out);

    gui::grid_t* grid() const { return grid_.widget; }

private:
    const code_list_form_t& form_;
    gui::widget_slot_t<gui::grid_t> grid_;
    gui::button_slot_t ok_;
    gui::button_slot_t add_;
    gui::button_slot_t remove_;
    gui::button_slot_t cancel_;
    unsigned selected_row_ = 0;
    const text_pair_list_t* list_;
};

// "Edit code prefixes and corresponding numeric code": columns "Text" (1 to 8 capitals,
// digits and the accented capitals) and "Prefix code" (1 to 8 digits).
class dialog_code_prefixes_t : public code_list_editor_t {
public:
    dialog_code_prefixes_t(gui::widget_factory_t* parent, const text_pair_list_t& list);
};

// "Edit alphanumeric strings": one column "Text" (1 to 7 capitals, digits and the accented
// capitals); the second text of each entry is empty.
class dialog_code_alpha_strings_t : public code_list_editor_t {
public:
    dialog_code_alpha_strings_t(gui::widget_factory_t* parent, const text_pair_list_t& list);
};

} // namespace plant
