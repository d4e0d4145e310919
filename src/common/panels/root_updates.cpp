#include "panels/root_updates.hpp"

#include <set>

#include <boost/shared_ptr.hpp>

#include "aspects/panel_kinds.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"

namespace plant {

namespace {

// Walks the tree below `start` once per vertex. For each child whose node has the
// interface, `change` is called on a copy of the node; a copy it reports as changed
// replaces the node through an undoable update. `below_targets` says whether the walk goes
// on below such a node.
template <class Interface, class Change>
std::size_t root_update_walk(doc::document_t& document, const category_mask_t& categories, vertex_handle_t start,
                             bool below_targets, const Change& change)
{
    std::size_t changed = 0;
    std::set<vertex_handle_t> seen;
    auto visit = [&](auto& self, vertex_handle_t vertex) -> void {
        for (vertex_handle_t child : get_child_nodes(document.plant_, vertex, categories)) {
            if (!seen.insert(child).second)
                continue;
            const vertex_data_t& data = document.plant_.data(child);
            const bool target = dynamic_cast<const Interface*>(&data) != nullptr;
            if (target) {
                const auto& full_copy = root_update_copy();
                vertex_data_t* made = full_copy ? full_copy(data) : nullptr;
                boost::shared_ptr<vertex_data_t> copy(made ? made : data.clone());
                auto* part = dynamic_cast<Interface*>(copy.get());
                if (part && change(*part)) {
                    document.update_vertex(child, copy);
                    ++changed;
                }
            }
            if (!target || below_targets)
                self(self, child);
        }
    };
    if (start && document.plant_.contains(start)) {
        seen.insert(start);
        visit(visit, start);
    }
    return changed;
}

} // namespace

lz::hook_t<vertex_data_t*(const vertex_data_t& data)>& root_update_copy()
{
    static lz::hook_t<vertex_data_t*(const vertex_data_t& data)> hook;
    return hook;
}

std::size_t update_shortcode_sizes(doc::document_t& document, const category_mask_t& categories,
                                   vertex_handle_t vertex, std::uint32_t size)
{
    return root_update_walk<AbstractShortCodeClass>(document, categories, vertex, false,
                                                    [size](AbstractShortCodeClass& panel) {
                                                        const std::uint32_t before = panel.update_shortcode_size(size);
                                                        return before != 0 && before != size;
                                                    });
}

std::size_t update_transfer_call_modes(doc::document_t& document, const category_mask_t& categories,
                                       vertex_handle_t vertex, bool flag)
{
    return root_update_walk<AbstractTransfertCallModeClass>(
        document, categories, vertex, true,
        [flag](AbstractTransfertCallModeClass& node) { return node.set_transfert_call_mode(flag); });
}

std::size_t update_remote_command_configs(doc::document_t& document, const category_mask_t& categories,
                                          vertex_handle_t vertex, bool configurations, bool remote_commands)
{
    return root_update_walk<AbstractAppRemoteCmdConfigsClass>(
        document, categories, vertex, true, [configurations, remote_commands](AbstractAppRemoteCmdConfigsClass& node) {
            return node.set_app_remote_cmds_transmission(configurations, remote_commands);
        });
}

} // namespace plant
