#pragma once
// The limits the IP receiver types keep before the address allocation (their allocation
// hooks, device_type_info_t::before_allocation):
//
//   Kestro-unit trim     a receiver below a "user-kestro" unit: while the unit's two sides
//                        hold 20 receivers or more, the last receiver of the side opposite
//                        to the first node the current operation added is deleted (of that
//                        node's own side when the other one is empty); a receiver outside
//                        any Kestro unit gets its in-band progress flag set
//   receiver-pad resize  a "user-ip" unit: its receiver pad takes as many receivers as the
//                        call server above it allows; those beyond are deleted
//
// Every change is a command of the operation's transaction, so undo brings the plant back.
// Nothing is shown and nothing is thrown.
#include "core/device_type.hpp"

namespace doc {

// The trim, for a generic SIP receiver (node_receiver_sip_t).
void trim_kestro_unit_receiver(document_t& document, vertex_handle_t vertex);
// The trim, for a Voskel or Kestro 7 slave.
void trim_kestro_unit_slave(document_t& document, vertex_handle_t vertex);
// The resize, for an IP unit.
void resize_user_ip_receivers(document_t& document, vertex_handle_t vertex);

} // namespace doc
