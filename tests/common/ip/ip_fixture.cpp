#include "common/ip/ip_fixture.hpp"

#include "core/address_ranges.hpp"

namespace ip_test {

std::vector<std::pair<int, std::uint32_t>> own_pads(const plant::plant_t& plant, vertex_handle_t node)
{
    std::vector<std::pair<int, std::uint32_t>> pads;
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it)
        if (plant.edge_color(*it) == plant::own_pad_color_e && plant.far_end(*it) != node) {
            const plant::vertex_data_t& pad = plant.data(plant.far_end(*it));
            if (const auto* address = dynamic_cast<const plant::pad_address_t*>(&pad))
                pads.emplace_back(-1 - static_cast<int>(plant::addresses::get_address_category(address->start_)),
                                  address->bits_per_block_);
            else
                pads.emplace_back(pad.category(), pad.degree());
        }
    return pads;
}

vertex_handle_t hang(plant::plant_t& plant, vertex_handle_t parent, int category,
                     boost::shared_ptr<plant::vertex_data_t> node)
{
    vertex_handle_t pad = plant.find_pad(parent, static_cast<plant::category_t>(category));
    EXPECT_TRUE(pad) << "no pad " << category;
    vertex_handle_t vertex = plant.add_vertex(node);
    if (pad)
        plant.add_edge(pad, vertex, 0, plant::attach_color_e);
    return vertex;
}

} // namespace ip_test
