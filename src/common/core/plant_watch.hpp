#pragma once
// Bringing an index kept beside the plant up to date from its plant watch.
#include <cstdint>

#include "core/plant.hpp"

namespace plant {

// Hands every vertex id the watch heard since the last catch-up to `forget`, then, while the
// vertex is still in the plant, the vertex to `enter`; the watch starts over.
template <class Forget, class Enter>
void catch_up(const plant_t& plant, plant_watch_t& watch, Forget&& forget, Enter&& enter)
{
    for (const std::uint32_t id : watch.changed) {
        forget(id);
        if (const vertex_handle_t vertex = plant.find_vertex(id))
            enter(vertex);
    }
    watch.changed.clear();
}

} // namespace plant
