#include "ip/master_programming.hpp"

#include <memory>
#include <sstream>

#include "base/bounded_string_buf.hpp"
#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/safe_file.hpp"
#include "devtypes/node_queries.hpp"
#include "devtypes/programming_helper.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_operations.hpp"
#include "ip/server_programming.hpp"
#include "ip/sip_sql.hpp"
#include "link/packet.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/sql_insert.hpp"
#include "programming/plant_password.hpp"
#include "shell/archive_writers.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"

namespace plant {

namespace {

constexpr std::uint32_t master_packet_reservation = 2048;
constexpr const char* master_registrar = "127.0.0.1";
constexpr const char* static_master_feature = "<kestromasterstatic2/>";

bool is_kestro_master(const node_ip_master_t& master)
{
    return dynamic_cast<const node_kestro_7_master_t*>(&master) != nullptr;
}

// The type key of the master's own class.
const wchar_t* master_own_type_key(const node_ip_master_t& master)
{
    return is_kestro_master(master) ? L"kestro_7_ip_master" : L"voskel_ip_wifi_master";
}

[[noreturn]] void refuse_file(const std::wstring& name)
{
    throw doc::custom_exception(format_t(translate(L"Cannot write file %1")) % name);
}

// The record of "Sipconf.sql": every feature, and the master's own flags (the base of
// "ServerPlant.sql"'s as well).
plate_info_t::features_t sip_config_features(const master_info_t& info)
{
    plate_info_t::features_t features;
    features.multishortnumber_ = info.multishortnumber;
    features.sn_ = info.sn;
    features.callmode_ = info.callmode;
    features.kestromasterstatic2_ = info.kestromasterstatic2;
    features.appremotecmds_ = info.appremotecmds;
    return features;
}

// The password of the login: the node's device password when the vertex holds the master's
// own type and it has one, else the service password.
std::string master_login_password(const node_ip_master_t& master)
{
    const auto* type = master.get_device_type_info();
    const bool own_type = type != nullptr && type->get_type_key() == master_own_type_key(master);
    if (own_type && !master.extra_text_.empty())
        return to_utf8(master.extra_text_);
    std::wstring service = net::details::get_service_password();
    std::string password = to_utf8(service);
    stdext::wipe(service);
    return password;
}

// Whether the master's "features.xml" names the static master; false when it cannot be read.
// A cancel while it is read ends the device's programming as cancelled, with this step named.
bool reads_static_master(ssh2::session_t& session)
{
    try {
        stdext::bounded_string_buf_t buffer(plate_info_t::features_max_bytes);
        std::ostream features(&buffer);
        features.exceptions(std::ios::badbit | std::ios::failbit);
        session.receive_file(features, plate_info_t::features_file_name);
        return buffer.text().find(static_master_feature) != std::string::npos;
    } catch (const ssh2::cancelled_error_t&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::wstring master_not_up_to_date_text()
{
    return translate(L"This device is not up to date.");
}

const std::vector<master_script_t>& master_scripts()
{
    static const std::vector<master_script_t> scripts{
        {L"Sipconf.sql", &write_sip_config},
        {L"ServerPlant.sql", &write_server_plant},
    };
    return scripts;
}

bool write_sip_config(const node_ip_master_t& master, std::ostream& out, const doc::document_t& document,
                      const master_info_t& info, vertex_handle_t vertex)
{
    namespace sql = net::panel_sql;
    const plate_info_t::features_t features = sip_config_features(info);
    const std::vector<sql::proxy_x_row_t> proxies{
        make_sip_proxy_row(from_utf8(master_registrar), master.format_address(), master.get_name())};
    const std::vector<sql::auth_info_x_row_t> credentials{make_sip_auth_row(master)};

    out << sql::delete_statement<sql::proxy_x_row_t>(features.sqlite3_)
        << sql::delete_statement<sql::auth_info_x_row_t>(features.sqlite3_);
    out << sql::table_t<sql::proxy_x_row_t>(features, proxies) << sql::table_t<sql::auth_info_x_row_t>(features, credentials);

    const plant_t& plant = document.plant_;
    vertex_list_t cameras;
    collect_child_nodes(plant, vertex, category_mask_t(ip_camera_e), cameras);
    for (const vertex_handle_t camera : cameras)
        out << "UPDATE video SET capture=1,device=" << net::sql_quote("Pexo264Ext: rtsp")
            << ", devicesetup=" << net::sql_quote_wide(get_ip_camera_url(plant, camera)) << ";";
    if (cameras.empty())
        out << "UPDATE video SET capture = 1, device = " << net::sql_quote("Pexo264Enc: Camera") << ";";
    return true;
}

bool write_server_plant(const node_ip_master_t& master, std::ostream& out, const doc::document_t& document,
                        const master_info_t& info, vertex_handle_t vertex)
{
    plate_info_t::features_t features = sip_config_features(info);
    features.limit_ = info.bitmask;
    features.master_ = info.master;
    features.videoconf_ = info.videoconf;
    net::write_server_database(document.plant_, out, features, vertex, false);
    out << "update CONFIGURAZIONE_GENERALE set pilka_call_timeout="
        << format_unsigned(static_cast<std::uint32_t>(master.ring_time_), 0) << ";\n";
    return true;
}

std::wstring get_local_copy_path(const node_ip_master_t& master, const std::wstring& file_name)
{
    return vfs::get_common_config_folder() + L"/" + master.ip_ + file_name;
}

void make_program_data(const node_ip_master_t& master, const doc::document_t& document, vertex_handle_t vertex,
                       net::packet_t& packet, const master_info_t& info)
{
    {
        debug_line_t line;
        line.put_ascii(is_kestro_master(master) ? "Programming KESTRO 7" : "Programming VOSKEL IP WIFI Master");
    }
    auto archive = vfs::make_mem_writer([&packet](const std::uint8_t* data, std::size_t length) {
        packet.append_bytes(data, static_cast<std::uint32_t>(length));
    });
    for (const master_script_t& script : master_scripts()) {
        std::ostringstream out;
        if (!script.writer(master, out, document, info, vertex))
            continue;
        const std::string content = out.str();
        if (!archive->add_data(script.name, content))
            refuse_file(script.name);
        // The copies hold the SIP account and the plant: private to the user.
        const std::wstring path = get_local_copy_path(master, script.name);
        try {
            stdext::replace_file_contents(to_utf8(path), content, stdext::file_replacement_t::mode_e::private_e);
        } catch (const std::exception&) {
            refuse_file(path);
        }
    }
    if (!archive->finish())
        refuse_file(L"progdata.bz2");
}

bool node_ip_master_t::can_program(const doc::document_t* document_in, vertex_handle_t vertex) const
{
    if (document_in == nullptr)
        return false;
    // The feature cache of the document is the only thing changed here.
    auto& document = const_cast<doc::document_t&>(*document_in);
    // ip_ names the host and the local copies: checked before anything is read or made.
    const std::string address = checked_device_address(*this, ip_);
    master_info_t info = plate_info_t::get_features(document, vertex);
    std::unique_ptr<ssh2::session_t> session = ssh2::session_t::make_scp();
    const auto log_in = [&] {
        stdext::wiped_string_t password{master_login_password(*this)};
        session->connect(address, cfg::get_service_port(), to_utf8(cfg::get_service_user()), password.text,
                         ssh2::session_t::default_timeout);
    };
    if (!info.videoconf) {
        // A list that could not be read may hide a refused connection or host key: the
        // login tells that with the session's own message; nothing is sent either way.
        if (info.read_failed)
            log_in();
        doc::throw_document_exception(master_not_up_to_date_text());
    }

    net::packet_t packet(master_packet_reservation);
    {
        debug_line_t line;
        line.put_ascii("Initializing sftp session");
    }
    log_in();
    info.kestromasterstatic2 = reads_static_master(*session);
    make_program_data(*this, document, vertex, packet, info);

    {
        debug_line_t line;
        line.put_ascii("Starting data delivery");
    }
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(packet.data()), packet.size()));
        session->send_file(in, "progdata.bz2");
    }
    {
        debug_line_t line;
        line.put_ascii("Data delivery done.");
    }
    return true;
}

bool node_ip_master_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    // The warning of a master delivered by can_program, posted from here because only the
    // helper reaches the GUI thread; the features are the ones can_program read (cached).
    if (!is_app_remote_cmd_configurations_enabled(helper.get_plant()))
        return true;
    const std::string address = checked_device_address(*this, ip_);
    const master_info_t info = plate_info_t::get_features(helper.get_document(), vertex);
    if (!info.appremotecmds)
        post_capability_warning(helper, app_remote_commands_unavailable_text(), address);
    return true;
}

} // namespace plant
