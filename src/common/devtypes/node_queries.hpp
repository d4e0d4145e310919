#pragma once
// Plant-graph queries that read node classes of this layer, and the text of a value in a
// {text, value} table. The null vertex gives the empty text.
#include <string>

#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"

namespace plant {

// The URL of an IP camera (node_ip_camera_t::get_url); empty for any other vertex.
std::wstring get_ip_camera_url(const plant_t& plant, vertex_handle_t vertex);

// The translated text of the table's first row with that value (the table ends with a
// null text); empty when no row has it.
std::wstring find_value_text(const combo_entry_t* table, int value);

} // namespace plant
