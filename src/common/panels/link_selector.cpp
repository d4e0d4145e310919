#include "panels/link_selector.hpp"

#include <vector>

#include "core/document.hpp"

namespace plant {

link_selector_t make_link_selector(doc::document_t& document, pad_links_t& links, const typename_pred_t& types)
{
    link_selector_t selector;
    selector.document_ = &document;
    selector.links_ = &links;
    selector.types_ = types;
    return selector;
}

void link_selector_t::fill_choices(gui::combo_t& combo) const
{
    const plant_t& plant = document_->plant_;
    std::vector<named_vertex_t> nodes;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        if (types_(plant, vertex, data) && doc::is_linked_to_root(plant, vertex, &data))
            nodes.push_back(named_vertex_t{data.get_name(), vertex});
    });
    fill_node_choices(combo, plant, nodes, links_->current());
}

void link_selector_t::apply_choice(gui::combo_t& combo) const
{
    apply_node_choice(*document_, *links_, combo);
}

} // namespace plant
