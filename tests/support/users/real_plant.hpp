#pragma once
// Plants as an installer builds them, for benchmarks: a GSM plant (its root, one GSM panel
// with its modules, sub-blocks of units, each unit with its telephone numbers and codes),
// every node made by its registered device type through the drop handler's build (create,
// the wizard's link steps, attach to the pad the drop picks), and the addresses handed out by
// the program's own allocation from the root. A plant made here is one the program opens.
//
// A drop refuses more than 1000 units on one bus line (the root's sub-line pad); the plants
// here go past that limit (never past a pad's own capacity), so that they reach the sizes
// the benchmarks need.
//
// The size counts devices: units and the telephones and codes below them. The same seed
// gives the same plant.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/document.hpp"
#include "core/plant.hpp"

namespace test {

struct real_plant_t {
    std::unique_ptr<doc::document_t> document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t panel = nullptr;
    std::vector<plant::vertex_handle_t> sub_blocks;
    std::vector<plant::vertex_handle_t> units;
    // The telephones and codes of the units.
    std::vector<plant::vertex_handle_t> entries;
};

// Registers the device types and hooks of the program's layers the plants use (once).
void install_real_plant_types();

// A new GSM plant of `devices` devices, built as one undo step that ends with the address
// allocation (unless `allocate` is false: then every device still waits for its address);
// it counts as saved.
real_plant_t make_real_plant(std::size_t devices, unsigned seed = 1, bool allocate = true);

// Adds one node of the registered type `key` under `parent` as a drop does (without asking
// anything, and past the bus line's limit): returns the new vertex, or null when the
// document does not offer the type or the parent has no free pad for it. Joins the open
// transaction. The node is named `name`.
plant::vertex_handle_t build_real_node(doc::document_t& document, const std::wstring& key,
                                       plant::vertex_handle_t parent, const std::wstring& name);

} // namespace test
