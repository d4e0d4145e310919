#include "ip/sip_lists.hpp"

#include "core/document.hpp"
#include "core/nodes.hpp"
#include "ip/ip_nodes.hpp"
#include "panels/sip_username.hpp"

namespace plant {

identified_node_collector_t::~identified_node_collector_t() = default;

void identified_node_collector_t::run(const plant_t& plant)
{
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (data.type() == pad_e || !doc::is_linked_to_root(plant, vertex, &data))
            return;
        if (const auto* physical = dynamic_cast<const node_physical_t*>(&data))
            if (physical->get_identifier().empty())
                return;
        if (test(data))
            list.push_back({data.get_name(), vertex});
    });
}

bool typed_node_collector_t::test(const vertex_data_t& data) const { return pred_.test(data); }

void link_choice_collector_t::run(const plant_t& plant)
{
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (pred_(plant, vertex, data) && doc::is_linked_to_root(plant, vertex, &data))
            list.push_back({data.get_name(), vertex});
    });
}

} // namespace plant

namespace net {

namespace {

bool has_custom_sip_name(const plant::vertex_data_t& data)
{
    return dynamic_cast<const plant::node_plate_t*>(&data) || dynamic_cast<const plant::node_ip_slave_t*>(&data) ||
           dynamic_cast<const plant::node_ip_master_t*>(&data) ||
           dynamic_cast<const plant::node_receiver_sip_t*>(&data) ||
           dynamic_cast<const plant::node_user_marlo_sip_t*>(&data);
}

} // namespace

void collect_custom_sip_names(const plant::plant_t& plant, std::vector<std::pair<std::uint32_t, std::wstring>>& out)
{
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        const plant::vertex_data_t& data = plant.data(vertex);
        if (!has_custom_sip_name(data) || !doc::is_linked_to_root(plant, vertex, &data))
            return;
        const auto& node = dynamic_cast<const plant::node_addressable_t&>(data);
        std::wstring name = node.format_address();
        if (name != make_sip_username(node))
            out.emplace_back(node.get_bus_address(plant, vertex), std::move(name));
    });
}

} // namespace net
