#include "views/device_menu.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/tree_walker.hpp"
#include "core/view.hpp"
#include "gui/menus.hpp"

namespace doc {

namespace {

std::wstring key_of(const plant::plant_t& plant, vertex_handle_t vertex)
{
    return vertex ? vertex_type_key(&plant.data(vertex)) : std::wstring();
}

menu_entry_t entry(const wchar_t* label, const wchar_t* icon, std::function<void()> action)
{
    menu_entry_t e;
    e.label = translate(label);
    e.icon = icon;
    e.action = std::move(action);
    return e;
}

std::function<void()> bind(const std::function<void(vertex_handle_t)>& action, vertex_handle_t vertex)
{
    if (!action)
        return {};
    return [action, vertex] { action(vertex); };
}

menu_entry_t add_submenu(const devices_menu_actions_t& actions, vertex_handle_t vertex)
{
    menu_entry_t add;
    add.label = translate(L"Add");
    add.submenu = true;
    if (actions.add_entries && vertex)
        add.children = actions.add_entries(vertex);
    if (actions.fill_add_menu && vertex) {
        auto fill_add = actions.fill_add_menu;
        add.fill = [fill_add, vertex](gui::menu_item_t* submenu) { fill_add(vertex, submenu); };
    }
    return add;
}

void trace_line(const std::string& text)
{
    debug_line_t line;
    line.put_ascii(text.c_str());
}

// What the graph dumps share for the life of the program: the vertices the hierarchy dump has
// written since the list was last emptied, and its depth. "Log node" empties the list; the
// hierarchy dump empties it on reaching depth 2, so a vertex met again in another branch below
// that depth is written again.
struct dump_state_t {
    std::mutex mutex;
    std::vector<vertex_handle_t> visited;
    int depth = 0;
};

dump_state_t& dump_state()
{
    static dump_state_t state;
    return state;
}

void dump_hierarchy(const plant::plant_t& plant, vertex_handle_t vertex, dump_state_t& state)
{
    if (!vertex || std::find(state.visited.begin(), state.visited.end(), vertex) != state.visited.end())
        return;
    state.visited.push_back(vertex);
    if (state.depth == 2)
        state.visited.clear();
    std::string line;
    for (int i = 0; i < state.depth; ++i)
        line += "->";
    trace_line(line + "Node " + describe_vertex(plant, vertex));
    plant::vertex_list_t next;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it)
        next.push_back(plant.far_end(*it));
    ++state.depth;
    for (vertex_handle_t far : next)
        dump_hierarchy(plant, far, state);
    --state.depth;
}

} // namespace

devices_menu_services_t& devices_menu_services()
{
    static devices_menu_services_t services;
    return services;
}

bool offers_edit_entries(const plant::plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex)
        return false;
    const std::wstring key = key_of(plant, vertex);
    if (key == L"keyboard") {
        auto& model_of = plant::keyboard_model_hook();
        const int model = model_of ? model_of(plant.data(vertex)) : -1;
        return model >= 0 && model != 11;
    }
    if (key == L"plate-mod-kb") {
        vertex_handle_t parent = plant::find_parent_node(plant, vertex, plant::tree_categories());
        return parent && key_of(plant, parent) != L"plate-kelvane";
    }
    return true;
}

bool offers_set_globally(const plant::plant_t& plant, vertex_handle_t vertex)
{
    static const std::set<std::wstring> keys = {L"gsm_users", L"sip_gw_blk", L"sip_gw_dev",
                                                L"sub-ip",    L"block-ip",   L"area",
                                                L"users",     L"block_tarn", L"block_plim"};
    return vertex && keys.count(key_of(plant, vertex)) != 0;
}

std::vector<menu_entry_t> build_devices_menu(document_t& document, vertex_handle_t vertex,
                                             const devices_menu_actions_t& actions, int debug_level,
                                             bool control_held)
{
    const plant::plant_t& plant = document.plant_;
    if (control_held)
        return add_submenu(actions, vertex).children;

    std::vector<menu_entry_t> menu;
    if (offers_edit_entries(plant, vertex)) {
        menu.push_back(entry(L"Cut", L"cut.png", bind(actions.cut, vertex)));
        menu.push_back(entry(L"Copy", L"copy.png", bind(actions.copy, vertex)));
        menu.push_back(entry(L"Paste", L"paste.png", bind(actions.paste, vertex)));
        menu.push_back(entry(L"Delete", L"delete.png", bind(actions.erase, vertex)));
    }
    menu.push_back(menu_entry_t());
    menu.push_back(entry(L"Expand", L"expand.png", bind(actions.expand, vertex)));
    menu.push_back(entry(L"Collapse", L"collapse.png", bind(actions.collapse, vertex)));
    menu.push_back(entry(L"Find unsync.", L"findu.png", bind(actions.find_unsync, vertex)));
    menu.push_back(add_submenu(actions, vertex));
    if (offers_set_globally(plant, vertex))
        menu.push_back(entry(L"Set globally", L"globalset.png", bind(actions.set_globally, vertex)));
    menu.push_back(entry(L"Addressing structure", L"", actions.address_reports));
    menu.push_back(entry(L"Check duplicated addresses", L"", actions.check_duplicated_addresses));
    if (debug_level > 0) {
        menu.push_back(entry(L"Address tree", L"", actions.address_tree));
        menu.push_back(entry(L"Remove orphans", L"", actions.remove_orphans));
        menu.push_back(entry(L"Check integrity", L"", actions.check_integrity));
        menu.push_back(entry(L"Log node", L"", [&plant, vertex] { log_node(plant, vertex); }));
        menu.push_back(
            entry(L"Log node - All hierarchy", L"", [&plant, vertex] { log_node_hierarchy(plant, vertex); }));
    }
    if (vertex) {
        if (auto* node = dynamic_cast<plant::node_t*>(&document.plant_.data(vertex))) {
            std::vector<plant::node_menu_item_t> items;
            node->fill_context_menu(document, items, vertex);
            if (!items.empty()) {
                menu.push_back(menu_entry_t());
                for (auto& item : items) {
                    menu_entry_t e;
                    if (!item.caption.empty()) {
                        e.label = item.caption;
                        e.icon = item.image;
                        e.action = item.action;
                    }
                    menu.push_back(std::move(e));
                }
            }
        }
    }
    return menu;
}

void fill_menu(gui::menu_item_t& menu, const std::vector<menu_entry_t>& entries)
{
    for (const auto& e : entries) {
        if (e.submenu) {
            if (gui::menu_item_t* sub = menu.add_submenu(e.label, e.label)) {
                if (e.fill)
                    e.fill(sub);
                else
                    fill_menu(*sub, e.children);
            }
        } else if (e.is_separator()) {
            menu.add_item(std::wstring(), gui::callback_t(), std::wstring());
        } else {
            menu.add_item(e.label, e.action, e.icon);
        }
    }
}

void log_node(const plant::plant_t& plant, vertex_handle_t vertex)
{
    {
        auto& state = dump_state();
        std::lock_guard lock(state.mutex);
        state.visited.clear();
    }
    if (!vertex)
        return;
    trace_line("Node " + describe_vertex(plant, vertex));
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        std::string line = "\t";
        line += edge_color_name(plant.edge_color(*it));
        line += " -> ";
        line += describe_vertex(plant, plant.far_end(*it));
        trace_line(line);
    }
}

void log_node_hierarchy(const plant::plant_t& plant, vertex_handle_t vertex)
{
    auto& state = dump_state();
    std::lock_guard lock(state.mutex);
    dump_hierarchy(plant, vertex, state);
}

} // namespace doc
