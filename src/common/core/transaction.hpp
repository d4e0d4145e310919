#pragma once
// The scope of one user action's changes to a document: a local object that ends the
// document's open transaction when the action ends, so that an edit site cannot forget to
// end what it began.
//
//   doc::transaction_t transaction(document);
//   vertex_handle_t node = type->create_node(document, init);
//   document.attach_to_pad(parent, node, category);
//   // leaving the scope commits: one undo step, views refreshed, update handler told
//
// When an exception leaves the scope, the open transaction is rolled back instead (as the
// document's errors do when their message is taken), so a failed action leaves no
// half-made change. commit() and revert() end it earlier; the guard then does nothing more.
//
// One user action is one transaction, however many guards it passes through: a guard made
// while another guard of the document is alive joins that action and leaves the commit to
// the outermost guard. Any guard rolls the whole open transaction back on an exception.
// Commands that were open before the outermost guard was made (those the upgrade ran while
// the document was read) join its undo step, as with a hand-written end_transaction.
//
// A step that is always part of a larger action its caller ends (a build run by a drop,
// which the view commits together with what it does after the drop) is a `part_e` guard:
// it rolls back on an exception and never commits.
//
// An action whose step must stay separable from those carried-over changes (one that may be
// taken back whole later, as the devices a search brings in) is an `apart_e` guard: it
// commits its own commands as the undo step and leaves the carried-over changes open
// (document_t::commit_apart_from_carried).
#include <cstddef>

#include "core/document.hpp"

namespace doc {

class transaction_t {
public:
    enum kind_e {
        action_e,  // commits when the scope ends normally (unless it joined an action)
        part_e,    // never commits; rolls back on an exception
        apart_e,   // as action_e, with the changes carried over from reading left open
    };

    explicit transaction_t(document_t& document, kind_e kind = action_e);
    transaction_t(const transaction_t&) = delete;
    transaction_t& operator=(const transaction_t&) = delete;
    // Commits (normal end) or rolls back (an exception is leaving the scope). A failure
    // of the commit (a view or the update handler throwing) goes on to the caller; a
    // failure of a roll-back during an exception is dropped, the document keeping what
    // it could not undo as an undo step.
    ~transaction_t() noexcept(false);

    // Ends the action here as the end of the scope would: commits the open transaction
    // when this guard began the action, else leaves it to the guard that did.
    void commit();
    // Rolls the open transaction back now (undone and dropped, the views refreshed and the
    // update handler told).
    void revert();

    // This guard began the action and so commits it.
    bool owns_action() const { return owner_; }

    // How many commands the document's open transaction holds (0 when none is open): a step
    // can tell whether what it ran added anything.
    static std::size_t open_commands(const document_t& document) { return document.open_command_count(); }

private:
    void release();

    void end_action();

    document_t& document_;
    bool apart_;
    bool owner_;
    bool done_ = false;
    int exceptions_;
};

} // namespace doc
