#pragma once
// Finding nodes in the devices tree: the next node whose name or identifier contains a
// text, or the next device still to be programmed ("Find unsync.").
//
// The search runs over the view's tree walker, not over the tree control, so branches
// that were never expanded are searched too. It visits the tree in pre-order starting
// just after the starting node (the starting node itself is never reported) and stops at
// the end of the tree: it does not wrap around to the top.
//
// The criteria (mode, text, the texts searched so far) are one record for the whole run
// of the program, shared by every find dialog and "Find unsync.".
#include <functional>
#include <string>
#include <vector>

#include "core/plant.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"

namespace plant {
class tree_walker_t;
} // namespace plant

namespace doc {
class document_t;
class view_tree_t;
} // namespace doc

namespace gui {

class tree_item_t;

struct find_settings_t {
    enum mode_e : int { name_e = 0, identifier_e = 1, status_e = 2 };
    int mode = name_e;
    std::wstring text;
    // Every text searched so far, once, in the order of first use.
    std::vector<std::wstring> history;
};

// The settings of this run of the program.
find_settings_t& find_settings();
// "Find unsync.": search by status from now on.
void set_find_mode_status();
// The vertex matches the settings: its name (mode 0) or identifier (mode 1) contains the
// text (exact, case-sensitive; the empty text is in every text), or (mode 2) it is a
// physical device whose edited flag is set.
bool matches_find_settings(const plant::plant_t& plant, plant::vertex_handle_t vertex);

// The first vertex after `start` in the walker's pre-order for which `matches` holds;
// null when none (or no start). `top` lists the vertices shown at the top of the tree
// (the siblings of the vertices the walker gives no parent).
plant::vertex_handle_t find_next_vertex(const plant::plant_t& plant, const plant::tree_walker_t& walker,
                                        const plant::vertex_list_t& top, plant::vertex_handle_t start,
                                        const std::function<bool(plant::vertex_handle_t)>& matches);
// The same with the find settings as the test.
plant::vertex_handle_t find_next_vertex(const plant::plant_t& plant, const plant::tree_walker_t& walker,
                                        const plant::vertex_list_t& top, plant::vertex_handle_t start);

// The find dialog: stays open; each "Find" moves to the next match through the search
// function (which selects it in the view) until "No more matches".
class dialog_find_t : public dialog_base_t {
public:
    // The next matching item after the given one (null: none), selected by the view.
    using search_function_t = std::function<tree_item_t*(tree_item_t* current)>;

    dialog_find_t(search_function_t search, tree_item_t* current, widget_factory_t* parent = nullptr);

    void build(widget_factory_t& factory) override;

    // Controls -> settings (the text joins the history when new).
    void read_settings(find_settings_t& settings);
    // Settings -> controls (the latest history text first).
    void write_settings(const find_settings_t& settings);
    void on_mode_changed();
    void on_find();

    tree_item_t* current() const { return current_; }

private:
    search_function_t search_;
    tree_item_t* current_;
    combo_t* text_ = nullptr;
    combo_slot_t mode_;
    button_slot_t find_;
    button_slot_t cancel_;
};

} // namespace gui

namespace doc {

// The document's devices view, or null when it has none.
view_tree_t* find_devices_view(document_t& document);
// "Find unsync." on the vertex (the devices view's context menu): the search switches to
// the status mode and the next device still to be programmed after the vertex is selected
// in the devices view; nothing happens when there is none.
void find_unsynced(document_t& document, plant::vertex_handle_t vertex);

} // namespace doc
