#pragma once
// Message files of modular IP panels: the font, image and audio transfers to such a panel's
// modules go as one JSON file of records instead of command by command.
//
//   {                                one member per record, in queue order
//   "77.0":[6,83,64,7,4,0,0,0,1,0,0],   "<id>.<position>": the record's bytes in decimal
//   "77.1":[6,83,0,8,0,0,0,0,65,66,67,68]
//   }                                   the last record is followed directly by "}" and LF
//
// An empty queue gives "{}" and LF. The file is written into the common folder as
// <common folder>/<panel address><local name> (the copy stays there) and then uploaded by SCP
// (mode 0755) with the devices' service account to <folder>/<remote name> on the panel, where
// the folder is the device setting "panel-message-folder" ("/home/lumozefra" by default).
// The panel's address is the SSH host and a part of the local name: it must be a plain
// dotted IPv4 address, else nothing is written or sent ("failed to connect!").
#include <string>

namespace net {
class prog_pool_t;
}

namespace gui::message_file {

// The panels' folder of message files.
std::string remote_folder();

// The JSON text of the records of the pool's first list.
std::string text_of(const net::prog_pool_t& queue);

// The local copy: the common folder + "/" + address + name.
std::wstring local_path(const std::wstring& panel_address, const std::wstring& local_name);

// Writes the local copy and uploads it to the panel at `panel_address` as
// remote_folder() + "/" + remote_name. Failures throw: the document error "failed to
// connect!" for an address that is not a plain IPv4 address (before anything is written),
// "Cannot write file <path>" when the copy cannot be written, the session's errors.
void deliver(const net::prog_pool_t& queue, const std::wstring& panel_address, const std::wstring& local_name,
             const std::string& remote_name);

} // namespace gui::message_file
