#pragma once
// Bringing an index kept beside the plant up to date from its plant watch.
#include <cstdint>
#include <memory>
#include <string>

#include "core/document.hpp"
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

namespace doc {

// The index of type Index the document keeps under `key`, caught up from its plant watch; made
// from the whole plant (its watch added to the plant) when there is none yet or its watch lost
// track. Index has `watch` (std::shared_ptr<plant::plant_watch_t>), forget(vertex id) and
// enter(plant, vertex). The document keeps it until the end of its running change.
template <class Index>
std::shared_ptr<Index> kept_plant_index(document_t& document, const std::wstring& key)
{
    plant::plant_t& plant = document.plant_;
    std::shared_ptr<Index> index;
    const auto enter = [&](plant::vertex_handle_t vertex) { index->enter(plant, vertex); };
    if (document.find_cache_data(key, index) && index && !index->watch->lost) {
        const auto forget = [&](std::uint32_t id) { index->forget(id); };
        plant::catch_up(plant, *index->watch, forget, enter);
        return index;
    }
    index = std::make_shared<Index>();
    plant.add_watch(index->watch);
    plant::for_each_vertex(plant, enter);
    document.store_cache_data(key, index, true);
    return index;
}

} // namespace doc
