// The transaction guard: every way a user action can end leaves the document exactly as
// the hand-written end_transaction form does (undo and redo lists, saved state, plant,
// update handler calls), nested guards make one undo step, and a failing roll-back or
// commit neither terminates nor hides the error.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/transaction.hpp"
#include "doc_fixture.hpp"

namespace {

using namespace test;

class counting_handler_t : public doc::update_handler_t {
public:
    void on_commit(doc::document_t&) override
    {
        ++commits;
        if (fail_next) {
            fail_next = false;
            throw std::runtime_error("handler failed");
        }
    }
    int commits = 0;
    bool fail_next = false;
};

struct action_error_t : std::runtime_error {
    action_error_t() : std::runtime_error("action failed") {}
};

void add_node(doc::document_t& document, const wchar_t* name = L"n")
{
    document.add_vertex(boost::make_shared<plant::node_named_t>(name, nullptr));
}

// What a user action leaves behind.
struct outcome_t {
    std::size_t undo = 0;
    std::size_t redo = 0;
    std::size_t last_step_commands = 0;  // commands in the newest undo step
    bool saved = false;
    bool open = false;
    std::size_t vertices = 0;
    int commits = 0;  // update handler calls
    bool threw = false;
    int guards = 0;

    bool operator==(const outcome_t&) const = default;
};

std::ostream& operator<<(std::ostream& out, const outcome_t& o)
{
    return out << "{undo " << o.undo << ", redo " << o.redo << ", last step " << o.last_step_commands << ", saved "
               << o.saved << ", open " << o.open << ", vertices " << o.vertices << ", commits " << o.commits
               << ", threw " << o.threw << ", guards " << o.guards << "}";
}

using step_t = std::function<void(doc::document_t&)>;

outcome_t run(const step_t& setup, const step_t& action)
{
    test_document_t document;
    auto handler = std::make_shared<counting_handler_t>();
    setup(document);
    document.set_update_handler(handler);
    outcome_t o;
    try {
        action(document);
    } catch (const action_error_t&) {
        o.threw = true;
    }
    o.undo = document.get_undo_list().size();
    o.redo = document.get_redo_list().size();
    if (!document.get_undo_list().empty()) {
        auto seq = std::dynamic_pointer_cast<doc::command_seq_t>(document.get_undo_list().back());
        o.last_step_commands = seq ? seq->commands().size() : 1;
    }
    o.saved = document.is_saved();
    o.open = document.has_open_transaction();
    o.vertices = document.plant_.num_vertices();
    o.commits = handler->commits;
    o.guards = document.get_transaction_guards();
    return o;
}

void nothing(doc::document_t&) {}
void two_saved_steps_one_undone(doc::document_t& d)
{
    for (int i = 0; i < 2; ++i) {
        add_node(d);
        d.end_transaction(d, true, true);
    }
    d.mark_saved();
    d.undo(d);
}
void saved_step_left_open_by_the_loader(doc::document_t& d)
{
    add_node(d, L"upgrade");
    d.mark_saved();  // the loader keeps a loaded document unmodified
}

struct case_t {
    const char* what;
    step_t setup;
    step_t guarded;
    step_t by_hand;
    std::size_t undo;  // expected undo steps afterwards
    bool saved;        // expected saved state afterwards
};

// Two edits; `fail` throws after them.
void edits(doc::document_t& d, bool fail)
{
    add_node(d, L"a");
    add_node(d, L"b");
    if (fail)
        throw action_error_t();
}

// The two edits as one action, through a guard and by hand.
void guarded_edits(doc::document_t& d, bool fail)
{
    doc::transaction_t t(d);
    edits(d, fail);
}
void edits_by_hand(doc::document_t& d, bool fail)
{
    try {
        edits(d, fail);
    } catch (...) {
        d.end_transaction(d, false, true);
        throw;
    }
    d.end_transaction(d, true, true);
}
const step_t succeeding_guarded = [](doc::document_t& d) { guarded_edits(d, false); };
const step_t succeeding_by_hand = [](doc::document_t& d) { edits_by_hand(d, false); };
const step_t failing_guarded = [](doc::document_t& d) { guarded_edits(d, true); };
const step_t failing_by_hand = [](doc::document_t& d) { edits_by_hand(d, true); };
// Two nodes added by one action that the hand-written form ends once.
const step_t two_nodes_by_hand = [](doc::document_t& d) {
    add_node(d, L"first");
    add_node(d, L"second");
    d.end_transaction(d, true, true);
};

const case_t cases[] = {
    {"two edits commit as one step", nothing, succeeding_guarded, succeeding_by_hand, 1, false},
    {"an exception rolls the edits back", nothing, failing_guarded, failing_by_hand, 0, true},
    {"an action without edits ends nothing", nothing, [](doc::document_t& d) { doc::transaction_t t(d); },
     [](doc::document_t& d) { d.end_transaction(d, true, true); }, 0, true},
    {"an edit after an undo loses the saved state and the redo list", two_saved_steps_one_undone,
     succeeding_guarded, succeeding_by_hand, 2, false},
    {"a failed edit after an undo keeps the redo list", two_saved_steps_one_undone,
     failing_guarded, failing_by_hand, 1, false},
    {"the loader's open commands join the first action", saved_step_left_open_by_the_loader,
     succeeding_guarded, succeeding_by_hand, 1, false},
    {"revert then return rolls back once", nothing,
     [](doc::document_t& d) {
         doc::transaction_t t(d);
         edits(d, false);
         t.revert();
     },
     [](doc::document_t& d) {
         edits(d, false);
         d.end_transaction(d, false, true);
     },
     0, true},
    {"commit then a failure keeps the committed step", nothing,
     [](doc::document_t& d) {
         doc::transaction_t t(d);
         edits(d, false);
         t.commit();
         throw action_error_t();
     },
     [](doc::document_t& d) {
         edits(d, false);
         d.end_transaction(d, true, true);
         throw action_error_t();
     },
     1, false},
    {"nested guards make one step", nothing,
     [](doc::document_t& d) {
         doc::transaction_t outer(d);
         {
             doc::transaction_t inner(d);
             EXPECT_FALSE(inner.owns_action());
             add_node(d, L"page");
         }
         EXPECT_TRUE(d.has_open_transaction()) << "the inner guard leaves the end to the outer one";
         add_node(d, L"wizard");
     },
     two_nodes_by_hand, 1, false},
    {"an inner guard's explicit commit leaves the end to the outer one", nothing,
     [](doc::document_t& d) {
         doc::transaction_t outer(d);
         doc::transaction_t inner(d);
         add_node(d, L"page");
         inner.commit();
         add_node(d, L"wizard");
     },
     two_nodes_by_hand, 1, false},
    {"a part guard leaves its edits to the caller", nothing,
     [](doc::document_t& d) {
         {
             doc::transaction_t part(d, doc::transaction_t::part_e);
             add_node(d, L"build 1");
         }
         {
             doc::transaction_t part(d, doc::transaction_t::part_e);
             add_node(d, L"build 2");
         }
         d.end_transaction(d, true, true);
     },
     two_nodes_by_hand, 1, false},
    {"a failing part rolls back the whole open action", nothing,
     [](doc::document_t& d) {
         add_node(d, L"earlier step");
         doc::transaction_t part(d, doc::transaction_t::part_e);
         edits(d, true);
     },
     [](doc::document_t& d) {
         add_node(d, L"earlier step");
         try {
             edits(d, true);
         } catch (...) {
             d.end_transaction(d, false, true);
             throw;
         }
     },
     0, true},
};

TEST(transaction_guard, ends_every_action_as_the_hand_written_form_does)
{
    for (const case_t& c : cases) {
        const outcome_t guarded = run(c.setup, c.guarded);
        const outcome_t by_hand = run(c.setup, c.by_hand);
        EXPECT_EQ(guarded, by_hand) << c.what;
        EXPECT_EQ(guarded.undo, c.undo) << c.what;
        EXPECT_EQ(guarded.saved, c.saved) << c.what;
        EXPECT_EQ(guarded.guards, 0) << c.what;
    }
}

// A command whose undo fails: the roll-back cannot take it out of the plant.
class stuck_command_t : public doc::command_t {
public:
    void undo(doc::document_t&) override { throw std::runtime_error("undo failed"); }
};

TEST(transaction_guard, a_failing_roll_back_keeps_the_change_as_a_step_and_the_action_error_goes_on)
{
    test_document_t document;
    auto handler = std::make_shared<counting_handler_t>();
    document.set_update_handler(handler);
    EXPECT_THROW(
        {
            doc::transaction_t t(document);
            document.push_command(std::make_shared<stuck_command_t>());
            throw action_error_t();
        },
        action_error_t);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(document.get_undo_list().size(), 1u) << "a change that could not be undone stays undoable";
    EXPECT_FALSE(document.is_saved());
    EXPECT_EQ(handler->commits, 1);
    EXPECT_EQ(document.get_transaction_guards(), 0);
}

TEST(transaction_guard, a_failing_commit_reaches_the_caller_with_the_step_kept)
{
    test_document_t document;
    auto handler = std::make_shared<counting_handler_t>();
    handler->fail_next = true;
    document.set_update_handler(handler);
    EXPECT_THROW(
        {
            doc::transaction_t t(document);
            add_node(document);
        },
        std::runtime_error);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    EXPECT_EQ(document.get_transaction_guards(), 0);

    // The next action is a fresh one again.
    {
        doc::transaction_t t(document);
        EXPECT_TRUE(t.owns_action());
        add_node(document);
    }
    EXPECT_EQ(document.get_undo_list().size(), 2u);
}

} // namespace
