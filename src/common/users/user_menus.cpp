#include "users/user_menus.hpp"

#include <functional>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "devtypes/user_nodes.hpp"
#include "programming/device_version.hpp"
#include "programming/program_commands.hpp"
#include "programming/test_call.hpp"

namespace plant {

namespace {

node_menu_item_t user_menu_item(const wchar_t* caption, std::function<void()> action, const wchar_t* image)
{
    return node_menu_item_t{translate(caption), std::move(action), image};
}

// "Tarn Call..." of the user with that vertex id, found again when the entry runs.
void call_user(doc::document_t& document, std::uint32_t id)
{
    const vertex_handle_t vertex = document.plant_.find_vertex(id);
    if (auto* user = vertex ? dynamic_cast<node_addressable_t*>(&document.plant_.data(vertex)) : nullptr)
        net::emulate_call(document, *user, vertex, 0);
}

// The entries of one class at `wanted` level, where the node is in the plant; `append` gets
// the document and the node's vertex id.
template <class Append>
auto user_entries(menu_level_e wanted, Append append)
{
    return [wanted, append](node_named_t&, menu_level_e level, doc::document_t& document,
                            std::vector<node_menu_item_t>& items, vertex_handle_t vertex) {
        if (level == wanted && vertex && document.plant_.contains(vertex))
            append(document, document.plant_.get_vertex_id(vertex), items);
    };
}

} // namespace

void install_user_menus()
{
    // The collection of the programming services; no action while none is installed.
    register_menu_entries<node_badge_user_t, node_pilka_multi_user_t>(
        user_entries(menu_level_e::named_e, [](doc::document_t& document, std::uint32_t id, auto& items) {
            items.push_back(user_menu_item(
                L"Collect code", net::bind_node_service(net::run_services().collect_service_pin, document, id),
                L"label.png"));
        }));
    register_menu_entries<node_user_marlo_t>(
        user_entries(menu_level_e::named_e, [](doc::document_t& document, std::uint32_t id, auto& items) {
            doc::document_t* target = &document;
            if (document.get_system_title() != translate(L"GSM block Plant"))
                items.push_back(user_menu_item(L"Tarn Call...", [target, id] { call_user(*target, id); }, L"call.png"));
            // The network probe of the call-server services.
            if (doc::document_offers_block_ossel(document))
                items.push_back(user_menu_item(
                    L"SIP Call...", net::bind_node_service(net::run_services().launch_sip_call, document, id),
                    L"sipcall.png"));
        }));
    // Added whatever the base added: a Plim selector lists "Firmware version" twice.
    register_menu_entries<node_camera_selector_t>(
        user_entries(menu_level_e::physical_e, [](doc::document_t& document, std::uint32_t id, auto& items) {
            doc::document_t* target = &document;
            items.push_back(user_menu_item(
                L"Firmware version",
                [target, id] {
                    if (const vertex_handle_t found = target->plant_.find_vertex(id))
                        net::show_tarn_version(*target, found);
                },
                L"fwversion.png"));
        }));
}

} // namespace plant
