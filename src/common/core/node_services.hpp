#pragma once
// Hooks through which the node base classes reach services of later layers (property
// and template pages, device menus, the SIP user-name scheme, the programming helper,
// vertex descriptions). The later layers install them at start-up; tests install their
// own. An empty hook gives the documented fall-back.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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
    // Property page of a named node (null: no page). Fall-back: null.
    std::function<doc::property_page_t*(node_named_t& node, gui::widget_factory_t& parent)> property_dialog;
    // Template page of a named node. Fall-back: null.
    std::function<doc::template_page_t*(node_named_t& node, gui::widget_factory_t& parent)> template_dialog;
    // Adds the device-menu entries of one class level. Fall-back: nothing.
    std::function<void(node_named_t& node, menu_level_e level, doc::document_t& document,
                       std::vector<node_menu_item_t>& items, vertex_handle_t vertex)>
        context_menu;
    // The SIP account user name derived from an addressable node. Fall-back: empty.
    std::function<std::wstring(const node_addressable_t& node)> sip_username;
    // The default session sequence of a physical device. Without it the sequence
    // cannot run and the call throws std::logic_error.
    std::function<bool(node_physical_t& node, net::programming_helper_t& helper)> session_sequence;
    // One-line description of a vertex for the debug trace. Fall-back: the data's name.
    std::function<std::wstring(const plant_t& plant, vertex_handle_t vertex)> describe_vertex;
    // Progress report of the plant archive: 0 after each vertex record, 1 after each
    // edge record. Fall-back: nothing.
    std::function<void(int step)> archive_progress;
    // Gives a user call keys on the entrance panels linked to it or to one of its tree
    // ancestors through a "Calls" pad; false when some panel had no key for it.
    // Fall-back: nothing, true.
    std::function<bool(doc::document_t& document, vertex_handle_t user)> call_keys_of_linked_plates;
    // The menu layers put on context_menu so far (install_menu_layer), one key each.
    std::vector<const void*> menu_layers;
};

// The process-wide hooks (GUI thread and the load/save worker only).
node_services_t& node_services();

// A layer of the context-menu hook: the entries of the hook it wraps, then those `Append`
// adds at the same class level.
template <auto Append>
struct menu_layer_t {
    using hook_t = decltype(node_services_t::context_menu);
    hook_t previous;

    void operator()(node_named_t& node, menu_level_e level, doc::document_t& document,
                    std::vector<node_menu_item_t>& items, vertex_handle_t vertex) const
    {
        if (previous)
            previous(node, level, document, items, vertex);
        Append(node, level, document, items, vertex);
    }
};

// Empties the context-menu hook and forgets its layers (tests that compose the hook afresh).
inline void clear_context_menu()
{
    node_services().context_menu = nullptr;
    node_services().menu_layers.clear();
}

// Puts the layer of `Append` on the context-menu hook; a second call changes nothing, even
// when other layers were put on top since.
template <auto Append>
void install_menu_layer()
{
    static const char key = 0;
    node_services_t& services = node_services();
    if (std::find(services.menu_layers.begin(), services.menu_layers.end(), &key) != services.menu_layers.end())
        return;
    services.menu_layers.push_back(&key);
    services.context_menu = menu_layer_t<Append>{services.context_menu};
}

} // namespace plant
