#pragma once
// What the panel catalogue needs of the layers built after it (access codes, display modules,
// the on-screen-display compiler, the call server and its database checks). Those layers
// install their operations at start-up; tests install fakes. Every hook has a fall-back, so
// the catalogue works before a later layer installs anything.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/device_type.hpp"
#include "programming/plate_features.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {
class prog_pool_t;
class programming_helper_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

class plant_t;
class node_t;

struct catalogue_services_t {
    // Adds the access codes and badges below a panel to its programming pool.
    // Fall-back: nothing.
    std::function<void(const plant_t& plant, vertex_handle_t panel, net::prog_pool_t& pool)> add_access_code_packets;
    // Adds the access entries below a Tarn panel to its job as words. Fall-back: nothing.
    std::function<void(const plant_t& plant, vertex_handle_t panel, net::tarn_programming_data_t& job, int flags)>
        write_access_codes_tarn;
    // Programs every display module of a panel. Fall-back: nothing.
    std::function<void(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool)>
        program_display_modules;
    // Compiles the on-screen-display script that shows `text` on the panel's camera image.
    // Fall-back: an empty image.
    std::function<void(std::vector<std::uint8_t>& image, const std::wstring& text)> make_osd_text_image;
    // The step after opening a plant: true when no two IP receivers, Marlo users, IP monitors
    // or entrance panels of the plant share an address; otherwise reports the first pair and
    // gives false (the step then stops). Fall-back: true.
    std::function<bool(doc::document_t& document)> check_duplicated_addresses;
    // Whether a node is a call server. Fall-back: no node is one.
    std::function<bool(const node_t& node)> is_call_server;
    // The network address (identifier, dotted IPv4 text) of a call server node.
    // Fall-back: its aspect_ip_t address, else empty.
    std::function<std::string(const node_t& server)> call_server_address;

    // The call-server database script (a master IP panel's "ServerPlant.sql", the call
    // server's "plant.sql", ...): plant, stream, options, the device's vertex, block-gateway
    // flag (a LAN interface that plays the call server). Refuses with a document error.
    // Fall-back: the document error "Call-server database not available".
    std::function<void(const plant_t& plant, std::ostream& out, const plate_info_t::features_t& options,
                       vertex_handle_t vertex, bool flag)>
        write_server_database;
    // A 0x4040 header and one value per aux entry below the vertex. Fall-back: nothing.
    std::function<void(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool)> add_aux_table_packets;
    // 0x403A, 0x403B and the values of every input/output module. Fall-back: nothing.
    std::function<void(const plant_t& plant, net::prog_pool_t& pool)> add_io_module_packets;
    // A 0x403C header and one value 60 per distinct relay-event rule. Fall-back: nothing.
    std::function<void(const plant_t& plant, vertex_handle_t vertex, net::prog_pool_t& pool)> add_event_rule_packets;
};

// The process-wide hooks (installed at start-up, before any document opens).
catalogue_services_t& catalogue_services();

// Whether add_access_code_packets would write something for the panel: a node on its
// code-input pad, or on the code-input or badge-input pad of one of its modules.
bool has_access_entries(const plant_t& plant, vertex_handle_t panel);
// Adds the panel's access codes to the pool; without the writer, a panel that has access
// entries notes "Access codes" as left out on the helper.
void add_access_codes(net::programming_helper_t& helper, vertex_handle_t panel, net::prog_pool_t& pool);

} // namespace plant
