#include "views/unit_model.hpp"

#include <algorithm>

#include "core/nodes.hpp"

namespace gui {

using plant::category_t;

vertex_handle_t containment_parent(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? plant::find_parent_node(plant, vertex, plant::tree_categories()) : nullptr;
}

// ---- data_tree_walker_t ----------------------------------------------------------------------

data_tree_walker_t::~data_tree_walker_t() = default;

std::wstring data_tree_walker_t::item_text(const boost::shared_ptr<plant::vertex_data_t>& data) const
{
    return data ? data->get_name() : std::wstring();
}

unit_pair_t data_tree_walker_t::parent_of(const plant::plant_t&, vertex_handle_t vertex, category_t category) const
{
    return {vertex, category};
}

void data_tree_walker_t::parents_of(const plant::plant_t&, vertex_handle_t, unit_pair_list_t&) const {}

void data_tree_walker_t::children_of(const plant::plant_t&, vertex_handle_t, category_t, unit_pair_list_t&) const {}

// ---- data_walker_fullstruct_t ----------------------------------------------------------------

data_walker_fullstruct_t::data_walker_fullstruct_t(const plant::plant_t& plant,
                                                   const plant::category_mask_t& link_categories)
    : plant_root_(plant::find_root_node(plant)), link_categories_(link_categories)
{
}

data_walker_fullstruct_t::~data_walker_fullstruct_t() = default;

plant::category_mask_t data_walker_fullstruct_t::containment_mask(category_t category)
{
    plant::category_mask_t mask = plant::tree_categories();
    // Plates, modules and cameras of plates are never reached through a link.
    for (category_t c : {plant::plimplates_e, plant::plimplate_e, plant::tarnplates_e, plant::tarnplate_e,
                         plant::module_buttons_e, plant::module_rfid_e, plant::plimaccessories_e, plant::plimevent_e,
                         plant::plimplate_camera_e, plant::plimcamera_in_e, plant::module_gorra_e, plant::video_in_e,
                         plant::module_glm4_e, plant::module_glm8_e, plant::module_combo_e})
        mask.clear(c);
    switch (category) {
    case plant::user_group_e:
        mask.clear(plant::badge_group_e).clear(plant::cvgroup_e);
        break;
    case plant::selfact_e:
        for (category_t c : {plant::tarnusers_e, plant::badge_group_e, plant::cvgroup_e, plant::porters_tarn_e,
                             plant::user_ip_e, plant::receiver_ip_e, plant::user_kestro_e})
            mask.clear(c);
        break;
    case plant::badge_reader_e:
        mask.clear(plant::tarnreceiver_e).clear(plant::porter_tarn_e).clear(plant::receiver_ip_e);
        break;
    case plant::user_visible_e:
        mask.clear(plant::tarnreceiver_e).clear(plant::cvgroup_e).clear(plant::receiver_ip_e);
        mask.set(plant::plimplate_e);
        break;
    default:
        break;
    }
    return mask;
}

void data_walker_fullstruct_t::sort_records()
{
    std::stable_sort(records_.begin(), records_.end(),
                     [](const link_record_t& a, const link_record_t& b) { return a.category < b.category; });
}

void data_walker_fullstruct_t::set_root(const plant::plant_t& plant, vertex_handle_t vertex)
{
    root_ = {vertex, plant::none_e};
    plant_root_ = plant::find_root_node(plant);
    records_.clear();
    if (vertex && plant.contains(vertex)) {
        for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
            if (plant.edge_color(*it) != plant::own_pad_color_e)
                continue;
            vertex_handle_t pad = plant.far_end(*it);
            const plant::vertex_data_t& data = plant.data(pad);
            if (data.type() != plant::pad_e)
                continue;
            category_t c = data.category();
            if (!link_categories_.test(static_cast<unsigned>(c)))
                continue;
            records_.push_back(link_record_t{c, {pad, c}, containment_mask(c), {}});
        }
    }
    sort_records();
    rebuild_link_lists(plant);
    selfact_walker_.reset();
    selfact_category_ = plant::none_e;
}

void data_walker_fullstruct_t::set_selfact_walker(const plant::plant_t& plant,
                                                  std::unique_ptr<plant::tree_walker_t> walker, category_t category)
{
    if (walker) {
        vertex_handle_t first = nullptr;
        for (auto [it, end] = boost::vertices(plant.graph()); it != end && !first; ++it)
            if (plant.data(*it).category() == category)
                first = *it;
        records_.push_back(link_record_t{category, {first, category}, plant::category_mask_t(), {}});
        sort_records();
    }
    selfact_walker_ = std::move(walker);
    selfact_category_ = category;
}

void data_walker_fullstruct_t::rebuild_link_lists(const plant::plant_t& plant)
{
    for (link_record_t& record : records_) {
        vertex_handle_t pad = record.item.first;
        if (!pad)
            continue;
        record.links.clear();
        if (!plant.contains(pad))
            continue;
        for (auto [it, end] = plant.incident_edges(pad); it != end; ++it) {
            std::int32_t color = plant.edge_color(*it);
            if (color != plant::own_pad_color_e)
                record.links.emplace_back(plant.far_end(*it), color);
        }
    }
}

unit_pair_t data_walker_fullstruct_t::record_item(category_t category) const
{
    const link_record_t* record = find_record(nullptr, category);
    return record ? record->item : unit_pair_t{nullptr, plant::none_e};
}

const link_record_t* data_walker_fullstruct_t::find_record(vertex_handle_t, category_t category) const
{
    for (const link_record_t& record : records_)
        if (record.category == category)
            return &record;
    return nullptr;
}

int data_walker_fullstruct_t::link_state(const plant::plant_t& plant, const link_record_t& record,
                                         vertex_handle_t vertex, category_t category, bool inherit) const
{
    // A damaged plant may hold a cycle of parents: never climb further than there are vertices.
    std::size_t steps = plant.num_vertices() + 1;
    for (vertex_handle_t at = vertex; steps; --steps) {
        for (const auto& [linked, color] : record.links)
            if (linked == at)
                return color == plant::attach_color_e ? linked_e : unlinked_e;
        if (!inherit)
            return no_entry_e;
        at = containment_parent(plant, at);
        if (!at)
            return unlinked_e;
    }
    (void)category;
    return unlinked_e;
}

std::size_t data_walker_fullstruct_t::find_in_chain(const plant::plant_t& plant, vertex_handle_t vertex,
                                                    const plant::vertex_list_t& list) const
{
    std::size_t steps = plant.num_vertices() + 1;
    for (vertex_handle_t at = vertex; at && steps; --steps) {
        auto pos = std::find(list.begin(), list.end(), at);
        if (pos != list.end())
            return static_cast<std::size_t>(pos - list.begin());
        at = containment_parent(plant, at);
    }
    return list.size();
}

void data_walker_fullstruct_t::collect_linked(const plant::plant_t& plant, const link_record_t& record,
                                              vertex_handle_t vertex, category_t category,
                                              unit_pair_list_t& out) const
{
    plant::vertex_list_t children;
    if (vertex && plant.contains(vertex))
        plant::collect_child_nodes(plant, vertex, record.containment, children);
    if (children.empty())
        return;
    const int own = link_state(plant, record, vertex, category, true);
    std::vector<int> states(children.size(), own);
    for (std::size_t i = 0; i < children.size(); ++i) {
        int state = link_state(plant, record, children[i], category, false);
        if (state != no_entry_e)
            states[i] = state;
    }
    // The way down to a linked node stays visible.
    for (const auto& [linked, color] : record.links) {
        if (color != plant::attach_color_e)
            continue;
        std::size_t at = find_in_chain(plant, linked, children);
        if (at < children.size())
            states[at] = linked_e;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (states[i] != linked_e)
            continue;
        // A plate shows only in the index of another plate.
        if (dynamic_cast<const plant::node_plate_t*>(&plant.data(children[i])) &&
            record.category != plant::user_visible_e)
            continue;
        out.emplace_back(children[i], category);
    }
}

std::wstring data_walker_fullstruct_t::item_text(const boost::shared_ptr<plant::vertex_data_t>& data) const
{
    return data_tree_walker_t::item_text(data);
}

void data_walker_fullstruct_t::children_of(const plant::plant_t& plant, vertex_handle_t vertex, category_t category,
                                           unit_pair_list_t& out) const
{
    if (unit_pair_t{vertex, category} == root_) {
        for (const link_record_t& record : records_)
            out.push_back(record.item);
        return;
    }
    const link_record_t* record = find_record(vertex, category);
    if (!record)
        return;
    if (category != plant::none_e && category == selfact_category_) {
        if (selfact_walker_) {
            vertex_handle_t from = vertex == record->item.first ? root_.first : vertex;
            plant::vertex_list_t members;
            selfact_walker_->children_of(plant, from, members);
            for (vertex_handle_t member : members)
                out.emplace_back(member, category);
        }
    } else if (vertex == record->item.first) {
        vertex = plant_root_;
    }
    collect_linked(plant, *record, vertex, category, out);
}

unit_pair_t data_walker_fullstruct_t::parent_of(const plant::plant_t& plant, vertex_handle_t vertex,
                                                category_t category) const
{
    const unit_pair_t none{nullptr, plant::none_e};
    const unit_pair_t pair{vertex, category};
    if (pair == root_)
        return none;
    for (const link_record_t& record : records_)
        if (record.item == pair)
            return root_;
    const link_record_t* record = find_record(vertex, category);
    if (!record)
        return none;
    if (category == selfact_category_)
        return record->item;
    vertex_handle_t parent = containment_parent(plant, vertex);
    if (!parent)
        return none;
    if (parent == plant_root_)
        return record->item;
    if (link_state(plant, *record, vertex, category, true) != linked_e)
        return none;
    return {parent, category};
}

void data_walker_fullstruct_t::parents_of(const plant::plant_t& plant, vertex_handle_t vertex,
                                          unit_pair_list_t& out) const
{
    for (const link_record_t& record : records_) {
        unit_pair_t parent = parent_of(plant, vertex, record.category);
        if (parent.first)
            out.push_back(parent);
    }
}

bool data_walker_fullstruct_t::is_unlinked(const plant::plant_t& plant, vertex_handle_t vertex,
                                           category_t category) const
{
    if (category == plant::none_e || category == selfact_category_)
        return false;
    for (const link_record_t& record : records_)
        if (record.item == unit_pair_t{vertex, category})
            return false;
    const link_record_t* record = find_record(vertex, category);
    return record && link_state(plant, *record, vertex, category, true) != linked_e;
}

} // namespace gui
