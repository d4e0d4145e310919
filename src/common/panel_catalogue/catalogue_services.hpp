#pragma once
// What the panel catalogue needs of the layers built after it (access codes, display modules,
// the on-screen-display compiler, the call server and its database checks). Those layers
// install their operations at start-up; tests install fakes. Every hook has a fall-back, so
// the catalogue works before a later layer installs anything.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/device_type.hpp"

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
    // True when no two IP receivers of the plant share an address; otherwise reports the
    // duplicates and gives false. Fall-back: true.
    std::function<bool(doc::document_t& document)> check_duplicated_addresses;
    // Whether a node is a call server. Fall-back: no node is one.
    std::function<bool(const node_t& node)> is_call_server;
};

// The process-wide hooks (installed at start-up, before any document opens).
catalogue_services_t& catalogue_services();

} // namespace plant
