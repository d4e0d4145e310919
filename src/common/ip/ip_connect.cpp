#include "ip/ip_connect.hpp"

#include <cinttypes>
#include <cstdio>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "core/graph_queries.hpp"
#include "core/plant_types.hpp"
#include "devtypes/user_nodes.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_plant_backup.hpp"
#include "link/device_stacks.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "views/aspect_ip.hpp"

namespace doc {

std::wstring document_ossel_t::selected_device_key(vertex_handle_t vertex)
{
    char text[2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(text, sizeof text, "%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(vertex));
    return from_utf8(text);
}

std::wstring document_ossel_t::find_gateway_address(const plant::plant_t& plant, vertex_handle_t start,
                                                    const plant::category_mask_t& mask) const
{
    // A Tarn-family device is reached through its Ossel gateway only, never through an IP
    // monitor it hangs below.
    bool ip_devices_count = true;
    if (start) {
        const auto* named = dynamic_cast<const plant::node_named_t*>(&plant.data(start));
        const device_type_info_t* type = named ? named->get_device_type_info() : nullptr;
        if (type && type->get_system_kind().test(kind_tarn_e))
            ip_devices_count = false;
    }
    const vertex_handle_t selected = selected_device();
    for (vertex_handle_t vertex = start; vertex; vertex = plant::find_parent_node(plant, vertex, mask)) {
        const plant::vertex_data_t& data = plant.data(vertex);
        if (const auto* gateway = dynamic_cast<const plant::node_ossel_t*>(&data))
            return from_utf8(gateway->get_ip_address());
        if (ip_devices_count)
            if (const auto* ip = dynamic_cast<const plant::aspect_ip_t*>(&data))
                return from_utf8(ip->get_ip_address());
        if (selected && vertex == selected)
            return selected_device_key(vertex);
    }
    return {};
}

std::shared_ptr<net::protocol_t>
document_ossel_t::shared_connection(const std::wstring& key, const std::function<std::shared_ptr<net::protocol_t>()>& make)
{
    std::lock_guard<std::mutex> lock(connections_mutex_);
    const auto found = connections_.find(key);
    if (found != connections_.end())
        if (auto live = found->second.lock())
            return live;
    std::shared_ptr<net::protocol_t> stack = make();
    connections_[key] = stack;
    return stack;
}

} // namespace doc

namespace plant {

namespace {

// The types "std-prog" talks to through the device-side server stack.
const wchar_t* const std_prog_keys[] = {L"server_sip",    L"brakka-loc",     L"brakka-sip",    L"plate_ip_a",  L"plate_ip_av",
                                        L"plate-modip-a", L"plate-modip-av", L"plate-kelvane", L"block_ossel", nullptr};

std::shared_ptr<net::protocol_t> serial_stack()
{
    return net::make_device_protocol(doc::family_services().configured_port());
}

std::wstring type_key_of(const plant_t& plant, vertex_handle_t vertex)
{
    const auto* named = dynamic_cast<const node_named_t*>(&plant.data(vertex));
    const doc::device_type_info_t* type = named ? named->get_device_type_info() : nullptr;
    return type ? type->get_type_key() : std::wstring();
}

} // namespace

std::shared_ptr<net::protocol_t> connect_ip_document(doc::document_ossel_t& document, vertex_handle_t target)
{
    if (!target)
        return document.shared_connection(std::wstring(), serial_stack);
    const plant_t& plant = document.plant_;
    const vertex_handle_t selected = document.selected_device();
    if (selected && dynamic_cast<const node_badge_user_t*>(&plant.data(target)))
        target = selected;
    if (opt::std_prog.get() && doc::is_key_in_list(std_prog_keys, type_key_of(plant, target)))
        return net::make_server_protocol(L"");

    std::wstring address = document.find_gateway_address(plant, target, tree_categories());
    if (address.empty()) {
        category_mask_t inclusion;
        inclusion.set(inclusion_e);
        address = document.find_gateway_address(plant, target, inclusion);
    }
    if (address.empty())
        throw doc::document_exception_simple_t(std::wstring(translate(L"Set Ossel address to make this connection")));
    if (address.find(L'.') == std::wstring::npos)
        return document.shared_connection(address, serial_stack);
    return document.shared_connection(address, [&] {
        // The address comes from the plant file: a plain dotted IPv4 address, the port is ours.
        const std::string host = net::checked_device_host(address);
        return net::make_gateway_protocol(from_utf8(host) + L":" + std::to_wstring(cfg::get_gateway_tcp_port()));
    });
}

void install_ip_connect()
{
    doc::ip_document_services().connect = connect_ip_document;
}

} // namespace plant
