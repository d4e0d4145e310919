#pragma once
// Building small plants for the core tests.
#include <boost/make_shared.hpp>

#include "core/plant.hpp"

namespace test {

struct plant_builder_t {
    plant::plant_t plant;

    plant::vertex_handle_t node(const std::wstring& name, doc::device_type_info_t* type = nullptr)
    {
        return plant.add_vertex(boost::make_shared<plant::node_named_t>(name, type));
    }
    plant::vertex_handle_t device(const std::wstring& name, const std::wstring& identifier,
                                  doc::device_type_info_t* type = nullptr)
    {
        return plant.add_vertex(boost::make_shared<plant::node_physical_t>(name, type, identifier));
    }
    // A pad owned by `owner` (colour-2 edge from the owner).
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        plant::vertex_handle_t p = plant.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    // Hangs `child` on `pad` (colour 0 unless told).
    void attach(plant::vertex_handle_t child, plant::vertex_handle_t pad, std::int32_t color = plant::attach_color_e)
    {
        plant.add_edge(pad, child, 0, color);
    }
};

} // namespace test
