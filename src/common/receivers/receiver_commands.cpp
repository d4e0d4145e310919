#include "receivers/receiver_commands.hpp"

#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/view.hpp"
#include "receivers/receiver_queries.hpp"

namespace plant {

namespace {

bool is_pad(const plant_t& plant, vertex_handle_t vertex)
{
    return vertex && dynamic_cast<const pad_t*>(&plant.data(vertex)) != nullptr;
}

void trace_link(const plant_t& plant, const char* what, const edge_handle_t& edge)
{
    const auto [u, v] = plant.get_edge_ends(edge);
    debug_line_t line;
    line.put_ascii(what);
    line.put_ascii(doc::describe_edge(plant, u, v, plant.graph()[edge]).c_str());
}

// The first attachment (any colour but the owner's) of the pad; false when there is none.
bool first_attachment(const plant_t& plant, vertex_handle_t pad, edge_handle_t& out)
{
    for (auto [it, end] = plant.incident_edges(pad); it != end; ++it)
        if (plant.edge_color(*it) != own_pad_color_e) {
            out = *it;
            return true;
        }
    return false;
}

} // namespace

void flag_ossel_block_of_link(doc::document_t& document, const edge_handle_t& edge)
{
    const plant_t& plant = document.plant_;
    if (!doc::document_offers_block_ossel(document) && !is_serverless(plant))
        return;
    const auto [u, v] = plant.get_edge_ends(edge);
    const vertex_handle_t pad = is_pad(plant, u) ? u : is_pad(plant, v) ? v : nullptr;
    const vertex_handle_t owner = pad ? plant.get_pad_owner(pad) : nullptr;
    if (!owner)
        return;
    if (const vertex_handle_t block = find_self_or_ancestor_of_types(plant, owner, {L"block_ossel"}))
        document.set_edited(block, &plant.data(block), true);
}

void on_call_link_removing(doc::document_t& document, const edge_handle_t& edge)
{
    trace_link(document.plant_, "Removing link ", edge);
    flag_ossel_block_of_link(document, edge);
}

void on_call_link_added(doc::document_t& document, const edge_handle_t& edge)
{
    flag_ossel_block_of_link(document, edge);
    trace_link(document.plant_, "Added link ", edge);
}

void remove_call_programming_links(doc::document_t& document)
{
    // The pads are listed before anything changes; each is then emptied one edge at a
    // time, so no edge handle outlives a removal.
    std::vector<std::pair<vertex_handle_t, vertex_handle_t>> pads; // (pad, owner)
    for (const callprog_pad_links_t& shared : collect_callprog_pad_links(document.plant_))
        pads.emplace_back(shared.pad, shared.owner);
    for (const auto& [pad, owner] : pads) {
        edge_handle_t edge;
        while (document.plant_.contains(pad) && first_attachment(document.plant_, pad, edge))
            document.remove_edge(edge);
        if (owner && document.plant_.contains(owner))
            document.flag_vertex(owner, true, false);
    }
}

} // namespace plant
