#pragma once
// The editing commands of the devices view that work on the plant: clipboard copy, cut,
// paste (and merge) of branches, delete, and the drop of a device type from the palette.
// Toolkit-neutral: the view hands in what it shows (document, walker) and how it reacts
// (selection, highlighting, property page, expansion), and calls these from its menu,
// keys, context menu and tree.
//
// Every command that changes the plant ends the document's open transaction exactly once:
// committed on success (one undo step), rolled back when anything fails, whatever the
// kind of the failure; the failure's text is shown in a message box and the program goes on.
#include <functional>
#include <string>

#include "core/plant.hpp"
#include "core/tree_walker.hpp"

namespace doc {

using plant::vertex_handle_t;
class document_t;
class dragndrop_handler_t;

// What a command needs of the view it runs in.
struct devices_view_context_t {
    document_t* document = nullptr;
    const plant::tree_walker_t* walker = nullptr;
    // The item whose vertex this is, is the tree's root item (cut and delete refuse it).
    std::function<bool(vertex_handle_t vertex)> is_root_item;
    // Selects no item, which commits and closes the property panel of the previous one.
    std::function<void()> select_none;
    // Drops the view's property page without applying it.
    std::function<void()> discard_property_page;
    // Applies the open property page when the vertex it edits is still in the plant
    // (its changes join the open transaction), then closes it.
    std::function<void()> apply_property_page;
    std::function<void()> reset_highlighting;
    // Deletes the branch at the vertex from the plant and the tree; null: delete_subtree
    // with the walker.
    std::function<void(vertex_handle_t vertex)> delete_branch;
    // Expands the tree item of the vertex.
    std::function<void(vertex_handle_t vertex)> expand;
    // A status message; null: the status bar (status_msg_t, field 1).
    std::function<void(const std::wstring& text)> status;
};

// The view's edit test: the walker accepts the vertex (false for null); on refusal the
// status "Cannot cut/copy this object".
bool can_cut_copy(const devices_view_context_t& context, vertex_handle_t vertex);
// Copies the branch at the vertex to the clipboard; "Data copied to clipboard".
void copy_item(const devices_view_context_t& context, vertex_handle_t vertex);
// Copy, then removes the originals; one undo step.
void cut_item(const devices_view_context_t& context, vertex_handle_t vertex);
// Pastes the clipboard's branch under the vertex, or merges a whole copied devices tree
// into it; addresses are allocated from the pasted vertex; one undo step. A refused paste
// changes nothing and says "Cannot paste data. - " and why: the clipboard text cannot be read
// or fails the check (also in a message box), the copy comes from a newer program, the
// document does not offer the copied type or holds the most it takes, or the target does not
// take the copied device (with the places that would, as a refused drop says).
void paste_item(const devices_view_context_t& context, vertex_handle_t vertex);
// Deletes the branch at the vertex, children first; one undo step.
void delete_item(const devices_view_context_t& context, vertex_handle_t vertex);
// The children (as the walker shows them) first, then the vertex, each through
// document_t::delete_node(vertex, force).
void delete_subtree(document_t& document, const plant::tree_walker_t& walker, vertex_handle_t vertex, bool force);

// Why the handler refuses the target, for the status bar: the type is not used in this
// plant, the target's places for it are all taken, or the target takes no such device (with
// the kinds of device in the plant that would take it). Empty when the handler accepts.
std::wstring drop_refusal_text(const document_t& document, dragndrop_handler_t& handler, vertex_handle_t target);
// Puts drop_refusal_text in the status bar (context.status when set); nothing when accepted.
void explain_refused_drop(const devices_view_context_t& context, dragndrop_handler_t& handler, vertex_handle_t target);

// The drop of a device type on the item of `target`: the open property page is applied,
// the document's list of added vertices is cleared, the handler builds the new node under
// the target, addresses are allocated from the
// target, the whole is committed as one undo step and the target expanded. Without a
// handler only the highlighting is reset; a target the handler refuses changes nothing and
// the status bar says why. Returns whether the drop was committed.
bool drop_device_type(const devices_view_context_t& context, dragndrop_handler_t* handler, vertex_handle_t target);

} // namespace doc
