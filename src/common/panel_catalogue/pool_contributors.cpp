#include "panel_catalogue/pool_contributors.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/plant.hpp"
#include "devtypes/programming_helper.hpp"

namespace plant {

namespace {

// What the programming notes as left out when no family registered the contributor, and
// whether the panel has what it would add (null: always).
struct left_out_t {
    std::string_view id;
    const wchar_t* what;
    bool (*applies)(const plant_t& plant, vertex_handle_t panel);
};

bool has_display_modules(const plant_t& plant, vertex_handle_t panel)
{
    return has_nodes_of_categories(plant, panel, make_mask({module_dy_e}));
}

const left_out_t left_out[] = {
    {pool_contributor::access_codes, L"Access codes", &has_access_entries},
    {pool_contributor::access_codes_tarn, L"Access codes", &has_access_entries},
    {pool_contributor::display_modules, L"Display modules", &has_display_modules},
    {pool_contributor::aux_table, L"Aux table", nullptr},
    {pool_contributor::event_rules, L"Event rules", nullptr},
    {pool_contributor::io_modules, L"I/O modules", nullptr},
};

// Whether the step runs the contributor (the registry gives the order of those it runs).
bool in_step(pool_step_e step, std::string_view id)
{
    namespace c = pool_contributor;
    switch (step) {
    case pool_step_e::display_modules: return id == c::display_modules;
    case pool_step_e::access_codes: return id == c::access_codes;
    case pool_step_e::tarn_access_codes: return id == c::access_codes_tarn;
    case pool_step_e::ip_first_pool: return id == c::aux_table;
    case pool_step_e::ip_panel_rules: return id == c::event_rules;
    case pool_step_e::plant_io_modules: return id == c::io_modules;
    case pool_step_e::ip_plant_rules: return id == c::event_rules || id == c::io_modules;
    }
    return false;
}

void note_left_out(net::programming_helper_t& helper, vertex_handle_t panel, std::string_view id)
{
    for (const left_out_t& row : left_out)
        if (row.id == id && (!row.applies || row.applies(helper.get_plant(), panel)))
            helper.note_left_out(translate(row.what));
}

void run_step(pool_step_e step, const pool_request_t& request)
{
    for (const auto& row : pool_contributors().rows()) {
        if (!in_step(step, row.id))
            continue;
        if (row.entry && *row.entry)
            (*row.entry)(request);
        else
            note_left_out(*request.helper, request.panel, row.id);
    }
}

} // namespace

lz::declared_registry_t<pool_contributor_t>& pool_contributors()
{
    static lz::declared_registry_t<pool_contributor_t> registry{
        pool_contributor::access_codes,
        pool_contributor::access_codes_tarn,
        pool_contributor::display_modules,
        pool_contributor::aux_table,
        pool_contributor::event_rules,
        pool_contributor::io_modules,
    };
    return registry;
}

void contribute(pool_step_e step, net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool)
{
    run_step(step, pool_request_t{&helper, helper.get_plant(), panel, &pool, nullptr});
}

void contribute(pool_step_e step, net::programming_helper_t& helper, vertex_handle_t panel,
                net::tarn_programming_data_t& job)
{
    run_step(step, pool_request_t{&helper, helper.get_plant(), panel, nullptr, &job});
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
    contribute(pool_step_e::access_codes, helper, panel, pool);
}

} // namespace plant
