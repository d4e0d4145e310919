#pragma once
// The programming of the IP monitor masters (Voskel Wi-Fi and Kestro 7): one bzip2-compressed
// tar archive, "progdata.bz2", copied over SCP into the service account's home folder. It
// holds "Sipconf.sql" (the master's SIP account at 127.0.0.1 and its video source) and
// "ServerPlant.sql" (the plant's call-server database and the master's call time-out).
//
// The masters are programmed in can_program (the engine then counts a delivered master as
// done); a master whose feature list lacks "<videoconf/>" is refused with
// "This device is not up to date." before anything connects. The app-remote-commands warning
// is posted to the GUI thread from program, which the engine calls with a helper right after.
// Every script is also kept as a local copy "<common folder>/<IP><file name>", private to
// the user.
#include <ostream>
#include <string>

#include "core/nodes.hpp"
#include "programming/plate_features.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {
class packet_t;
} // namespace net

namespace plant {

class node_ip_master_t;

using master_info_t = plate_info_t::device_info_t;

// The two scripts of the archive, in order.
struct master_script_t {
    const wchar_t* name;
    // Writes the script; false leaves it out of the archive.
    bool (*writer)(const node_ip_master_t& master, std::ostream& out, const doc::document_t& document,
                   const master_info_t& info, vertex_handle_t vertex);
};
const std::vector<master_script_t>& master_scripts();

// "Sipconf.sql": DELETE of proxy_x and auth_info_x, their rows (registration at 127.0.0.1),
// each with the separator line, then one video statement per IP camera of the master (in pad
// order), or the encoder camera without any.
bool write_sip_config(const node_ip_master_t& master, std::ostream& out, const doc::document_t& document,
                      const master_info_t& info, vertex_handle_t vertex);
// "ServerPlant.sql": the plant's call-server database, then the call time-out statement.
bool write_server_plant(const node_ip_master_t& master, std::ostream& out, const doc::document_t& document,
                        const master_info_t& info, vertex_handle_t vertex);

// The archive of the scripts into the packet (appended), with the local copies written.
// The address must already be checked. Failures are document errors naming the file.
void make_program_data(const node_ip_master_t& master, const doc::document_t& document, vertex_handle_t vertex,
                       net::packet_t& packet, const master_info_t& info);

// "<common folder>/<ip_><file name>".
std::wstring get_local_copy_path(const node_ip_master_t& master, const std::wstring& file_name);

// The message of a master without "<videoconf/>".
std::wstring master_not_up_to_date_text();

} // namespace plant
