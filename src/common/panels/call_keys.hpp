#pragma once
// Call keys of entrance panels. A user that a panel calls (linked to the panel's user-group
// pad, category 16) is also linked to one free call key (a pad_plate_key_t, category 18)
// of the key modules plugged into the panel; a user that is unlinked gives its key back.
//
// Key modules hang on the panel's pads of the key-module categories (17, 49, 50, 56, 62);
// further modules of the same category chain behind the first, each on a pad of that
// category owned by the module before it. Keys are searched category by category in
// ascending order, along each chain from the panel, each module's keys in the order of its
// own pads. A key is free when nothing is attached to it, its capacity is not 0 and it is
// no cover (key types 3, 4, 5, 15); it belongs to a user when its first attachment leads to
// that user.
//
// Every change is an undoable command in the document's open transaction; the caller ends
// the transaction.
#include "core/categories.hpp"
#include "core/plant.hpp"

namespace doc {
class document_t;
class update_strategy_t;
} // namespace doc

namespace plant {

class node_named_t;

// The categories of the panel pads that take key modules: {17, 49, 50, 56, 62}.
category_mask_t key_module_categories();

// True for the Vrel panel types "plate_vrel_a" and "plate_vrel_av".
bool is_plate_vrel(const node_named_t& plate);

// What one module's keys offer a user.
struct module_keys_t {
    // The first key, in the module's pad order, with nothing attached and a capacity
    // other than 0; null when none.
    vertex_handle_t first_free = nullptr;
    // The last key whose first attachment leads to the user; null when none.
    vertex_handle_t users_key = nullptr;
};

module_keys_t find_module_keys(const plant_t& plant, vertex_handle_t module, vertex_handle_t user);

// assign: links the user to the first free key of the plate (nothing when it already owns
// one) and lets the plate's type mark the plate; answers false when no key is free and the
// plate has no module through which users are reached without a key of their own (a module
// on a pad of category 31 or 64, or a keypad module on category 56).
// Not assign: removes the link of the key the user owns (through `strategy`) and flags the
// plate as edited; true.
// A plate without any key-module pad answers true and changes nothing.
bool assign_call_key(doc::document_t& document, vertex_handle_t user, vertex_handle_t plate, bool assign,
                     doc::update_strategy_t* strategy = nullptr);

// assign_call_key for the node when it is a Marlo user, then for every user below it in the
// plant tree (not below a pad of category 3); false when some user got no key. Writes the
// node and the plate to the debug trace ("USERS: ", "PLATE: ").
bool assign_call_keys(doc::document_t& document, vertex_handle_t node, vertex_handle_t plate, bool assign,
                      doc::update_strategy_t* strategy = nullptr);

// Re-checks the keys of a user on every plate that it or one of its tree ancestors is
// linked to through a user-group pad: an active link (colour 0) assigns a key, an inactive
// one (colour 1) releases it; the nearest link to a plate decides, each plate is handled
// once. False when some assignment answered false.
bool update_user_call_keys(doc::document_t& document, vertex_handle_t user);

// The optional warning "plate_users_disabled": not every user of the panel at `plate` has a
// key; it names the panel. Within one user action (the document's open transaction) each panel
// is told once, however many steps of the action find its keys short.
void warn_users_without_keys(const doc::document_t& document, vertex_handle_t plate);

// Lets the unit view assign call keys through assign_call_keys.
void install_call_keys();

} // namespace plant
