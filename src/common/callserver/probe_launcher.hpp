#pragma once
// The network probe launcher: "SIP Call..." of Marlo users, porters and entrance panels
// starts the maker's probe program "Scandrel" with the device's address, SIP user and name.
// Nothing is exchanged with the probe; a missing probe leaves only the trace line.
#include <cstdint>
#include <string>
#include <vector>

#include "core/plant.hpp"

class process_starter_t;

namespace net::details {

// What starting the probe for one node takes.
struct scandrel_command_t {
    // "<folder>/Scandrel/Scandrel" and "<folder>/Scandrel".
    std::wstring program_;
    std::wstring working_folder_;
    // "-a" + the address as eight upper-case hex digits, "-usip:" + the SIP user, "-n" + the
    // name without spaces (or "u").
    std::vector<std::wstring> arguments_;
    // The program path (in double quotes when it holds a space or a tab), a space and the
    // arguments separated by spaces: for the trace only.
    std::wstring command_line_;
};

// The SIP user the probe calls: for an address of category 0 "000" (entrance panels) or
// "001" (any other node), the address group (bits 16 to 23) as three decimal digits, "00000",
// "@" and the IP text of the nearest Ossel gateway at or above the node (nothing after "@"
// without one); empty for the other categories.
std::wstring make_probe_sip_user(const plant::plant_t& plant, plant::vertex_handle_t vertex);

// The command for the node below `program_folder`; false when the node is not addressable.
bool make_scandrel_command(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                           const std::wstring& program_folder, scandrel_command_t& command);

// Writes the trace line "Starting " + the command line and starts the probe with the
// starter (argument vector, no shell), detached so that it runs on. A start that fails is
// not reported.
void launch_scandrel(const plant::plant_t& plant, plant::vertex_handle_t vertex, const std::wstring& program_folder,
                     process_starter_t& starter);

} // namespace net::details

namespace gui {

// The probe for the node, from the program's own folder; nothing for a node that is not
// addressable. Does not wait for the probe.
void launch_scandrel(const plant::plant_t& plant, plant::vertex_handle_t vertex);
// The same for the vertex with that id (nothing when none has it).
void launch_scandrel_for_node(const plant::plant_t& plant, std::uint32_t vertex_id);

} // namespace gui

namespace net {

// Installs the probe behind "SIP Call..." (the programming services' launch_sip_call).
void install_probe_launcher();

} // namespace net
