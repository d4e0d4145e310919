// The editing commands of the devices view on the plant tree: clipboard, delete, the drop
// of a device type and the context menu. The work on the plant is done by the toolkit-
// neutral commands (views/device_commands.hpp, views/device_menu.hpp); here the view hands
// them its document, walker and tree.
#include "views/devices_view.hpp"

#include <memory>

#include "addressing/address_check.hpp"
#include "addressing/address_report.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "devtypes/property_page.hpp"
#include "gui/aspects.hpp"
#include "gui/key_state.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"
#include "programming/program_commands.hpp"
#include "views/device_commands.hpp"
#include "views/device_menu.hpp"

namespace doc {

namespace {

devices_view_context_t make_context(view_tree_t& view)
{
    devices_view_context_t context;
    context.document = &view.document();
    context.walker = &view.walker();
    context.is_root_item = [&view](vertex_handle_t vertex) {
        gui::tree_t* tree = view.plant_tree();
        gui::tree_item_t* top = tree ? tree->get_first_child(nullptr) : nullptr;
        return top ? gui::find_item_value(top) == vertex : vertex == plant::find_root_node(view.document().plant_);
    };
    context.select_none = [&view] { view.on_selection_changed(nullptr); };
    context.apply_property_page = [&view] { view.apply_page(); };
    context.reset_highlighting = [&view] { view.reset_highlighting(); };
    context.expand = [&view](vertex_handle_t vertex) {
        gui::tree_t* tree = view.plant_tree();
        if (!tree)
            return;
        if (gui::tree_item_t* item = view.wrapper().reveal_item(vertex)) {
            view.wrapper().refresh_item(item, 1);
            tree->expand_item(item, true);
        }
    };
    context.delete_branch = [&view](vertex_handle_t vertex) { view.wrapper().delete_subtree(vertex, false); };
    return context;
}

} // namespace

void view_tree_t::cut_item(gui::tree_item_t* item)
{
    if (vertex_handle_t vertex = gui::find_item_value(item))
        doc::cut_item(make_context(*this), vertex);
}

void view_tree_t::copy_item(gui::tree_item_t* item)
{
    vertex_handle_t vertex = gui::find_item_value(item);
    if (!vertex)
        return;
    const bool was_selected = item == selected_item();
    doc::copy_item(make_context(*this), vertex);
    // The copy closed the property page by selecting nothing; the tree still shows the item
    // selected, so the view takes it back (and its page), and the next command on the
    // selection acts on it.
    if (was_selected && document_.plant_.contains(vertex))
        on_selection_changed(item);
}

void view_tree_t::paste_item(gui::tree_item_t* item)
{
    if (vertex_handle_t vertex = gui::find_item_value(item))
        doc::paste_item(make_context(*this), vertex);
}

void view_tree_t::delete_item(gui::tree_item_t* item)
{
    if (vertex_handle_t vertex = gui::find_item_value(item))
        doc::delete_item(make_context(*this), vertex);
}

void view_tree_t::connect_to_item(gui::tree_item_t* item)
{
    dragndrop_handler_t* handler = drag_handler_;
    vertex_handle_t target = gui::find_item_value(item);
    // The drag source lives until the end of this drop, whatever it does.
    drag_handler_ = nullptr;
    drag_item_ = nullptr;
    if (target && !document_.plant_.contains(target))
        target = nullptr;
    drop_device_type(make_context(*this), target ? handler : nullptr, target);
}

void view_tree_t::show_context_menu(gui::tree_item_t* item)
{
    if (!item || !outer_)
        return;
    if (gui::tree_t* tree = plant_tree())
        tree->select_item(item);
    std::unique_ptr<gui::menu_item_t> popup(outer_->make_menu(std::wstring()));
    if (!popup)
        return;
    if (gui::is_control_key_held()) {
        build_add_menu(item, popup.get());
        popup->popup();
        return;
    }
    doc::fill_menu(*popup, context_menu(item));
    popup->popup();
}

std::vector<menu_entry_t> view_tree_t::context_menu(gui::tree_item_t* item)
{
    const vertex_handle_t vertex = gui::find_item_value(item);
    // An entry whose service the program does not have keeps an empty action: it is shown
    // disabled, and enabled by the service's installation alone (the menu is built anew on
    // every right click).
    devices_menu_actions_t actions;
    actions.cut = [this, item](vertex_handle_t) { cut_item(item); };
    actions.copy = [this, item](vertex_handle_t) { copy_item(item); };
    actions.paste = [this, item](vertex_handle_t) { paste_item(item); };
    actions.erase = [this, item](vertex_handle_t) { delete_item(item); };
    actions.expand = [this, item](vertex_handle_t) { wrapper_->expand_to_depth(item, 6); };
    actions.collapse = [this, item](vertex_handle_t) { wrapper_->collapse_recursive(item); };
    if (auto& set_mode = devices_menu_services().set_find_mode_status)
        actions.find_unsync = [this, item, set_mode](vertex_handle_t) {
            set_mode();
            find_next(item);
        };
    actions.fill_add_menu = [this, item](vertex_handle_t, gui::menu_item_t* submenu) { build_add_menu(item, submenu); };
    if (auto& set_globally = devices_menu_services().set_globally)
        actions.set_globally = [this, set_globally](vertex_handle_t v) { set_globally(document_, v); };
    document_t& document = document_;
    actions.address_reports = [&document] { plant::addresses::write_address_reports(document); };
    if (auto& check = net::run_services().check_duplicated_addresses)
        actions.check_duplicated_addresses = [&document, check] {
            // The check reports a duplicate itself; asked from the menu, a clean plant is
            // said to be clean too (before programming and after opening it stays silent).
            if (!check(document))
                return;
            // The text names what was compared on this plant (no IP part: its panels).
            const auto& checked = devices_menu_services().checked_addresses_text;
            msg_box_t(mb_ok_e | mb_info_e) << (checked ? checked(document.plant_)
                                                       : std::wstring(translate(L"No duplicated addresses found.")));
        };
    actions.address_tree = [&document] { plant::addresses::dump_address_tree(document.plant_); };
    actions.remove_orphans = [&document] { plant::addresses::remove_orphan_pads(document); };
    actions.check_integrity = [&document] { plant::addresses::check_address_structure(document); };
    return build_devices_menu(document_, vertex, actions, get_debug_level(), false);
}

} // namespace doc
