#pragma once
// The programming of the call server (node_server_t::program): the call-server database as
// the SQL file "temp-<IP>.sql" in the common folder, uploaded with "version.ini" over SFTP
// as the service account (host key checked, the plant password of the server or the
// service password), the plant backup on the server when make_backup_ is set, then the
// standard pool through the gateway protocol: parameter 47 = 0x00F00000, 0x4022, 0x4024, the
// I/O modules, the Marlo users of the whole plant, the server's call entries and the web
// users of the user merge.
//
// Switches: "sftp-send" writes the file without any SSH connection (feature record read
// without a device, so no separator lines); "std-prog" stops after the upload; "ac-merge"
// leaves the user merge out.
//
// Also the pieces that the IP monitor masters share: the checked address, the capability
// warnings and the trace lines.
#include <string>

#include "core/nodes.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class node_named_t;
class plant_t;

// The bytes of one packet of the IP devices' pools.
inline constexpr std::uint32_t ip_device_packet_bytes = 1024;
// Parameter 47 of the call server's standard pool: the bus address every call server has.
inline constexpr std::uint16_t server_address_param = 47;
inline constexpr std::uint16_t server_pool_open_id = 0x4022;
inline constexpr std::uint16_t server_pool_begin_id = 0x4024;

// The address of an IP device as a host name and part of local file names: a plain dotted
// IPv4 address. An empty text gives the document error naming the node and the field
// ("<name>: the field "IP address" is empty"), another text that is no such address the one
// naming the reason.
std::string checked_device_address(const node_named_t& node, const std::wstring& address);

// "<common folder>/temp-<address>.sql" and "<common folder>/lumozefra-version<address>.ini".
std::wstring server_sql_path(const std::string& address);
std::wstring server_version_path(const std::string& address);
// "/home/<service user>/<name>": where the call server takes its files.
std::string server_remote_path(const std::string& name);

// True when the plant holds an IP monitor master ("kestro_7_ip_master" asked first, then
// "voskel_ip_wifi_master").
bool plant_has_ip_master(const plant_t& plant);

// Shows "<text>. IP:<address>" in a message box on the GUI thread (the worker goes on at
// once).
void post_capability_warning(net::programming_helper_t& helper, const std::wstring& text, const std::string& address);
// The capability texts.
std::wstring parallel_calls_unavailable_text();
std::wstring app_remote_commands_unavailable_text();

// A trace line of the IP programming, written when "log-level" is above 0.
void trace_ip_step(const char* text);

} // namespace plant
