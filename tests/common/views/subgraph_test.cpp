// The clipboard sub-graph: building, its text form, the checks of a read, and the copy, cut,
// paste, merge and delete commands of the devices view over an in-memory clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "addressing/allocation.hpp"
#include "base/text.hpp"
#include "clipboard_fixture.hpp"
#include "common/core/plant_compare.hpp"
#include "core/plant_archive.hpp"
#include "core/view.hpp"
#include "devtypes/user_nodes.hpp"
#include "views/subgraph.hpp"

using namespace clipboard_test;

namespace {

// Root -> "Block A" -> (Door 1 "4D0001", Door 2), Root -> "Block B".
struct subgraph_test : ::testing::Test {
    void SetUp() override
    {
        block_a = source.block(source.build.root, L"Block A");
        door1 = source.device(block_a, L"Door 1", L"4D0001");
        door2 = source.device(block_a, L"Door 2");
        block_b = source.block(source.build.root, L"Block B");
        allocate(source);
        steps = source.document.get_undo_list().size();
    }
    static void allocate(clip_plant_t& plant)
    {
        view_t view(plant.document);
        plant::addresses::allocate_addresses(plant.document, view.walker, plant.build.root);
        plant.document.end_transaction(plant.document, true, true);
        plant.document.mark_saved();
    }
    // Puts the text on the clipboard as a copy would.
    void put(const std::string& text) { clipboard.clipboard->put_text(plant::subgraph_clipboard_format, text); }

    clipboard_scope_t clipboard;
    test::message_recorder_t messages;
    clip_plant_t source;
    vertex_handle_t block_a = nullptr, door1 = nullptr, door2 = nullptr, block_b = nullptr;
    std::size_t steps = 0;  // undo steps after the set-up
};

TEST_F(subgraph_test, text_round_trip_keeps_names_ids_and_links)
{
    source.plant().data(door2).add_attach_category(plant::ipplant_e);
    auto& door2_node = dynamic_cast<plant::node_named_t&>(source.plant().data(door2));
    door2_node.name_ = L"Tür \u00e9 \U0001F600 2";
    door2_node.label_file_as_json_ = {{"\xC3\x89tage", "\xE2\x82\xAC"}}; // UTF-8 bytes beyond ASCII
    view_t view(source.document);
    plant::subgraph_t copy;
    copy.build(source.plant(), view.walker, block_a);

    plant::subgraph_t back;
    back.from_text(copy.to_text());
    ASSERT_NE(back.root_vertex(), nullptr);
    EXPECT_EQ(back.graph().data(back.root_vertex()).get_name(), L"Block A");
    EXPECT_EQ(back.graph().num_vertices(), copy.graph().num_vertices());
    EXPECT_EQ(back.graph().num_edges(), copy.graph().num_edges());
    EXPECT_EQ(back.version(), pack_version());
    std::vector<std::uint32_t> ids;
    std::vector<std::wstring> names;
    plant::for_each_vertex(back.graph(), [&](vertex_handle_t v) {
        ids.push_back(back.graph().get_vertex_id(v));
        if (back.graph().data(v).type() == plant::node_e)
            names.push_back(back.graph().data(v).get_name());
        if (auto* named = dynamic_cast<plant::node_named_t*>(&back.graph().data(v)); named && named->name_ == door2_node.name_) {
            EXPECT_EQ(named->label_file_as_json_, door2_node.label_file_as_json_);
        }
    });
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], i + 1) << "ids count from 1 in copying order";
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Block A", L"Door 1", L"Tür \u00e9 \U0001F600 2"}));
    // Copies lose their place: addresses back to the range start, no attachment to address pads.
    plant::for_each_vertex(back.graph(), [&](vertex_handle_t v) {
        if (auto* node = dynamic_cast<plant::node_addressable_t*>(&back.graph().data(v))) {
            EXPECT_EQ(node->get_address(), 0u);
        }
    });
    EXPECT_NE(address_of(source.plant(), door1), 0u) << "the source keeps its address";
}

TEST_F(subgraph_test, outside_links_of_copied_call_pads_travel_as_aliases)
{
    // Door 1 owns a call pad linked to Door 2 (outside a copy of Door 1 alone).
    auto& plant = source.plant();
    vertex_handle_t calls = source.build.own_pad(door1, boost::make_shared<plant::pad_t>(plant::user_group_e, 8));
    plant.add_edge(calls, door2, 0, plant::attach_color_e);
    view_t view(source.document);
    plant::subgraph_t copy;
    copy.build(plant, view.walker, door1);
    plant::subgraph_t back;
    back.from_text(copy.to_text());
    int aliases = 0;
    plant::for_each_vertex(back.graph(), [&](vertex_handle_t v) {
        if (auto* alias = dynamic_cast<plant::node_alias_t*>(&back.graph().data(v))) {
            ++aliases;
            EXPECT_EQ(alias->vertex_, plant.get_vertex_id(door2));
            EXPECT_EQ(alias->get_name(), L"Door 2");
        }
    });
    EXPECT_EQ(aliases, 1);

    // Pasted into the same plant the link reaches Door 2 again; in another plant it is dropped.
    view.context.select_none = [] {};
    doc::copy_item(view.context, door1);
    doc::paste_item(view.context, block_b);
    ASSERT_EQ(named(plant, L"Door 1").size(), 2u);
    vertex_handle_t pasted = named(plant, L"Door 1")[1];
    EXPECT_EQ(plant::find_parent_node(plant, pasted, plant::tree_categories()), block_b)
        << "hung on the block's containment pad, never on an address pad";
    vertex_handle_t pasted_calls = plant.find_pad(pasted, plant::user_group_e);
    ASSERT_NE(pasted_calls, nullptr);
    EXPECT_EQ(plant::get_child_nodes(plant, pasted, plant::make_mask({plant::user_group_e})),
              (plant::vertex_list_t{door2}));

    clip_plant_t other;
    vertex_handle_t other_block = other.block(other.build.root, L"Other");
    view_t other_view(other.document);
    doc::paste_item(other_view.context, other_block);
    ASSERT_EQ(named(other.plant(), L"Door 1").size(), 1u);
    EXPECT_TRUE(plant::get_child_nodes(other.plant(), named(other.plant(), L"Door 1")[0],
                                       plant::make_mask({plant::user_group_e}))
                    .empty());
}

// The vertices a paste added: those of the plant that the plant before it did not hold.
std::vector<vertex_handle_t> added_since(const plant::plant_t& plant, std::uint32_t first_new_id)
{
    std::vector<vertex_handle_t> added;
    plant::for_each_vertex(plant, [&](vertex_handle_t v) {
        if (plant.get_vertex_id(v) >= first_new_id)
            added.push_back(v);
    });
    return added;
}

TEST_F(subgraph_test, outside_links_of_a_copy_follow_it_only_within_its_own_plant)
{
    // Door 1 owns a call pad linked to Door 2 and a key pad joined to a pad of Block B: both
    // far ends lie outside a copy of Door 1, one a node, one a pad.
    const auto add_links = [](clip_plant_t& plant, vertex_handle_t door1, vertex_handle_t door2, vertex_handle_t block_b) {
        vertex_handle_t calls = plant.build.own_pad(door1, boost::make_shared<plant::pad_t>(plant::user_group_e, 8));
        plant.plant().add_edge(calls, door2, 0, plant::attach_color_e);
        vertex_handle_t keys = plant.build.own_pad(door1, boost::make_shared<plant::pad_t>(plant::user_key_e, 8));
        vertex_handle_t events = plant.build.own_pad(block_b, boost::make_shared<plant::pad_t>(plant::plimevent_target_e, 8));
        plant.plant().add_edge(keys, events, 0, plant::side_link_color_e);
        return events;
    };
    const vertex_handle_t events = add_links(source, door1, door2, block_b);
    view_t view(source.document);
    view.context.select_none = [] {};
    doc::copy_item(view.context, door1);

    // A plant built the same way holds a vertex of the same id, name and type at every
    // outside end; another plant holds other vertices (pads among them) at those ids.
    clip_plant_t twin;
    {
        vertex_handle_t a = twin.block(twin.build.root, L"Block A");
        vertex_handle_t d1 = twin.device(a, L"Door 1", L"4D0001");
        vertex_handle_t d2 = twin.device(a, L"Door 2");
        vertex_handle_t b = twin.block(twin.build.root, L"Block B");
        allocate(twin);
        add_links(twin, d1, d2, b);
        twin.document.end_transaction(twin.document, true, true);
    }
    clip_plant_t other;
    for (int i = 0; i < 6; ++i)
        other.build.own_pad(other.build.root, boost::make_shared<plant::pad_t>(plant::plimevent_target_e, 8));
    other.block(other.build.root, L"Block B");
    other.document.end_transaction(other.document, true, true);

    struct row_t {
        const char* what;
        clip_plant_t* target;
        const wchar_t* under;
        bool links_kept;
    };
    const row_t rows[] = {
        {"its own plant", &source, L"Block B", true},
        {"a plant built the same way", &twin, L"Block B", false},
        {"a plant with other vertices at those ids", &other, L"Block B", false},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        plant::plant_t& plant = row.target->plant();
        const std::uint32_t first_new = plant.get_next_id();
        view_t target_view(row.target->document);
        target_view.context.select_none = [] {};
        doc::paste_item(target_view.context, named(plant, row.under)[0]);
        ASSERT_FALSE(target_view.statuses.empty()) << ::testing::PrintToString(messages.texts);
        ASSERT_EQ(target_view.statuses.back(), L"Data pasted successfully.");
        const std::vector<vertex_handle_t> added = added_since(plant, first_new);
        ASSERT_FALSE(added.empty());
        const vertex_handle_t pasted = added.front();
        ASSERT_EQ(plant.data(pasted).get_name(), L"Door 1");
        // Every link of a pasted vertex below the top to a vertex the paste did not add (the
        // top itself hangs under the target and on an address pad).
        std::vector<std::string> outside;
        for (vertex_handle_t v : added)
            for (auto [it, end] = plant.incident_edges(v); it != end; ++it)
                if (v != pasted && std::find(added.begin(), added.end(), plant.far_end(*it)) == added.end())
                    outside.push_back(to_utf8(plant.data(v).get_name()) + " -> " + doc::describe_vertex(plant, plant.far_end(*it)));
        const vertex_handle_t hung_on = plant::find_parent_node(plant, pasted, plant::tree_categories());
        EXPECT_EQ(hung_on, named(plant, row.under)[0]);
        if (row.links_kept) {
            EXPECT_EQ(plant::get_child_nodes(plant, pasted, plant::make_mask({plant::user_group_e})),
                      (plant::vertex_list_t{door2}));
            vertex_handle_t keys = plant.find_pad(pasted, plant::user_key_e);
            ASSERT_NE(keys, nullptr);
            bool joined = false;
            for (auto [it, end] = plant.incident_edges(keys); it != end; ++it)
                joined = joined || plant.far_end(*it) == events;
            EXPECT_TRUE(joined);
        } else {
            EXPECT_TRUE(outside.empty()) << ::testing::PrintToString(outside);
            EXPECT_NO_THROW(plant::check_loaded_links(plant));
        }
    }
}

TEST_F(subgraph_test, hostile_clipboard_texts_are_refused_and_change_nothing)
{
    view_t view(source.document);
    plant::subgraph_t good;
    good.build(source.plant(), view.walker, block_a);
    const std::string valid = good.to_text();

    // A plant file's archive: a valid archive of another class.
    const std::string plant_archive = plant_text(source.plant());
    // An edge whose second end lies far outside the vertex list: a last edge with a marked
    // extra value, whose end is then rewritten.
    std::string bad_index;
    {
        plant::subgraph_t marked;
        marked.build(source.plant(), view.walker, block_a);
        auto [first, end] = boost::vertices(marked.graph().graph());
        marked.graph().add_edge(*first, *std::next(first), 987654, plant::attach_color_e);
        bad_index = marked.to_text();
        const std::size_t at = bad_index.find(" 0 1 987654 0");
        ASSERT_NE(at, std::string::npos) << bad_index;
        bad_index.replace(at, 13, " 0 4000 987654 0");
    }
    // The sub-graph's own class version raised above what this program writes.
    std::string newer_class = valid;
    {
        const std::size_t header_end = newer_class.find("serialization::archive");
        ASSERT_NE(header_end, std::string::npos);
        const std::size_t after = newer_class.find(' ', newer_class.find(' ', header_end) + 1);
        // After the header: tracking and version of the top object ("0 0" -> "0 7").
        newer_class.replace(after + 1, 3, "0 7");
    }
    struct row_t {
        const char* what;
        std::string text;
    };
    const row_t rows[] = {
        {"garbage", "\x01\x02 not an archive at all \xff\xfe"},
        {"header only", "22 serialization::archive 18"},
        {"cut short", valid.substr(0, valid.size() / 2)},
        {"plant archive", plant_archive},
        {"bad edge index", bad_index},
        {"newer class version", newer_class},
        {"valid but oversized", valid + std::string(plant::max_subgraph_text_bytes + 1 - valid.size(), ' ')},
    };
    const std::string before = plant_text(source.plant());
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        put(row.text);
        messages.texts.clear();
        view.statuses.clear();
        plant::subgraph_t read;
        std::wstring error;
        EXPECT_FALSE(plant::get_from_clipboard(read, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read.graph().num_vertices(), 0u);
        doc::paste_item(view.context, block_b);
        // Shown and put in the status bar, with what was wrong with the clipboard's text.
        const std::wstring refusal = L"Cannot paste data. - the clipboard holds no readable copy of devices (" + error + L").";
        EXPECT_EQ(messages.texts, (std::vector<std::wstring>{refusal}));
        EXPECT_EQ(view.statuses, (std::vector<std::wstring>{refusal}));
        EXPECT_EQ(plant_text(source.plant()), before);
        EXPECT_FALSE(source.document.has_open_transaction());
        EXPECT_EQ(source.document.get_undo_list().size(), steps);
    }
    // The same checks pass the valid text.
    put(valid);
    plant::subgraph_t read;
    EXPECT_TRUE(plant::get_from_clipboard(read));
}

// The clipboard in memory, remembering how many bytes it was last allowed to hand out.
struct capped_clipboard_t : gui::memory_clipboard_t {
    std::string get_text(const std::string& format, std::size_t max_bytes, bool* too_large) override
    {
        allowed = max_bytes;
        return memory_clipboard_t::get_text(format, max_bytes, too_large);
    }
    std::size_t allowed = 0;
};

TEST_F(subgraph_test, a_paste_takes_no_more_than_the_cap_from_the_clipboard)
{
    const auto capped = std::make_shared<capped_clipboard_t>();
    const auto previous = gui::set_clipboard_port(capped);
    const std::string valid = [&] {
        view_t view(source.document);
        plant::subgraph_t copy;
        copy.build(source.plant(), view.walker, block_a);
        return copy.to_text();
    }();
    for (const std::size_t size : {plant::max_subgraph_text_bytes, plant::max_subgraph_text_bytes + 1}) {
        SCOPED_TRACE(size);
        capped->put_text(plant::subgraph_clipboard_format, valid + std::string(size - valid.size(), ' '));
        plant::subgraph_t read;
        std::wstring error;
        const bool fits = size <= plant::max_subgraph_text_bytes;
        EXPECT_EQ(plant::get_from_clipboard(read, &error), fits) << to_utf8(error);
        EXPECT_EQ(capped->allowed, plant::max_subgraph_text_bytes);
        EXPECT_EQ(error, fits ? L"" : L"the clipboard text is larger than 33554432 bytes");
    }
    gui::set_clipboard_port(previous);
}

TEST_F(subgraph_test, structural_faults_of_a_readable_archive_are_refused)
{
    view_t view(source.document);
    struct row_t {
        const char* what;
        std::function<void(plant::subgraph_t&)> spoil;
    };
    const row_t rows[] = {
        {"root held by no vertex",
         [](plant::subgraph_t& s) {
             vertex_handle_t top = s.root_vertex();
             s.graph().replace_vertex_data(top, boost::shared_ptr<plant::vertex_data_t>(s.graph().data(top).clone()));
         }},
        {"edge of an unknown colour",
         [](plant::subgraph_t& s) {
             s.graph().add_edge(s.root_vertex(), s.graph().find_vertex(2), 0, 9);
         }},
        {"pad with two owners",
         [](plant::subgraph_t& s) {
             vertex_handle_t pad = s.graph().find_pad(s.root_vertex(), plant::ipplant_e);
             s.graph().add_edge(named(s.graph(), L"Door 1")[0], pad, 0, plant::own_pad_color_e);
         }},
        {"pad edge between two nodes",
         [](plant::subgraph_t& s) {
             s.graph().add_edge(s.root_vertex(), s.graph().find_vertex(2) == s.root_vertex()
                                                     ? nullptr
                                                     : named(s.graph(), L"Door 2")[0],
                                0, plant::own_pad_color_e);
         }},
        {"pad of a category out of range",
         [](plant::subgraph_t& s) {
             s.graph().add_vertex(boost::make_shared<plant::pad_t>(plant::category_t(200), 1));
         }},
    };
    const std::string before = plant_text(source.plant());
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        plant::subgraph_t spoilt;
        spoilt.build(source.plant(), view.walker, block_a);
        row.spoil(spoilt);
        put(spoilt.to_text());
        plant::subgraph_t read;
        std::wstring error;
        EXPECT_FALSE(plant::get_from_clipboard(read, &error));
        EXPECT_FALSE(error.empty());
        doc::paste_item(view.context, block_b);
        EXPECT_EQ(plant_text(source.plant()), before);
    }
}

// Data that is neither a node nor a pad.
struct odd_vertex_data_t : plant::node_named_t {
    using node_named_t::node_named_t;
    int type() const override { return plant::pad_e + 1; }
};

// Each structural check on its own, without the archive reader in front of it: one fault per
// row, refused with that check's message; the sound copy and the bounds at their edge pass.
TEST_F(subgraph_test, each_structural_check_refuses_its_fault_with_its_message)
{
    view_t view(source.document);
    auto& plant = source.plant();
    const auto door = [](plant::subgraph_t& s, const wchar_t* name) { return named(s.graph(), name)[0]; };
    const auto pad_of = [](plant::subgraph_t& s) { return s.graph().find_pad(s.root_vertex(), plant::ipplant_e); };
    struct row_t {
        const char* what;
        std::function<void(plant::subgraph_t&)> spoil;
        const char* message; // null: accepted
    };
    const row_t rows[] = {
        {"the sound copy", [](plant::subgraph_t&) {}, nullptr},
        {"a vertex without node or pad",
         [&](plant::subgraph_t& s) { s.graph().graph()[door(s, L"Door 2")].data_.reset(); },
         "a vertex of the sub-graph holds no node or pad"},
        {"two vertices holding one node",
         [&](plant::subgraph_t& s) { s.graph().add_vertex(s.graph().get_vertex_data(door(s, L"Door 2"))); },
         "two vertices of the sub-graph hold the same node or pad"},
        {"a vertex id 0", [&](plant::subgraph_t& s) { s.graph().graph()[door(s, L"Door 2")].id_ = 0; },
         "the sub-graph has a vertex id 0 or twice the same id"},
        {"one id twice",
         [&](plant::subgraph_t& s) {
             s.graph().graph()[door(s, L"Door 2")].id_ = s.graph().get_vertex_id(door(s, L"Door 1"));
         },
         "the sub-graph has a vertex id 0 or twice the same id"},
        {"a pad of the last category",
         [](plant::subgraph_t& s) { s.graph().add_vertex(boost::make_shared<plant::pad_t>(plant::last_category_e, 1)); },
         nullptr},
        {"a pad one category past the last",
         [](plant::subgraph_t& s) {
             s.graph().add_vertex(boost::make_shared<plant::pad_t>(plant::category_t(plant::last_category_e + 1), 1));
         },
         "a pad of the sub-graph has the category 78"},
        {"a pad of category -1",
         [](plant::subgraph_t& s) { s.graph().add_vertex(boost::make_shared<plant::pad_t>(plant::category_t(-1), 1)); },
         "a pad of the sub-graph has the category -1"},
        {"data neither node nor pad",
         [](plant::subgraph_t& s) { s.graph().add_vertex(boost::make_shared<odd_vertex_data_t>(L"Odd", nullptr)); },
         "a vertex of the sub-graph is neither a node nor a pad"},
        {"root held by no vertex",
         [](plant::subgraph_t& s) {
             vertex_handle_t top = s.root_vertex();
             s.graph().replace_vertex_data(top, boost::shared_ptr<plant::vertex_data_t>(s.graph().data(top).clone()));
         },
         "no vertex of the sub-graph holds its root"},
        {"an edge from a vertex to itself",
         [](plant::subgraph_t& s) { s.graph().add_edge(s.root_vertex(), s.root_vertex(), 0, plant::attach_color_e); },
         "an edge of the sub-graph joins a vertex with itself"},
        {"an edge of colour 3",
         [&](plant::subgraph_t& s) { s.graph().add_edge(s.root_vertex(), door(s, L"Door 2"), 0, 3); },
         "an edge of the sub-graph has the colour 3"},
        {"an edge of colour -1",
         [&](plant::subgraph_t& s) { s.graph().add_edge(s.root_vertex(), door(s, L"Door 2"), 0, -1); },
         "an edge of the sub-graph has the colour -1"},
        {"a side link between two nodes",
         [&](plant::subgraph_t& s) {
             s.graph().add_edge(door(s, L"Door 1"), door(s, L"Door 2"), 0, plant::side_link_color_e);
         },
         nullptr},
        {"a pad edge between two nodes",
         [&](plant::subgraph_t& s) { s.graph().add_edge(s.root_vertex(), door(s, L"Door 2"), 0, plant::own_pad_color_e); },
         "a pad edge of the sub-graph does not join a node and a pad"},
        {"a pad edge between two pads",
         [&](plant::subgraph_t& s) {
             const vertex_handle_t loose = s.graph().add_vertex(boost::make_shared<plant::pad_t>(plant::user_group_e, 8));
             s.graph().add_edge(loose, pad_of(s), 0, plant::own_pad_color_e);
         },
         "a pad edge of the sub-graph does not join a node and a pad"},
        {"a pad with two owners",
         [&](plant::subgraph_t& s) { s.graph().add_edge(door(s, L"Door 1"), pad_of(s), 0, plant::own_pad_color_e); },
         "a pad of the sub-graph has two owners"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        plant::subgraph_t spoilt;
        spoilt.build(plant, view.walker, block_a);
        row.spoil(spoilt);
        if (!row.message) {
            EXPECT_NO_THROW(spoilt.check_structure());
            continue;
        }
        try {
            spoilt.check_structure();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }

    // A copy of a pad: its owner comes with it, but the root is not a node.
    plant::subgraph_t of_pad;
    of_pad.build(plant, view.walker, plant.find_pad(block_a, plant::ipplant_e));
    ASSERT_EQ(of_pad.graph().data(of_pad.root_vertex()).type(), plant::pad_e);
    try {
        of_pad.check_structure();
        ADD_FAILURE() << "a pad as root accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the root of the sub-graph is not a node");
    }
}

// The size bounds at their edge: as many vertices and edges as allowed pass, one more fails.
TEST_F(subgraph_test, a_sub_graph_at_its_size_bounds_passes_and_one_more_is_refused)
{
    view_t view(source.document);
    plant::subgraph_t big;
    big.build(source.plant(), view.walker, block_a);
    plant::plant_t& graph = big.graph();
    const vertex_handle_t a = named(graph, L"Door 1")[0];
    const vertex_handle_t b = named(graph, L"Door 2")[0];
    while (graph.num_vertices() < plant::max_subgraph_vertices)
        graph.add_vertex(boost::make_shared<plant::node_named_t>(L"N", nullptr));
    while (graph.num_edges() < plant::max_subgraph_edges)
        graph.add_edge(a, b, 0, plant::side_link_color_e);
    EXPECT_NO_THROW(big.check_structure());
    const vertex_handle_t extra = graph.add_vertex(boost::make_shared<plant::node_named_t>(L"N", nullptr));
    EXPECT_THROW(big.check_structure(), std::runtime_error) << "one vertex too many";
    graph.remove_vertex(extra);
    graph.add_edge(a, b, 0, plant::side_link_color_e);
    EXPECT_THROW(big.check_structure(), std::runtime_error) << "one edge too many";
}

TEST_F(subgraph_test, a_copy_of_a_newer_program_is_not_pasted)
{
    view_t view(source.document);
    plant::subgraph_t copy;
    copy.build(source.plant(), view.walker, block_a);
    copy.set_version(pack_version() + 1);
    ASSERT_TRUE(plant::put_on_clipboard(copy));
    const std::string before = plant_text(source.plant());
    doc::paste_item(view.context, block_b);
    EXPECT_EQ(view.statuses, (std::vector<std::wstring>{
                                 L"Cannot paste data. - the copied devices come from a newer version of this program."}));
    EXPECT_EQ(plant_text(source.plant()), before);
    EXPECT_EQ(view.highlight_resets, 0);
}

TEST_F(subgraph_test, copy_and_paste_in_the_same_plant_makes_new_vertices_and_addresses)
{
    view_t view(source.document);
    doc::copy_item(view.context, block_a);
    EXPECT_EQ(view.statuses, (std::vector<std::wstring>{L"Data copied to clipboard"}));
    EXPECT_EQ(source.document.get_undo_list().size(), steps) << "copy changes nothing";
    const std::uint32_t next_before = source.plant().get_next_id();

    doc::paste_item(view.context, block_b);
    EXPECT_EQ(view.statuses.back(), L"Data pasted successfully.");
    EXPECT_EQ(source.document.get_undo_list().size(), steps + 1);
    auto blocks = named(source.plant(), L"Block A");
    ASSERT_EQ(blocks.size(), 2u);
    vertex_handle_t copy = blocks[1];
    EXPECT_GE(source.plant().get_vertex_id(copy), next_before);
    EXPECT_EQ(plant::find_parent_node(source.plant(), copy, plant::tree_categories()), block_b);
    auto doors = named(source.plant(), L"Door 1");
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(source.plant().data(doors[0]).get_identifier(), L"4D0001");
    EXPECT_EQ(source.plant().data(doors[1]).get_identifier(), L"") << "the original still hangs in the tree";
    EXPECT_EQ(plant::find_parent_node(source.plant(), doors[1], plant::tree_categories()), copy);
    EXPECT_NE(address_of(source.plant(), doors[1]), 0u);
    EXPECT_TRUE(addresses_unique(source.plant()));
}

TEST_F(subgraph_test, paste_into_another_plant_keeps_identifiers_and_allocates_there)
{
    view_t view(source.document);
    doc::copy_item(view.context, block_a);

    clip_plant_t target;
    vertex_handle_t there = target.block(target.build.root, L"There");
    target.device(there, L"Resident", L"4D0009");
    allocate(target);
    view_t target_view(target.document);
    doc::paste_item(target_view.context, there);
    EXPECT_EQ(target_view.statuses.back(), L"Data pasted successfully.");
    auto doors = named(target.plant(), L"Door 1");
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_EQ(target.plant().data(doors[0]).get_identifier(), L"4D0001");
    EXPECT_NE(address_of(target.plant(), doors[0]), 0u);
    EXPECT_NE(address_of(target.plant(), named(target.plant(), L"Door 2")[0]), 0u);
    EXPECT_TRUE(addresses_unique(target.plant()));

    // Twice: the second copy does not take the identifier the first one holds.
    doc::paste_item(target_view.context, there);
    doors = named(target.plant(), L"Door 1");
    ASSERT_EQ(doors.size(), 2u);
    EXPECT_EQ(target.plant().data(doors[1]).get_identifier(), L"");
    EXPECT_TRUE(addresses_unique(target.plant()));
}

TEST_F(subgraph_test, undo_of_a_paste_restores_the_plant_byte_for_byte)
{
    view_t view(source.document);
    const std::string before = plant_text(source.plant());
    doc::copy_item(view.context, block_a);
    doc::paste_item(view.context, block_b);
    ASSERT_NE(plant_text(source.plant()), before);
    const std::string after = plant_text(source.plant());
    source.document.undo(source.document);
    // The id counter is not given back by undo; everything else is as saved.
    std::string restored = plant_text(source.plant());
    auto without_counter = [](std::string text) { return text.substr(0, text.rfind(' ')); };
    EXPECT_EQ(without_counter(restored), without_counter(before));
    source.document.redo(source.document);
    EXPECT_EQ(plant_text(source.plant()), after);
}

TEST_F(subgraph_test, cut_and_paste_keeps_exactly_one_identified_device)
{
    view_t view(source.document);
    const std::size_t vertices = source.plant().num_vertices();
    doc::cut_item(view.context, block_a);
    EXPECT_EQ(view.statuses, (std::vector<std::wstring>{L"Data copied to clipboard"}));
    EXPECT_TRUE(named(source.plant(), L"Block A").empty());
    EXPECT_TRUE(named(source.plant(), L"Door 2").empty());
    auto orphans = named(source.plant(), L"Door 1");
    ASSERT_EQ(orphans.size(), 1u) << "the identified device stays as an orphan";
    EXPECT_EQ(source.plant().get_degree(orphans[0]), 0u);

    doc::paste_item(view.context, block_b);
    auto doors = named(source.plant(), L"Door 1");
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_EQ(source.plant().data(doors[0]).get_identifier(), L"4D0001");
    EXPECT_NE(plant::find_parent_node(source.plant(), doors[0], plant::tree_categories()), nullptr);
    EXPECT_EQ(source.plant().num_vertices(), vertices);
    EXPECT_TRUE(addresses_unique(source.plant()));
}

TEST_F(subgraph_test, cut_and_delete_refuse_the_root_and_refused_vertices)
{
    view_t view(source.document);
    vertex_handle_t io = source.device(block_b, L"Relay", L"", broken_key);
    struct io_kind_t : doc::device_type_info_t {
        doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(doc::kind_io_point_e); }
    };
    static io_kind_t io_type;
    auto& relay = dynamic_cast<plant::node_named_t&>(source.plant().data(io));
    relay.type_name_ = L"";
    struct row_t {
        const char* what;
        vertex_handle_t vertex;
        std::function<void(vertex_handle_t)> command;
        const wchar_t* status;
    };
    // A node whose type is an input/output point is refused by the walker.
    auto* typed = new plant::node_named_t(L"Relay", &io_type);
    source.plant().replace_vertex_data(io, boost::shared_ptr<plant::vertex_data_t>(typed));
    const row_t rows[] = {
        {"cut root", source.build.root, [&](vertex_handle_t v) { doc::cut_item(view.context, v); },
         L"Cannot cut the whole plant"},
        {"delete root", source.build.root, [&](vertex_handle_t v) { doc::delete_item(view.context, v); },
         L"Cannot delete this element"},
        {"copy relay", io, [&](vertex_handle_t v) { doc::copy_item(view.context, v); },
         L"Cannot cut/copy this object"},
        {"cut relay", io, [&](vertex_handle_t v) { doc::cut_item(view.context, v); }, L"Cannot cut/copy this object"},
        {"delete relay", io, [&](vertex_handle_t v) { doc::delete_item(view.context, v); },
         L"Cannot delete this element"},
    };
    const std::string before = plant_text(source.plant());
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        view.statuses.clear();
        row.command(row.vertex);
        EXPECT_EQ(view.statuses, (std::vector<std::wstring>{row.status}));
        EXPECT_EQ(plant_text(source.plant()), before);
        EXPECT_FALSE(clipboard.clipboard->has_format(plant::subgraph_clipboard_format));
    }
    // Copying the root is allowed.
    doc::copy_item(view.context, source.build.root);
    EXPECT_TRUE(clipboard.clipboard->has_format(plant::subgraph_clipboard_format));
}

TEST_F(subgraph_test, delete_removes_the_branch_as_one_undo_step)
{
    view_t view(source.document);
    const auto before = test::take_snapshot(source.plant());
    doc::delete_item(view.context, block_a);
    EXPECT_TRUE(named(source.plant(), L"Block A").empty());
    EXPECT_TRUE(named(source.plant(), L"Door 2").empty());
    auto orphans = named(source.plant(), L"Door 1");
    ASSERT_EQ(orphans.size(), 1u) << "a deleted identified device keeps its identity, unattached";
    EXPECT_EQ(source.plant().get_degree(orphans[0]), 0u);
    EXPECT_EQ(source.document.get_undo_list().size(), steps + 1);
    source.document.undo(source.document);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(source.plant())));
}

TEST_F(subgraph_test, a_whole_devices_tree_merges_into_the_target)
{
    view_t view(source.document);
    vertex_handle_t calls =
        source.build.own_pad(source.build.root, boost::make_shared<plant::pad_t>(plant::user_group_e, 8));
    (void)calls;
    doc::copy_item(view.context, source.build.root);

    clip_plant_t target;
    target.block(target.build.root, L"Existing");
    view_t target_view(target.document);
    doc::paste_item(target_view.context, target.build.root);
    EXPECT_EQ(target_view.statuses.back(), L"Data merged successfully.");
    auto children = plant::get_child_nodes(target.plant(), target.build.root, plant::tree_categories());
    std::vector<std::wstring> names;
    for (auto v : children)
        names.push_back(target.plant().data(v).get_name());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Existing", L"Block A", L"Block B"}));
    EXPECT_EQ(target.plant().find_pad(target.build.root, plant::user_group_e), nullptr);
    EXPECT_TRUE(addresses_unique(target.plant()));
    EXPECT_EQ(target.document.get_undo_list().size(), 1u) << "the empty target had no undo step";
}

TEST_F(subgraph_test, generic_ios_beyond_three_are_left_out)
{
    // The document offers neither "server_sip" nor "plate_ip_av": three "generic-ios" at most.
    for (int i = 0; i < 3; ++i)
        source.device(block_b, L"IO " + std::to_wstring(i), L"", ios_key);
    view_t view(source.document);
    doc::copy_item(view.context, named(source.plant(), L"IO 0")[0]);

    clip_plant_t target;
    vertex_handle_t there = target.block(target.build.root, L"There");
    target.device(there, L"Present", L"", ios_key);
    target.device(there, L"Present 2", L"", ios_key);
    view_t target_view(target.document);
    doc::paste_item(target_view.context, there);
    EXPECT_EQ(named(target.plant(), L"IO 0").size(), 1u) << "two present, one more fits";
    const std::string before = plant_text(target.plant());
    doc::paste_item(target_view.context, there);
    EXPECT_EQ(named(target.plant(), L"IO 0").size(), 1u) << "the limit is reached";
    EXPECT_EQ(target_view.statuses.back(),
              L"Cannot paste data. - generic-ios cannot be placed: a Test plant takes at most 3 of them.");
}

TEST_F(subgraph_test, a_type_the_target_does_not_offer_is_left_out)
{
    vertex_handle_t foreign = source.device(block_a, L"Foreign", L"", foreign_key);
    view_t view(source.document);
    doc::copy_item(view.context, block_a);
    clip_plant_t target;
    vertex_handle_t there = target.block(target.build.root, L"There");
    view_t target_view(target.document);
    doc::paste_item(target_view.context, there);
    EXPECT_EQ(named(target.plant(), L"Door 1").size(), 1u);
    EXPECT_TRUE(named(target.plant(), L"Foreign").empty());

    // The foreign device alone: nothing of it lands, not even its pads.
    doc::copy_item(view.context, foreign);
    const std::string before = plant_text(target.plant());
    const std::size_t steps_before = target.document.get_undo_list().size();
    doc::paste_item(target_view.context, there);
    EXPECT_EQ(target_view.statuses.back(),
              L"Cannot paste data. - test-clip-foreign cannot be placed in a Test plant.");
    EXPECT_EQ(plant_text(target.plant()), before);
    EXPECT_EQ(target.document.get_undo_list().size(), steps_before);
}

TEST_F(subgraph_test, a_paste_the_target_does_not_take_says_where_it_would_go)
{
    // "Small" holds one device and has room for no other.
    auto& plant = source.plant();
    auto small_data = boost::make_shared<plant::node_named_t>(L"Small", nullptr);
    small_data->type_name_ = block_key;
    small_data->add_attach_category(plant::ipplant_e);
    const vertex_handle_t small = plant.add_vertex(small_data);
    plant.add_edge(source.build.tree_pad(source.build.root), small, 0, plant::attach_color_e);
    const vertex_handle_t small_pad = source.build.own_pad(small, boost::make_shared<plant::pad_t>(plant::ipplant_e, 1));
    source.document.end_transaction(source.document, true, true);
    view_t view(source.document);
    auto held = boost::make_shared<plant::node_gresk3plim_t>(L"Held", nullptr, L"");
    held->type_name_ = device_key;
    plant.add_edge(small_pad, plant.add_vertex(held), 0, plant::attach_color_e);
    doc::copy_item(view.context, door2);

    struct row_t {
        const char* what;
        vertex_handle_t target;
        std::wstring cause;
    };
    const row_t rows[] = {
        {"a device takes no device", door1, L"device cannot be placed under Door 1. Place it under: the plant Root, block."},
        {"its places are all taken", small, L"device cannot be placed under Small: its places for a device are all taken."},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = plant_text(plant);
        view.statuses.clear();
        doc::paste_item(view.context, row.target);
        EXPECT_EQ(view.statuses, (std::vector<std::wstring>{L"Cannot paste data. - " + row.cause}));
        EXPECT_EQ(plant_text(plant), before);
        EXPECT_TRUE(messages.texts.empty()) << "a refused place goes to the status bar only";
    }

    // A copied whole devices tree merges only where each of its devices finds a place.
    doc::copy_item(view.context, source.build.root);
    view.statuses.clear();
    doc::paste_item(view.context, door1);
    ASSERT_EQ(view.statuses.size(), 1u);
    EXPECT_EQ(view.statuses[0].rfind(L"Cannot paste data. - block cannot be placed under Door 1.", 0), 0u)
        << to_utf8(view.statuses[0]);
}

} // namespace
