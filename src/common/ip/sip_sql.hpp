#pragma once
// The call-server database of a plant as an SQL script: the entry points through which the
// call server, the kit gateways and the IP monitor masters have it written. The script
// itself is made by the call-server layer, which installs its writer in
// plant::catalogue_services().write_server_database at start-up; without it the database is
// refused with the document error "Call-server database not available", so no device is
// ever given a script without its database.
//
// The file form: the script's lines end in CR LF, the file is private to the user (0600),
// and it is written through a temporary file that is flushed and renamed over the target,
// then checked on the disk, so a file that could not be written whole is never taken for
// the new one (the error names the file).
#include <iosfwd>
#include <string>

#include "core/nodes.hpp"
#include "programming/plate_features.hpp"

namespace plant {
class plant_t;
} // namespace plant

namespace net {

using server_features_t = plant::plate_info_t::features_t;

// The message of a plant without a call-server writer.
std::wstring server_database_unavailable_text();

// Writes the database of the plant for the device at `vertex` into the stream, with LF line
// ends. `block_gateway` is set for a LAN interface ("ossel-block-gw") that plays the call
// server. The writer's refusals (document errors) pass through.
void write_server_database(const plant::plant_t& plant, std::ostream& out, const server_features_t& features,
                           plant::vertex_handle_t vertex, bool block_gateway);

// The same into the file at `path` (replaced), with CR LF line ends; traces "plant file in "
// and the path. A file that cannot be written whole gives the document error
// "Cannot write file <path>"; the previous file then stays as it was.
void write_server_database_file(const plant::plant_t& plant, const std::wstring& path,
                                const server_features_t& features, plant::vertex_handle_t vertex, bool block_gateway);

// The script's text as a text-mode file stores it: every LF preceded by CR.
std::string to_crlf(const std::string& text);

} // namespace net
