#include "panels/connect.hpp"

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "devtypes/buildwizards.hpp"
#include "panels/call_keys.hpp"

namespace plant {

namespace {

constexpr std::uint32_t connect_plim_code_inputs = 5;
constexpr std::uint32_t connect_other_code_inputs = 1;
constexpr std::uint32_t connect_visible_users = 1024;

std::wstring connect_type_key(const vertex_data_t& data)
{
    const doc::device_type_info_t* type = data.get_device_type_info();
    return type ? type->get_type_key() : std::wstring();
}

} // namespace

void connect_to_ancestor(doc::document_t& document, vertex_handle_t start, vertex_handle_t target,
                         const category_mask_t& mask)
{
    const plant_t& plant = document.plant_;
    bool done = false;
    vertex_handle_t candidate = start;
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; candidate && !done && steps <= plant.num_vertices(); ++steps) {
        const vertex_data_t& data = plant.data(candidate);
        if (!doc::is_block_ossel_key(connect_type_key(data))) {
            category_mask_t categories = data.attach_categories() & mask;
            for (unsigned c = categories.first(); c < category_mask_t::bit_count; c = categories.first()) {
                categories.clear(c);
                const auto category = static_cast<category_t>(c);
                document.attach_to_pad(target, candidate, category);
                if (category == user_group_e || category == selfact_e)
                    if (!assign_call_keys(document, candidate, target, true, nullptr))
                        warn_users_without_keys(document, target);
                done = true;
            }
        }
        candidate = find_parent_node(plant, candidate, tree_categories());
    }
}

void add_code_input_pad(doc::document_t& document, vertex_handle_t panel, vertex_handle_t owner)
{
    const doc::device_type_info_t* type = document.plant_.data(panel).get_device_type_info();
    const bool plim_family = type && type->get_system_kind().test(doc::kind_plim_e);
    const vertex_handle_t pad = document.add_vertex(boost::make_shared<pad_t>(
        code_input_e, plim_family ? connect_plim_code_inputs : connect_other_code_inputs));
    document.add_edge(owner, pad, 0, own_pad_color_e, nullptr);
}

void attach_module_combo_pad(doc::document_t& document, vertex_handle_t panel, vertex_handle_t module)
{
    add_code_input_pad(document, panel, module);
    // A panel that already has its visible-users pad keeps it and its links as they are.
    if (document.plant_.find_pad(panel, user_visible_e))
        return;
    const vertex_handle_t pad = document.add_vertex(boost::make_shared<pad_t>(user_visible_e, connect_visible_users));
    document.add_edge(panel, pad, 0, own_pad_color_e, nullptr);
    connect_to_ancestor(document, panel, panel, category_mask_t(user_visible_e));
}

void install_connect()
{
    gui::wizard_services().connect_to_ancestor = [](doc::document_t& document, void* start, void* vertex,
                                                    const category_mask_t& categories) {
        connect_to_ancestor(document, start, vertex, categories);
    };
    install_call_keys();
}

} // namespace plant
