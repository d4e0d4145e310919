#pragma once
// The walk that lists the nodes a pad of a panel or module may be linked to.
#include <functional>
#include <string>
#include <vector>

#include "core/plant.hpp"

namespace plant {

// Receives one offered vertex (the same vertex may be offered more than once).
using link_offer_t = std::function<void(const plant_t& plant, vertex_handle_t vertex)>;

// Offers `start` and every node below it in the containment tree, depth first, a node
// before its children, except `special` and its sub-tree. The special vertex is let in only
// at the start or as a direct child of it, and only through `keys`: once for every entry
// that equals its device-type key (an empty or absent list lets it in never). A special
// start that is not let in is not offered, but its children are walked; levels below the
// start's children are walked without the list. Each vertex reached, and each child seen,
// writes its description to the debug trace. A null start offers nothing.
void collect_link_candidates(const plant_t& plant, const link_offer_t& offer, vertex_handle_t start,
                             vertex_handle_t special, const std::vector<std::wstring>* keys);

} // namespace plant
