#include "views/link_update_strategy.hpp"

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"

namespace doc {

namespace {

plant::vertex_data_t* data_of(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex && plant.contains(vertex) ? &plant.data(vertex) : nullptr;
}

bool is_tarn_device(const plant::vertex_data_t* data)
{
    const device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
    return type && type->get_system_kind().test(kind_tarn_e);
}

bool is_tarn_block(const plant::vertex_data_t* data)
{
    const auto* node = dynamic_cast<const plant::node_named_t*>(data);
    return node && node->get_type_name() == L"block_tarn";
}

} // namespace

void physical_parent_update_strategy_t::plate_only_update_t::on_change(document_t& document, vertex_handle_t,
                                                                      vertex_handle_t pad)
{
    const plant::plant_t& plant = document.plant_;
    const vertex_handle_t owner = pad && plant.contains(pad) ? plant.get_pad_owner(pad) : nullptr;
    if (!owner)
        return;
    plant::vertex_data_t* data = data_of(plant, owner);
    if (is_system_device_node(data))
        update_strategy_t::mark_vertex(document, owner, data);
    update_server_nodes(document);
}

void physical_parent_update_strategy_t::plate_only_update_t::mark_vertex(document_t&, vertex_handle_t,
                                                                        plant::vertex_data_t*)
{
}

void physical_parent_update_strategy_t::on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad)
{
    const plant::plant_t& plant = document.plant_;
    const vertex_handle_t owner = pad && plant.contains(pad) ? plant.get_pad_owner(pad) : nullptr;
    const bool owner_is_tarn = is_tarn_device(data_of(plant, owner));
    vertex_handle_t x = category_ == plant::badge_reader_e
                            ? (owner ? plant::find_parent_node(plant, owner, plant::tree_categories()) : nullptr)
                            : vertex;
    // The step bound only guards against a malformed (cyclic) tree.
    for (std::size_t steps = 0; x && plant.contains(x) && steps <= plant.num_vertices(); ++steps) {
        plant::vertex_data_t* data = data_of(plant, x);
        if (is_system_device_node(data))
            update_strategy_t::mark_vertex(document, x, data);
        if (is_tarn_block(data) && (category_ == plant::badge_reader_e || owner_is_tarn))
            return;
        x = plant::find_parent_node(plant, x, plant::tree_categories());
    }
}

update_strategy_t* physical_parent_update_strategy_t::for_category(plant::category_t category)
{
    static plate_only_update_t plate_only;
    static physical_parent_update_strategy_t selfact(plant::selfact_e);
    static physical_parent_update_strategy_t access(plant::badge_reader_e);
    switch (category) {
    case plant::user_group_e:
    case plant::user_visible_e:
        return &plate_only;
    case plant::selfact_e:
        return &selfact;
    case plant::badge_reader_e:
        return &access;
    default:
        return nullptr;
    }
}

} // namespace doc
