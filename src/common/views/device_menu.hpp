#pragma once
// The context menu of the devices view as a description (labels, icons, bound actions,
// submenus), built anew for every right click and put into a toolkit menu by fill_menu;
// and the two graph dumps of its diagnostic entries.
#include <functional>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/plant.hpp"
#include "core/tree_walker.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class menu_item_t;
} // namespace gui

namespace doc {

using plant::vertex_handle_t;

// One entry: an empty label without action and without children is a separator; an entry
// with children is a submenu.
struct menu_entry_t {
    std::wstring label;  // translated
    std::wstring icon;   // image file name, empty for none
    std::function<void()> action;
    std::vector<menu_entry_t> children;
    bool submenu = false;
    // Fills the submenu in place of `children` (entries made by the toolkit side).
    std::function<void(gui::menu_item_t* submenu)> fill;

    bool is_separator() const { return label.empty() && !action && !submenu; }
    // An entry without action (its service is not in the program) is shown disabled.
    bool enabled() const { return submenu || static_cast<bool>(action); }
};

// What the menu's entries call; every action takes the clicked vertex. An action left empty
// makes an entry that is shown disabled.
struct devices_menu_actions_t {
    std::function<void(vertex_handle_t)> cut;
    std::function<void(vertex_handle_t)> copy;
    std::function<void(vertex_handle_t)> paste;
    std::function<void(vertex_handle_t)> erase;
    std::function<void(vertex_handle_t)> expand;      // down to depth 6
    std::function<void(vertex_handle_t)> collapse;    // all descendants
    std::function<void(vertex_handle_t)> find_unsync; // find mode "status", then find next
    // The "Add" entries of the vertex: one per palette type that accepts it; either as
    // entries or by filling the submenu itself.
    std::function<std::vector<menu_entry_t>(vertex_handle_t)> add_entries;
    std::function<void(vertex_handle_t, gui::menu_item_t* submenu)> fill_add_menu;
    std::function<void(vertex_handle_t)> set_globally;
    std::function<void()> address_reports;
    std::function<void()> check_duplicated_addresses;
    std::function<void()> address_tree;
    std::function<void()> remove_orphans;
    std::function<void()> check_integrity;
};

// The entries of the menu that belong to other tools; an empty member shows its entry
// disabled. (The duplicated-address check is the programming layer's run service.)
struct devices_menu_services_t {
    // Sets the find settings to search by status (not programmed devices).
    lz::hook_t<void()> set_find_mode_status;
    // The "Set globally" dialog for the vertex.
    lz::hook_t<void(document_t& document, vertex_handle_t vertex)> set_globally;
    // What "Check duplicated addresses" says of a clean plant: the kinds of device it
    // compared. Fall-back: "No duplicated addresses found."
    lz::hook_t<std::wstring(const plant::plant_t& plant)> checked_addresses_text;
};
devices_menu_services_t& devices_menu_services();

// Whether the vertex's node offers Cut, Copy, Paste and Delete: not a keyboard module of
// model 11 (nor a "keyboard" node that is no keyboard module), not a "plate-mod-kb" module
// inside a "plate-kelvane" panel (or without parent).
bool offers_edit_entries(const plant::plant_t& plant, vertex_handle_t vertex);
// The device types whose nodes offer "Set globally".
bool offers_set_globally(const plant::plant_t& plant, vertex_handle_t vertex);

// The menu of a right click on the vertex (null: only the entries that need no vertex).
// With a Control key held the menu is the "Add" entries alone.
std::vector<menu_entry_t> build_devices_menu(document_t& document, vertex_handle_t vertex,
                                             const devices_menu_actions_t& actions, int debug_level,
                                             bool control_held);

// Puts the entries into a toolkit menu (separators, submenus, images).
void fill_menu(gui::menu_item_t& menu, const std::vector<menu_entry_t>& entries);

// "Node <vertex>" and one line per edge: a tab, the colour's name, " -> " and the far end.
void log_node(const plant::plant_t& plant, vertex_handle_t vertex);
// "Node <vertex>" indented by "->" per level, then the same for the far end of every edge. A
// vertex already in the dumps' visited list (kept between calls, emptied by log_node and
// whenever the dump reaches depth 2) is not written again, so the dump ends on a cyclic graph.
void log_node_hierarchy(const plant::plant_t& plant, vertex_handle_t vertex);

} // namespace doc
