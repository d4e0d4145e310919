#include "panel_catalogue/ip_call_mode.hpp"

#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/duplicate_check.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"
#include "programming/plant_password.hpp"
#include "shell/settings.hpp"
#include "views/aspect_ip.hpp"

#include <algorithm>

namespace plant {

namespace {

const node_root_t* call_mode_root(const plant_t& plant)
{
    const vertex_handle_t root = find_root_node(plant);
    return root ? dynamic_cast<const node_root_t*>(plant.get_vertex_data(root).get()) : nullptr;
}

// The text, or the document error naming the node and its address field.
std::string call_mode_checked_address(const std::wstring& node_name, const std::wstring& text)
{
    const std::wstring reason = call_mode_address_fault(text);
    if (!reason.empty())
        doc::throw_document_exception(format_t(translate(L"%1: the field \"%2\" holds an invalid address: %3")) %
                                      node_name % translate(L"IP address") % reason);
    return to_utf8(text);
}

} // namespace

std::wstring call_mode_address_fault(const std::wstring& text)
{
    if (text.empty())
        return {};
    std::wstring reason = doc::validate_ip_address(text);
    if (!reason.empty())
        return reason;
    // validate_ip_address also takes a port and empty elements, which neither a host name nor
    // a file name may hold.
    if (text.find(L':') != std::wstring::npos)
        return translate_string(L"Non digits characters in IP address");
    if (text.front() == L'.' || text.back() == L'.' || text.find(L"..") != std::wstring::npos)
        return translate_string(L"Too little elements, they should be 4");
    return {};
}

bool is_transfert_call_mode_enabled(const plant_t& plant)
{
    const node_root_t* root = call_mode_root(plant);
    return root && root->enable_transfert_call_mode_;
}

bool is_app_remote_cmd_configurations_enabled(const plant_t& plant)
{
    const node_root_t* root = call_mode_root(plant);
    return root && root->enable_app_remote_cmd_configurations_;
}

std::string checked_panel_address(const node_plate_ip_t& panel)
{
    return call_mode_checked_address(panel.get_name(), panel.ip_);
}

std::string connectable_panel_address(const node_plate_ip_t& panel)
{
    if (panel.ip_.empty())
        doc::throw_document_exception(format_t(translate(L"%1: the field \"%2\" is empty")) % panel.get_name() %
                                      translate(L"IP address"));
    return checked_panel_address(panel);
}

std::wstring panel_login_refused_text(const std::string& refusal)
{
    return from_utf8(refusal) +
           (format_t(translate(L": the panel refused user \"%1\" (device setting \"console-user\") with the password "
                               L"of the device setting \"console-password\"")) %
            cfg::get_service_user())
               .str();
}

std::string call_server_address(const node_t& server)
{
    if (const auto& hook = catalogue_services().call_server_address)
        return hook(server);
    if (const auto* ip = dynamic_cast<const aspect_ip_t*>(&server))
        return ip->get_ip_address();
    return {};
}

plate_info_t::features_t read_server_features(net::programming_helper_t& helper, vertex_handle_t server_vertex)
{
    doc::document_t& document = helper.get_document();
    const plant_t& plant = document.plant_;
    const auto& server = dynamic_cast<const node_t&>(plant.data(server_vertex));

    const std::string host = call_mode_checked_address(server.get_name(), from_utf8(call_server_address(server)));
    if (host.empty())
        doc::throw_document_exception(format_t(translate(L"%1: the field \"%2\" is empty")) % server.get_name() %
                                      translate(L"IP address"));

    auto session = ssh2::session_t::make_sftp();
    {
        stdext::wiped_string_t password{net::get_plant_password(document, server_vertex, true)};
        session->connect(host, cfg::get_service_port(), to_utf8(cfg::get_service_user()), password.text,
                         ssh2::session_t::default_timeout);
    }
    plate_info_t::features_t features;
    plate_info_t::read_features(features, session.get(), &document);
    return features;
}

bool plant_offers_call_mode(net::programming_helper_t& helper, const node_plate_ip_t& panel, vertex_handle_t vertex)
{
    if (panel.master_ != 0)
        return true;
    const plant_t& plant = helper.get_plant();
    if (const vertex_handle_t server = find_server_vertex_above(plant, vertex))
        return read_server_features(helper, server).callmode_;
    const vertex_handle_t master = find_master_ip_panel(plant);
    if (!master)
        return false;
    // The master is asked over SSH on a cache miss: its address must be usable first.
    checked_panel_address(dynamic_cast<const node_plate_ip_t&>(plant.data(master)));
    return plate_info_t::get_features(helper.get_document(), master).callmode;
}

} // namespace plant
