#pragma once
// What the IP-panel files ask of the plant around a panel: the root's plant-wide call
// settings, the call server above the panel and its feature list, the master panel's
// features, and the addresses the programming may connect to or name local files after.
#include <string>

#include "core/nodes.hpp"
#include "programming/plate_features.hpp"

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class plant_t;
class node_plate_ip_t;

// The root's enable_transfert_call_mode_; false without a root node.
bool is_transfert_call_mode_enabled(const plant_t& plant);
// The root's enable_app_remote_cmd_configurations_; false without a root node.
bool is_app_remote_cmd_configurations_enabled(const plant_t& plant);

// Why `text` is not usable as a host name and a part of local file names: empty when it is
// empty or a plain dotted IPv4 address (four elements of decimal digits, each at most 255,
// no port, no empty element), else the reason (validate_ip_address's texts).
std::wstring call_mode_address_fault(const std::wstring& text);

// The panel's ip_ as UTF-8 when it is empty or a dotted IPv4 address (four decimal elements
// of at most 255, no port); otherwise throws the document error that names the panel and the
// field ("../../x", "1.2.3", "1.2.3.4:22" are refused). Called before any connection and before
// any local file is named after the address.
std::string checked_panel_address(const node_plate_ip_t& panel);
// The same for a panel the program is about to connect to: an empty ip_ is refused too, with
// the document error that names the panel and says the field is empty.
std::string connectable_panel_address(const node_plate_ip_t& panel);

// The refusal of the service login on an IP panel: the refusal's own text, then the user and
// where the password comes from (device settings "console-user" and "console-password").
std::wstring panel_login_refused_text(const std::string& refusal);

// The network address of a call server node as UTF-8 (its identifier): the hook
// catalogue_services().call_server_address when installed, else its aspect_ip_t address,
// else empty. Not checked.
std::string call_server_address(const node_t& server);

// The feature list of the call server at `server_vertex`, read over an SFTP session with the
// service user and the server's plant password (host key checked). The server's address
// (call_server_address) must be a dotted IPv4 address: otherwise, or when it is empty, the
// document error names the server and the field before anything connects. Connection
// failures (ssh2::error_t) and a refused password (ssh2::session_t::pass_fail_exception_t)
// are thrown; a list that cannot be read gives the cleared record (callmode_ false).
plate_info_t::features_t read_server_features(net::programming_helper_t& helper, vertex_handle_t server_vertex);

// Whether the plant around the panel offers call mode, tried in this order: the panel is the
// master; the call server above the panel lists "<callmode/>"; the master IP panel's device
// information has callmode. False when the plant has neither a server above the panel nor a
// master panel. (The root's transfer flag is the caller's test.) The master panel's address
// is checked as checked_panel_address does before its information is asked for.
bool plant_offers_call_mode(net::programming_helper_t& helper, const node_plate_ip_t& panel, vertex_handle_t vertex);

} // namespace plant
