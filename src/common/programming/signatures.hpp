#pragma once
// Device signatures kept in the plant.
//
// A programming run that has the traffic recorder in a device's protocol stack stores the
// device's signature (digest of every byte sent, recorded exchanges) on the device node as its
// own pad of category generic_data_e (plant::pad_value_signature_t, joined by a colour-2
// edge). The pad is saved with the plant file and undone like any other part of the plant.
// The background update handler reads it back from its own copy of the plant to decide whether
// a change of the plant would change what programming sends to the device.
//
// store_signature and rinse_signatures run on the GUI thread and change the document through
// its undoable commands; get_stored_signature only reads the plant it is given (the background
// handler's private copy).
#include <string>
#include <vector>

#include "core/signature.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {
class plant_t;
} // namespace plant

namespace net::details {

using vertex_handle_t = void*;

// The device-type keys whose devices take no part in signature checking, in table order,
// closed by a null entry.
extern const wchar_t* const excluded_type_keys[];

// The key is one of excluded_type_keys (exact comparison).
bool is_excluded_type(const std::wstring& type_key);

// Stores the signature of the device node at `node` (after its programming):
//  - the node's signature pad holds the same digest: nothing changes, even when the exchange
//    lists differ;
//  - it holds another digest: the value is changed through one undoable value command;
//  - the node's own generic_data_e pad is of another class: that pad is deleted (with what
//    hangs on it) and a signature pad takes its place;
//  - no such pad: a new signature pad joined to the node by a colour-2 edge (extra 0), with no
//    update strategy step.
// Nothing when `node` is no longer a node of the document's plant. Ends no transaction.
void store_signature(doc::document_t& document, vertex_handle_t node, const signature_t& signature);

// Copies the signature stored on the device node at `vertex` into `out`. False (and `out`
// untouched) for a vertex without a device type, a device of an excluded type, a node without
// its own generic_data_e pad, or such a pad of another class.
bool get_stored_signature(const plant::plant_t& plant, vertex_handle_t vertex, signature_t& out);

// Every vertex of the plant that holds a signature pad, in the plant's vertex order.
std::vector<vertex_handle_t> collect_signature_pads(const plant::plant_t& plant);

// The devices view's "Rinse": deletes every signature pad (undoably, flagging no device),
// installs no update handler (the document goes back to the default one, its background
// handler is destroyed) and ends the transaction with commit and notify.
void rinse_signatures(doc::document_t& document);

} // namespace net::details
