#pragma once
// What the tests of the receivers layer share: the layers installed up to the receivers, the
// nodes of a plant by class, and the golden plants (a Tarn plant with a receiver of every
// class, a porter with its switchboards, the Nuvel distributors and an oqf-wze; a Plim plant
// with receivers below its Tarn block).
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "devtypes/dragndrop.hpp"
#include "core/plant.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace receivers_test {

using plant::vertex_handle_t;

struct layers_t {
    layers_t()
    {
        program::install_program_up_to<"receivers">();
    }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
};

inline doc::device_type_info_t& type(const std::wstring& key) { return doc::registered_device_type(key); }

template <class Node>
Node& node_at(doc::document_t& document, vertex_handle_t vertex)
{
    return dynamic_cast<Node&>(document.plant_.data(vertex));
}

// The vertices whose data is exactly of class Node, in vertex order.
template <class Node>
std::vector<vertex_handle_t> vertices_of(const plant::plant_t& plant)
{
    std::vector<vertex_handle_t> found;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (typeid(plant.data(v)) == typeid(Node))
            found.push_back(v);
    });
    return found;
}

// The own pads of a node as (category, degree), in order.
std::vector<std::pair<int, std::uint32_t>> own_pads(const plant::plant_t& plant, vertex_handle_t node);

// One node of the registered type under the parent, as a drop builds it (its wizard's link
// steps, no dialog); null when refused. Joins the open transaction.
vertex_handle_t add_under(doc::document_t& document, const std::wstring& key, vertex_handle_t parent,
                          const std::wstring& name);

// The parts of a Tarn plant the tests build on: a Tarn block on the root, a users node below it
// and two units.
struct tarn_plant_t {
    std::unique_ptr<doc::document_t> document;
    vertex_handle_t root = nullptr;
    vertex_handle_t block = nullptr;
    vertex_handle_t users = nullptr;
    std::vector<vertex_handle_t> units;
};
// plim: a Plim plant (a Plim block on the root, the Tarn block below it).
tarn_plant_t make_tarn_plant(bool plim = false);

// The golden plants: a Tarn plant (plim false) or a Plim plant with receivers, as one
// transaction, counting as saved.
std::unique_ptr<doc::document_t> golden_plant(bool plim, const std::wstring& path);

} // namespace receivers_test
