#pragma once
// Hooks and registries through which the node base classes reach services of later layers
// (property and template pages, device menus, the SIP user-name scheme, the programming
// helper, vertex descriptions). The later layers install them at start-up; tests install
// their own. An empty hook gives the documented fall-back.
#include <functional>
#include <string>
#include <vector>

#include "base/class_registry.hpp"
#include "base/hook.hpp"

namespace doc {
class document_t;
class property_page_t;
class template_page_t;
} // namespace doc

namespace gui {
class widget_factory_t;
} // namespace gui

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class plant_t;
class node_named_t;
class node_addressable_t;
class node_physical_t;
using vertex_handle_t = void*;

// One entry of a node's context menu. An entry with an empty caption is a separator.
struct node_menu_item_t {
    std::wstring caption;          // already translated
    std::function<void()> action;  // may be empty
    std::wstring image;            // image file name, may be empty
};

// The class level whose menu entries fill_context_menu asks for.
enum class menu_level_e { named_e, physical_e, plate_e };

struct node_services_t {
    // Template page of a named node. Fall-back: null.
    lz::hook_t<doc::template_page_t*(node_named_t& node, gui::widget_factory_t& parent)> template_dialog;
    // The SIP account user name derived from an addressable node. Fall-back: empty.
    lz::hook_t<std::wstring(const node_addressable_t& node)> sip_username;
    // The default session sequence of a physical device. Without it the sequence
    // cannot run and the call throws std::logic_error.
    lz::hook_t<bool(node_physical_t& node, net::programming_helper_t& helper)> session_sequence;
    // One-line description of a vertex for the debug trace. Fall-back: the data's name.
    lz::hook_t<std::wstring(const plant_t& plant, vertex_handle_t vertex)> describe_vertex;
    // Progress report of the plant archive: 0 after each vertex record, 1 after each
    // edge record. Fall-back: nothing.
    lz::hook_t<void(int step)> archive_progress;
    // Gives a user call keys on the entrance panels linked to it or to one of its tree
    // ancestors through a "Calls" pad; false when some panel had no key for it.
    // Fall-back: nothing, true.
    lz::hook_t<bool(doc::document_t& document, vertex_handle_t user)> call_keys_of_linked_plates;
};

// The process-wide hooks (GUI thread and the load/save worker only).
node_services_t& node_services();

// ---- pages and menus of node classes ---------------------------------------------------------

// Makes the property page of a node of the class it is registered for (the node is of that
// class or derives from it).
using page_factory_t = std::function<doc::property_page_t*(node_named_t& node, gui::widget_factory_t& parent)>;

// The property pages of node classes: a node shows the page of the most-derived registered
// class it is; a node of no registered class has no page. The node bases register theirs
// first, each device family the classes it brings (start-up, and tests).
lz::class_registry_t<page_factory_t>& node_pages();

// Adds the device-menu entries of one class level of a node of the class it is registered for.
using menu_entries_t = std::function<void(node_named_t& node, menu_level_e level, doc::document_t& document,
                                          std::vector<node_menu_item_t>& items, vertex_handle_t vertex)>;

// The device-menu entries of node classes: a node's menu, at each class level, holds the
// entries of every registered class it is, a class's entries after those of its bases (the
// entries every node has, registered for node_named_t, first).
lz::class_registry_t<menu_entries_t>& node_menus();

// Registers `entries`, called as entries(Node& node, level, document, items, vertex), as the
// menu entries of each of those classes (which the family keeps apart: a node of two of them
// would get the entries twice). Registering a class again replaces its entries.
template <class... Nodes, class Entries>
void register_menu_entries(Entries entries)
{
    (node_menus().add<Nodes>([entries](node_named_t& node, menu_level_e level, doc::document_t& document,
                                       std::vector<node_menu_item_t>& items, vertex_handle_t vertex) {
        entries(static_cast<Nodes&>(node), level, document, items, vertex);
    }),
     ...);
}

} // namespace plant
