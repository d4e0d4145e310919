#include "ip/server_programming.hpp"

#include <fstream>
#include <memory>

#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/safe_file.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_operations.hpp"
#include "ip/sip_sql.hpp"
#include "link/io_service.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/ip_upload.hpp"
#include "panel_catalogue/server_backup.hpp"
#include "programming/plant_password.hpp"
#include "programming/plate_features.hpp"
#include "programming/prog_feedback_long.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"
#include "views/view_user_entries.hpp"
#include "views/user_merge.hpp"

namespace plant {

// ---- shared with the masters ------------------------------------------------------------------------

std::string checked_device_address(const node_named_t& node, const std::wstring& address)
{
    if (address.empty())
        doc::throw_document_exception(format_t(translate(L"%1: the field \"%2\" is empty")) % node.get_name() %
                                      translate(L"IP address"));
    const std::wstring reason = call_mode_address_fault(address);
    if (!reason.empty())
        doc::throw_document_exception(format_t(translate(L"%1: the field \"%2\" holds an invalid address: %3")) %
                                      node.get_name() % translate(L"IP address") % reason);
    return to_utf8(address);
}

std::wstring server_sql_path(const std::string& address)
{
    return vfs::get_common_config_folder() + L"/temp-" + from_utf8(address) + L".sql";
}

std::wstring server_version_path(const std::string& address)
{
    return vfs::get_common_config_folder() + L"/lumozefra-version" + from_utf8(address) + L".ini";
}

std::string server_remote_path(const std::string& name)
{
    return "/home/" + to_utf8(cfg::get_service_user()) + "/" + name;
}

bool plant_has_ip_master(const plant_t& plant)
{
    return has_device_type(plant, L"kestro_7_ip_master") || has_device_type(plant, L"voskel_ip_wifi_master");
}

std::wstring parallel_calls_unavailable_text()
{
    return translate_string(L"Parallel calls mode not availables");
}

std::wstring app_remote_commands_unavailable_text()
{
    return translate_string(L"App remote commands configuration mode not available");
}

void post_capability_warning(net::programming_helper_t& helper, const std::wstring& text, const std::string& address)
{
    post_programming_warning(helper, text + L". IP:" + from_utf8(address));
}

void trace_ip_step(const char* text)
{
    if (get_log_level() <= 0)
        return;
    debug_line_t line;
    line.put_ascii(text);
    line.end_line();
}

// ---- the call server ----------------------------------------------------------------------------------

// How many logins a programming of the call server tries: the stored password, then as many
// typed in the window less one.
constexpr int max_login_attempts = 3;

namespace {

// Opens a local file for the upload; a file that cannot be read names itself.
std::ifstream open_for_upload(const std::wstring& path)
{
    std::ifstream in(to_utf8(path), std::ios::binary);
    if (!in)
        throw doc::custom_exception(format_t(translate(L"Cannot read file %1")) % path);
    return in;
}

// The version file, private to the user, holding exactly the program version.
void write_version_file(const std::wstring& path)
{
    try {
        stdext::replace_file_contents(to_utf8(path), ip_program_version, stdext::file_replacement_t::mode_e::private_e);
    } catch (const std::exception&) {
        throw doc::custom_exception(format_t(translate(L"Cannot write file %1")) % path);
    }
}

// Steps over SFTP: the features, the database file, its upload with the version file, and
// the backup.
void upload_server_files(net::programming_helper_t& helper, node_server_t& server, vertex_handle_t vertex,
                         const std::string& address, const std::wstring& sql_path)
{
    doc::document_t& document = helper.get_document();
    const plant_t& plant = helper.get_plant();

    trace_ip_step("Starting ssh2 send");
    std::unique_ptr<ssh2::session_t> session;
    for (int attempt = 1;; ++attempt) {
        session = ssh2::session_t::make_sftp();
        stdext::wiped_string_t password{net::get_plant_password(document, vertex, true)};
        const std::wstring user = cfg::get_service_user();
        try {
            session->connect(address, cfg::get_service_port(), to_utf8(user), password.text,
                             ssh2::session_t::default_timeout);
            break;
        } catch (const ssh2::session_t::pass_fail_exception_t& refused) {
            // In the window the user may type the server's password ("Enter password for: "),
            // kept with the plant as the password entered for it; a few tries, then the refusal.
            if (attempt < max_login_attempts && net::details::ask_plant_password_from_worker(document, vertex))
                continue;
            // Neither the user nor the password is on the server's page: say where they come from.
            throw doc::custom_exception(
                from_utf8(refused.what()) +
                (format_t(translate(L": the call server refused user \"%1\" (device setting \"console-user\") "
                                    L"with the password entered for \"%2\", else the device setting "
                                    L"\"console-password\"")) %
                 user % server.get_name())
                    .str());
        }
    }

    plate_info_t::features_t features;
    plate_info_t::read_features(features, session.get(), &document);
    if (!features.callmode_ && is_transfert_call_mode_enabled(plant))
        post_capability_warning(helper, parallel_calls_unavailable_text(), address);
    if (!features.appremotecmds_ && is_app_remote_cmd_configurations_enabled(plant))
        post_capability_warning(helper, app_remote_commands_unavailable_text(), address);
    features.master_ = plant_has_ip_master(plant);

    net::write_server_database_file(plant, sql_path, features, vertex, !always_accept(document));

    trace_ip_step("Uploading file");
    {
        std::ifstream in = open_for_upload(sql_path);
        session->send_file(in, server_remote_path("plant.sql"));
    }
    const std::wstring version_path = server_version_path(address);
    write_version_file(version_path);
    {
        std::ifstream in = open_for_upload(version_path);
        session->send_file(in, server_remote_path("version.ini"));
    }

    if (server.make_backup_) {
        trace_ip_step("Upload done, saving backup");
        net::save_backup_to_server(document, address, *session);
        trace_ip_step("Backup handling done");
    }
}

// Parameter 47 (the call servers' bus address), 0x4022, 0x4024, the I/O modules, the Marlo
// users of the plant, the server's call entries and the merged web users.
void send_server_standard_pool(net::programming_helper_t& helper, node_server_t& server, vertex_handle_t vertex)
{
    const plant_t& plant = helper.get_plant();
    net::prog_pool_t pool;
    merge_output_t web_users;
    if (!opt::ac_merge.get())
        merge_web_users(web_users, plant, helper, server.get_name());

    trace_ip_step("Starting standard programming");
    pool.push_back(net::make_prog_value_u32(server_address_param, default_call_server_address));
    pool.push_back(net::prog_value_t(server_pool_open_id));
    pool.push_back(net::prog_value_t(server_pool_begin_id));
    contribute(pool_step_e::plant_io_modules, helper, vertex, pool);
    if (const vertex_handle_t root = find_root_node(plant))
        collect_marlo_user_entries(pool, plant, root);
    collect_device_entries(pool, plant, vertex, true);
    write_web_user_records(web_users, pool);

    net::prog_feedback_long_t feedback(helper, server.get_name(), pool.values_.size());
    pool.send(helper, ip_device_packet_bytes, &feedback);
}

} // namespace

bool node_server_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::get_io_service();
    // The identifier names the host and the local files: checked before anything is made.
    const std::string address = checked_device_address(*this, identifier_);
    const std::wstring sql_path = server_sql_path(address);

    if (opt::sftp_send.get()) {
        doc::document_t& document = helper.get_document();
        plate_info_t::features_t features;
        plate_info_t::read_features(features, nullptr, &document);
        features.master_ = plant_has_ip_master(helper.get_plant());
        net::write_server_database_file(helper.get_plant(), sql_path, features, vertex, !always_accept(document));
    } else {
        upload_server_files(helper, *this, vertex, address, sql_path);
    }

    if (opt::std_prog.get())
        return true;
    send_server_standard_pool(helper, *this, vertex);
    return true;
}

} // namespace plant
