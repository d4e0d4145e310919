#pragma once
// Places the devices a search found (net::run_device_detection) in a plant so that they can
// be reached through it: the Plim block device ("block_plim") under the plant root, every
// other device under the block.
//
// Each placed device becomes a node made by its device type (name: the type's display name,
// identifier: the found text) through undoable commands in the caller's document, linked to
// the lowest pad category of the parent that can still take it (a colour-0 edge, extra 0,
// no update strategy). A record whose node cannot be linked stays in the list; its node
// stays in the plant, unlinked.
//
//   std::vector<net::detected_device_t> found;
//   net::run_device_detection(document, [&](const net::detected_device_t& d) { found.push_back(d); });
//   plant::vertex_handle_t block = net::place_detected_devices(document, found);
#include <optional>
#include <string>
#include <vector>

#include "core/plant.hpp"
#include "discovery/device_detection.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {

using detected_list_t = std::vector<detected_device_t>;

// Links the new vertex to the parent node's own pad of the lowest category in which the
// parent can still take it. False (nothing changed) when there is no such pad.
bool link_to_free_pad(doc::document_t& document, plant::vertex_handle_t parent, plant::vertex_handle_t vertex);

// Walks the list from its first record. With a type key only the records of that device
// type are taken, and the walk stops at the first one that could be linked, answering its
// vertex; without one every record is taken and the walk goes to the end. A linked record is
// removed from the list. Null when no record of the type key was linked, and always null
// without a type key.
plant::vertex_handle_t attach_detected_devices(doc::document_t& document, plant::vertex_handle_t parent,
                                               detected_list_t& list,
                                               const std::optional<std::wstring>& type_key);

// The block device ("block_plim") under the plant root, then every other record under the
// block; answers the block's vertex. Throws std::runtime_error with "Cannot find plant root"
// or "Cannot find plant TL08 device" (translated).
plant::vertex_handle_t place_detected_devices(doc::document_t& document, detected_list_t& list);

} // namespace net
