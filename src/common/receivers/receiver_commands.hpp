#pragma once
// The commands around the receivers' call links: what runs when a page adds or removes a
// no-answer forward link, the flag that sends the enclosing Ossel gateway block to be
// programmed again, and the clean-up that drops the forward links once a call server takes
// over the forwarding.
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Flags the nearest "block_ossel" node at or above the owner of the edge's pad as edited
// (an undoable flag in the open transaction). Only in a document that offers "block_ossel"
// or in a plant without a linked call server; nothing when the edge joins no pad or no such
// block encloses its owner.
void flag_ossel_block_of_link(doc::document_t& document, const edge_handle_t& edge);

// Before a forward link is removed: the debug line "Removing link " with the edge, then
// the Ossel flag above.
void on_call_link_removing(doc::document_t& document, const edge_handle_t& edge);
// After a forward link was added: the Ossel flag, then the debug line "Added link ".
void on_call_link_added(doc::document_t& document, const edge_handle_t& edge);

// Removes every attachment of every call-programming pad (category callprog_e) that holds
// one, each as an undoable edge removal, and flags each pad's owner edited. Every link
// goes, not just the last: a pad read from an older or edited file may hold several. Runs
// inside the caller's transaction.
void remove_call_programming_links(doc::document_t& document);

} // namespace plant
