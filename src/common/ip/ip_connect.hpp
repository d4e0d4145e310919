#pragma once
// The links of the IP plants to their devices (doc::document_ossel_t::connect).
//
// A device is reached through the address of the first Ossel gateway or IP device above it
// (a TCP stack to that address on the gateways' port, the setting "gateway-tcp-port"), or,
// when the installer picked a device in the chooser and that device is met on the way up, over
// the serial link of the configured port. Without a target the serial link is used. The
// document keeps a weak reference per address, so everything that talks to the same address
// while a stack is held shares it; a released stack is built anew by the next connect.
//
//   auto stack = document.connect(vertex);   // the gateway's stack, shared while held
//
// With "std-prog" a call server, an Ossel gateway or an IP panel gets a new device-side server
// stack every time (nothing kept). A device with no address above it gives the document error
// "Set Ossel address to make this connection"; an address that is not a plain dotted IPv4
// address (it comes from a plant file) gives the address check's message and connects nowhere.
#include <memory>
#include <string>

#include "core/nodes.hpp"

namespace doc {
class document_ossel_t;
} // namespace doc

namespace net {
class protocol_t;
} // namespace net

namespace plant {

// The stack of the document that reaches the target (null: no target).
std::shared_ptr<net::protocol_t> connect_ip_document(doc::document_ossel_t& document, vertex_handle_t target);

// Installs connect_ip_document as the IP documents' connection (doc::ip_document_services()).
void install_ip_connect();

} // namespace plant
