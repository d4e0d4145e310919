// The search of the devices view: "Find" (the dialog) and "Find unsync." (the status
// search from the context menu). The search itself walks the view's walker (views/find.hpp);
// the view turns the vertex found into its item, creating the items along its branch, and
// selects it.
#include "core/document.hpp"
#include "gui/aspects.hpp"
#include "shell/dialog_general.hpp"
#include "views/devices_view.hpp"
#include "views/find.hpp"

namespace doc {

gui::tree_item_t* view_tree_t::find_next(gui::tree_item_t* item)
{
    const vertex_handle_t start = gui::find_item_value(item);
    gui::tree_t* tree = plant_tree();
    if (!start || !tree)
        return nullptr;
    plant::vertex_list_t top;
    for (gui::tree_item_t* top_item = tree->get_first_child(nullptr); top_item; top_item = tree->get_next_sibling(top_item))
        if (vertex_handle_t vertex = gui::find_item_value(top_item))
            top.push_back(vertex);
    const vertex_handle_t found = gui::find_next_vertex(document_.plant_, walker(), top, start);
    gui::tree_item_t* found_item = found ? wrapper().reveal_item(found) : nullptr;
    if (found_item) {
        tree->ensure_item_visible(found_item);
        tree->select_item(found_item);
    }
    return found_item;
}

void view_tree_t::open_find()
{
    gui::dialog_find_t dialog([this](gui::tree_item_t* item) { return find_next(item); }, selected_item(),
                              gui::dialog_parent());
    dialog.show_modal();
}

view_tree_t* find_devices_view(document_t& document)
{
    for (const view_ptr_t& view : document.get_views())
        if (auto* devices = dynamic_cast<view_tree_t*>(view.get()))
            return devices;
    return nullptr;
}

void find_unsynced(document_t& document, vertex_handle_t vertex)
{
    gui::set_find_mode_status();
    view_tree_t* view = find_devices_view(document);
    if (!view)
        return;
    gui::tree_item_t* item = view->wrapper().find_item(vertex);
    if (!item)
        item = view->wrapper().reveal_item(vertex);
    view->find_next(item);
}

} // namespace doc
