#pragma once
// The event-to-relay rules: the rule builder of aux events (the entries of an event's source
// resolved from its bus address and address blocks), the aux table and the event rules that
// gateways and IP panels are programmed with, and the document whose plant type (IP or not)
// the rule builder goes by.
#include <cstdint>

#include "devtypes/io_nodes.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {
class prog_pool_t;
} // namespace net

namespace plant {

// ---- the rules document ------------------------------------------------------------------------

// Names the document the event pages and the Gresk3 drop handler last worked for (GUI thread).
// The name is a weak one: it is forgotten when the document closes. Null forgets it now.
void set_gresk_rules_document(doc::document_t* document);
// The document named last while it is open, else null (GUI thread).
doc::document_t* gresk_rules_document();

// Whether the rules of the plant are those of an IP plant: decided by the open document that
// holds the plant when it was ever named above, else by the document named last; a plant
// whose document offers "brakka-loc", "brakka-sip" or "generic-ios", and any plant when no
// named document is open, count as IP. Safe on the programming thread.
bool is_ip_rules_plant(const plant_t& plant);

// ---- the rule builder ----------------------------------------------------------------------------

// The entries of the event's source (the first named node on the event's pad of category 28):
// its bus address when it is addressable (appended as is), then each of its address pads as
// a block merged into the list, except the categories 2, 8, 10, 12 and 13, in a plant that is
// not IP also every category but 0, and pads whose first address lies in no category. Writes
// the rules to the debug trace.
void build_gresk_rules(const plant_t& plant, vertex_handle_t event, std::uint32_t code, aux_entry_list_t& list);

// Installs the rule builder in the I/O nodes and registers the aux-table and event-rule
// builders as the panel catalogue's pool contributors.
void install_gresk_rules();

} // namespace plant

namespace net {

// The aux table of the device at the vertex: 0x4040, then one value 0x0040 per entry of the
// aux tree below it.
void add_aux_table_packets(const plant::plant_t& plant, plant::vertex_handle_t vertex, prog_pool_t& pool);
// 0x403C, then one value 0x003C per input-event rule below the device (relay module address,
// input number; 4 bytes each, least significant first), sorted, each once.
void add_event_rule_packets(const plant::plant_t& plant, plant::vertex_handle_t vertex, prog_pool_t& pool);

} // namespace net
