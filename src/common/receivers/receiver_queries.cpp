#include "receivers/receiver_queries.hpp"

#include <algorithm>
#include <memory>

#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_types.hpp"

namespace plant {

// ---- block scope -----------------------------------------------------------------------------

block_scope_t::block_scope_t(const doc::document_t& document, vertex_handle_t receiver, bool allow_plim)
    : flag(allow_plim || !doc::document_offers_block_ossel(document))
{
    block = enclosing_block(document.plant_, receiver);
    key = get_type_key(document.plant_, block);
}

vertex_handle_t block_scope_t::enclosing_block(const plant_t& plant, vertex_handle_t vertex) const
{
    for (vertex_handle_t v = vertex; v; v = find_parent_node(plant, v, tree_categories())) {
        const std::wstring k = get_type_key(plant, v);
        if (key.empty() ? (k == L"block_tarn" || (flag && k == L"block_plim")) : k == key)
            return v;
    }
    return nullptr;
}

bool block_scope_t::accepts_user(const plant_t& plant, vertex_handle_t vertex) const
{
    const std::wstring k = get_type_key(plant, vertex);
    if (k != doc::typeinfo::user_marlo && k != doc::typeinfo::porter_tarn)
        return false;
    return enclosing_block(plant, vertex) == block;
}

// ---- Halvex Fenn masters ---------------------------------------------------------------------

namespace {

const node_receiver_halvex_fenn_t* as_master(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* halvex = dynamic_cast<const node_receiver_halvex_fenn_t*>(&plant.data(vertex));
    return halvex && halvex->is_master() ? halvex : nullptr;
}

vertex_handle_t first_master_below(const plant_t& plant, vertex_handle_t node)
{
    for (vertex_handle_t child : get_child_nodes(plant, node, tree_categories())) {
        if (as_master(plant, child))
            return child;
        if (vertex_handle_t found = first_master_below(plant, child))
            return found;
    }
    return nullptr;
}

} // namespace

vertex_handle_t find_linked_master_halvex(const plant_t& plant)
{
    vertex_handle_t found = nullptr;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (const auto* master = as_master(plant, v); master && doc::is_linked_to_root(plant, v, master))
            found = v;
    });
    return found;
}

namespace {

// The answer of has_linked_master_halvex with the plant's changes since it was made: a master
// becomes linked only through a change of a vertex that is linked afterwards (the master
// itself, or a vertex on its way to the root: its data, or an edge of it), so a "none" stays
// true while every changed vertex is unlinked; a "found" stays true while that master is
// still a linked master.
struct halvex_master_answer_t {
    std::shared_ptr<plant_watch_t> watch = std::make_shared<plant_watch_t>();
    std::uint32_t master = 0;  // the linked master found; 0: none
};

const wchar_t halvex_master_key[] = L"halvex-linked-master";

bool is_linked_master(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* master = vertex ? as_master(plant, vertex) : nullptr;
    return master && doc::is_linked_to_root(plant, vertex, master);
}

// Whether the answer holds after the changes its watch saw.
bool answer_holds(const plant_t& plant, const halvex_master_answer_t& answer)
{
    if (answer.watch->lost)
        return false;
    if (answer.master != 0)
        return is_linked_master(plant, plant.find_vertex(answer.master));
    for (const std::uint32_t id : answer.watch->changed) {
        vertex_handle_t vertex = plant.find_vertex(id);
        // A pad counts as its owner.
        if (vertex && plant.data(vertex).type() != node_e)
            vertex = plant.get_pad_owner(vertex);
        if (vertex && doc::is_linked_to_root(plant, vertex, nullptr))
            return false;
    }
    return true;
}

} // namespace

bool has_linked_master_halvex(doc::document_t& document)
{
    const plant_t& plant = document.plant_;
    std::shared_ptr<halvex_master_answer_t> answer;
    if (document.find_cache_data(halvex_master_key, answer) && answer && answer_holds(plant, *answer)) {
        answer->watch->changed.clear();
        return answer->master != 0;
    }
    answer = std::make_shared<halvex_master_answer_t>();
    answer->watch->edges = true;
    document.plant_.add_watch(answer->watch);
    if (const vertex_handle_t found = find_linked_master_halvex(plant))
        answer->master = plant.get_vertex_id(found);
    document.store_cache_data(halvex_master_key, answer, true);
    return answer->master != 0;
}

vertex_handle_t find_apartment_halvex_master(const plant_t& plant, vertex_handle_t vertex)
{
    const vertex_handle_t apartment = find_ancestor_by_type(plant, vertex, {doc::typeinfo::user_marlo});
    return apartment ? first_master_below(plant, apartment) : nullptr;
}

// ---- device types present -----------------------------------------------------------------------

bool has_linked_node_of_type(const plant_t& plant, const std::wstring& key)
{
    bool found = false;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        if (found)
            return;
        const vertex_data_t& data = plant.data(v);
        const doc::device_type_info_t* type = data.get_device_type_info();
        if (type && type->get_type_key() == key && doc::is_linked_to_root(plant, v, &data))
            found = true;
    });
    return found;
}

bool is_serverless(const plant_t& plant) { return !has_linked_node_of_type(plant, L"server_sip"); }

// ---- shared call-programming pads ---------------------------------------------------------------

std::vector<callprog_pad_links_t> collect_callprog_pad_links(const plant_t& plant)
{
    std::vector<callprog_pad_links_t> result;
    for_each_vertex(plant, [&](vertex_handle_t v) {
        const vertex_data_t& data = plant.data(v);
        if (data.type() != pad_e || data.category() != callprog_e)
            return;
        callprog_pad_links_t entry;
        entry.pad = v;
        for (auto [it, end] = plant.incident_edges(v); it != end; ++it) {
            if (plant.edge_color(*it) == own_pad_color_e)
                entry.owner = plant.far_end(*it);
            else
                entry.links.push_back(*it);
        }
        if (!entry.links.empty())
            result.push_back(std::move(entry));
    });
    return result;
}

bool offers_plim_blocks(const doc::document_t& document)
{
    return doc::is_device_type_allowed(document, L"block_plim");
}

// ---- call records --------------------------------------------------------------------------------

std::uint16_t call_forward_code(std::uint32_t address)
{
    const std::uint32_t high = (254u - ((address >> 8) & 0xFFu)) & 0xFFu;
    return static_cast<std::uint16_t>((high << 8) | (address & 0xFFu));
}

bool call_record_equal(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b)
{
    if (a.size() < 5 || b.size() < 5)
        return a == b;
    const bool pair = (a[1] == b[1] && a[2] == b[2]) || (a[1] == b[2] && a[2] == b[1]);
    return a[0] == b[0] && a[3] == b[3] && a[4] == b[4] && pair;
}

// ---- undoable value updates ----------------------------------------------------------------------

namespace {

template <class Node>
void run_value_update(doc::document_t& document, vertex_handle_t vertex, std::uint32_t value,
                      std::uint32_t (Node::*setter)(std::uint32_t))
{
    using command_t = doc::command_value_update_t<Node, std::uint32_t>;
    document.run_command(std::make_shared<command_t>(
        vertex, [setter](Node& node, std::uint32_t v) { return (node.*setter)(v); }, value));
}

} // namespace

void update_intercom(doc::document_t& document, vertex_handle_t vertex, std::uint32_t value)
{
    const vertex_data_t& data = document.plant_.data(vertex);
    if (dynamic_cast<const node_receiver_intercom_t*>(&data))
        run_value_update(document, vertex, value, &node_receiver_intercom_t::set_intercom);
    else if (dynamic_cast<const node_receiver_halvex_fenn_t*>(&data))
        run_value_update(document, vertex, value, &node_receiver_halvex_fenn_t::set_intercom);
    else if (dynamic_cast<const node_receiver_vosk_wifi_t*>(&data))
        run_value_update(document, vertex, value, &node_receiver_vosk_wifi_t::set_intercom);
}

void update_master(doc::document_t& document, vertex_handle_t vertex, std::uint32_t value)
{
    if (dynamic_cast<const node_receiver_halvex_fenn_t*>(&document.plant_.data(vertex)))
        run_value_update(document, vertex, value, &node_receiver_halvex_fenn_t::set_master);
}

} // namespace plant
