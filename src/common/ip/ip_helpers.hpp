#pragma once
// Small helpers of the IP part: the dotted-address reader, the file-name cleaner, the plant-wide parallel-call flag, the porter-group wizard text,
// and the start-up of the node classes' services (the features' address hook, the upgrade's
// porter-area link).
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/nodes.hpp"
#include "core/build_wizard_fwd.hpp"

struct debug_line_t;

namespace doc {
class document_t;
} // namespace doc

namespace plant {

class plant_t;
struct merge_output_t;

// Reads "a.b.c.d": each part as an unsigned decimal (digits up to the first other character,
// empty 0), the result shifted left 8 bits and the part's low 8 bits put in. More than four
// parts keep the last four; an empty text gives 0.
std::uint32_t parse_dotted_address(const std::wstring& text);
// A copy with every character that occurs in `chars` replaced by "_".
std::wstring replace_chars_with_underscore(std::wstring text, const std::wstring& chars);

// The shared text sets the SIP accounts keep in the document cache ("accounts-tag",
// "usernames-tag"), through doc::cache_handler_t::find_cache_data / store_cache_data.
using shared_text_set_t = std::shared_ptr<std::set<std::wstring>>;

// Empties the user-merge work record before a device's users are merged.
void clear_user_merge_state(merge_output_t& record);
// With "log-level" above 0 the line is ended and written to the debug trace; otherwise it is
// dropped unwritten.
void end_line_if_logging(debug_line_t& line);

// enable_parallel_calls_ of the plant's root node; false when the root is no node_root_t.
bool is_parallel_calls_enabled(const plant_t& plant);

// The description record of the porter-group wizard's first page: its name the display name
// of the "porter_group" type (empty while the type is not registered), every other field empty;
// built on the first call and kept for the life of the process.
const doc::node_init_t& porters_group_wizard_description();

// The network address of an IP node (aspect_ip_t) for the features' address hook.
std::string ip_node_address(const doc::document_t& document, vertex_handle_t vertex);

// Installs the IP nodes' services: the features' address hook, the upgrade's porter-area link
// and the catalogue's call-server questions (is_call_server, call_server_address). Called by
// install_ip.
void install_ip_node_services();

} // namespace plant
