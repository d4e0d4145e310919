#pragma once
// What the panel catalogue needs of the layers built after it, one function each (the
// on-screen-display compiler, the call server and its database checks); what those layers add
// to a panel's programming goes through pool_contributors(). Those layers install their
// operations at start-up; tests install fakes. Every hook has a fall-back, so the catalogue
// works before a later layer installs anything.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/device_type.hpp"
#include "programming/plate_features.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

class plant_t;
class node_t;

struct catalogue_services_t {
    // Compiles the on-screen-display script that shows `text` on the panel's camera image.
    // Fall-back: an empty image.
    lz::hook_t<void(std::vector<std::uint8_t>& image, const std::wstring& text)> make_osd_text_image;
    // The step after opening a plant: true when no two IP receivers, Marlo users, IP monitors
    // or entrance panels of the plant share an address; otherwise reports the first pair and
    // gives false (the step then stops). Fall-back: true.
    lz::hook_t<bool(doc::document_t& document)> check_duplicated_addresses;
    // Whether a node is a call server. Fall-back: no node is one.
    lz::hook_t<bool(const node_t& node)> is_call_server;
    // The network address (identifier, dotted IPv4 text) of a call server node.
    // Fall-back: its aspect_ip_t address, else empty.
    lz::hook_t<std::string(const node_t& server)> call_server_address;

    // The call-server database script (a master IP panel's "ServerPlant.sql", the call
    // server's "plant.sql", ...): plant, stream, options, the device's vertex, block-gateway
    // flag (a LAN interface that plays the call server). Refuses with a document error.
    // Fall-back: the document error "Call-server database not available".
    lz::hook_t<void(const plant_t& plant, std::ostream& out, const plate_info_t::features_t& options,
                    vertex_handle_t vertex, bool flag)>
        write_server_database;
};

// The process-wide hooks (installed at start-up, before any document opens).
catalogue_services_t& catalogue_services();

} // namespace plant
