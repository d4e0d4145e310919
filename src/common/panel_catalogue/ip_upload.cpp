#include "panel_catalogue/ip_upload.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/safe_file.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/packet.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/server_backup.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/plant_password.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"

namespace plant {

namespace {

void trace_upload(const char* text)
{
    debug_line_t line;
    line.put_ascii(text);
    line.end_line();
}

// Writes the program version into the local file (private to the user) and gives the path.
std::wstring write_local_version_file(const std::string& address)
{
    const std::wstring path =
        vfs::get_common_config_folder() + L"/lumozefra-version" + from_utf8(address) + L".ini";
    try {
        stdext::replace_file_contents(to_utf8(path), ip_program_version, stdext::file_replacement_t::mode_e::private_e);
    } catch (const std::exception&) {
        throw doc::custom_exception(format_t(translate(L"Cannot write file %1")) % path);
    }
    return path;
}

} // namespace

void post_programming_warning(net::programming_helper_t& helper, std::wstring text)
{
    if (!opt::test_prog.value.empty()) {
        std::fprintf(stderr, "%s\n", to_utf8(text).c_str());
        std::fflush(stderr);
        return;
    }
    helper.post_to_gui([text = std::move(text)] {
        msg_box_t box(mb_ok_e);
        box << text;
    });
}

void upload_ip_panel_files(net::programming_helper_t& helper, node_plate_ip_t& panel, vertex_handle_t vertex,
                           const net::packet_t& archive, const plate_info_t::device_info_t& info)
{
    (void)vertex;
    const plant_t& plant = helper.get_plant();
    // The address becomes a host name and part of a local file name: checked first.
    const std::string address = connectable_panel_address(panel);
    const std::wstring shown_address = from_utf8(address);

    if (!info.callmode && is_transfert_call_mode_enabled(plant))
        post_programming_warning(helper, translate_string(L"Parallel calls mode not availables") + L". IP:" + shown_address);
    if (info.serverless && panel.is_master() != 0 && !info.appremotecmds &&
        is_app_remote_cmd_configurations_enabled(plant))
        post_programming_warning(helper,
                     translate_string(L"App remote commands configuration mode not available") + L". IP:" + shown_address);

    std::unique_ptr<ssh2::session_t> session = ssh2::session_t::make_scp();
    trace_upload("Initializing sftp session");
    {
        stdext::wiped_string_t password{to_utf8(net::details::get_service_password())};
        try {
            session->connect(address, cfg::get_service_port(), to_utf8(cfg::get_service_user()), password.text,
                             ssh2::session_t::default_timeout);
        } catch (const ssh2::session_t::pass_fail_exception_t& refused) {
            throw doc::custom_exception(panel_login_refused_text(refused.what()));
        }
    }

    trace_upload("Starting data delivery");
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(archive.data()), archive.size()));
        session->send_file(in, "progdata.bz2");
    }
    trace_upload("Data delivery done.");

    const std::wstring version_path = write_local_version_file(address);
    {
        std::ifstream in(to_utf8(version_path), std::ios::binary);
        if (!in)
            throw doc::custom_exception(format_t(translate(L"Cannot read file %1")) % version_path);
        session->send_file(in, "version.ini");
    }

    if (panel.make_backup_) {
        const bool traced = get_log_level() > 0;
        if (traced)
            trace_upload("Upload done, saving backup");
        net::save_backup_to_server(helper.get_document(), address, *session);
        if (traced)
            trace_upload("Backup handling done");
    }
}

} // namespace plant
