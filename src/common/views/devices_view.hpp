#pragma once
// The devices view: the working view of an open plant. Left, the plant as a tree of
// devices (the containment tree); right, the palette of the device types the document
// offers above the property panel in which the selected device is edited. Its menu carries
// the editing commands of the plant.
//
// The view sees the plant only through its walker and changes it only through the
// document's commands; every user action ends the document's open transaction once.
//
// The commands on the plant tree live in their own files: the clipboard, delete, the drop
// of a device type and the context menu in devices_view_commands.cpp, the search in
// devices_view_find.cpp, the palette in devices_palette.cpp.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "base/hook.hpp"
#include "core/view.hpp"
#include "views/tree_walkers.hpp"
#include "views/tree_wrapper.hpp"

namespace gui {
class accelerator_t;
class image_list_t;
class menu_item_t;
class timer_t;
class tree_item_t;
class tree_t;
class widget_factory_t;
} // namespace gui

namespace plant {
class vertex_data_t;
} // namespace plant

namespace doc {

class document_t;
class dragndrop_handler_t;
class property_page_t;
struct menu_entry_t;

// The menu entries of the devices view that belong to other subsystems. An empty member
// shows its entry disabled.
struct devices_view_services_t {
    // "Set plant password" (Plim and Tarn plants).
    lz::hook_t<void(document_t& document)> set_plant_password;
    // "Collect logs" (plants with Ossel gateways).
    lz::hook_t<void(document_t& document)> collect_logs;
    // "Rinse": removes the programming signatures of the plant (debug level above 0).
    lz::hook_t<void(document_t& document)> rinse;
    // Closes the document's open discovery window, if any (when the view goes).
    lz::hook_t<void(document_t& document)> close_discovery;
};

devices_view_services_t& devices_view_services();

// The value of the "debug-level" option, 0 unless given.
int get_debug_level();

class view_tree_t : public view_t {
public:
    // Builds the panes in the parent (the main window's views notebook) and shows the root.
    view_tree_t(document_t& document, gui::widget_factory_t* parent);
    ~view_tree_t() override;

    static std::shared_ptr<view_tree_t> create(document_t& document, gui::widget_factory_t* parent);

    // ---- view_t ----
    std::wstring get_name() const override;   // "Devices view"
    std::wstring get_icon() const override;   // "structure.png"
    // With a menu (gui::menu_item_t*): shows the panes and fills the menu; null hides them.
    void activate(void* menu) override;
    void refresh(const touched_list_t& touched) override;
    // 0: commits and closes the open property page.
    void notify(int code) override;

    // The drag source set from outside the view (a drag started elsewhere).
    void set_drag_source(dragndrop_handler_t* handler, gui::tree_item_t* item);

    // ---- what the commands use ----
    document_t& document() const { return document_; }
    gui::view_tree_wrapper_t& wrapper() const { return *wrapper_; }
    plant::tree_walker_t& walker() const { return wrapper_->walker(); }
    gui::tree_t* plant_tree() const { return wrapper_->tree(); }
    gui::tree_t* palette() const { return palette_; }
    // The item the tree shows selected: what the commands on the selection (Find, Copy,
    // Paste...) start from, whatever view was shown before.
    gui::tree_item_t* selected_item() const;
    vertex_handle_t page_vertex() const { return page_vertex_; }
    property_page_t* page() const { return page_.get(); }
    dragndrop_handler_t* drag_handler() const { return drag_handler_; }
    gui::accelerator_t* accelerators() const { return accelerators_.get(); }
    gui::widget_factory_t* property_panel() const { return properties_.get(); }
    gui::tree_item_t* drag_item() const { return drag_item_; }

    // The selection moved: marks the palette, commits the open property page and opens the
    // page of the new node. A page whose value is refused as one another node holds stays
    // open, and the tree selects its node again.
    void on_selection_changed(gui::tree_item_t* item);
    // Undo and redo as the view's menu and keys give them: the open page's edits are
    // committed first (one step of their own, so undo takes them back), then the document
    // steps; the page then shows the document's values.
    void undo();
    void redo();
    // Applies the open page into the open transaction (the commands that change the plant
    // do this first); nothing when no page is open or its node left the plant.
    void apply_page();
    // Selects the item of the open page's node in the tree (the refused selection goes back).
    void reselect_page_node();
    // Whether the current drag may drop onto the item.
    bool can_drop(gui::tree_item_t* item);
    // A device changed in the background (the update handler's device-changed callback, GUI
    // thread): flagged as edited within the last undo step and its item redecorated; nothing
    // when the id is gone.
    void redecorate_vertex(std::uint32_t vertex_id);
    // The drag poll: a change of the drag state resets the highlighting.
    void poll_drag_state();
    // Refreshes the views, then every plant-tree and palette item back to plain text.
    void reset_highlighting();

    // ---- the palette (devices_palette.cpp) ----
    // The images of both trees: every offered type's icon with its state variants, and
    // "nodrop.ico" last.
    static gui::image_list_t* make_image_list(gui::widget_factory_t& factory, const document_t& document);
    void fill_palette();
    // Palette entries whose handler accepts the item's vertex become bold.
    void mark_palette(gui::tree_item_t* item);
    // The "Add" submenu of the context menu: one entry per fitting palette type.
    void build_add_menu(gui::tree_item_t* item, gui::menu_item_t* submenu);
    // Adds the palette item's type under the target as a drop would.
    void add_from_palette(gui::tree_item_t* target, gui::tree_item_t* palette_item);
    // The handler of a palette item, null when it has none.
    static dragndrop_handler_t* palette_handler(gui::tree_item_t* palette_item);

    // ---- the commands (devices_view_commands.cpp) ----
    void cut_item(gui::tree_item_t* item);
    void copy_item(gui::tree_item_t* item);
    void paste_item(gui::tree_item_t* item);
    void delete_item(gui::tree_item_t* item);
    // The drop of the current drag source onto the item.
    void connect_to_item(gui::tree_item_t* item);
    void show_context_menu(gui::tree_item_t* item);
    // The entries of the item's context menu (without a Control key held); an entry whose
    // service is missing has no action and shows disabled.
    std::vector<doc::menu_entry_t> context_menu(gui::tree_item_t* item);

    // ---- the search (devices_view_find.cpp) ----
    // The next item after `item` that the Find dialog's settings match, selected; null
    // when none.
    gui::tree_item_t* find_next(gui::tree_item_t* item);
    // Opens the Find dialog from the top item.
    void open_find();

    // The menu entries as they were added at the last activation: label and command id.
    struct menu_entry_t {
        std::wstring label;
        int id = 0;
    };
    const std::vector<menu_entry_t>& menu_entries() const { return menu_entries_; }

private:
    void build_panes(gui::widget_factory_t* parent);
    void fill_menu(gui::menu_item_t* menu);
    // Applies the open page into the document as one step; false when a value was refused
    // (the page stays open with what the user entered). Any other error is shown and the
    // page's changes are dropped, as when the selection moves.
    bool commit_page();
    // After the plant changed: a page whose node left the plant closes unapplied, a page
    // whose node was replaced or changed by a command is shown again from the node.
    void resync_page();
    void step(bool undo);

    document_t& document_;
    std::unique_ptr<gui::widget_factory_t> outer_;
    std::unique_ptr<gui::widget_factory_t> inner_;
    std::unique_ptr<gui::widget_factory_t> properties_;
    gui::tree_t* palette_ = nullptr;  // owned through palette_owner_
    std::unique_ptr<gui::tree_t> palette_owner_;
    std::unique_ptr<gui::accelerator_t> accelerators_;
    std::unique_ptr<gui::view_tree_wrapper_t> wrapper_;
    gui::tree_item_t* selected_ = nullptr;
    vertex_handle_t page_vertex_ = nullptr;
    boost::shared_ptr<plant::vertex_data_t> shown_data_;
    std::unique_ptr<property_page_t> page_;
    // Set while the page applies itself: the refreshes that apply causes leave it alone.
    bool applying_page_ = false;
    std::unique_ptr<gui::timer_t> timer_;
    gui::tree_item_t* drag_item_ = nullptr;
    dragndrop_handler_t* drag_handler_ = nullptr;
    // The last target refused while dragging, and by which handler (its reason is shown once).
    dragndrop_handler_t* refused_handler_ = nullptr;
    vertex_handle_t refused_vertex_ = nullptr;
    std::vector<menu_entry_t> menu_entries_;
    // Cleared when the view goes; the notebook page's callback checks it.
    std::shared_ptr<bool> alive_;
};

// Installs the makers of the plant views in the core's view services (start-up and tests).
void install_plant_views();

} // namespace doc
