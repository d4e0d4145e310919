#include "panel_catalogue/ip_programming.hpp"

#include <memory>
#include <string>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "devtypes/user_entries.hpp"
#include "link/packet.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/ip_upload.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/plate_features.hpp"
#include "programming/prog_feedback_long.hpp"
#include "shell/archive_writers.hpp"
#include "shell/options.hpp"
#include "views/user_merge.hpp"

namespace plant {

namespace {

void send_ip_pool(net::prog_pool_t& pool, net::programming_helper_t& helper, const std::wstring& caption)
{
    net::prog_feedback_long_t feedback(helper, caption, pool.values_.size());
    pool.send(helper, ip_panel_packet_bytes, &feedback);
}

// Value 63, the aux table and value 76.
void send_first_pool(node_plate_ip_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    net::prog_pool_t pool;
    if (doc::type_has(panel.get_type_name(), doc::capability_e::ip_panel)) {
        pool.push_back(net::make_prog_value_u8(ip_aux_broadcast_id, panel.aux_broadcast_ ? 1 : 0));
        contribute(pool_step_e::ip_first_pool, helper, vertex, pool);
        pool.push_back(net::make_prog_value_u8(ip_door_notify_id, static_cast<std::uint8_t>(panel.notify_ & 0xFF)));
    }
    send_ip_pool(pool, helper, panel.get_name());
}

// The standard programming: users, call entries and the rules of the panel and, on a
// serverless master, of the whole plant.
void send_standard_pool(node_plate_ip_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex,
                        const plate_info_t::device_info_t& info)
{
    {
        debug_line_t line;
        line.put_ascii("Starting standard programming ");
        line.put_string(panel.get_name().c_str());
        line.put_ascii(" (");
        line.put_string(panel.ip_.c_str());
        line.put_ascii(")");
    }
    const plant_t& plant = helper.get_plant();
    const bool serverless_master = info.serverless && panel.master_ != 0;
    net::prog_pool_t pool;
    pool.push_back(net::prog_value_t(ip_standard_open_id));
    pool.push_back(net::prog_value_t(ip_standard_begin_id));
    // The contributors of the input/output layer; without them the helper notes what is left
    // out (their headers clear the device's tables even when the plant has no entries).
    contribute(pool_step_e::ip_panel_rules, helper, vertex, pool);

    vertex_handle_t start = vertex;
    merge_output_t web_users;
    if (serverless_master) {
        contribute(pool_step_e::plant_io_modules, helper, vertex, pool);
        if (!opt::ac_merge.get())
            merge_web_users(web_users, plant, helper, panel.get_name());
        if (const vertex_handle_t root = find_root_node(plant)) {
            collect_marlo_user_entries(pool, plant, root);
            start = root;
        }
    }
    contribute(pool_step_e::ip_plant_rules, helper, vertex, pool);
    collect_device_entries(pool, plant, start, panel.master_ != 0);
    collect_aux_entries(pool, plant, vertex);
    if (serverless_master)
        write_web_user_records(web_users, pool);
    send_ip_pool(pool, helper, panel.get_name());
}

} // namespace

bool program_ip_panel(node_plate_ip_t& panel, net::programming_helper_t& helper, vertex_handle_t vertex)
{
    // ip_ names the host and the local files: nothing connects before it is known to be an
    // address, and a run that uploads the panel's files needs one.
    if (helper.is_physical() && !opt::sftp_send.get())
        connectable_panel_address(panel);
    else
        checked_panel_address(panel);
    plate_info_t::device_info_t info;
    try {
        info = plate_info_t::get_features(helper.get_document(), vertex);
    } catch (const ssh2::session_t::pass_fail_exception_t& refused) {
        throw doc::custom_exception(panel_login_refused_text(refused.what()));
    }
    if (panel.master_ != 0 && !info.serverless)
        throw doc::document_exception_simple_t(
            translate(L"Plate does not support serverless functionality: plate not up to date."));
    if (panel.master_ != 0 && info.master && !info.videoconf)
        throw doc::document_exception_simple_t(
            translate(L"Plate does not support kestro devices: plate not up to date."));

    net::packet_t archive_packet(ip_archive_packet_capacity);
    std::unique_ptr<vfs::file_system_write_t> archive;
    panel.build_config_files(archive, helper, vertex, archive_packet, info);

    send_first_pool(panel, helper, vertex);
    if (!opt::std_prog.get() && !info.read_failed)
        send_standard_pool(panel, helper, vertex, info);

    if (helper.is_physical() && !opt::sftp_send.get())
        upload_ip_panel_files(helper, panel, vertex, archive_packet, info);
    return true;
}

} // namespace plant
