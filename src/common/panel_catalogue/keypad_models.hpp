#pragma once
// Keypads and their call buttons: the key shapes (types of pad_plate_key_t), the table of
// keypad models, the grid of one keypad with one button record per cell, the reading of
// those records from the plant, the button captions, the per-cell table of called addresses
// that panel programming sends, and the walks around a keypad (the module it is chained to,
// the panel that owns it, the users that panel can call).
//
// Two numberings of cells: grid slots (and button widgets) are row * btn_cols_e + column for
// every model; button records are row * cols + column with the model's own column count.
// The three-column virtual keyboard (model 11) thus shows its six cells on slots 0 to 4.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aspects/keypad_page.hpp"
#include "aspects/modules.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "panels/call_keys.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// The key types of pad_plate_key_t::type_e (stored in the key pads' type_ and in every grid
// slot). A key covers a rectangle of cells (columns x rows, see gui::details::key_span) whose
// top-left cell carries its type.
namespace key_types {
using type_e = pad_plate_key_t::type_e;
inline constexpr type_e single_e = type_e(0);          // 1 x 1 call key
inline constexpr type_e wide_e = type_e(1);            // 2 x 1 call key
inline constexpr type_e double_e = type_e(2);          // 2 x 2 call key
inline constexpr type_e cover_e = type_e(3);           // 1 x 1 cover; every covered cell of a larger key
inline constexpr type_e wide_cover_e = type_e(4);      // 2 x 1 cover
inline constexpr type_e double_cover_e = type_e(5);    // 2 x 2 cover
inline constexpr type_e reader_area_e = type_e(6);     // 2 x 2 taken by an RFID reader
inline constexpr type_e gorra_area_e = type_e(7);      // 2 x 3 taken by a Gorra module
inline constexpr type_e fastel_area_e = type_e(8);     // 2 x 4 taken by a Fastel module
inline constexpr type_e modular_wide_e = type_e(9);    // 2 x 1 key of a modular key module
inline constexpr type_e modular_single_e = type_e(10); // 1 x 1 key of a modular key module
inline constexpr type_e virtual_3_e = type_e(11);      // virtual-keyboard key "1-3"
inline constexpr type_e virtual_2_e = type_e(12);      // virtual-keyboard key "1-2"
inline constexpr type_e virtual_1_e = type_e(13);      // virtual-keyboard key "1-1"
inline constexpr type_e virtual_0_e = type_e(14);      // virtual-keyboard key "1-0"
inline constexpr type_e panel_cover_e = type_e(15);    // 2 x 1 cover of the model-14 built-in module
inline constexpr type_e no_key_e = type_e(16);         // empty button record; spans nothing
} // namespace key_types

// What a key's key_button_func_ holds.
enum key_function_e : std::int32_t {
    key_calls_user_e = 0,     // the key calls its user
    key_code_prefix_e = 1,    // key_button_label_ is a code prefix
    key_call_string_e = 2,    // key_button_label_ is an alphanumeric call string
    key_special_e = 3,        // key_button_label_ is a special-function code ("CX", "B", "D", "CL")
};

// The address a function key gives in the per-cell table.
inline constexpr std::uint32_t function_key_address = 0xAAAAAAAAu;
// The fill value of a Call key's address_ that was never set: read as no address.
inline constexpr std::uint32_t unset_key_address = 0xCDCDCDCDu;

} // namespace plant

namespace gui::details {

inline constexpr int keys_number = 15;
inline constexpr int btn_rows_e = 10;
inline constexpr int btn_cols_e = 2;
inline constexpr int btn_slots = btn_rows_e * btn_cols_e;

// One keypad model.
struct plate_model_t {
    int rows;
    int cols;
    int fixed;             // 1: the module's keys have a fixed size
    const wchar_t* name;   // shown (translated) by the creation wizards
    plant::pad_plate_key_t::type_e key; // the key type the model starts with
};

// The model record; `model` must be 0 to keys_number - 1.
const plate_model_t& get_plate_model(int model);
// (columns, rows) a key of the type covers; (0, 0) for a type without span (16 and above).
std::pair<int, int> key_span(int type);
// (columns, rows) as walked over cells: a type without span counts as one cell.
std::pair<int, int> walk_span(int type);

// The process-wide virtual-keyboard record (layout type = search_type, search group level =
// search_group, found flag = direct_call, call address = direct_call_word, call target =
// direct_call_target, home-page message). GUI thread only.
inline plant::lidra_layout_state_t& virtual_keyboard_selection() { return plant::lidra_layout_state(); }

// One button of a keypad: one per grid cell.
struct plate_button_t {
    int key = plant::key_types::no_key_e; // key type of the cell's key pad, or of the component attached to it
    std::uint32_t user = 0;    // id of the vertex attached to the key pad; 1..4 for virtual keys 11..14
    std::uint32_t pad = 0;     // id of the key pad vertex
    std::uint32_t number = 0;  // the key pad's number_
    std::wstring text;         // what the button shows and its label prints
    std::uint32_t address = 0; // the address called through the cell; 0 none; function_key_address

    friend bool operator==(const plate_button_t&, const plate_button_t&) = default;
};
using plate_button_list_t = std::vector<plate_button_t>;

// The grid of one keypad: key type per slot and one button record per cell.
class plate_button_layout_t {
public:
    // Empty record lists, no document; then set_model(model).
    explicit plate_button_layout_t(int model = 0);
    virtual ~plate_button_layout_t();

    // Keeps the model index and lays it out.
    void set_model(int model);
    // rows_, cols_ and fixed_ from the record; every slot of the record's grid gets the
    // record's key type at the top-left of each key and cover_e on the other cells of the key.
    void apply_model(const plate_model_t& record);

    // The text of the cell's button: "Cover" on a cover, the layout-type caption on a
    // virtual key, the key's function text or its record's text, else the key's ordinal.
    std::wstring button_caption(int row, int column) const;
    // Whether the cell's slot holds a cover (3, 4, 5 or 15).
    bool is_cover(int row, int column) const;
    // Appends rows_ * cols_ addresses, row by row: each key's address on every cell it covers
    // (0 for a free or covered cell, function_key_address for a function key).
    void cell_addresses(const plate_button_list_t& records, std::vector<std::uint32_t>& out) const;

    // Whether the cell's button takes clicks. True here.
    virtual bool is_button_enabled(int row, int column) const;

    // The key pad of record `flat` (found through the baseline record's pad id in the
    // document's plant); null without document or record. An editor that stages key
    // settings overrides it to answer its staged copy.
    virtual const plant::pad_plate_key_t* cell_key_pad(int flat) const;

    int slot_type(int row, int column) const;
    static int slot_of(int row, int column) { return row * btn_cols_e + column; }

    int rows_ = 0;
    int cols_ = 0;
    // Record index (row * cols_ + column) of the cell a pop-up was opened for; -1 for none.
    int selected_ = -1;
    int fixed_ = 0;
    plate_button_list_t summary_;  // the edited records, one per cell
    plate_button_list_t baseline_; // the records as read from the plant
    plate_button_t default_;
    std::array<int, btn_slots> slots_{};
    doc::document_t* document_ = nullptr;
    plant::vertex_handle_t vertex_ = nullptr;
    int model_ = 0;
};

// Captions of virtual-keyboard keys by layout_type_: "Contacts" (0 to 3), "Call" (4),
// "Keypad" (5), "Access" (6), empty otherwise. Translated.
std::wstring layout_type_caption(int value);
// The layout-type choice lists "Contacts", "Access", "Keypad", "Call" (positions 0 to 3):
// the translated caption at a position (empty outside), and the layout type it stands for
// (0, 6, 5, 4; -1 outside). Contacts stands for the search type chosen on the keypad page.
std::wstring layout_type_choice(int index);
int layout_type_choice_value(int index);
// The screen a virtual-keyboard key shows until one is chosen, by the key's position on the
// keyboard: "Contacts" (0) at 1, "Access" (6) at 3, "Keypad" (5) at 4, "Call" (4) at 5;
// -1 (none) at every other position.
int default_layout_type(int position);

} // namespace gui::details

namespace plant {

// The special functions of keys, in the order of their choice: "CX" "Cancel (x)", "B" "Bell",
// "D" "Open door", "CL" "Clear (<)".
// Translated name of a code; empty for an unknown code.
std::wstring special_function_name(const std::wstring& code);
// Code of a translated name; empty for an unknown name.
std::wstring special_function_code(const std::wstring& name);
// Translated name at a position of the choice; empty for a position outside 0 to 3.
std::wstring special_function_by_index(int index);

// The button record of a key pad vertex: true and `out` filled when the vertex is a key pad,
// false otherwise. Reading a virtual-keyboard key updates the virtual-keyboard record.
bool make_key_button(const plant_t& plant, vertex_handle_t vertex, gui::details::plate_button_t& out);
// The records of every key pad the keypad vertex owns, sorted by number (stable); `out` is
// replaced.
void collect_key_buttons(const node_keyboard_t& keypad, const plant_t& plant, vertex_handle_t vertex,
                         gui::details::plate_button_list_t& out);

// The node owning the key-module pad (key_module_categories()) the vertex is attached to;
// null when it is attached to none.
vertex_handle_t find_chain_parent(const plant_t& plant, vertex_handle_t vertex);
// The nearest containment ancestor (tree_categories) holding a node_plate_t; the vertex
// itself is not tested. Null when there is none.
vertex_handle_t find_owner_plate(const plant_t& plant, vertex_handle_t vertex);

// A user a panel can call, with the link that reaches it (the link's colour tells an active
// link, 0, from an inactive one, 1).
struct plate_user_link_t {
    vertex_handle_t user = nullptr;
    vertex_handle_t pad = nullptr; // the user-group pad (or tree pad) the user hangs on
    std::int32_t color = 0;
    std::int32_t extra = 0;
};
using plate_user_list_t = std::vector<plate_user_link_t>;

// The users the keypad's panel can call: for the vertex and each of its containment
// ancestors that owns a user-group pad (category 16), collect_group_users on that pad.
void collect_plate_users(const plant_t& plant, vertex_handle_t vertex, plate_user_list_t& out);
// The Marlo users attached to the pad whose containment ancestors own no user-group pad
// (each once), then the same below every attached vertex's own tree pads.
void collect_group_users(const plant_t& plant, vertex_handle_t pad, plate_user_list_t& out);
// The same list sorted by user name in the natural name order.
void sort_users_by_name(const plant_t& plant, plate_user_list_t& users);

// The keypad's model: the node's model_ and its record.
int keypad_model(const node_keyboard_t& keypad);
const gui::details::plate_model_t& keypad_model_record(const node_keyboard_t& keypad);

// Appends the keypad's per-cell address table (rows * cols values of its model), as panel
// programming sends it; nothing when the vertex holds no keypad.
void collect_cell_addresses(const plant_t& plant, vertex_handle_t keypad, std::vector<std::uint32_t>& out);

// Lets the tree walkers and menus read a keypad's model (keyboard_model_hook).
void install_keypad_models();

} // namespace plant
