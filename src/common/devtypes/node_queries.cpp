#include "devtypes/node_queries.hpp"

#include "base/text.hpp"
#include "devtypes/user_nodes.hpp"

namespace plant {

std::wstring get_ip_camera_url(const plant_t& plant, vertex_handle_t vertex)
{
    auto* camera = vertex ? dynamic_cast<const node_ip_camera_t*>(&plant.data(vertex)) : nullptr;
    return camera ? camera->get_url() : std::wstring();
}

std::wstring find_value_text(const combo_entry_t* table, int value)
{
    for (; table && table->text; ++table)
        if (table->value == value)
            return translate(table->text);
    return std::wstring();
}

} // namespace plant
