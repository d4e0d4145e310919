#pragma once
// The rows of the IP devices in the call-server database: the builder's dispatch (users, SIP
// gateways, porters, queues and their members, panels and cameras, aux commands of relay
// events, call servers and the virtual call servers of master panels and monitors) is defined
// in ip_device_rows.cpp as members of net::server_database_t. Declared here: what the dispatch
// asks of the plant, the Ossel gateway above a node (cached by the address's high byte), the
// IP entrance panel a node belongs to and the IP panel device types.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/plant.hpp"

namespace net {

// The address of the virtual call server of a master IP panel.
inline constexpr std::uint32_t virtual_panel_server_address = 0xF01000;

// The vertex id of the first Ossel gateway up the containment tree from v; nothing when none
// (and nothing cached). For an address other than 0 a found id is cached under the address's
// bits 16 to 23, and a later question with the same high byte gets it whatever its vertex.
using gateway_cache_t = std::map<std::uint8_t, std::optional<std::int32_t>>;
std::optional<std::int32_t> find_gateway_id(const plant::plant_t& plant, gateway_cache_t& cache,
                                            plant::vertex_handle_t v, std::uint32_t address);

// v's containment parent when its type declares ip_entrance_panel, otherwise that parent's
// parent (null when v has no parent).
plant::vertex_handle_t find_ip_panel(const plant::plant_t& plant, plant::vertex_handle_t v);

} // namespace net
