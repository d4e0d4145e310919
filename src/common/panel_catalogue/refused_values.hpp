#pragma once
// What a Plim-family panel refused while it was programmed, in words of its own: the device's
// acknowledgements name each refused item. The panels' slot 38 (check_unsupported_settings)
// runs these on the refusals of the device (its helper's net::refusals_t).
#include <cstdint>
#include <vector>

#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"

namespace plant {

class node_plate_plim_t;
class node_plate_vrel_t;

// Reply items that report a refused value: net::reply_code::unrecognized (id 1, Plim and Vrel
// panels) and net::reply_code::error (id 45, Vrel panels); their first two bytes, low byte
// first, are the id of the refused item.

// The refused item id a reply names (its first two bytes, low byte first); 0 for a reply
// shorter than two bytes.
std::uint16_t refused_item_id(const net::prog_value_t& reply);

// What the Plim panel refused (the id-1 refusals of the device): 74 or 75 (Fastel language
// and message) give the warning "Warning: FASTEL message and language setting are not
// supported.", 76 (door-open notification) with notify_ 0 the error "Door open notification
// disabling is not supported." (with notify_ set the device keeps what the plant wants). These
// are marked reported; the error is thrown as a document error, else the warning as
// net::programming_warning_t. Any other refusal is left to the programming engine, which fails
// the panel naming the item (programming/refusals.hpp).
void check_refused_plim_values(const node_plate_plim_t& panel, net::refusals_t& refusals);

// What the Vrel panel refused (id-45 and id-1 refusals): 42 appends "Language %1 is not
// present on %2.", 43 "%1 audio messages are not present on %2." (%1 the display name of
// text_lang_, respectively vocal_lang_; %2 the panel's name), 76 with notify_ 0 gives the
// door-open text while the text is still empty; 74 and 75 (Fastel items) are not the Vrel's.
// These are marked reported; a non-empty text is thrown as a document error. Any other
// refusal is left to the programming engine.
void check_refused_vrel_values(const node_plate_vrel_t& panel, net::refusals_t& refusals);

} // namespace plant
