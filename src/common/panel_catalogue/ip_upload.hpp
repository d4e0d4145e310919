#pragma once
// The upload that ends an IP panel's programming: the archive "progdata.bz2" and the program
// version "version.ini" over SCP, then, when the panel keeps backups, the plant backup on the
// panel. Runs on the programming worker.
#include <string>

#include "core/nodes.hpp"
#include "programming/plate_features.hpp"

namespace net {
class packet_t;
class programming_helper_t;
} // namespace net

namespace plant {

class node_plate_ip_t;

// The program version written to "version.ini".
inline constexpr const char* ip_program_version = "7.1.0";

// A warning of a programming run: a message box through the helper's GUI-call queue (the
// worker goes on at once), or in an unattended run ("test-prog"), which has no one to close
// a box, a line on the error output.
void post_programming_warning(net::programming_helper_t& helper, std::wstring text);

// The two warnings (post_programming_warning), then the SCP session to the panel
// with the service account, "progdata.bz2" (mode 0755), the local version file sent as
// "version.ini", and the backup when make_backup_ is set. Failures are thrown.
void upload_ip_panel_files(net::programming_helper_t& helper, node_plate_ip_t& panel, vertex_handle_t vertex,
                           const net::packet_t& archive, const plate_info_t::device_info_t& info);

} // namespace plant
