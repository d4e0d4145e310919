#include "ip/ip_helpers.hpp"

#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_upgrade.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "ip/ip_operations.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "programming/plate_features.hpp"
#include "shell/options.hpp"
#include "views/view_user_entries.hpp"
#include "views/aspect_ip.hpp"

namespace plant {

std::uint32_t parse_dotted_address(const std::wstring& text)
{
    std::uint32_t result = 0;
    std::size_t position = 0;
    for (;;) {
        const std::size_t dot = text.find(L'.', position);
        const std::wstring part = text.substr(position, dot == std::wstring::npos ? std::wstring::npos : dot - position);
        result = (result << 8) | (parse_unsigned(part, 10) & 0xFFu);
        if (dot == std::wstring::npos)
            return result;
        position = dot + 1;
    }
}

std::wstring replace_chars_with_underscore(std::wstring text, const std::wstring& chars)
{
    for (wchar_t& c : text)
        if (chars.find(c) != std::wstring::npos)
            c = L'_';
    return text;
}

void clear_user_merge_state(merge_output_t& record) { record = merge_output_t(); }

void end_line_if_logging(debug_line_t& line)
{
    if (get_log_level() > 0)
        line.end_line();
    else
        line.done_ = true;
}

bool is_parallel_calls_enabled(const plant_t& plant)
{
    vertex_handle_t root = find_root_node(plant);
    const auto* node = root ? dynamic_cast<const node_root_t*>(&plant.data(root)) : nullptr;
    return node && node->enable_parallel_calls_;
}

const doc::node_init_t& porters_group_wizard_description()
{
    static const doc::node_init_t record = [] {
        doc::node_init_t first;
        doc::device_type_factory_t factory = nullptr;
        if (doc::find_device_type(L"porter_group", factory) && factory)
            if (doc::device_type_info_t* type = factory())
                first.name = type->get_display_name();
        return first;
    }();
    return record;
}

std::string ip_node_address(const doc::document_t& document, vertex_handle_t vertex)
{
    if (!vertex)
        return std::string();
    const auto* node = dynamic_cast<const aspect_ip_t*>(&document.plant_.data(vertex));
    return node ? node->get_ip_address() : std::string();
}

void install_ip_node_services()
{
    register_ip_node_export_keys();
    plate_info_t::set_address_hook(&ip_node_address);
    // The call server of the panels' walks and SIP configuration: its identifier is its address.
    catalogue_services().is_call_server = [](const node_t& node) {
        return dynamic_cast<const node_server_t*>(&node) != nullptr;
    };
    catalogue_services().call_server_address = [](const node_t& node) {
        const auto* server = dynamic_cast<const node_server_t*>(&node);
        return server ? server->get_ip_address() : std::string();
    };
    doc::upgrade_services().link_porter_areas = [](doc::document_t& document, vertex_handle_t porter,
                                                   vertex_handle_t parent) {
        if (parent)
            link_enclosing_area(document, parent, porter);
    };
}

} // namespace plant
