#include "aspects/link_candidates.hpp"

#include "base/msg_box.hpp"
#include "core/document.hpp"
#include "core/view.hpp"

namespace plant {

namespace {

void trace_vertex(const plant_t& plant, vertex_handle_t vertex)
{
    debug_line_t line;
    line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
}

// How many entries of the list equal the vertex's type key.
std::size_t key_matches(const plant_t& plant, vertex_handle_t vertex, const std::vector<std::wstring>* keys)
{
    if (!keys || keys->empty())
        return 0;
    const std::wstring key = doc::vertex_type_key(&plant.data(vertex));
    std::size_t count = 0;
    for (const std::wstring& k : *keys)
        if (k == key)
            ++count;
    return count;
}

} // namespace

void collect_link_candidates(const plant_t& plant, const link_offer_t& offer, vertex_handle_t start,
                             vertex_handle_t special, const std::vector<std::wstring>* keys)
{
    if (!start)
        return;
    trace_vertex(plant, start);
    if (start != special)
        offer(plant, start);
    else
        for (std::size_t n = key_matches(plant, start, keys); n > 0; --n)
            offer(plant, start);

    for (vertex_handle_t child : get_child_nodes(plant, start, tree_categories())) {
        trace_vertex(plant, child);
        if (child != special)
            collect_link_candidates(plant, offer, child, special, nullptr);
        else
            for (std::size_t n = key_matches(plant, child, keys); n > 0; --n)
                collect_link_candidates(plant, offer, child, special, keys);
    }
}

} // namespace plant
