// The configuration file set of an IP panel: each writer's text is counted in the programming
// digest, added to the in-memory archive and, with "sftp-send", copied into the common
// configuration folder; the archive is then compressed into the target packet.
//
// The local copies hold access codes and decrypted badge codes (LPCconf.json): they are
// written readable by the user alone (0600), and a copy that cannot be written ends the run
// with an error naming the file, so an "sftp-send" run never reports success with a file
// missing.
#include "panel_catalogue/ip_file_set.hpp"

#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/safe_file.hpp"
#include "link/packet.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/support_ops.hpp"
#include "shell/archive_writers.hpp"
#include "shell/options.hpp"

namespace plant {

const std::array<ip_plate_file_t, 7>& ip_plate_files()
{
    static const std::array<ip_plate_file_t, 7> files{{
        {L"Sipconf.sql", &node_plate_ip_t::write_sipconf_sql},
        {L"Plant.sql", &node_plate_ip_t::write_plant_sql},
        {L"LPCconf.json", &node_plate_ip_t::write_lpcconf_json},
        {L"ZEFRAconf.sql", &node_plate_ip_t::write_zefraconf_sql},
        {L"ServerPlant.sql", &node_plate_ip_t::write_server_plant_sql},
        {L"System.sql", &node_plate_ip_t::write_system_sql},
        {L"LocalEventRules.sql", &node_plate_ip_t::write_local_event_rules_sql},
    }};
    return files;
}

void node_plate_ip_t::build_config_files(std::unique_ptr<vfs::file_system_write_t>& archive,
                                         net::programming_helper_t& helper, vertex_handle_t vertex,
                                         net::packet_t& packet, const plate_info_t::device_info_t& info)
{
    {
        debug_line_t line;
        line.put_ascii("Programming plate IP");
    }
    const bool local_copies = opt::sftp_send.get();
    // The local copies are named after ip_: it must be an address before any path is made.
    if (local_copies)
        checked_panel_address(*this);

    archive = vfs::make_mem_writer([&packet](const std::uint8_t* data, std::size_t length) {
        packet.append_bytes(data, static_cast<std::uint32_t>(length));
    });
    for (const ip_plate_file_t& file : ip_plate_files()) {
        std::ostringstream out;
        if (!(this->*file.writer)(out, helper, info, vertex))
            continue;
        const std::string content = out.str();
        net::record_programmed_bytes(helper, content);
        if (!archive->add_data(file.name, content))
            throw doc::document_exception_simple_t((format_t(translate(L"Cannot write file %1")) % file.name).str());
        if (local_copies) {
            const std::wstring path = get_local_file_path(file.name);
            try {
                // Mode 0600 whatever the file had: the copies hold access and badge codes.
                stdext::replace_file_contents(to_utf8(path), content, stdext::file_replacement_t::mode_e::private_e);
            } catch (const std::exception&) {
                throw doc::document_exception_simple_t((format_t(translate(L"Cannot write file %1")) % path).str());
            }
        }
    }
    if (!archive->finish())
        throw doc::document_exception_simple_t((format_t(translate(L"Cannot write file %1")) % L"progdata.bz2").str());
}

} // namespace plant
