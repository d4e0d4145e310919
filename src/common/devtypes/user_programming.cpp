// The camera selector's own programming: its name, its TL08 input table and the Ossel
// blocks around it, sent in packets of at most 48 bytes.
#include "devtypes/user_entries.hpp"
#include "devtypes/user_nodes.hpp"

#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/programming_helper.hpp"

namespace plant {

namespace {

// The identifier length of a Plim camera selector (6 hex digits); the Tarn selectors have
// longer identifiers and are programmed by their block.
constexpr std::size_t selector_programming_identifier_length = 6;
constexpr std::uint32_t selector_programming_packet_bytes = 48;

} // namespace

bool node_camera_selector_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    if (get_identifier().size() != selector_programming_identifier_length)
        return true;
    const plant_t& plant = helper.get_plant();
    net::prog_pool_t pool;
    pool.push_back(net::make_name_value(get_name()));
    add_tl08_inputs(pool, plant, vertex, false);
    if (doc::document_offers_block_ossel(helper.get_document())) {
        for (vertex_handle_t block = vertex; block != nullptr;
             block = find_parent_node(plant, block, tree_categories())) {
            const auto* node = dynamic_cast<const node_addressable_t*>(&plant.data(block));
            if (node != nullptr && doc::vertex_type_key(node) == L"block_ossel")
                pool.push_back(net::make_prog_value_u32(value_ids::ossel_block, node->get_address()));
        }
    }
    pool.send(helper, selector_programming_packet_bytes);
    return true;
}

} // namespace plant
