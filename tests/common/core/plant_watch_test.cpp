// Plant watches and the indexes kept beside a plant through them: what each kind of change
// tells a watch, the whole changes after which it has lost track, and an index caught up
// from its watch.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "core/plant_watch.hpp"
#include "doc_fixture.hpp"
#include "plant_fixture.hpp"

namespace {

using namespace plant;
using ids_t = std::vector<std::uint32_t>;

// n and m, joined by an edge, and a loose vertex l.
struct watched_t {
    test::plant_builder_t b;
    vertex_handle_t n = b.node(L"n");
    vertex_handle_t m = b.node(L"m");
    vertex_handle_t l = b.node(L"l");
    edge_handle_t edge = b.plant.add_edge(n, m, 0, attach_color_e);
    std::uint32_t in = b.plant.get_vertex_id(n);
    std::uint32_t im = b.plant.get_vertex_id(m);
    std::uint32_t il = b.plant.get_vertex_id(l);
    std::shared_ptr<plant_watch_t> of_data = std::make_shared<plant_watch_t>();
    std::shared_ptr<plant_watch_t> of_edges = std::make_shared<plant_watch_t>();
    watched_t()
    {
        of_edges->edges = true;
        b.plant.add_watch(of_data);
        b.plant.add_watch(of_edges);
    }
};

TEST(plant_watch, each_change_names_its_vertices_and_edges_only_to_a_watch_of_edges)
{
    struct row_t {
        const char* what;
        std::function<void(watched_t&)> change;
        std::function<ids_t(const watched_t&)> data_ids; // what a plain watch hears
        std::function<ids_t(const watched_t&)> edge_ids; // what a watch of edges hears
    };
    const auto none = [](const watched_t&) { return ids_t{}; };
    const auto of_n = [](const watched_t& w) { return ids_t{w.in}; };
    const auto ends = [](const watched_t& w) { return ids_t{w.in, w.im}; };
    const row_t rows[] = {
        {"a vertex added",
         [](watched_t& w) { w.b.node(L"x"); },
         [](const watched_t& w) { return ids_t{w.il + 1}; }, [](const watched_t& w) { return ids_t{w.il + 1}; }},
        {"a vertex removed", [](watched_t& w) { w.b.plant.remove_vertex(w.l); },
         [](const watched_t& w) { return ids_t{w.il}; }, [](const watched_t& w) { return ids_t{w.il}; }},
        {"data replaced",
         [](watched_t& w) { w.b.plant.replace_vertex_data(w.n, boost::make_shared<node_named_t>(L"N", nullptr)); },
         of_n, of_n},
        {"data changed in place", [](watched_t& w) { w.b.plant.note_data_changed(w.n); }, of_n, of_n},
        {"an edge added", [](watched_t& w) { w.b.plant.add_edge(w.n, w.m, 0, side_link_color_e); }, none, ends},
        {"an edge removed", [](watched_t& w) { w.b.plant.remove_edge(w.edge); }, none, ends},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        watched_t w;
        row.change(w);
        EXPECT_EQ(w.of_data->changed, row.data_ids(w));
        EXPECT_EQ(w.of_edges->changed, row.edge_ids(w));
        EXPECT_FALSE(w.of_data->lost);
        EXPECT_FALSE(w.of_edges->lost);
    }
}

// A change that names no vertex loses every watch: it is set lost and hears nothing more.
TEST(plant_watch, a_whole_change_loses_the_watches)
{
    struct row_t {
        const char* what;
        std::function<void(watched_t&)> change;
    };
    const row_t rows[] = {
        {"clear", [](watched_t& w) { w.b.plant.clear(); }},
        {"assign",
         [](watched_t& w) {
             plant_t other;
             other.add_vertex(boost::make_shared<node_named_t>(L"o", nullptr));
             w.b.plant.assign(other);
         }},
        {"indexes rebuilt", [](watched_t& w) { w.b.plant.rebuild_indexes(); }},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        watched_t w;
        row.change(w);
        EXPECT_TRUE(w.of_data->lost);
        EXPECT_TRUE(w.of_edges->lost);
        w.of_edges->changed.clear();
        const vertex_handle_t x = w.b.node(L"x");
        w.b.plant.add_edge(x, x, 0, side_link_color_e);
        EXPECT_TRUE(w.of_edges->changed.empty());
    }
}

// An index of the vertices' names, counting what it is told.
struct name_index_t {
    std::shared_ptr<plant_watch_t> watch = std::make_shared<plant_watch_t>();
    std::map<std::uint32_t, std::wstring> names;
    int entered = 0;
    int forgotten = 0;
    void enter(const plant_t& plant, vertex_handle_t vertex)
    {
        ++entered;
        names[plant.get_vertex_id(vertex)] = plant.data(vertex).get_name();
    }
    void forget(std::uint32_t id)
    {
        ++forgotten;
        names.erase(id);
    }
};

TEST(plant_watch, a_kept_index_takes_only_what_changed_and_is_made_again_once_lost)
{
    test::test_document_t document;
    plant_t& plant = document.plant_;
    const auto add = [&](const wchar_t* name) { return plant.add_vertex(boost::make_shared<node_named_t>(name, nullptr)); };
    const vertex_handle_t a = add(L"a");
    const vertex_handle_t b = add(L"b");
    add(L"c");
    const auto kept = [&] { return doc::kept_plant_index<name_index_t>(document, L"test-names"); };
    const std::shared_ptr<name_index_t> first = kept();
    EXPECT_EQ(first->entered, 3);
    const std::uint32_t ia = plant.get_vertex_id(a);
    const std::uint32_t ib = plant.get_vertex_id(b);

    plant.replace_vertex_data(a, boost::make_shared<node_named_t>(L"A", nullptr));
    plant.remove_vertex(b);
    const std::shared_ptr<name_index_t> caught_up = kept();
    EXPECT_EQ(caught_up, first) << "the same index, caught up";
    EXPECT_EQ(first->entered, 4) << "only the renamed vertex entered again";
    EXPECT_EQ(first->forgotten, 2);
    EXPECT_EQ(first->names, (std::map<std::uint32_t, std::wstring>{{ia, L"A"}, {ib + 1, L"c"}}));
    EXPECT_TRUE(first->watch->changed.empty());

    // After a whole change the plant no longer tells the watch: the index is made again.
    plant.rebuild_indexes();
    plant.replace_vertex_data(a, boost::make_shared<node_named_t>(L"again", nullptr));
    const std::shared_ptr<name_index_t> made = kept();
    EXPECT_NE(made, first);
    EXPECT_EQ(made->entered, 2);
    EXPECT_EQ(made->names.at(ia), L"again");
}

} // namespace
