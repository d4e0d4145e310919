#pragma once
// The button grid of a keypad page: one push button per cell, laid out like the real module.
// With it the installer shapes the keys (single, wide, double, covers), gives each key a user,
// an alphanumeric call string, a code prefix or a special function, and, on a virtual
// keyboard, chooses which screen each key opens.
//
// Nothing reaches the plant before `apply`: shapes, users, key functions, labels and the
// virtual-keyboard settings (including the defaults `show` gives to virtual keys) are kept in
// the grid, the settings on staged copies of the key pads. `apply` writes them all through the
// document's undoable commands, so one page commit is one undo step, and a page left without
// applying changes nothing.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "base/hook.hpp"
#include "aspects/keypad_page.hpp"
#include "core/root_node.hpp"
#include "gui/container.hpp"
#include "panel_catalogue/keypad_models.hpp"

namespace gui::details {

class button_grid_panel_t;

class plate_button_collection_t : public plate_button_layout_t, public plant::keypad_grid_t {
public:
    // The editing modes the keypad page chooses.
    enum mode_e { layout_mode_e = 0, user_mode_e = 1, string_mode_e = 2, function_mode_e = 3, prefix_mode_e = 4 };

    explicit plate_button_collection_t(int model = 0);
    ~plate_button_collection_t() override;

    // Makes both pop-ups (hidden), streams the panel the buttons lie on into the container and
    // makes one button per cell, captioned with its position from 1.
    void create_widgets(gui::container_t& container);

    // ---- keypad_grid_t ----
    void show_keys(doc::document_t& document, plant::vertex_handle_t vertex, plant::node_keyboard_t& node) override;
    void apply_keys(doc::document_t& document, plant::vertex_handle_t vertex, plant::node_keyboard_t& copy) override;
    void set_function_mode(int mode) override;
    void set_homepage_message(const std::wstring& text) override;
    void set_selection_mode(bool on) override;
    void set_search_mode(int mode) override { set_search_type(mode); }
    void set_search_group(int group) override { set_search_group_level(group); }
    // The target is the item data of the page's direct-call choice (a vertex id).
    void set_direct_call(void* target) override;

    // Reads the keypad into the grid (its key pads, their staged copies, the virtual
    // keyboard's defaults and Call-key target) and draws it.
    void show(doc::document_t& document, plant::vertex_handle_t vertex, const plant::node_keyboard_t& node);
    // Writes shapes, degrees, key settings and links as undoable commands of the document's
    // open transaction.
    void apply(doc::document_t& document, plant::vertex_handle_t vertex);

    // Virtual-keyboard settings (staged on the key pads).
    void set_search_type(int value);
    void set_search_group_level(int value);
    void set_call_target(plant::vertex_handle_t device);

    // The cell's button exists and is shown.
    bool is_button_enabled(int row, int column) const override;
    // The staged copy of the cell's key pad.
    const plant::pad_plate_key_t* cell_key_pad(int flat) const override;
    // Places and captions the buttons; hides the assignment pop-up.
    virtual void refresh();

    // ---- what the user does ----
    void on_button_click(int row, int column);
    void on_choice_selected();
    void on_layout_type_selected();

    // ---- steps of the editor ----
    void cycle_key_type(int row, int column);
    // Fill the assignment pop-up for the cell (which becomes the selected cell).
    void fill_user_choice(int row, int column);
    void fill_string_choice(int row, int column);
    void fill_prefix_choice(int row, int column);
    void fill_function_choice(int row, int column);
    void fill_layout_type_choice();
    void take_cell(int row, int column);
    // Null: no user.
    void assign_user(plant::vertex_handle_t user);
    void set_key_function(const std::wstring& text, int row, int column, int function);
    void set_layout_type(const std::wstring& caption, int row, int column);

    // ---- state ----
    gui::button_t* button(int slot) const;
    gui::combo_t* assignment_popup() const { return assignment_popup_.get(); }
    gui::combo_t* layout_popup() const { return layout_popup_.get(); }
    int function_mode() const { return mode_; }
    bool popup_flag() const { return popup_flag_ != 0; }
    bool is_virtual_keyboard() const;

private:
    plant::pad_plate_key_t* staged_pad(int flat);
    void place_popup(gui::combo_t& popup, int row, int column);
    void paint_cell(int row, int column, const geo::rect_t<int>& panel);
    void set_caption(int row, int column, const std::wstring& caption);
    std::wstring caption_of(int row, int column) const;
    bool is_component_area(int row, int column) const;
    void take_record(int flat, std::uint32_t user_id, const std::wstring* text);
    plant::vertex_handle_t vertex_of(std::uint32_t id) const;

    std::unique_ptr<gui::combo_t> assignment_popup_;
    std::unique_ptr<gui::combo_t> layout_popup_;
    std::array<std::unique_ptr<gui::button_t>, btn_slots> buttons_;
    // Owned by the container it is streamed into.
    button_grid_panel_t* panel_ = nullptr;
    int popup_flag_ = 0;
    int mode_ = 0;

    // One staged copy of the key pad per baseline record.
    std::vector<boost::shared_ptr<plant::pad_plate_key_t>> staged_;
    // The cell whose button opened the layout-type pop-up (record index; -1 none).
    int layout_target_ = -1;
};

// The code prefixes a panel's keys may carry: those its user entries use. Installed by the
// panel programming that computes them; without it the prefix pop-up offers every prefix of
// the plant.
lz::hook_t<plant::text_pair_list_t(const plant::plant_t& plant, plant::vertex_handle_t plate)>& grid_used_prefixes();

// Installs the grid as the keypad page's key grid.
void install_button_grid();

} // namespace gui::details
