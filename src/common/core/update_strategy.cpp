#include "core/update_strategy.hpp"

#include <algorithm>

#include "core/device_type.hpp"
#include "core/document.hpp"

namespace doc {

namespace {

vertex_handle_t tree_parent(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return plant::find_parent_node(plant, vertex, plant::tree_categories());
}

plant::vertex_data_t* data_of(const document_t& document, vertex_handle_t vertex)
{
    return vertex ? document.plant_.get_vertex_data(vertex).get() : nullptr;
}

} // namespace

// ---- building blocks ---------------------------------------------------------------------

void mark_one(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data)
{
    if (document.get_update_handler().intercept_edit(document.plant_, vertex, data) != nullptr)
        return;
    document.set_edited(vertex, data, true);
}

void walk_system_devices(document_t& document, vertex_handle_t vertex, bool start_at_parent, int max_nodes)
{
    update_server_nodes(document);
    const plant::plant_t& plant = document.plant_;
    vertex_handle_t x = start_at_parent ? tree_parent(plant, vertex) : vertex;
    // The step bound only guards against a malformed (cyclic) tree.
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps) {
        plant::vertex_data_t* data = data_of(document, x);
        if (is_system_device_node(data)) {
            mark_one(document, x, data);
            if (--max_nodes <= 0)
                break;
        }
        x = tree_parent(plant, x);
    }
}

// ---- update_strategy_t -------------------------------------------------------------------

update_strategy_t::~update_strategy_t() = default;

void update_strategy_t::on_change(document_t&, vertex_handle_t, vertex_handle_t) {}

void update_strategy_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data)
{
    mark_one(document, vertex, data);
}

update_strategy_t& update_strategy_t::instance()
{
    static update_strategy_t plain;
    return plain;
}

namespace details {

// ---- edge owner, owner, plates --------------------------------------------------------------

void update_strategy_edge_owner_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    walk_system_devices(document, vertex, start_at_parent_, max_nodes_);
}

update_strategy_edge_owner_t& update_strategy_edge_owner_t::instance()
{
    static update_strategy_edge_owner_t strategy(false, 0);
    return strategy;
}

update_strategy_edge_owner_t& update_strategy_edge_owner_t::instance_b()
{
    static update_strategy_edge_owner_t strategy(false, 0);
    return strategy;
}

void update_strategy_owner_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    walk_system_devices(document, vertex, true, 0);
}

void update_strategy_owner_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t*)
{
    walk_system_devices(document, vertex, true, 0);
    if (!document_offers_block_ossel(document))
        return;
    const plant::plant_t& plant = document.plant_;
    vertex_handle_t x = vertex;
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps) {
        plant::vertex_data_t* data = data_of(document, x);
        if (is_block_ossel_key(vertex_type_key(data))) {
            mark_one(document, x, data);
            return;
        }
        x = tree_parent(plant, x);
    }
}

update_strategy_owner_t& update_strategy_owner_t::instance()
{
    static update_strategy_owner_t strategy;
    return strategy;
}

void update_strategy_plates_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data)
{
    mark_one(document, vertex, data);
    vertex_handle_t parent = tree_parent(document.plant_, vertex);
    if (plant::vertex_data_t* parent_data = data_of(document, parent)) {
        mark_one(document, parent, parent_data);
        update_server_nodes(document);
    }
}

update_strategy_plates_t& update_strategy_plates_t::instance()
{
    static update_strategy_plates_t strategy(false, 128);
    return strategy;
}

update_strategy_plates_t& update_strategy_plates_t::instance_two_levels()
{
    static update_strategy_plates_t strategy(false, 2);
    return strategy;
}

// ---- edge vertex ------------------------------------------------------------------------------

void update_strategy_edge_vertex_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    walk_system_devices(document, vertex, false, 0);
}

update_strategy_edge_vertex_t& update_strategy_edge_vertex_t::instance()
{
    static update_strategy_edge_vertex_t strategy;
    return strategy;
}

// ---- pad owner(s) -------------------------------------------------------------------------------

void update_strategy_pad_owner_t::on_change(document_t& document, vertex_handle_t, vertex_handle_t pad)
{
    if (!pad)
        return;
    if (vertex_handle_t owner = document.plant_.get_pad_owner(pad))
        walk_system_devices(document, owner, false, walk_depth(document));
}

void update_strategy_pad_owner_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data)
{
    if (data && data->type() == plant::pad_e)
        vertex = document.plant_.get_pad_owner(vertex);
    walk_system_devices(document, vertex, false, 0);
}

int update_strategy_pad_owner_t::walk_depth(document_t&) const { return 0; }

update_strategy_pad_owner_t& update_strategy_pad_owner_t::instance()
{
    static update_strategy_pad_owner_t strategy;
    return strategy;
}

void update_strategy_pad_owners_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad)
{
    const int depth = walk_depth(document);
    walk_system_devices(document, vertex, false, depth);
    if (!pad)
        return;
    if (vertex_handle_t owner = document.plant_.get_pad_owner(pad))
        walk_system_devices(document, owner, false, depth);
}

int update_strategy_pad_owners_t::walk_depth(document_t& document) const
{
    return document_offers_block_ossel(document) ? 3 : 0;
}

update_strategy_pad_owners_t& update_strategy_pad_owners_t::instance()
{
    static update_strategy_pad_owners_t strategy;
    return strategy;
}

// ---- receiver, call servers only ----------------------------------------------------------------

void update_strategy_receiver_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    mark_vertex(document, vertex, data_of(document, vertex));
}

void update_strategy_receiver_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data)
{
    update_server_nodes(document);
    mark_one(document, vertex, data);
}

update_strategy_receiver_t& update_strategy_receiver_t::instance()
{
    static update_strategy_receiver_t strategy;
    return strategy;
}

void update_strategy_srv_only_t::on_change(document_t& document, vertex_handle_t, vertex_handle_t)
{
    update_server_nodes(document);
}

void update_strategy_srv_only_t::mark_vertex(document_t& document, vertex_handle_t, plant::vertex_data_t*)
{
    update_server_nodes(document);
}

update_strategy_srv_only_t& update_strategy_srv_only_t::instance()
{
    static update_strategy_srv_only_t strategy;
    return strategy;
}

// ---- users --------------------------------------------------------------------------------------

void mark_user_group_owners(document_t& document, vertex_handle_t vertex, std::vector<vertex_handle_t>& handled)
{
    const plant::plant_t& plant = document.plant_;
    std::vector<std::pair<vertex_handle_t, std::int32_t>> pads;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        vertex_handle_t far = plant.far_end(*it);
        const plant::vertex_data_t& data = plant.data(far);
        if (data.type() == plant::pad_e && data.category() == plant::user_group_e)
            pads.emplace_back(far, plant.edge_color(*it));
    }
    for (auto [pad, color] : pads) {
        if (std::find(handled.begin(), handled.end(), pad) != handled.end())
            continue;
        if (color == plant::side_link_color_e) {
            handled.push_back(pad);
        } else if (vertex_handle_t owner = plant.get_pad_owner(pad)) {
            mark_one(document, owner, data_of(document, owner));
        }
    }
}

void update_strategy_user_marlo_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    std::vector<vertex_handle_t> handled;
    const plant::plant_t& plant = document.plant_;
    vertex_handle_t x = tree_parent(plant, vertex);
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps) {
        mark_user_group_owners(document, x, handled);
        x = tree_parent(plant, x);
    }
}

void update_strategy_user_marlo_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t*)
{
    update_server_nodes(document);
    update_switchboards_of_user(document, vertex);
    on_change(document, vertex, nullptr);
}

update_strategy_user_marlo_t& update_strategy_user_marlo_t::instance()
{
    static update_strategy_user_marlo_t strategy;
    return strategy;
}

void mark_blocks_of_badge_readers(document_t& document, vertex_handle_t vertex)
{
    update_server_nodes(document);
    const plant::plant_t& plant = document.plant_;
    std::vector<vertex_handle_t> handled;
    auto is_block = [&](vertex_handle_t x) {
        plant::vertex_data_t* data = data_of(document, x);
        device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
        if (!type)
            return false;
        const system_kind_t kind = type->get_system_kind();
        return kind.test(kind_code_carrier_e) && !kind.test(kind_independent_e);
    };
    vertex_handle_t x = vertex;
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps) {
        std::vector<vertex_handle_t> owners;
        for (auto [it, end] = plant.incident_edges(x); it != end; ++it) {
            if (plant.edge_color(*it) == plant::own_pad_color_e)
                continue;
            vertex_handle_t far = plant.far_end(*it);
            const plant::vertex_data_t& data = plant.data(far);
            if (data.type() != plant::pad_e || data.category() != plant::badge_reader_e)
                continue;
            if (vertex_handle_t owner = plant.get_pad_owner(far))
                owners.push_back(owner);
        }
        for (vertex_handle_t owner : owners) {
            if (std::find(handled.begin(), handled.end(), owner) != handled.end())
                continue;
            handled.push_back(owner);
            vertex_handle_t block = owner;
            for (std::size_t up = 0; block && up <= plant.num_vertices(); ++up) {
                if (is_block(block))
                    break;
                block = tree_parent(plant, block);
            }
            if (block && is_block(block))
                mark_one(document, block, data_of(document, block));
        }
        x = tree_parent(plant, x);
    }
}

void update_strategy_badge_user_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    mark_blocks_of_badge_readers(document, vertex);
}

void update_strategy_badge_user_t::mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t*)
{
    mark_blocks_of_badge_readers(document, vertex);
}

update_strategy_badge_user_t& update_strategy_badge_user_t::instance()
{
    static update_strategy_badge_user_t strategy;
    return strategy;
}

void update_strategy_pilka_multi_user_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t)
{
    mark_blocks_of_badge_readers(document, vertex);
}

void update_strategy_pilka_multi_user_t::mark_vertex(document_t& document, vertex_handle_t vertex,
                                                     plant::vertex_data_t*)
{
    mark_blocks_of_badge_readers(document, vertex);
}

update_strategy_pilka_multi_user_t& update_strategy_pilka_multi_user_t::instance()
{
    static update_strategy_pilka_multi_user_t strategy;
    return strategy;
}

} // namespace details

} // namespace doc
