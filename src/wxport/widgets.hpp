#pragma once
// Creation of the toolkit widgets of the wxWidgets port.
//
// The widget factories of the port (dialogs, frames, panels, notebooks) call these to make
// the widgets that live on their window. Every function creates the wrapper and its toolkit
// control as a child of `parent` and returns the toolkit-neutral interface. The caller owns
// the returned object (normally a container holds it by shared pointer):
//   - destroying a label, edit, memo, line, combo, picture or gauge wrapper destroys its
//     control unless detach_native() was called first (the control then stays with its
//     window);
//   - destroying a button, check box or tree wrapper always destroys its control (these
//     cannot be detached);
//   - destroying a list or grid wrapper never destroys its control: the window does that;
//     the control forgets the wrapper, so a late event reaches nobody.
// Timers and image lists belong to no window.
//
// Control ids: buttons 5000, check boxes 5001 (both handed to the toolkit shifted out of its
// stock range, see ids.hpp), combo boxes 4000, list views and grids 1000, memo text
// controls 0, trees 1001; other controls wxID_ANY. Each control's own event
// table forwards its event to the callback stored with it, through gui::invoke_callback (an
// exception escaping a callback is reported and the program keeps running).
#include <string>

#include "gui/aspects.hpp"
#include "wxport/ids.hpp"

class wxWindow;

namespace gui::wx {

// Control ids answered by the controls' own event tables (toolkit ids).
inline constexpr int button_id = to_toolkit_id(5000);
inline constexpr int checkbox_id = to_toolkit_id(5001);
inline constexpr int combo_id = 4000;
inline constexpr int list_id = 1000;
inline constexpr int grid_id = 1000;
inline constexpr int memo_id = 0;
inline constexpr int tree_id = 1001;

// Push button; `on_click` (may be empty) runs on every click.
button_t* make_button(wxWindow* parent, const std::wstring& caption, callback_t on_click);
// Check box; `on_change` (may be empty) runs when the user toggles it (not on set_checked).
checkbox_t* make_checkbox(wxWindow* parent, const std::wstring& caption, callback_t on_change);
// Static text that keeps the size the layout gives it.
label_t* make_label(wxWindow* parent, const std::wstring& text);
// Single-line edit; style 1 masks the typed characters (password), 0 is plain.
edit_t* make_edit(wxWindow* parent, int style);
// memo: the memo (multi-line, fixed-pitch face, Enter runs its callback); otherwise
// multi_line gives a multi-line edit and neither flag a single-line edit.
edit_t* make_memo(wxWindow* parent, bool memo, bool multi_line);
// Horizontal separator line.
line_t* make_line(wxWindow* parent);
// read_only: a drop-down list without typing; otherwise an editable drop-down.
combo_t* make_combo(wxWindow* parent, bool read_only);
// Progress gauge (range 100) with the remaining-time estimate.
progress_t* make_gauge(wxWindow* parent);
// animated false: a still picture loaded from the PNG file at `path`; true: an animation
// (any format the toolkit reads) that plays at once, looping, keeps its natural size and
// is centred in the rectangle the layout gives it. A file that cannot be loaded gives an
// empty control. `path` is used as given.
bitmap_t* make_picture(wxWindow* parent, const std::wstring& path, bool animated);
// Report list; the item callback runs with each row that becomes selected.
list_t* make_list(wxWindow* parent);
// Grid of rows x columns in cell-selection mode.
grid_t* make_grid(wxWindow* parent, int rows, int columns);
// Tree with expand buttons and lines at the root.
tree_t* make_tree(wxWindow* parent);
// Named image list of square images `size` pixels wide (0: the configured icon size),
// loaded by name from `folder` in the program's folder. Owned by the caller, except when
// given to a tree (the tree takes it over) or to a notebook.
image_list_t* make_image_list(const std::wstring& folder, int size);
// A stopped GUI timer without action. With an owner window the timer belongs to that window:
// once the window is destroyed it stops for good (start and restart do nothing, a tick
// already queued runs nothing), so its action never reaches the window's widgets after them.
timer_t* make_timer(wxWindow* owner = nullptr);

// The toolkit window behind a widget made above (null for timers, image lists, detached
// wrappers and objects of other origins). For the factories that must place a widget's
// control themselves (a list shown as a notebook page, a splitter's sides).
wxWindow* native_window(object_t* widget);

} // namespace gui::wx
