#pragma once
// The commands that start a programming run: Program (the whole plant), "Program subplant"
// and "Program device" (one node), the unattended "test-prog" run, and the set-password
// command. Each collects the gateways that reach what it programs, builds one gateway job
// per gateway, asks the options where the command does, and runs the program dialog
// modally in its programming mode. All of them run on the GUI thread.
//
// The pieces that decide what a run does (the jobs, the defaults, the password masters)
// are plain functions, so they can be checked without a dialog; the program dialog itself
// is reached through run_services(), which install_programming_commands() fills with the
// real dialog and tests replace.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/node_services.hpp"
#include "programming/run_types.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {
class widget_factory_t;
} // namespace gui

namespace net {

// ---- commands ----------------------------------------------------------------------------

// The main window's Program command: every device of the plant, through every gateway.
// True when the program dialog ran.
bool program_plant(doc::document_t& document);
// "Program subplant" (subplant true) and "Program device" / the "test-prog" run (false) for
// the node with that vertex id. True when the program dialog ran.
bool program_node(doc::document_t& document, std::uint32_t node_id, bool subplant);
// "Set device password" of a Plim or Tarn block (its vertex id) and "Set plant password"
// (id 0: every block that holds the plant password). True when the program dialog ran.
bool set_plant_password(doc::document_t& document, std::uint32_t node_id);

// The duplicated-address check of the call-server programming (a conflict shows its own
// message). Without an installed check the answer is not_checked_e, never "no duplicates".
enum class duplicate_check_e { no_duplicates_e, duplicates_e, not_checked_e };
duplicate_check_e check_duplicated_addresses(doc::document_t& document);

namespace details {

using vertex_list_t = std::vector<vertex_t>;

// The options each command starts from.
enum class program_command_e { plant_e, node_e, set_password_e };
programming_options_t default_options(program_command_e command);

// Gateways whose session programs from the gateway itself even when a node below it is
// the one asked for: the Ossel gateways and the IP entrance panels.
bool starts_at_gateway(const std::wstring& type_key);

// One job per gateway, each programming everything below it.
std::vector<gateway_job_t> make_plant_jobs(const vertex_list_t& gateways);
// The jobs of a node command. One device: the first gateway only, with the node as the
// only device. A subplant: one job per gateway starting at the node, or at the gateway
// when starts_at_gateway(its key). No gateway: no job. `type_key` gives a vertex's
// device-type key.
std::vector<gateway_job_t> make_node_jobs(const vertex_list_t& gateways, vertex_t node, bool subplant,
                                          const std::function<std::wstring(vertex_t)>& type_key);
// The password masters of the plant: the Plim and Tarn blocks with a device type and an
// identifier (only `node` when it is not null), grouped by the first gateway that reaches
// each, in the order the gateways are first met; each job starts at its gateway.
std::vector<gateway_job_t> collect_password_masters(doc::document_t& document, vertex_t node);
// The devices of a serial plant (Plim, Tarn, GSM documents) that no gateway reaches: the
// physical nodes on the plant's root that are not among `gateways` (a top device without an
// identifier is no gateway). Empty for the other documents, whose gateways are found
// otherwise.
vertex_list_t unreachable_top_devices(doc::document_t& document, const vertex_list_t& gateways);
// The device on the plant's root through which `vertex` is reached (itself when it is on
// the root); null when it hangs under no root.
vertex_t top_device_of(const doc::document_t& document, vertex_t vertex);
// Why a device cannot be programmed, as a line of the run's result: "<name>: no identifier -
// collect it or type it on its page", or "<name>: no gateway reaches it".
std::wstring unreachable_text(const doc::document_t& document, vertex_t vertex);
// The first node, in plant order, with that name; null when none has it.
vertex_t find_node_by_name(const plant::plant_t& plant, const std::wstring& name);

} // namespace details

// ---- how a command runs its dialog ---------------------------------------------------------

struct run_services_t {
    // The program dialog in the default mode with these options (shown modally).
    lz::hook_t<void(doc::document_t& document, gui::widget_factory_t* parent,
                    const details::programming_options_t& options,
                    const std::vector<details::gateway_job_t>& jobs)>
        run_default;
    // The program dialog in the set-password mode with the new password (encrypted text).
    lz::hook_t<void(doc::document_t& document, gui::widget_factory_t* parent, const std::wstring& new_password,
                    const std::vector<details::gateway_job_t>& jobs)>
        run_set_password;
    // The duplicated-address check (see check_duplicated_addresses).
    lz::hook_t<bool(doc::document_t& document)> check_duplicated_addresses;
    // "Collect ID" of a device (its vertex id): stores what the device's service pin sends.
    // While none is installed the menu entry has no action.
    lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)> collect_service_pin;
    // "Firmware version" of a device (its vertex id). While none is installed the menu entry
    // has no action.
    lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)> show_device_version;
    // "Firmware version" of a module of a modular Zefra or GSM panel (the firmware layer).
    lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)> show_modular_version;
    // "SIP Call..." of an entrance panel or a SIP user: the network probe (the call-server
    // services).
    lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)> launch_sip_call;
    // "Take the capsa": sends the panel's resource archive (the panel customisation).
    lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)> send_resource_archive;
    // Why no gateway reaches the node (null: the plant), for the text after "No gateway to
    // plant!" (the IP layer: the gateways that lack their address); empty when it cannot tell.
    lz::hook_t<std::wstring(doc::document_t& document, details::vertex_t node)> explain_no_gateway;
};

// "No gateway to plant!", then " - " and the reason run_services().explain_no_gateway gives;
// without one, the unreached device on the root that holds the node and why.
std::wstring no_gateway_text(doc::document_t& document, details::vertex_t node);

// A device-menu service run on the node with that vertex id.
using node_service_t = lz::hook_t<void(doc::document_t& document, std::uint32_t node_id)>;
// The action of a menu entry bound to the service and the node; empty (the entry shows
// disabled) while the service is not installed.
std::function<void()> bind_node_service(const node_service_t& service, doc::document_t& document,
                                        std::uint32_t node_id);

// The process-wide services (GUI thread).
run_services_t& run_services();

// ---- menus ---------------------------------------------------------------------------------

// Appends the base entries of a node's menu at that class level: "Program subplant" for
// areas, Ossel gateways and call servers; for physical devices "Collect ID" (not for
// "plate-kelvane"), then, once the device is identified (or a GSM panel, see
// offers_program_device), "Program device" and "Firmware version" for Plim bus devices and
// the three Tarn types. The Plim and Tarn blocks then add "Set device password" outside
// Ossel plants, and "Program subplant": a Plim block in an Ossel plant, a Tarn block where
// the plant offers "block_plim".
void append_node_menu_entries(plant::node_named_t& node, plant::menu_level_e level, doc::document_t& document,
                              std::vector<plant::node_menu_item_t>& items, plant::vertex_handle_t vertex);
// Whether a physical device's menu offers "Program device": it has an identifier, or it is
// a GSM panel (its own gateway, found without one).
bool offers_program_device(const plant::node_named_t& node);

// Fills run_services() with the program dialog and the plant-password prompts.
void install_program_dialog();
// Installs the commands: the run services with the program dialog, the main window's
// Program command and "test-prog" run, and the node menu's base entries (registered for
// node_named_t, so they come before the entries of every device class).
void install_programming_commands();

} // namespace net
