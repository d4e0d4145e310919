#pragma once
// What the receivers' links and intercom numbers give the programming: the call-forward
// pairs below a node, the intercom label list of a labels receiver, the units below a video
// distributor.
#include "core/plant.hpp"
#include "link/packet.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plant {

// One forward entry: the call code of the receiver (call_forward_code of its address) and
// the address of the device it forwards to.
using call_programming_entry_t = std::pair<std::uint16_t, std::uint32_t>;

// Walks the tree from the vertex (debug trace "Collecting call prog for " and the vertex
// at each step): a node whose own forward pad (callprog_e) holds attachments gives one entry
// per attached device, in the pad's edge order (address 0 for a device without one), and
// nothing below it is visited; any other node's tree children are walked in order.
void collect_call_programming(const plant_t& plant, vertex_handle_t vertex,
                              std::vector<call_programming_entry_t>& entries);

// Intercom number (intercom_ + 1) -> label.
using intercom_label_map_t = std::map<std::uint32_t, std::wstring>;

// The labels below the vertex: an intercom receiver (with or without labels) sets its number
// to the inherited label, or its own name when none is inherited (a later one with the same
// number wins); nothing below any receiver is visited. A Marlo user's name is the label
// inherited by everything below it; other nodes pass the label on unchanged.
void collect_intercom_labels(const plant_t& plant, vertex_handle_t vertex, const std::wstring& inherited,
                             intercom_label_map_t& labels);

// The lines "<number>\t<label>\n" of a label map in ascending number order, each label
// as line_field_utf8 writes it.
void append_label_lines(const intercom_label_map_t& labels, net::packet_t& packet);

} // namespace plant
