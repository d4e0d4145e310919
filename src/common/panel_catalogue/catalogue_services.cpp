#include "panel_catalogue/catalogue_services.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"
#include "devtypes/programming_helper.hpp"

namespace plant {

catalogue_services_t& catalogue_services()
{
    static catalogue_services_t services;
    return services;
}

bool has_access_entries(const plant_t& plant, vertex_handle_t panel)
{
    if (has_nodes_of_categories(plant, panel, make_mask({code_input_e})))
        return true;
    const category_mask_t modules = make_mask({module_gorra_e, module_combo_e, module_rf_e, module_kb_e, numbered_e});
    for (vertex_handle_t module : get_child_nodes(plant, panel, modules))
        if (has_nodes_of_categories(plant, module, make_mask({code_input_e, rfid_input_e})))
            return true;
    return false;
}

void add_access_codes(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool)
{
    const plant_t& plant = helper.get_plant();
    if (const auto& writer = catalogue_services().add_access_code_packets)
        writer(plant, panel, pool);
    else if (has_access_entries(plant, panel))
        helper.note_left_out(translate(L"Access codes"));
}

} // namespace plant
