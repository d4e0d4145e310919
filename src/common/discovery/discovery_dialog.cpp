#include "discovery/discovery_dialog.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/container.hpp"
#include "gui/formatter.hpp"
#include "gui/menus.hpp"
#include "views/devices_view.hpp"
#include "views/tree_walkers.hpp"

namespace plant {

namespace {

// The badge of the plant or found by a search at the vertex, or null.
node_badge_user_t* discovery_badge_at(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || !plant.contains(vertex))
        return nullptr;
    return dynamic_cast<node_badge_user_t*>(&plant.data(vertex));
}

// Runs a text update of the node at `vertex` through the document (undoable).
template <class Node>
void discovery_update_text(doc::document_t& document, vertex_handle_t vertex,
                           std::function<std::wstring(Node&, std::wstring)> setter, std::wstring value)
{
    document.run_command(
        std::make_shared<doc::command_value_update_t<Node, std::wstring>>(vertex, std::move(setter), std::move(value)));
}

} // namespace

discovery_services_t& discovery_services()
{
    static discovery_services_t services;
    return services;
}

namespace {

// A node with an identifier that is not linked to the root.
bool discovery_is_detached_device(const plant_t& plant, vertex_handle_t vertex)
{
    const boost::shared_ptr<vertex_data_t> data = plant.get_vertex_data(vertex);
    return data && dynamic_cast<const node_named_t*>(data.get()) && doc::node_has_identifier(*data) &&
           !doc::is_linked_to_root(plant, vertex, data.get());
}

} // namespace

std::vector<vertex_handle_t> detached_devices(const plant_t& plant)
{
    std::vector<vertex_handle_t> out;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (!discovery_is_detached_device(plant, vertex))
            return;
        // One below a detached device shows under it.
        for (vertex_handle_t up = find_parent_node(plant, vertex, tree_categories()); up;
             up = find_parent_node(plant, up, tree_categories()))
            if (discovery_is_detached_device(plant, up))
                return;
        out.push_back(vertex);
    });
    return out;
}

discovery_walker_t::discovery_walker_t() : tree_walk_inclusion_t(tree_categories(), nullptr) {}

vertex_handle_t discovery_walker_t::parent_of(const plant_t& plant, vertex_handle_t vertex) const
{
    if (vertex_handle_t parent = tree_walk_inclusion_t::parent_of(plant, vertex))
        return parent;
    const vertex_handle_t root = find_root_node(plant);
    if (!vertex || vertex == root || !plant.contains(vertex))
        return nullptr;
    const std::vector<vertex_handle_t> detached = detached_devices(plant);
    return std::find(detached.begin(), detached.end(), vertex) != detached.end() ? root : nullptr;
}

void discovery_walker_t::parents_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    tree_walk_inclusion_t::parents_of(plant, vertex, out);
    if (out.empty())
        if (vertex_handle_t root = parent_of(plant, vertex))
            out.push_back(root);
}

void discovery_walker_t::children_of(const plant_t& plant, vertex_handle_t vertex, vertex_list_t& out) const
{
    tree_walk_inclusion_t::children_of(plant, vertex, out);
    if (vertex && vertex == find_root_node(plant))
        for (vertex_handle_t detached : detached_devices(plant))
            out.push_back(detached);
}

std::vector<vertex_handle_t> search_devices(doc::document_t& document)
{
    discovery_services_t& services = discovery_services();
    if (!services.detect)
        return {};
    std::vector<std::pair<std::wstring, std::wstring>> found;
    const bool stopped = services.detect(
        document, [&found](const std::wstring& type, const std::wstring& identifier) { found.emplace_back(type, identifier); });
    std::vector<vertex_handle_t> inserted;
    if (!stopped || !services.insert_found_device)
        return inserted;
    // Apart from what reading the file changed: the window takes this step back whole.
    doc::transaction_t transaction(document, doc::transaction_t::apart_e);
    for (const auto& [type, identifier] : found) {
        vertex_handle_t vertex = services.insert_found_device(document, type, identifier);
        if (!vertex)
            continue;
        inserted.push_back(vertex);
        // A badge type may take a new node's code for its keypad code too: a found badge holds
        // its code as RFID alone.
        if (const node_badge_user_t* badge = discovery_badge_at(document.plant_, vertex); badge && !badge->manual_.empty())
            discovery_update_text<node_badge_user_t>(
                document, vertex, [](node_badge_user_t& n, std::wstring v) { return n.exchange_manual_code(std::move(v)); },
                std::wstring());
    }
    transaction.commit();
    for (std::size_t i = 0; i < inserted.size(); ++i)
        services.found_sound();
    return inserted;
}

std::vector<doc::menu_entry_t> discovery_menu(doc::document_t& document, vertex_handle_t vertex)
{
    std::vector<doc::menu_entry_t> entries;
    if (!vertex || !document.plant_.contains(vertex))
        return entries;
    auto* node = dynamic_cast<node_physical_t*>(&document.plant_.data(vertex));
    if (!node)
        return entries;
    discovery_services_t& services = discovery_services();
    doc::document_t* target = &document;
    auto entry = [&](const wchar_t* label, const discovery_services_t::device_action_t& action, const wchar_t* icon) {
        doc::menu_entry_t e;
        e.label = translate(label);
        e.icon = icon;
        if (action)
            e.action = [action, target, vertex] { action(*target, vertex); };
        else
            e.action = [] {};
        entries.push_back(std::move(e));
    };
    entry(L"Set CAN ID", services.set_can_id, L"");
    entry(L"Clear password", services.clear_password, L"");
    entry(L"Factory default", services.factory_default, L"");
    entry(L"Firmware version", services.firmware_version, L"fwversion.png");
    entry(L"Device recovery", services.device_recovery, L"");
    if (doc::type_has(node->get_type_name(), doc::capability_e::vrel_panel))
        entry(L"Install Graphics", services.install_graphics, L"vrelskin.png");
    entry(L"Take the capsa", services.take_capsa, L"capsa.png");
    return entries;
}

bool can_drop_found_badge(const plant_t& plant, vertex_handle_t source, vertex_handle_t target)
{
    if (!source || !target || source == target)
        return false;
    if (!discovery_badge_at(plant, source) || !discovery_badge_at(plant, target))
        return false;
    return !doc::is_linked_to_root(plant, source, &plant.data(source)) &&
           doc::is_linked_to_root(plant, target, &plant.data(target));
}

bool drop_found_badge(doc::document_t& document, vertex_handle_t source, vertex_handle_t target)
{
    if (!can_drop_found_badge(document.plant_, source, target))
        return false;
    // The found badge's fields already hold cipher text: they go over as they are.
    const node_badge_user_t found = *discovery_badge_at(document.plant_, source);
    doc::transaction_t transaction(document);
    if (!found.rfid_.empty())
        discovery_update_text<node_named_t>(
            document, target, [](node_named_t& n, std::wstring v) { return n.set_identifier(std::move(v)); }, found.rfid_);
    if (!found.manual_.empty())
        discovery_update_text<node_badge_user_t>(
            document, target, [](node_badge_user_t& n, std::wstring v) { return n.exchange_manual_code(std::move(v)); },
            found.manual_);
    if (!found.ircode_.empty())
        discovery_update_text<node_badge_user_t>(
            document, target, [](node_badge_user_t& n, std::wstring v) { return n.exchange_ircode(std::move(v)); },
            found.ircode_);
    document.flag_vertex(target, true, true);
    transaction.commit();
    return true;
}

} // namespace plant

namespace gui {

namespace {
discovery_dialog_t* discovery_open_dialog = nullptr;
} // namespace

// The window as one of the document's views: it follows the plant's changes. Nameless, so
// it never becomes the active view.
class discovery_dialog_t::view_adapter_t : public doc::view_t {
public:
    explicit view_adapter_t(discovery_dialog_t* dialog) : dialog_(dialog) {}
    std::wstring get_name() const override { return std::wstring(); }
    void refresh(const doc::touched_list_t&) override
    {
        if (dialog_)
            dialog_->refill();
    }
    discovery_dialog_t* dialog_;
};

discovery_dialog_t::discovery_dialog_t(doc::document_t& document, widget_factory_t* parent)
    : dialog_base_t(parent), document_(document)
{
    wrapper_ = std::make_unique<view_tree_wrapper_t>(document, std::make_unique<plant::discovery_walker_t>());
}

discovery_dialog_t::~discovery_dialog_t()
{
    if (view_)
        view_->dialog_ = nullptr;
    if (discovery_open_dialog == this)
        discovery_open_dialog = nullptr;
    // The tree belongs to the container.
    wrapper_->release_tree();
    wrapper_.reset();
}

void discovery_dialog_t::build(widget_factory_t& factory)
{
    factory.set_title(translate(L"Device discovery"));
    search_.caption = translate(L"Search");
    import_.caption = translate(L"Import serial numbers...");
    close_.caption = translate(L"Close");
    tree_ = factory.make_tree();
    if (image_list_t* images = doc::view_tree_t::make_image_list(factory, document_))
        tree_->set_image_list(images);
    wrapper_->set_tree(tree_);
    // The buttons side by side under the tree, Close at the right.
    container_ << push_context << size(440, 320) << tree_ << newline << size(96, 28) << search_ << size(170, 28)
               << import_ << mode(2) << size(96, 28) << close_ << newline << pop_context;
    search_->set_callback([this] { on_search(); });
    import_->set_callback([this] { on_import(); });
    close_->set_callback([this] { end(0); });
    tree_->set_right_click_callback([this](tree_item_t* item) { show_menu(item); });
    tree_->set_drag_callbacks(
        [this](tree_item_t* item) { drag_source_ = find_item_value(item); },
        [this](tree_item_t* item) {
            const vertex_handle_t source = drag_source_;
            drag_source_ = nullptr;
            plant::drop_found_badge(document_, source, find_item_value(item));
        },
        [this](tree_item_t* item) {
            return plant::can_drop_found_badge(document_.plant_, drag_source_, find_item_value(item));
        });
    tree_->set_expand_callback([this](tree_item_t* item) { wrapper_->refresh_item(item, 1); });
    refill();
}

void discovery_dialog_t::refill()
{
    if (!tree_)
        return;
    wrapper_->clear();
    const plant::plant_t& plant = document_.plant_;
    if (tree_item_t* root = wrapper_->add_item(nullptr, plant::find_root_node(plant), 1)) {
        tree_->expand_item(root, true);
        return;
    }
    // No plant root: the detached devices alone.
    for (vertex_handle_t vertex : plant::detached_devices(plant))
        wrapper_->add_item(nullptr, vertex, 1);
}

int discovery_dialog_t::show()
{
    view_ = std::make_shared<view_adapter_t>(this);
    document_.add_view(view_);
    discovery_dialog_t* previous = discovery_open_dialog;
    discovery_open_dialog = this;
    int result = 0;
    try {
        result = show_modal();
    } catch (...) {
        discovery_open_dialog = previous;
        document_.remove_view(view_.get());
        take_back_found();
        throw;
    }
    discovery_open_dialog = previous;
    document_.remove_view(view_.get());
    take_back_found();
    return result;
}

void discovery_dialog_t::take_back_found()
{
    if (found_steps_.empty())
        return;
    const std::vector<std::shared_ptr<doc::command_t>> steps = std::move(found_steps_);
    found_steps_.clear();
    const std::uint32_t next_id = next_id_before_search_;
    struct forget_t {
        std::vector<found_group_t>& groups;
        ~forget_t() { groups.clear(); }
    } forget{found_groups_};
    if (!document_.take_back_steps(document_, steps))
        remove_unplaced_found();
    // The ids the found devices had are free again (never one a vertex of the plant holds).
    document_.plant_.lower_next_id(next_id);
}

void discovery_dialog_t::note_found(const std::vector<vertex_handle_t>& found, std::uint32_t first_id)
{
    const plant::plant_t& plant = document_.plant_;
    const std::uint32_t end_id = plant.get_next_id();
    auto made_by_search = [&](vertex_handle_t vertex) {
        const std::uint32_t id = plant.get_vertex_id(vertex);
        return id >= first_id && id < end_id;
    };
    // The vertices the search made that hang together with each found device, walked over
    // every edge between them.
    std::map<vertex_handle_t, std::size_t> group_of;
    for (vertex_handle_t device : found) {
        if (!device || !plant.contains(device))
            continue;
        if (auto known = group_of.find(device); known != group_of.end()) {
            found_groups_[known->second].devices.push_back(plant.get_vertex_id(device));
            continue;
        }
        const std::size_t index = found_groups_.size();
        found_group_t& group = found_groups_.emplace_back();
        group.devices.push_back(plant.get_vertex_id(device));
        group_of[device] = index;
        std::vector<vertex_handle_t> pending{device};
        while (!pending.empty()) {
            const vertex_handle_t vertex = pending.back();
            pending.pop_back();
            group.vertices.push_back(plant.get_vertex_id(vertex));
            for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
                const vertex_handle_t far = plant.far_end(*it);
                if (made_by_search(far)) {
                    if (group_of.emplace(far, index).second)
                        pending.push_back(far);
                } else if (plant.edge_color(*it) == plant::attach_color_e && plant.data(far).type() == plant::pad_e) {
                    group.outside_links.emplace_back(plant.get_vertex_id(vertex), plant.get_vertex_id(far));
                }
            }
        }
    }
}

void discovery_dialog_t::remove_unplaced_found()
{
    plant::plant_t& plant = document_.plant_;
    auto present = [&plant](std::uint32_t id) -> vertex_handle_t {
        const vertex_handle_t vertex = plant.find_vertex(id);
        return vertex && plant.contains(vertex) ? vertex : nullptr;
    };
    std::vector<std::uint32_t> doomed;
    for (const found_group_t& group : found_groups_) {
        // A group the installer placed in the plant stays whole.
        const bool placed = std::any_of(group.devices.begin(), group.devices.end(), [&](std::uint32_t id) {
            const vertex_handle_t device = present(id);
            return device && doc::is_linked_to_root(plant, device, &plant.data(device));
        });
        if (placed)
            continue;
        const std::set<std::uint32_t> members(group.vertices.begin(), group.vertices.end());
        const std::set<std::pair<std::uint32_t, std::uint32_t>> links_then(group.outside_links.begin(),
                                                                           group.outside_links.end());
        // A part the installer hung on a pad outside the group stays, with what hangs below it.
        std::set<std::uint32_t> kept;
        std::vector<vertex_handle_t> pending;
        for (const std::uint32_t id : group.vertices) {
            const vertex_handle_t vertex = present(id);
            if (!vertex || plant.data(vertex).type() != plant::node_e)
                continue;
            for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
                const std::uint32_t pad = plant.get_vertex_id(plant.far_end(*it));
                if (plant.edge_color(*it) == plant::attach_color_e && !members.count(pad) &&
                    !links_then.count({id, pad}) && kept.insert(id).second)
                    pending.push_back(vertex);
            }
        }
        while (!pending.empty()) {
            const vertex_handle_t vertex = pending.back();
            pending.pop_back();
            // Below a node: its own pads; below a pad: what hangs on it.
            const std::int32_t down = plant.data(vertex).type() == plant::pad_e ? plant::attach_color_e : plant::own_pad_color_e;
            for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
                const vertex_handle_t far = plant.far_end(*it);
                const std::uint32_t id = plant.get_vertex_id(far);
                if (plant.edge_color(*it) == down && members.count(id) && kept.insert(id).second)
                    pending.push_back(far);
            }
        }
        for (const std::uint32_t id : group.vertices)
            if (!kept.count(id) && present(id))
                doomed.push_back(id);
    }
    if (doomed.empty())
        return;
    // One step apart from what reading the file changed, which stays open as it was. The
    // nodes go first (each with its own pads), then any pad left.
    doc::transaction_t transaction(document_, doc::transaction_t::apart_e);
    for (const plant::vertex_type_e kind : {plant::node_e, plant::pad_e})
        for (const std::uint32_t id : doomed)
            if (const vertex_handle_t vertex = present(id); vertex && plant.data(vertex).type() == kind)
                document_.delete_node(vertex, true);
    transaction.commit();
}

discovery_dialog_t* discovery_dialog_t::open_for(const doc::document_t& document)
{
    return discovery_open_dialog && &discovery_open_dialog->document_ == &document ? discovery_open_dialog : nullptr;
}

void discovery_dialog_t::close_for(const doc::document_t& document)
{
    if (discovery_dialog_t* dialog = open_for(document))
        dialog->end(0);
}

void discovery_dialog_t::on_search()
{
    const std::uint32_t next_id = document_.plant_.get_next_id();
    const std::size_t steps = document_.get_undo_list().size();
    const std::vector<vertex_handle_t> found = plant::search_devices(document_);
    if (found.empty() || document_.get_undo_list().size() != steps + 1)
        return;
    if (found_steps_.empty())
        next_id_before_search_ = next_id;
    found_steps_.push_back(document_.get_undo_list().back());
    note_found(found, next_id);
}

void discovery_dialog_t::on_import()
{
    plant::discovery_services().import_serial_numbers(document_);
}

void discovery_dialog_t::show_menu(tree_item_t* item)
{
    const vertex_handle_t vertex = find_item_value(item);
    std::vector<doc::menu_entry_t> entries = plant::discovery_menu(document_, vertex);
    if (entries.empty())
        return;
    tree_->select_item(item);
    std::unique_ptr<menu_item_t> popup(factory().make_menu(std::wstring()));
    if (!popup)
        return;
    doc::fill_menu(*popup, entries);
    popup->popup();
}

} // namespace gui
