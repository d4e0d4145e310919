// The two most used plant queries on a generated plant of about 50 000 vertices:
// find_parent_node (every tree refresh climbs with it) and collect_child_nodes.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include "core/plant.hpp"

namespace {

using namespace plant;

struct generated_plant_t {
    plant_t plant;
    vertex_handle_t root = nullptr;
    std::vector<vertex_handle_t> blocks;
    std::vector<vertex_handle_t> plates;
    std::vector<vertex_handle_t> leaves;

    vertex_handle_t node(const wchar_t* name)
    {
        return plant.add_vertex(boost::make_shared<node_named_t>(name, nullptr));
    }
    vertex_handle_t pad(vertex_handle_t owner, category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = plant.add_vertex(boost::make_shared<pad_t>(category, degree));
        plant.add_edge(owner, p, 0, own_pad_color_e);
        return p;
    }

    // 250 blocks of 10 panels, each panel with three pads and 15 modules: 48 251 vertices.
    generated_plant_t()
    {
        root = node(L"root");
        vertex_handle_t root_pad = pad(root, plimplant_e, 1000);
        for (int b = 0; b < 250; ++b) {
            vertex_handle_t block = node(L"block");
            plant.add_edge(root_pad, block, 0, attach_color_e);
            blocks.push_back(block);
            vertex_handle_t plates_pad = pad(block, plimplates_e, 64);
            pad(block, plimaccessories_e, 64);
            for (int p = 0; p < 10; ++p) {
                vertex_handle_t plate = node(L"plate");
                plant.add_edge(plates_pad, plate, 0, attach_color_e);
                plates.push_back(plate);
                pad(plate, user_group_e, 64);  // not a tree category: scanned and skipped
                pad(plate, module_rfid_e, 64);
                vertex_handle_t buttons = pad(plate, module_buttons_e, 64);
                for (int m = 0; m < 15; ++m) {
                    vertex_handle_t module = node(L"module");
                    plant.add_edge(buttons, module, 0, attach_color_e);
                    leaves.push_back(module);
                }
            }
        }
    }
};

const generated_plant_t& generated()
{
    static const generated_plant_t instance;
    return instance;
}

void BM_find_parent_node(benchmark::State& state)
{
    const auto& g = generated();
    const category_mask_t& tree = tree_categories();
    for (auto _ : state) {
        for (vertex_handle_t leaf : g.leaves)
            benchmark::DoNotOptimize(find_parent_node(g.plant, leaf, tree));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.leaves.size()));
    state.counters["vertices"] = static_cast<double>(g.plant.num_vertices());
}
BENCHMARK(BM_find_parent_node);

// Climbing from every module to the root, as a tree refresh does.
void BM_find_parent_node_to_root(benchmark::State& state)
{
    const auto& g = generated();
    const category_mask_t& tree = tree_categories();
    for (auto _ : state) {
        for (vertex_handle_t leaf : g.leaves) {
            vertex_handle_t v = leaf;
            while (v)
                v = find_parent_node(g.plant, v, tree);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.leaves.size()));
}
BENCHMARK(BM_find_parent_node_to_root);

void BM_collect_child_nodes_of_panels(benchmark::State& state)
{
    const auto& g = generated();
    vertex_list_t children;
    for (auto _ : state) {
        for (vertex_handle_t plate : g.plates) {
            children.clear();
            collect_child_nodes(g.plant, plate, tree_categories(), children);
            benchmark::DoNotOptimize(children.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g.plates.size()));
}
BENCHMARK(BM_collect_child_nodes_of_panels);

// One node with 250 children (the duplicate check switches to a hash set).
void BM_collect_child_nodes_of_root(benchmark::State& state)
{
    const auto& g = generated();
    vertex_list_t children;
    for (auto _ : state) {
        children.clear();
        collect_child_nodes(g.plant, g.root, tree_categories(), children);
        benchmark::DoNotOptimize(children.data());
    }
}
BENCHMARK(BM_collect_child_nodes_of_root);

} // namespace
