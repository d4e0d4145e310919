#pragma once
// Wiring a newly created node into the plant: the links to the nearest ancestor that takes
// them, the code-input pad of a panel accessory, and the set-up of a Fastel module.
// Every change is an undoable command in the document's open transaction.
#include "core/categories.hpp"
#include "core/plant.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Walks up the plant tree from `start` (included) to the first node whose attach
// categories meet `mask` (an Ossel block is never that node) and attaches it to the
// target's own pads of each of those categories, lowest first; a target without such a pad
// is passed over. For categories 16 and 21 the users below that node then get call keys of
// the target (assign_call_keys); when some user gets none, the optional warning is shown
// (once per failing assignment). A full pad throws doc::exception_connect_t: the
// attachments made before stay in the transaction.
void connect_to_ancestor(doc::document_t& document, vertex_handle_t start, vertex_handle_t target,
                         const category_mask_t& mask);

// Gives `owner` a new pad of category 41 (code inputs): capacity 5 when the panel's type is
// of the Plim family (system kind bit 1), 1 otherwise.
void add_code_input_pad(doc::document_t& document, vertex_handle_t panel, vertex_handle_t owner);

// Set-up of a new Fastel module on a panel: the module's code-input pad, a user_visible_e
// pad of capacity 1024 for the panel unless it has one, then connect_to_ancestor from the
// panel to the panel with {user_visible_e}.
void attach_module_combo_pad(doc::document_t& document, vertex_handle_t panel, vertex_handle_t module);

// Installs connect_to_ancestor as the build wizards' hook and the call-key assignment as
// the unit view's (install_call_keys).
void install_connect();

} // namespace plant
