// Commands: transactions, the toggles of edge, vertex and update commands, value updates,
// and the document errors.
#include <memory>
#include <stdexcept>
#include <tuple>

#include <gtest/gtest.h>

#include "core/commands.hpp"
#include "core/document.hpp"
#include "doc_fixture.hpp"
#include "plant_compare.hpp"

namespace {

using namespace test;

// Appends its name to a log on every execute, undo and redo.
class logging_command_t : public doc::command_t {
public:
    logging_command_t(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    doc::vertex_handle_t execute(doc::document_t&) override
    {
        log_.push_back("do " + name_);
        return nullptr;
    }
    void undo(doc::document_t&) override { log_.push_back("undo " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class counting_handler_t : public doc::update_handler_t {
public:
    void on_commit(doc::document_t&) override { ++commits; }
    int commits = 0;
};

class counting_view_t : public doc::view_t {
public:
    void refresh(const doc::touched_list_t&) override { ++refreshes; }
    int refreshes = 0;
};

TEST(transactions, one_push_is_one_command_two_pushes_form_a_sequence_undone_in_reverse)
{
    test_document_t document;
    std::vector<std::string> log;

    auto single = std::make_shared<logging_command_t>("a", log);
    document.push_command(single);
    document.end_transaction(document, true, true);
    ASSERT_EQ(document.get_undo_list().size(), 1u);
    EXPECT_EQ(document.get_undo_list()[0], single);

    document.push_command(std::make_shared<logging_command_t>("b", log));
    document.push_command(std::make_shared<logging_command_t>("c", log));
    document.push_command(std::make_shared<logging_command_t>("d", log));
    document.end_transaction(document, true, true);
    ASSERT_EQ(document.get_undo_list().size(), 2u);
    auto* sequence = dynamic_cast<doc::command_seq_t*>(document.get_undo_list()[1].get());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->commands().size(), 3u);

    log.clear();
    document.undo(document);
    EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo c", "undo b"}));
    log.clear();
    document.redo(document);
    EXPECT_EQ(log, (std::vector<std::string>{"do b", "do c", "do d"}));
}

TEST(transactions, end_without_open_transaction_does_nothing)
{
    test_document_t document;
    auto handler = std::make_shared<counting_handler_t>();
    document.set_update_handler(handler);
    auto view = std::make_shared<counting_view_t>();
    document.add_view(view);
    document.store_cache_data(L"k", 1, true);

    document.end_transaction(document, true, true);
    EXPECT_EQ(handler->commits, 0);
    EXPECT_EQ(view->refreshes, 0);
    EXPECT_TRUE(document.has_cache_data(L"k"));
    EXPECT_TRUE(document.is_saved());
}

TEST(transactions, rollback_undoes_open_commands_keeps_undo_list_and_notifies)
{
    test_document_t document;
    doc_builder_t build(document);
    auto handler = std::make_shared<counting_handler_t>();
    document.set_update_handler(handler);
    auto a = build.device(L"a", nullptr);
    auto pad = build.pad(a, plant::plimplates_e);
    const auto before = take_snapshot(document.plant_);

    auto b = document.add_vertex(boost::make_shared<plant::node_physical_t>(L"b", nullptr, L""));
    document.add_edge(pad, b, 5, plant::attach_color_e);
    document.update_vertex(a, boost::make_shared<plant::node_physical_t>(L"a2", nullptr, L""));
    document.end_transaction(document, false, true);

    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_), identical_objects()));
    EXPECT_TRUE(document.get_undo_list().empty());
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(handler->commits, 1);
    EXPECT_TRUE(document.is_saved());

    // Without notify the handler is not told.
    document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 1));
    document.end_transaction(document, false, false);
    EXPECT_EQ(handler->commits, 1);
}

// Fails on the chosen run; changes nothing when it fails.
class failing_command_t : public doc::command_t {
public:
    failing_command_t(std::string name, std::vector<std::string>& log, bool fail_undo)
        : name_(std::move(name)), log_(log), fail_undo_(fail_undo)
    {
    }
    doc::vertex_handle_t execute(doc::document_t&) override
    {
        if (!fail_undo_)
            throw std::runtime_error("execute " + name_);
        log_.push_back("do " + name_);
        return nullptr;
    }
    void undo(doc::document_t&) override
    {
        if (fail_undo_)
            throw std::runtime_error("undo " + name_);
        log_.push_back("undo " + name_);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool fail_undo_;
};

TEST(transactions, a_failed_edit_leaves_the_open_transaction_able_to_roll_back)
{
    test_document_t document;
    doc_builder_t build(document);
    auto a = build.device(L"a", nullptr);
    auto pad = build.pad(a, plant::plimplates_e);
    const auto before = take_snapshot(document.plant_);

    auto b = document.add_vertex(boost::make_shared<plant::node_physical_t>(L"b", nullptr, L""));
    document.add_edge(pad, b, 0, plant::attach_color_e);
    // Removing a vertex that still has edges is refused without a change ...
    EXPECT_THROW(document.remove_vertex(b), stdext::assertion_failure_t);
    // ... and the refused command is not part of the transaction, so the roll-back
    // undoes exactly what was done.
    document.end_transaction(document, false, true);
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_), identical_objects()));
    EXPECT_TRUE(document.get_undo_list().empty());

    // The same with the failed command as the only one of the transaction.
    EXPECT_THROW(document.remove_vertex(a), stdext::assertion_failure_t);
    EXPECT_FALSE(document.has_open_transaction());
}

TEST(transactions, a_sequence_that_fails_part_way_puts_back_what_it_moved)
{
    test_document_t document;
    std::vector<std::string> log;
    auto sequence = std::make_shared<doc::command_seq_t>();
    sequence->add(std::make_shared<logging_command_t>("a", log));
    sequence->add(std::make_shared<failing_command_t>("b", log, false));
    sequence->add(std::make_shared<logging_command_t>("c", log));
    EXPECT_THROW(sequence->execute(document), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"do a", "undo a"}));

    log.clear();
    auto undo_fails = std::make_shared<doc::command_seq_t>();
    undo_fails->add(std::make_shared<logging_command_t>("a", log));
    undo_fails->add(std::make_shared<failing_command_t>("b", log, true));
    undo_fails->add(std::make_shared<logging_command_t>("c", log));
    EXPECT_THROW(undo_fails->undo(document), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"undo c", "do c"}));

    // A roll-back that fails keeps the transaction's changes as an undo step.
    log.clear();
    document.push_command(std::make_shared<logging_command_t>("x", log));
    document.push_command(std::make_shared<failing_command_t>("y", log, true));
    EXPECT_THROW(document.end_transaction(document, false, true), std::runtime_error);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    EXPECT_FALSE(document.is_saved());
}

TEST(transactions, undo_and_redo_commit_an_open_transaction_first)
{
    test_document_t document;
    message_recorder_t messages;
    doc_builder_t build(document);
    auto a = build.device(L"a", nullptr);
    auto pad = build.pad(a, plant::plimplates_e);

    auto b = document.add_vertex(boost::make_shared<plant::node_physical_t>(L"b", nullptr, L""));
    document.end_transaction(document, true, true);
    const auto committed = take_snapshot(document.plant_);
    // Left open: hangs b on the pad, which the committed step made possible.
    document.add_edge(pad, b, 0, plant::attach_color_e);
    const auto edited = take_snapshot(document.plant_);

    document.undo(document);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_TRUE(same_plant(committed, take_snapshot(document.plant_)));
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    document.redo(document);
    EXPECT_TRUE(same_plant(edited, take_snapshot(document.plant_)));

    // Redo with an open transaction: committing it leaves nothing to redo.
    document.undo(document);
    document.add_edge(pad, b, 3, plant::attach_color_e);
    document.redo(document);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(messages.texts, (std::vector<std::wstring>{L"Nothing to redo"}));
    EXPECT_EQ(document.get_undo_list().size(), 2u);
}

TEST(commands, edge_toggle_survives_removal_and_recreation_of_its_vertices)
{
    test_document_t document;
    doc_builder_t build(document);
    auto owner = build.device(L"owner", nullptr);
    auto pad = build.pad(owner, plant::plimplates_e);
    auto child = build.device(L"child", nullptr);
    const std::uint32_t pad_id = document.plant_.get_vertex_id(pad);
    const std::uint32_t child_id = document.plant_.get_vertex_id(child);

    document.add_edge(pad, child, 7, plant::side_link_color_e);
    document.end_transaction(document, true, true);
    // Remove the child (with its edge) and undo that: the child is a new vertex handle.
    document.delete_node(child, true);
    document.end_transaction(document, true, true);
    EXPECT_EQ(document.plant_.find_vertex(child_id), nullptr);
    document.undo(document);
    ASSERT_NE(document.plant_.find_vertex(child_id), nullptr);

    // Undo the edge, redo it: it is found again between the same ids.
    document.undo(document);
    plant::edge_handle_t edge;
    EXPECT_FALSE(plant::find_edge_by_ids(document.plant_, pad_id, child_id, edge));
    document.redo(document);
    ASSERT_TRUE(plant::find_edge_by_ids(document.plant_, pad_id, child_id, edge));
    EXPECT_EQ(document.plant_.graph()[edge].extra, 7);
    EXPECT_EQ(document.plant_.graph()[edge].color, plant::side_link_color_e);
}

// The plant's edges in the graph's edge order (the order a plant file stores them in).
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>> edge_order(
    const plant::plant_t& plant)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>> edges;
    for (auto [it, end] = boost::edges(plant.graph()); it != end; ++it)
        edges.emplace_back(plant.get_vertex_id(boost::source(*it, plant.graph())),
                           plant.get_vertex_id(boost::target(*it, plant.graph())), plant.graph()[*it].color,
                           plant.graph()[*it].extra);
    return edges;
}

// A root whose plate pad holds "node", which owns three pads (two of one category).
struct node_with_pads_t {
    plant::vertex_handle_t root, root_pad, node;
    std::vector<plant::vertex_handle_t> pads;
};

node_with_pads_t node_with_pads(doc_builder_t& build)
{
    node_with_pads_t made;
    made.root = build.device(L"root", nullptr);
    made.root_pad = build.pad(made.root, plant::plimplates_e);
    made.node = build.device(L"node", nullptr);
    build.attach(made.node, made.root_pad);
    for (plant::category_t category : {plant::plimaccessories_e, plant::calls_e, plant::plimaccessories_e})
        made.pads.push_back(build.pad(made.node, category));
    return made;
}

TEST(commands, undo_puts_removed_edges_back_in_their_places)
{
    test_document_t document;
    doc_builder_t build(document);
    const auto [root, root_pad, node, pads] = node_with_pads(build);
    for (int i = 0; i < 3; ++i)
        build.attach(build.device(L"child" + std::to_wstring(i), nullptr), pads[0], plant::attach_color_e, i);
    auto sibling = build.device(L"sibling", nullptr);
    build.attach(sibling, root_pad);
    build.pad(root, plant::calls_e);

    const std::uint32_t node_id = document.plant_.get_vertex_id(node);
    const std::uint32_t first_pad_id = document.plant_.get_vertex_id(pads[0]);
    compare_options_t options = identical_objects();
    options.edge_order = true;
    const auto before = take_snapshot(document.plant_, options);
    const auto before_order = edge_order(document.plant_);

    // Remove edges from the middle of the lists in an order of their own.
    document.delete_node(node, true);
    document.end_transaction(document, true, true);
    document.remove_edge(*document.plant_.incident_edges(root).first);
    document.end_transaction(document, true, true);
    const auto after = take_snapshot(document.plant_, options);
    const auto after_order = edge_order(document.plant_);

    document.undo(document);
    document.undo(document);
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_, options), options));
    EXPECT_EQ(edge_order(document.plant_), before_order);
    document.redo(document);
    document.redo(document);
    EXPECT_TRUE(same_plant(after, take_snapshot(document.plant_, options), options));
    EXPECT_EQ(edge_order(document.plant_), after_order);
    document.undo(document);
    document.undo(document);
    EXPECT_EQ(edge_order(document.plant_), before_order);
    // The node's first pad is its first pad again.
    EXPECT_EQ(document.plant_.get_pad_owner(document.plant_.find_vertex(node_id)),
              document.plant_.find_vertex(first_pad_id));
}

// The plant's vertex ids in the vertex order (the order a plant file stores them in).
std::vector<std::uint32_t> vertex_order(const plant::plant_t& plant)
{
    std::vector<std::uint32_t> ids;
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it)
        ids.push_back(plant.get_vertex_id(*it));
    return ids;
}

TEST(commands, undo_puts_removed_vertices_back_in_their_places)
{
    test_document_t document;
    doc_builder_t build(document);
    const auto [root, root_pad, node, pads] = node_with_pads(build);
    build.attach(build.device(L"sibling", nullptr), root_pad);
    document.end_transaction(document, true, true);
    plant::plant_t& plant = document.plant_;
    // The pad index is made before the edits, so that they keep it up to date.
    ASSERT_EQ(plant.first_pad_of(plant::plimaccessories_e), pads[0]);
    const std::uint32_t first_pad_id = plant.get_vertex_id(pads[0]);
    // A copy that follows the plant through its journal.
    plant::plant_t copy;
    copy.assign(plant);
    auto journal = std::make_shared<plant::plant_journal_t>();
    plant.set_journal(journal);
    const auto before = vertex_order(plant);

    // The node and its pads leave the middle of the vertex order.
    document.delete_node(node, true);
    document.end_transaction(document, true, true);
    const auto after = vertex_order(plant);
    ASSERT_EQ(after.size(), before.size() - 4);
    for (int round = 0; round < 2; ++round) {
        document.undo(document);
        EXPECT_EQ(vertex_order(plant), before);
        EXPECT_EQ(plant.first_pad_of(plant::plimaccessories_e), plant.find_vertex(first_pad_id))
            << "the plant order follows the vertex order";
        document.redo(document);
        EXPECT_EQ(vertex_order(plant), after);
    }
    document.undo(document);
    for (const auto& entry : journal->entries)
        ASSERT_TRUE(copy.replay(entry));
    EXPECT_EQ(vertex_order(copy), before) << "the journal carries the moves";
}

TEST(commands, removed_vertex_comes_back_with_same_id_and_data_object)
{
    test_document_t document;
    doc_builder_t build(document);
    auto vertex = build.device(L"dev", nullptr);
    const auto id = document.plant_.get_vertex_id(vertex);
    const auto* object = document.plant_.get_vertex_data(vertex).get();

    document.remove_vertex(vertex);
    document.end_transaction(document, true, true);
    EXPECT_EQ(document.plant_.find_vertex(id), nullptr);
    document.undo(document);
    auto back = document.plant_.find_vertex(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(document.plant_.get_vertex_data(back).get(), object);
    document.redo(document);
    EXPECT_EQ(document.plant_.find_vertex(id), nullptr);
}

TEST(commands, removing_one_of_two_parallel_edges_keeps_the_other_through_undo_and_redo)
{
    test_document_t document;
    doc_builder_t build(document);
    auto owner = build.device(L"owner", nullptr);
    auto pad = build.pad(owner, plant::user_group_e);
    auto user = build.device(L"user", nullptr);
    build.attach(user, pad, plant::attach_color_e, 0);
    build.attach(user, pad, plant::side_link_color_e, 3);
    const auto before = take_snapshot(document.plant_);

    plant::edge_handle_t side{};
    for (auto [it, end] = document.plant_.incident_edges(user); it != end; ++it)
        if (document.plant_.edge_color(*it) == plant::side_link_color_e)
            side = *it;
    document.remove_edge(side);
    document.end_transaction(document, true, true);
    const auto after = take_snapshot(document.plant_);
    document.undo(document);
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_)));
    document.redo(document);
    EXPECT_TRUE(same_plant(after, take_snapshot(document.plant_)));
    document.undo(document);
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_)));
}

TEST(commands, a_command_whose_vertex_is_gone_throws_a_document_error)
{
    test_document_t document;
    doc_builder_t build(document);
    auto vertex = build.device(L"dev", nullptr);
    const auto id = document.plant_.get_vertex_id(vertex);

    // Give the command its id by running it once, then take the vertex away behind its back.
    doc::command_update_t first(vertex, boost::make_shared<plant::node_physical_t>(L"y", nullptr, L""));
    first.execute(document);
    EXPECT_EQ(first.id(), id);
    auto data = document.plant_.get_vertex_data(vertex);
    document.plant_.remove_vertex(vertex);
    EXPECT_THROW(first.undo(document), doc::document_exception_t);

    doc::command_edge_t edge(id, id + 100, 0, 0);
    EXPECT_THROW(edge.execute(document), doc::document_exception_simple_t);
    doc::command_vertex_t remove(nullptr, id);
    EXPECT_THROW(remove.execute(document), doc::document_exception_t);
}

TEST(commands, value_update_exchanges_value_and_finds_vertex_by_id)
{
    test_document_t document;
    doc_builder_t build(document);
    auto vertex = build.device(L"dev", nullptr, L"", false);
    const auto id = document.plant_.get_vertex_id(vertex);

    document.set_edited(vertex, &document.plant_.data(vertex), true);
    document.end_transaction(document, true, true);
    EXPECT_TRUE(build.edited(vertex));

    // The vertex is removed and re-created (new handle) between the runs.
    document.remove_vertex(vertex);
    document.end_transaction(document, true, true);
    document.undo(document);
    vertex = document.plant_.find_vertex(id);
    ASSERT_NE(vertex, nullptr);
    document.undo(document);
    EXPECT_FALSE(build.edited(vertex));
    document.redo(document);
    EXPECT_TRUE(build.edited(vertex));

    // Nothing to do when the flag already has the value, or for a non-physical node.
    const auto undo_count = document.get_undo_list().size();
    document.set_edited(vertex, &document.plant_.data(vertex), true);
    auto named = build.node(L"n", nullptr);
    document.set_edited(named, &document.plant_.data(named), true);
    document.end_transaction(document, true, true);
    EXPECT_EQ(document.get_undo_list().size(), undo_count);
}

TEST(errors, messages_roll_back_the_open_transaction)
{
    test_document_t document;
    doc_builder_t build(document);
    test_type_t keypad(L"module-kp", doc::system_kind_plim, nullptr, L"Keypad K1");
    auto panel = build.device(L"panel", nullptr);
    build.pad(panel, plant::module_kb_e, 1);
    auto first = build.device(L"first", &keypad);
    ASSERT_TRUE(document.attach_to_pad(panel, first, plant::module_kb_e));
    document.end_transaction(document, true, true);
    const auto before = take_snapshot(document.plant_);

    // A wizard adds a node and tries to hang it on the full pad.
    auto second = document.add_vertex(boost::make_shared<plant::node_physical_t>(L"second", &keypad, L""));
    std::wstring text;
    try {
        document.attach_to_pad(panel, second, plant::module_kb_e);
        FAIL() << "no error for a full pad";
    } catch (const doc::document_exception_t& error) {
        EXPECT_STREQ(error.what(), "");
        text = error.message(document);
    }
    EXPECT_EQ(text, L"Cannot insert Keypad K1: limits reached");
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_), identical_objects()));

    // No pad of that category: false, nothing thrown.
    EXPECT_FALSE(document.attach_to_pad(panel, second, plant::module_rf_e));

    document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 1));
    try {
        doc::throw_document_exception(L"Wert ungültig \U0001F600");
    } catch (const doc::document_keep_editing_t&) {
        FAIL() << "a plain document error is not a keep-editing error";
    } catch (const doc::document_exception_t& error) {
        EXPECT_EQ(error.message(document), L"Wert ungültig \U0001F600");
    }
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_), identical_objects()));

    doc::document_keep_editing_t keep(std::string("refused"));
    EXPECT_STREQ(keep.what(), "refused");
}

} // namespace
