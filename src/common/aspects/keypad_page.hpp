#pragma once
// The page of a keypad module (node_keyboard_t): the key grid of the module and, by model,
// the button-function choice of IP keypads or the Lidra layout settings (direct call,
// search type, virtual keyboard layout, search group, home-page message).
//
// The page reaches the key grid only through keypad_grid_t; the layer that draws the grid
// installs keypad_page_services().make_grid (without it the page has no grid). The key
// selected in a grid is one process-wide record, lidra_layout_state(), which the grid,
// the page and the page's change handlers share.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "aspects/modules.hpp"
#include "base/hook.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// The keypad models the page tells apart.
inline constexpr int keypad_model_base_keys = 9;
inline constexpr int keypad_model_additional = 10;
inline constexpr int keypad_model_lidra = 11;
inline constexpr int keypad_model_page_5 = 12;
inline constexpr int keypad_model_page_10 = 13;

// The key selected in a keypad grid; one record per process, never stored.
struct lidra_layout_state_t {
    std::int32_t search_type = 0;
    std::int32_t search_group = 0;
    // Whether a direct-call target is chosen, the word cleared with it, and the target (the
    // item data of the chosen direct-call entry).
    std::uint8_t direct_call = 0;
    std::uint32_t direct_call_word = 0;
    void* direct_call_target = nullptr;
    std::wstring homepage_message;

    // Numbers to 0, the flag off, the message empty.
    void clear();
};
lidra_layout_state_t& lidra_layout_state();

// The key grid of a keypad page.
class keypad_grid_t {
public:
    virtual ~keypad_grid_t();
    // Loads the module's keys and sets the selected-key state from them.
    virtual void show_keys(doc::document_t& document, vertex_handle_t vertex, node_keyboard_t& node) = 0;
    // Writes the grid's key settings to the key pads (undoable updates) and clears the
    // selected-key state.
    virtual void apply_keys(doc::document_t& document, vertex_handle_t vertex, node_keyboard_t& copy) = 0;
    // The button function (0 to 4), kept without redrawing.
    virtual void set_function_mode(int mode) = 0;
    virtual void set_homepage_message(const std::wstring& text) = 0;
    // Kept, then the grid is redrawn.
    virtual void set_selection_mode(bool on) = 0;
    // The search mode (0 to 3), the search group and the direct-call target of the selected
    // key; nothing here.
    virtual void set_search_mode(int mode);
    virtual void set_search_group(int group);
    virtual void set_direct_call(void* target);
};

struct keypad_page_services_t {
    // Streams the grid of a keypad of the model into the container.
    lz::hook_t<std::unique_ptr<keypad_grid_t>(gui::container_t& container, int model)> make_grid;
    // Rebuilds the keypad's virtual keyboard pages for a layout choice (1 to 10).
    lz::hook_t<void(doc::document_t& document, vertex_handle_t keypad, int layout)> build_virtual_pages;
};
keypad_page_services_t& keypad_page_services();

// One virtual keyboard page of a Lidra keypad: a pad of category 17 the keypad owns and the
// node on it (null: an empty pad).
struct virtual_keyboard_page_t {
    vertex_handle_t pad = nullptr;
    vertex_handle_t page = nullptr;
};
// The keypad's own category-17 pads with what hangs on them, in edge order (one entry per
// attachment, one with a null page per empty pad). Nothing else below the keypad (a
// direct-call target on its pad 45) is a page.
std::vector<virtual_keyboard_page_t> virtual_keyboard_pages(const plant_t& plant, vertex_handle_t keypad);

// Whether the document is one of the six IP plant types (by translated system title).
bool is_ip_plant(const doc::document_t& document);

class node_keyboard_t::properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    properties_t();
    ~properties_t() override;

    // Records the node's model; before add_controls.
    void prepare(const node_keyboard_t& node);
    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show(node_keyboard_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_keyboard_t& copy, doc::document_t& document, vertex_handle_t vertex);

    // Change handlers.
    void on_selection_mode_toggled();
    void on_buttons_configuration_changed();
    void on_search_type_changed();
    void on_search_group_changed();
    void on_direct_call_changed();
    void on_homepage_toggled();

    // The layout index the existing virtual keyboard pages stand for; -1 with none.
    static int derived_layout(const plant_t& plant, vertex_handle_t keypad);

    int model_ = 0;
    bool lidra_ = false;
    bool ip_keypad_ = false;
    std::unique_ptr<keypad_grid_t> grid_;

    gui::checkbox_slot_t selection_box_;
    gui::label_slot_t function_label_;
    gui::combo_slot_t function_combo_;
    gui::label_slot_t direct_call_label_;
    gui::combo_slot_t direct_call_combo_;
    gui::label_slot_t search_type_label_;
    gui::combo_slot_t search_type_combo_;
    gui::label_slot_t layout_label_;
    gui::combo_slot_t layout_combo_;
    gui::label_slot_t group_label_;
    gui::combo_slot_t group_combo_;
    gui::checkbox_slot_t message_box_;
    gui::label_slot_t warning_label_;
    gui::edit_slot_t message_edit_;

private:
    void bind_handlers(doc::document_t& document, vertex_handle_t vertex);
    void select_from_state();
    // Enables the layout and group rows by the search type shown.
    void enable_rows(doc::document_t& document, vertex_handle_t vertex);
    void settle_homepage_message();
    // The home-page message the page holds: the edit's text when its box is checked and the
    // text has no forbidden character, else empty.
    std::wstring typed_homepage_message() const;
    void tell_function_mode();
    void fill_direct_calls(doc::document_t& document, vertex_handle_t vertex);
    void apply_direct_call(doc::document_t& document, vertex_handle_t vertex);
    bool is_ip_keypad(const doc::document_t& document) const;
};

// The page dialog of a keypad: prepares the page from the node before building it.
class keypad_dialog_t : public property_node_t<node_keyboard_t> {
public:
    using property_node_t<node_keyboard_t>::property_node_t;
    void build(gui::widget_factory_t& factory) override;
    // The button grid stages its edits outside the page's widgets: always applied.
    bool touched() override { return true; }
};

// Installs keypad_dialog_t as node_keyboard_t's page maker (start-up, and tests).
void install_keypad_page();

} // namespace plant
