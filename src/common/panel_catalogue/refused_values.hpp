#pragma once
// What a Plim-family panel refused while it was programmed: the device's acknowledgements
// name each refused item. The panels' slot 38 (check_unsupported_settings) runs these on the
// replies of the pool it has sent.
#include <cstdint>
#include <vector>

#include "devtypes/prog_value.hpp"

namespace plant {

class node_plate_plim_t;
class node_plate_vrel_t;

// Reply items that report a refused value: net::reply_code::unrecognized (id 1, Plim and Vrel
// panels) and net::reply_code::error (id 45, Vrel panels); their first two bytes, low byte
// first, are the id of the refused item.

// The refused item id a reply names (its first two bytes, low byte first); 0 for a reply
// shorter than two bytes.
std::uint16_t refused_item_id(const net::prog_value_t& reply);

// What the Plim panel refused (the ids of the id-1 replies): 74 or 75 (Fastel language and
// message) give the warning "Warning: FASTEL message and language setting are not
// supported.", 76 (door-open notification) with notify_ 0 the error "Door open notification
// disabling is not supported.", any other id the error "value <id> refused by the device"
// (after the door-open text when both; "values <id>, <id> ..." for several; an id the
// panels' item table names is followed by its name: "value 6 (door-open time) ..."). The
// error is thrown as a document error; else the warning as net::programming_warning_t; else
// nothing happens.
void check_refused_plim_values(const node_plate_plim_t& panel, const std::vector<net::prog_value_t>& replies);

// What the Vrel panel refused (ids of the id-45 and id-1 replies): 42 appends "Language %1 is
// not present on %2.", 43 "%1 audio messages are not present on %2." (%1 the display name of
// text_lang_, respectively vocal_lang_; %2 the panel's name), 76 with notify_ 0 gives the
// door-open text while the text is still empty; 74 and 75 (Fastel items) are not the Vrel's;
// any other id adds "value <id> refused by the device" after the rest. A non-empty text is
// thrown as a document error.
void check_refused_vrel_values(const node_plate_vrel_t& panel, const std::vector<net::prog_value_t>& replies);

} // namespace plant
