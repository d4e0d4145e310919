#pragma once
// The device discovery window: the plant tree as the devices view walks it, followed, after
// the plant root's own children, by the devices the plant holds but has not linked to its
// root (found by a search, imported from a file, or left behind).
//
// "Search" runs the device search (device_detection.hpp) and makes a detached node for every
// device found that the plant does not hold yet, all in one undo step, with a ding for each.
// "Import serial numbers..." reads devices from a file. A right click on a device offers the
// single-device services; a found badge dropped onto a badge of the plant gives it its codes.
//
// What a search found belongs to the window, not to the plant: when the window closes, the
// devices its searches brought in leave the plant again, each with every part its type built
// with it (modules, relays, pads, address entries, labels). A search's step never holds the
// changes an opened plant carries over from reading (its upgrade): they stay open, as before
// the search. When nothing came after the searches, their steps are taken back as if never
// made (the plant, its id counter, the history and the saved state as before the window's
// first search); otherwise the found devices the installer has not placed in the plant leave
// with their parts in one more step, and what the installer did (a device placed with what it
// brought, a badge's codes dropped onto a badge of the plant) stays with its own step. Devices
// imported from a file are the installer's own and stay.
//
// The window is one of the document's views while it is open, so it follows every change of
// the plant; the devices view closes it when it goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/hook.hpp"
#include "core/view.hpp"
#include "gui/dialog.hpp"
#include "views/device_menu.hpp"
#include "views/tree_walkers.hpp"
#include "views/tree_wrapper.hpp"

namespace doc {
class command_t;
class document_t;
} // namespace doc

namespace plant {

// What the window's device menu and buttons call in the single-device services and the
// import; install_discovery() binds them, tests replace them. An empty member leaves its
// menu entry without action.
struct discovery_services_t {
    using device_action_t = lz::hook_t<void(doc::document_t& document, vertex_handle_t vertex)>;
    device_action_t set_can_id;       // "Set CAN ID"
    device_action_t clear_password;   // "Clear password"
    device_action_t factory_default;  // "Factory default"
    device_action_t firmware_version; // "Firmware version"
    device_action_t device_recovery;  // "Device recovery"
    device_action_t install_graphics; // "Install Graphics" (Vrel panels)
    device_action_t take_capsa;       // "Take the capsa"
    // "Import serial numbers...".
    lz::hook_t<void(doc::document_t& document)> import_serial_numbers;
    // The search (net::run_device_detection).
    lz::hook_t<bool(doc::document_t& document,
                    const std::function<void(const std::wstring& type, const std::wstring& identifier)>& found)>
        detect;
    // Makes the detached node of a found device; null when the plant holds it already.
    lz::hook_t<vertex_handle_t(doc::document_t& document, const std::wstring& type, const std::wstring& identifier)>
        insert_found_device;
    // The sound of a device inserted by a search (play_ding).
    lz::hook_t<void()> found_sound;
};

discovery_services_t& discovery_services();

// A search: runs the detection and inserts what it reports (one undo step, a ding per device
// inserted). Answers the vertices inserted, in order; none when the search was cancelled.
std::vector<vertex_handle_t> search_devices(doc::document_t& document);

// The device menu of a vertex in the discovery window: entries for physical devices only.
std::vector<doc::menu_entry_t> discovery_menu(doc::document_t& document, vertex_handle_t vertex);

// Whether a drag of `source` may drop on `target`: a badge not linked to the root onto a
// badge of the plant (linked to the root).
bool can_drop_found_badge(const plant_t& plant, vertex_handle_t source, vertex_handle_t target);
// Gives the target badge the codes of the found badge (the ones it has), as cipher text,
// one undo step; false when the drop does not apply.
bool drop_found_badge(doc::document_t& document, vertex_handle_t source, vertex_handle_t target);

// The vertices the window shows after the plant root's own children: nodes with an
// identifier that are not linked to the root, in plant order (those below another such node
// show under it, not here).
std::vector<vertex_handle_t> detached_devices(const plant_t& plant);

// The walker of the window: the containment tree, with the detached devices as the last
// children of the plant root (a tree control has one top item).
class discovery_walker_t : public tree_walk_inclusion_t {
public:
    discovery_walker_t();
    vertex_handle_t parent_of(const plant_t& plant, vertex_handle_t vertex) const override;
    void parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
    void children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const override;
};

} // namespace plant

namespace gui {

class discovery_dialog_t : public dialog_base_t {
public:
    explicit discovery_dialog_t(doc::document_t& document, widget_factory_t* parent = nullptr);
    ~discovery_dialog_t() override;

    void build(widget_factory_t& factory) override;

    // Adds the window to the document's views, runs it modally and removes it again; the
    // devices its searches found then leave the plant (take_back_found).
    int show();
    // The open window of the document, if any (GUI thread).
    static discovery_dialog_t* open_for(const doc::document_t& document);
    // Ends the open window of the document, if any.
    static void close_for(const doc::document_t& document);

    // Builds the tree anew from the plant.
    void refill();
    doc::document_t& document() const { return document_; }
    tree_t* tree() const { return tree_; }
    view_tree_wrapper_t& wrapper() const { return *wrapper_; }

    // The found devices still in the plant leave it (see above); nothing when no search of
    // this window brought any in.
    void take_back_found();

    // The button handlers and the tree's right click (GUI thread).
    void on_search();
    void on_import();
    void show_menu(tree_item_t* item);

private:
    class view_adapter_t;

    doc::document_t& document_;
    std::unique_ptr<view_tree_wrapper_t> wrapper_;
    tree_t* tree_ = nullptr; // in the container
    button_slot_t search_;
    button_slot_t import_;
    button_slot_t close_;
    vertex_handle_t drag_source_ = nullptr;
    std::shared_ptr<view_adapter_t> view_;
    // What one search built for the devices it found: the found devices that hang together
    // (usually one) and every vertex connected to them that the search made, by id; for each
    // of those, the pads outside the group it hung on when the search ended.
    struct found_group_t {
        std::vector<std::uint32_t> devices;
        std::vector<std::uint32_t> vertices;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> outside_links; // (vertex, pad)
    };
    // Records what the search that made the ids from `first_id` on brought in.
    void note_found(const std::vector<vertex_handle_t>& found, std::uint32_t first_id);
    // Removes the groups of found devices the installer has not placed, in one step.
    void remove_unplaced_found();

    // The undo steps of this window's searches (oldest first), what they built and the plant's
    // id counter before the first of them.
    std::vector<std::shared_ptr<doc::command_t>> found_steps_;
    std::vector<found_group_t> found_groups_;
    std::uint32_t next_id_before_search_ = 0;
};

} // namespace gui
