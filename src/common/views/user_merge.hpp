#pragma once
// The merge of the plant's badge users with the users an IP device holds (its "web" users),
// before the device's programming sends the plant's users.
//
// The programming worker reads the device's list, joins both lists by key (the vertex id on
// the tool's side), and sorts every user into: to add (tool only), to remove (device only),
// same (both, equal group and name) and conflicts (both, different group or name). The
// installer resolves the conflicts in the merge dialog on the GUI thread, while the worker
// waits for the dialog to be gone; web versions the installer accepts are then written into
// the plant as one undoable step, on the thread the programming session runs its calls on.
//
// A device list that could not be read to its end is never taken for the device's whole
// list: the merge then reports it, opens no dialog, changes nothing in the plant and writes
// no record for the device.
#include <functional>
#include <string>
#include <vector>

#include "views/view_user_entries.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

class plant_t;

bool entry_key_less(const node_entry_t& a, const node_entry_t& b);
// Same group and same name (exactly: letter case counts); the codes are not compared.
bool entry_same(const node_entry_t& a, const node_entry_t& b);

// The badge users linked to the plant's root, in vertex order, with their entries.
std::vector<tool_user_t> collect_tool_users(const plant_t& plant);

// The merge-join of two lists sorted by key (see the file comment); the first device entry
// of a key meets the tool user of that key, further ones go to the removals.
void merge_user_lists(merge_output_t& output, const std::vector<tool_user_t>& tool,
                      const std::vector<node_entry_t>& web);

// Writes the web versions of the conflicts resolved for the web into the document, as one
// undoable step: the web name (when it differs) and the web group (when the dialog found the
// group in the plant: the user is moved to that group's badge pad). Conflicts whose user is
// no longer in the plant are skipped.
void apply_web_user_values(doc::document_t& document, const std::vector<cv_user_conflict_t>& conflicts);

// The whole merge for the device behind the helper; `device_name` names it in messages.
// Fills `output` (its plant, lists and complete flag). When the conflicts are not empty the
// merge dialog is shown through the helper's GUI queue and the call returns once it has been
// closed (or dropped by a helper without a GUI). True when the device's list was read whole
// and merged; false with `output.message_` (also written to the helper's log) otherwise.
bool merge_web_users(merge_output_t& output, const plant_t& plant, net::programming_helper_t& helper,
                     const std::wstring& device_name, const user_list_limits_t& limits = {});

} // namespace plant
