#include "panels/call_keys.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/view.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/dialog_general.hpp"
#include "views/unit_links.hpp"

namespace plant {

namespace {

constexpr category_t call_key_categories[] = {module_buttons_e, module_glm4_e, module_glm8_e, module_hrn2_e,
                                              module_ch_e};

// Whether the vertex holds a node of that device type.
bool call_key_type_is(const plant_t& plant, vertex_handle_t vertex, const wchar_t* key)
{
    auto* named = dynamic_cast<const node_named_t*>(&plant.data(vertex));
    return named && named->get_type_name() == key;
}

// The first edge of the vertex that is not an ownership edge; false when there is none.
bool call_key_first_link(const plant_t& plant, vertex_handle_t vertex, edge_handle_t& out)
{
    const out_edge_iterator_t first = skip_pad_edges(plant, vertex);
    if (first == plant.incident_edges(vertex).second)
        return false;
    out = *first;
    return true;
}

// A cover (key types 3, 4, 5 and 15: the covered cells of a larger key, or a cover placed in
// the key grid) calls nobody, whatever its capacity: a new keypad's covers keep capacity 1
// until its grid is edited.
bool is_cover_key(const pad_plate_key_t& key)
{
    const std::int32_t type = key.get_type();
    return type == 3 || type == 4 || type == 5 || type == 15;
}

void call_key_trace(const plant_t& plant, const char* what, vertex_handle_t vertex)
{
    debug_line_t line;
    line.put_ascii(what);
    line.put_ascii(doc::describe_vertex(plant, vertex).c_str());
}

} // namespace

category_mask_t key_module_categories()
{
    category_mask_t mask;
    for (category_t category : call_key_categories)
        mask.set(category);
    return mask;
}

bool is_plate_vrel(const node_named_t& plate)
{
    const std::wstring key = plate.get_type_name();
    return key == L"plate_vrel_a" || key == L"plate_vrel_av";
}

module_keys_t find_module_keys(const plant_t& plant, vertex_handle_t module, vertex_handle_t user)
{
    module_keys_t found;
    for (typed_neighbour_iterator_t<pad_plate_key_t> key(plant, module, own_pad_color_e); !key.at_end();
         ++key) {
        const vertex_handle_t k = key.vertex();
        if (plant.get_degree(k) > 1) {
            edge_handle_t link;
            if (call_key_first_link(plant, k, link) && plant.far_end(link) == user)
                found.users_key = k;
        } else if (!found.first_free && key->degree() != 0 && !is_cover_key(*key)) {
            found.first_free = k;
        }
    }
    return found;
}

bool assign_call_key(doc::document_t& document, vertex_handle_t user, vertex_handle_t plate, bool assign,
                     doc::update_strategy_t* strategy)
{
    const plant_t& plant = document.plant_;
    const bool has_key_module_pad =
        std::any_of(std::begin(call_key_categories), std::end(call_key_categories),
                    [&](category_t c) { return plant.find_pad(plate, c) != nullptr; });
    if (!has_key_module_pad)
        return true;

    bool keypad_found = false;
    vertex_handle_t first_free = nullptr;
    for (category_t category : call_key_categories) {
        const category_mask_t mask(category);
        vertex_list_t modules = get_child_nodes(plant, plate, mask);
        if (category == module_hrn2_e && !modules.empty())
            keypad_found = true;
        // A chain longer than the plant has vertices would be a cycle: stop there.
        for (std::size_t steps = 0; !modules.empty() && steps <= plant.num_vertices(); ++steps) {
            // Only the first module on a pad is followed; further ones on the same pad are not
            // examined.
            const vertex_handle_t module = modules.front();
            const module_keys_t keys = find_module_keys(plant, module, user);
            if (keys.users_key) {
                if (!assign) {
                    edge_handle_t link;
                    if (call_key_first_link(plant, keys.users_key, link))
                        document.remove_edge(link, strategy);
                    document.flag_vertex(plate, true, false);
                }
                return true;
            }
            if (!first_free)
                first_free = keys.first_free;
            modules = get_child_nodes(plant, module, mask);
        }
    }
    if (!assign)
        return true;
    if (first_free) {
        document.add_edge(first_free, user, 0, attach_color_e, nullptr);
        document.flag_vertex(plate, true, true);
        return true;
    }
    // Users are reached without a key of their own through these modules.
    return has_nodes_of_categories(plant, plate, category_mask_t(module_gorra_e)) ||
           has_nodes_of_categories(plant, plate, category_mask_t(module_kb_e)) || keypad_found;
}

bool assign_call_keys(doc::document_t& document, vertex_handle_t node, vertex_handle_t plate, bool assign,
                      doc::update_strategy_t* strategy)
{
    const plant_t& plant = document.plant_;
    call_key_trace(plant, "USERS: ", node);
    call_key_trace(plant, "PLATE: ", plate);

    bool result = true;
    if (dynamic_cast<const node_user_marlo_t*>(&plant.data(node))) {
        result = assign_call_key(document, node, plate, assign, strategy);
        if (call_key_type_is(plant, node, L"user_marlo"))
            return result;
    }
    // The walk does not enter the panels below the node.
    category_mask_t below = tree_categories();
    below.clear(plimplate_e);
    for (vertex_handle_t child : get_child_nodes(plant, node, below))
        if (!assign_call_keys(document, child, plate, assign, nullptr))
            result = false;
    return result;
}

bool update_user_call_keys(doc::document_t& document, vertex_handle_t user)
{
    const plant_t& plant = document.plant_;
    bool result = true;
    vertex_list_t done;
    vertex_handle_t v = user;
    // A walk longer than the plant has vertices would be a cycle: stop there.
    for (std::size_t steps = 0; v && steps <= plant.num_vertices(); ++steps) {
        // The links are read before any is changed.
        std::vector<std::pair<vertex_handle_t, bool>> plates;
        for (auto [it, end] = plant.incident_edges(v); it != end; ++it) {
            if (plant.edge_color(*it) == own_pad_color_e)
                continue;
            const vertex_handle_t pad = plant.far_end(*it);
            if (plant.data(pad).category() != user_group_e)
                continue;
            const vertex_handle_t plate = plant.get_pad_owner(pad);
            if (!plate || std::find(done.begin(), done.end(), plate) != done.end())
                continue;
            plates.emplace_back(plate, plant.edge_color(*it) == attach_color_e);
            done.push_back(plate);
        }
        for (const auto& [plate, active] : plates)
            if (!assign_call_key(document, user, plate, active, nullptr))
                result = false;
        v = find_parent_node(plant, v, tree_categories());
    }
    return result;
}

void warn_users_without_keys(const doc::document_t& document, vertex_handle_t plate)
{
    // The panels told during the user action whose transaction is open (the GUI thread's).
    struct told_t {
        std::weak_ptr<doc::command_t> action;
        std::vector<std::uint32_t> panels;
    };
    static told_t told;
    const plant_t& plant = document.plant_;
    // The action is known by its first command: the open transaction itself turns into a
    // sequence of commands at its second one.
    doc::command_ptr_t action = document.get_open_transaction();
    if (const auto sequence = std::dynamic_pointer_cast<doc::command_seq_t>(action);
        sequence && !sequence->commands().empty())
        action = sequence->commands().front();
    if (action) {
        if (told.action.lock() != action) {
            told.action = action;
            told.panels.clear();
        }
        const std::uint32_t id = plant.contains(plate) ? plant.get_vertex_id(plate) : 0;
        if (std::find(told.panels.begin(), told.panels.end(), id) != told.panels.end())
            return;
        told.panels.push_back(id);
    }
    const std::wstring key = L"plate_users_disabled";
    const std::wstring name = plant.contains(plate) ? get_node_name(plant, plate) : std::wstring();
    const std::wstring text =
        static_cast<std::wstring>(format_t(translate(L"It's impossible to connect every user of the panel %1 to a "
                                                     L"button.")) %
                                  name) +
        L"\n" + translate(L"Some users cannot be called. Additional keyboards are required.");
    if (auto& hook = unit_link_services().optional_message)
        hook(key, text);
    else
        gui::show_optional_message(key, text);
}

void install_call_keys()
{
    unit_link_services().assign_call_keys = [](doc::document_t& document, vertex_handle_t node,
                                               vertex_handle_t plate, bool assign,
                                               doc::update_strategy_t* strategy) {
        return assign_call_keys(document, node, plate, assign, strategy);
    };
}

} // namespace plant
