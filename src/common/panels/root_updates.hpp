#pragma once
// The plant-wide settings of the root handed down to the nodes below it: the short-code
// size, the call-transfer mode and the app remote-command settings.
//
// Each update walks the plant tree below a vertex and changes a node only through an
// undoable update of its vertex (the node's copy with the new setting), run in the
// document's open transaction: the root page's apply runs them in its own transaction, so
// one undo puts the root and the nodes back together and a refused apply leaves none of
// the changes behind. A node whose setting already has the new value is not touched.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/hook.hpp"
#include "core/categories.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

using vertex_handle_t = void*;

// A node that follows the plant's call-transfer mode (porter groups).
class AbstractTransfertCallModeClass {
public:
    virtual ~AbstractTransfertCallModeClass() = default;
    // Takes the plant's transfer flag; returns whether the node changed.
    virtual bool set_transfert_call_mode(bool flag) = 0;
};

// A node that follows the plant's app remote-command settings (SIP receivers).
class AbstractAppRemoteCmdConfigsClass {
public:
    virtual ~AbstractAppRemoteCmdConfigsClass() = default;
    // Takes the configurations flag and the remote-commands flag; returns whether the node
    // changed.
    virtual bool set_app_remote_cmds_transmission(bool configurations, bool remote_commands) = 0;
};

class vertex_data_t;

// The copy of a node that a root update changes and puts in its place: the node's clone()
// unless this hook is set and gives one. A layer whose clone() leaves fields out (for pasting)
// installs a full copy here, so an update never loses them.
lz::hook_t<vertex_data_t*(const vertex_data_t& data)>& root_update_copy();

// Every node with short codes (AbstractShortCodeClass) among the tree children of
// `vertex`, and below the other children, takes `size` (a panel with short codes off keeps
// them off); the walk does not go below such a node. Returns the number of nodes changed.
std::size_t update_shortcode_sizes(doc::document_t& document, const category_mask_t& categories,
                                   vertex_handle_t vertex, std::uint32_t size);

// Every node below `vertex` with AbstractTransfertCallModeClass takes the flag; the walk
// goes below every node. Returns the number of nodes changed.
std::size_t update_transfer_call_modes(doc::document_t& document, const category_mask_t& categories,
                                       vertex_handle_t vertex, bool flag);

// Every node below `vertex` with AbstractAppRemoteCmdConfigsClass takes both flags; the
// walk goes below every node. Returns the number of nodes changed.
std::size_t update_remote_command_configs(doc::document_t& document, const category_mask_t& categories,
                                          vertex_handle_t vertex, bool configurations, bool remote_commands);

} // namespace plant
