#pragma once
// The unit view: the page of a plant document in which the installer decides which users
// a plate or camera calls, shows in its index, lets in, and which devices it activates.
//
// Three trees: the device tree (the devices whose connections can be edited; selecting one
// makes it the current plate or camera), the user tree (the nodes that can be connected;
// the drag source) and the unit tree (the current plate or camera with one item per link
// category it owns a pad for, and below each the nodes that pad reaches). Dragging a node
// from the user tree onto the unit tree links it; the context menus toggle links, set unit
// privacy and visibility rules, and change the self-activation order.
//
// Every user action ends the document's open transaction once (views/unit_links.hpp).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/view.hpp"
#include "views/tree_walkers.hpp"
#include "views/tree_wrapper.hpp"
#include "views/unit_links.hpp"
#include "views/unit_tree.hpp"

namespace gui {
class accelerator_t;
class menu_item_t;
class tree_item_t;
class widget_factory_t;
} // namespace gui

namespace doc {

class document_t;

class view_users_t : public view_t {
public:
    view_users_t(document_t& document, gui::widget_factory_t* parent, const plant::category_mask_t& mask);
    ~view_users_t() override;

    // The view with the link categories calls, index, access and self-activation.
    static std::shared_ptr<view_users_t> create(document_t& document, gui::widget_factory_t* parent);

    // The rules of the device tree (53 types, hidden when attached to a Plim plate's camera
    // pad or a JW/16E plate pad) and of the user tree (46 types).
    static std::unique_ptr<plant::visible_type_list_cond_t> make_device_rule();
    static std::unique_ptr<plant::visible_types_list_t> make_user_rule();
    // The nodes whose self-activation list the unit tree shows.
    static std::unique_ptr<plant::visible_types_list_t> make_group_rule();

    // ---- view_t ----
    std::wstring get_name() const override;  // "Unit view"
    std::wstring get_icon() const override;  // "users.png"
    void activate(void* menu) override;
    void refresh(const touched_list_t& touched) override;
    void notify(int code) override;

    // ---- tree callbacks ----
    void on_device_selected(gui::tree_item_t* item);
    void device_tree_context_menu(gui::tree_item_t* item);
    void user_tree_context_menu(gui::tree_item_t* item);
    void unit_tree_context_menu(gui::tree_item_t* item);
    void begin_user_drag(gui::tree_item_t* item);
    bool unit_accepts(gui::tree_item_t* item);
    void unit_drop(gui::tree_item_t* item);

    // ---- the context menus as entries (what the popups show) ----
    struct entry_t {
        std::wstring label;
        std::wstring image;
        std::function<void()> action;  // empty with an empty label: a separator
    };
    std::vector<entry_t> upper_tree_entries(gui::view_tree_wrapper_t& wrapper, gui::tree_item_t* item);
    std::vector<entry_t> unit_tree_entries(gui::tree_item_t* item);

    // ---- the actions (each one undo step) ----
    void add_link(vertex_handle_t vertex, plant::category_t category);
    void remove_link(vertex_handle_t vertex, plant::category_t category);
    void set_unit_privacy(vertex_handle_t vertex, bool on);
    void toggle_visibility_rules(vertex_handle_t vertex);
    void move_activation(const plant::tree_walker_selfact_list_t& walker, vertex_handle_t vertex, bool up);

    // ---- what tests and the window use ----
    document_t& document() const { return document_; }
    gui::view_std_tree_wrapper_t& device_wrapper() const { return *device_wrapper_; }
    gui::view_std_tree_wrapper_t& user_wrapper() const { return *user_wrapper_; }
    gui::view_user_tree_wrapper_t& unit_wrapper() const { return *unit_wrapper_; }
    bool unit_tree_active() const { return active_ != nullptr; }
    dragndrop_handler_connect_t& connect_handler() const { return *connect_; }

private:
    void build(gui::widget_factory_t* parent);
    void bind_unit_tree();
    void popup(std::vector<entry_t> entries);
    void add_privacy_visibility_entries(gui::tree_item_t* item, std::vector<entry_t>& out);

    document_t& document_;
    std::unique_ptr<gui::widget_factory_t> page_;
    std::unique_ptr<gui::widget_factory_t> box_;
    std::unique_ptr<gui::view_std_tree_wrapper_t> device_wrapper_;
    std::unique_ptr<gui::view_std_tree_wrapper_t> user_wrapper_;
    std::unique_ptr<gui::view_user_tree_wrapper_t> unit_wrapper_;
    gui::view_user_tree_wrapper_t* active_ = nullptr;
    plant::category_mask_t mask_;
    std::unique_ptr<dragndrop_handler_connect_t> connect_;
    std::unique_ptr<gui::accelerator_t> accelerators_;
    // Cleared when the view goes; the notebook page's callback checks it.
    std::shared_ptr<bool> alive_;
};

// Adds the unit view's maker to the core's view services.
void install_unit_view();

} // namespace doc
