// The palette of the devices view: the device types the document offers, as a tree from
// which a type is dragged onto the plant tree or picked from the "Add" submenu, and the
// image list that both trees share.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"
#include "views/devices_view.hpp"
#include "views/place_probe.hpp"

namespace doc {

namespace {

using palette_data_t = gui::tree_value_data_t<dragndrop_handler_t*>;

device_type_info_t* registered_type(const wchar_t* key)
{
    device_type_factory_t factory = nullptr;
    if (!key || !find_device_type(key, factory) || !factory)
        return nullptr;
    return factory();
}

// The kinds whose devices carry an identifier and an edited state.
bool has_device_states(const system_kind_t& kind)
{
    return kind.test(kind_ip_e) || kind.test(kind_plim_e) || kind.test(kind_tarn_e) ||
           kind.test(kind_code_carrier_e) || kind.test(kind_input_module_e);
}

// The image and its state variants under the names the node icons use.
void add_icon_states(gui::image_list_t& list, const std::wstring& icon, const system_kind_t& kind)
{
    if (has_device_states(kind)) {
        list.add_overlay(icon, L"unassigned.ico", gui::make_icon_name(icon, L"U"), false);
        list.add_overlay(icon, L"edited.ico", gui::make_icon_name(icon, L"E"), false);
    }
    if (kind.test(kind_io_point_e))
        list.add_overlay(icon, L"disable.ico", gui::make_icon_name(icon, L"D"), false);
}

// Every palette item, children before their parent.
void collect_palette(gui::tree_t& tree, gui::tree_item_t* item, std::vector<gui::tree_item_t*>& out)
{
    for (gui::tree_item_t* child : tree.get_children(item)) {
        collect_palette(tree, child, out);
        out.push_back(child);
    }
}

} // namespace

gui::image_list_t* view_tree_t::make_image_list(gui::widget_factory_t& factory, const document_t& document)
{
    gui::image_list_t* list = factory.make_image_list(L"Graphics", 0);
    if (!list)
        return nullptr;
    if (const device_type_ref_t* table = document.get_device_types()) {
        for (; table->key; ++table) {
            device_type_info_t* type = registered_type(table->key);
            // A key the registry does not know has no picture.
            if (!type)
                continue;
            const std::wstring icon = type->get_icon();
            const system_kind_t kind = type->get_system_kind();
            list->add(icon);
            add_icon_states(*list, icon, kind);
            const std::wstring master = gui::make_icon_name(icon, L"master");
            list->add(master);
            add_icon_states(*list, master, kind);
        }
    }
    list->add(L"nodrop.ico");
    return list;
}

dragndrop_handler_t* view_tree_t::palette_handler(gui::tree_item_t* palette_item)
{
    auto* data = palette_item ? dynamic_cast<palette_data_t*>(palette_item->get_data()) : nullptr;
    return data ? data->value_ : nullptr;
}

void view_tree_t::fill_palette()
{
    if (!palette_)
        return;
    gui::image_list_t* images = properties_ ? make_image_list(*properties_, document_) : nullptr;
    if (!images && outer_)
        images = make_image_list(*outer_, document_);
    if (images)
        palette_->set_image_list(images);
    // stack[n]: the latest shown row of level n, with its type.
    std::vector<gui::tree_item_t*> stack;
    std::vector<device_type_info_t*> stack_types;
    // Every row drawn so far below the top entry, with its type.
    std::vector<std::pair<gui::tree_item_t*, device_type_info_t*>> drawn;
    place_probe_t probe(document_);
    std::map<device_type_info_t*, vertex_handle_t> probe_nodes;
    const auto takes = [&](device_type_info_t* parent_type, device_type_info_t* type) {
        auto [at, made] = probe_nodes.try_emplace(parent_type, nullptr);
        if (made)
            at->second = probe.node_of(*parent_type);
        // A type that builds no node outside its plant, or whose wizard adds places once the
        // device is linked, cannot be tried on a new node: the table's place stands.
        return !at->second || parent_type->has(capability_e::places_from_wizard) ||
               goes_under(probe, *type, at->second);
    };
    std::wstring previous_key;
    if (const device_type_ref_t* table = document_.get_device_types()) {
        for (; table->key; ++table) {
            device_type_info_t* type = registered_type(table->key);
            if (!type)
                continue;
            std::unique_ptr<dragndrop_handler_t> handler(type->make_dragndrop_handler(document_));
            // Only the first top entry is shown.
            if (table->level == 0 && !stack.empty())
                continue;
            if (table->level < stack.size()) {
                stack.resize(table->level);
                stack_types.resize(table->level);
            }
            // A row goes under the latest row of a lower level whose device takes it, else under
            // the latest row drawn before whose device takes it; the top entry (the plant
            // itself) holds the rows no device drawn before takes.
            std::size_t under = stack.size();
            while (under > 1 && !takes(stack_types[under - 1], type))
                --under;
            gui::tree_item_t* parent = under == 0 ? nullptr : stack[under - 1];
            if (under == 1 && stack.size() > 1)
                for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
                    if (takes(it->second, type)) {
                        parent = it->first;
                        break;
                    }
            gui::tree_item_t* item = palette_->add_item(parent, new palette_data_t(handler.get()));
            if (!item)
                continue;
            palette_->set_item_text(item, previous_key == L"voskel_ip_wifi_master" ? std::wstring(L"Vosk Unit")
                                                                                    : type->get_display_name());
            palette_->set_item_image(item, type->get_icon());
            if (parent && table->collapsed == false)
                palette_->expand_item(parent, true);
            stack.push_back(item);
            stack_types.push_back(type);
            drawn.emplace_back(item, type);
            if (handler)
                document_.add_typeinfo(table->key, std::make_shared<dragndrop_record_t>(std::move(handler)));
            previous_key = table->key;
        }
    }
    palette_->set_drag_callbacks(
        [this](gui::tree_item_t* item) { set_drag_source(palette_handler(item), item); },
        [this](gui::tree_item_t*) {
            reset_highlighting();
            drag_handler_ = nullptr;
        },
        nullptr);
    if (images && plant_tree())
        plant_tree()->set_image_list(images->clone());
}

void view_tree_t::mark_palette(gui::tree_item_t* item)
{
    if (!item || !palette_)
        return;
    const vertex_handle_t vertex = gui::find_item_value(item);
    const bool present = vertex && document_.plant_.contains(vertex);
    std::vector<gui::tree_item_t*> items;
    collect_palette(*palette_, nullptr, items);
    for (gui::tree_item_t* entry : items) {
        dragndrop_handler_t* handler = palette_handler(entry);
        palette_->set_item_bold(entry, present && handler && handler->accepts(vertex) != 0);
    }
}

void view_tree_t::build_add_menu(gui::tree_item_t* item, gui::menu_item_t* submenu)
{
    if (!item || !submenu || !palette_)
        return;
    const plant::plant_t& plant = document_.plant_;
    const vertex_handle_t vertex = gui::find_item_value(item);
    if (!vertex || !plant.contains(vertex))
        return;
    const auto* node = dynamic_cast<const plant::node_named_t*>(&plant.data(vertex));
    const bool under_alias = node && node->get_type_name() == L"alias-generic-and";
    std::set<std::wstring> added;
    std::vector<gui::tree_item_t*> items;
    collect_palette(*palette_, nullptr, items);
    for (gui::tree_item_t* entry : items) {
        dragndrop_handler_t* handler = palette_handler(entry);
        if (!handler || handler->accepts(vertex) == 0)
            continue;
        const std::wstring text = palette_->get_item_text(entry);
        if (added.count(text) || (under_alias && text == translate(L"IP block")))
            continue;
        added.insert(text);
        device_type_info_t* type = handler->get_device_type();
        {
            debug_line_t line;
            line.put_ascii("CHILD: ");
            if (type)
                line.put_string(type->get_type_key().c_str());
        }
        {
            debug_line_t line;
            line.put_ascii("ITEM: ");
            line.put_string(from_utf8(describe_vertex(plant, vertex)).c_str());
        }
        submenu->add_item(text, [this, item, entry] { add_from_palette(item, entry); },
                          type ? type->get_icon() : std::wstring());
    }
}

void view_tree_t::add_from_palette(gui::tree_item_t* target, gui::tree_item_t* palette_item)
{
    document_.clear_added_vertices();
    set_drag_source(palette_handler(palette_item), palette_item);
    connect_to_item(target);
    plant::plant_t& plant = document_.plant_;
    const auto* root = dynamic_cast<const plant::node_root_t*>(
        plant::find_root_node(plant) ? &plant.data(plant::find_root_node(plant)) : nullptr);
    const vertex_list_t added = document_.get_added_vertices();
    if (root && root->enable_privacy_mode_ && !added.empty()) {
        // A new IP user gets its own index pad when it has none; one step for all of them.
        transaction_t transaction(document_);
        bool changed = false;
        for (vertex_handle_t vertex : added) {
            if (!plant.contains(vertex))
                continue;
            const auto* user = dynamic_cast<const plant::node_named_t*>(&plant.data(vertex));
            if (!user || user->get_type_name() != L"user-ip" || plant.find_pad(vertex, plant::user_visible_e))
                continue;
            const vertex_handle_t pad = document_.add_vertex(boost::make_shared<plant::pad_t>(plant::user_visible_e, 16));
            document_.add_edge(vertex, pad, 0, plant::own_pad_color_e);
            document_.add_edge(vertex, pad, 0, plant::attach_color_e);
            changed = true;
        }
        if (changed)
            update_server_nodes(document_);
        transaction.commit();
    }
    document_.clear_added_vertices();
}

} // namespace doc
