// "Sipconf.sql" of an IP panel: where the panel registers its SIP account (proxy_x), its
// credentials (auth_info_x) and its video source (video).
#include "base/text.hpp"
#include "core/plant.hpp"
#include "devtypes/node_queries.hpp"
#include "devtypes/programming_helper.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/panel_walks.hpp"
#include "panel_catalogue/sql_insert.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "views/aspect_ip.hpp"

#include <optional>
#include <ostream>
#include <vector>

namespace plant {

namespace {

// The address the panel registers at: the call server at or above it, else the plant's master
// IP panel ("127.0.0.1" when the panel is that master); none without either.
std::optional<std::string> sipconf_registrar(const plant_t& plant, const node_plate_ip_t& panel, vertex_handle_t vertex)
{
    std::optional<std::string> host;
    if (const node_t* server = find_server_above(plant, vertex))
        host = call_server_address(*server);
    else if (const aspect_ip_t* master = find_master_ip_aspect(plant))
        host = master->get_ip_address();
    if (host && panel.master_ != 0)
        host = "127.0.0.1";
    return host;
}

// The video statements: one per IP camera of the panel, else the panel type's own source.
void write_sipconf_video(std::ostream& out, net::programming_helper_t& helper, const node_plate_ip_t& panel,
                         const plate_info_t::device_info_t& info, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    vertex_list_t cameras;
    collect_child_nodes(plant, vertex, category_mask_t(ip_camera_e), cameras);
    if (!cameras.empty()) {
        for (const vertex_handle_t camera : cameras)
            out << "UPDATE video SET capture=1,device=" << net::sql_quote("Pexo264Ext: rtsp")
                << ", devicesetup=" << net::sql_quote_wide(get_ip_camera_url(plant, camera)) << ";";
        return;
    }
    const std::wstring type = panel.get_type_name();
    if (type == L"plate_ip_a") {
        out << "UPDATE video SET capture=0;";
    } else if (type == L"plate-kelvane") {
        out << "UPDATE video SET capture=1, device=" << net::sql_quote("Pexo264Ext: rtsp")
            << ", devicesetup=" << net::sql_quote("rtsp://127.0.0.1:554/main rtsp://127.0.0.1:554/low") << ";";
    } else {
        // The cheap tests first: the plant's call mode may ask the call server over SSH.
        const bool dual = info.callmode && is_transfert_call_mode_enabled(plant) &&
                          plant_offers_call_mode(helper, panel, vertex);
        out << "UPDATE video SET capture = 1, device = "
            << net::sql_quote(dual ? "Pexo264Dual: Camera" : "Pexo264Enc: Camera") << ";";
    }
}

} // namespace

bool node_plate_ip_t::write_sipconf_sql(std::ostream& out, net::programming_helper_t& helper,
                                        const plate_info_t::device_info_t& info, vertex_handle_t vertex)
{
    plate_info_t::features_t options;
    options.multishortnumber_ = info.multishortnumber;
    options.sn_ = info.sn;
    options.callmode_ = info.callmode;
    options.appremotecmds_ = info.appremotecmds;

    std::vector<net::panel_sql::proxy_x_row_t> proxies;
    if (const auto host = sipconf_registrar(helper.get_plant(), *this, vertex))
        proxies.emplace_back(from_utf8(*host), format_address(), get_name());
    const std::vector<net::panel_sql::auth_info_x_row_t> credentials{net::panel_sql::auth_info_x_row_t(*this)};

    out << net::panel_sql::delete_statement<net::panel_sql::proxy_x_row_t>(options.sqlite3_)
        << net::panel_sql::delete_statement<net::panel_sql::auth_info_x_row_t>(options.sqlite3_)
        << net::panel_sql::table_t<net::panel_sql::proxy_x_row_t>(options, proxies)
        << net::panel_sql::table_t<net::panel_sql::auth_info_x_row_t>(options, credentials);
    if (options.extcamera_)
        write_sipconf_video(out, helper, *this, info, vertex);
    return true;
}

} // namespace plant
