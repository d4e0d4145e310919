// Views, caption, cache entries, type records and the log texts of vertices and edges.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "core/document.hpp"
#include "core/view.hpp"
#include "doc_fixture.hpp"
#include "support/restore.hpp"

namespace {

using namespace test;

class caption_recorder_t : public doc::caption_sink_t {
public:
    void set_title(const std::wstring& title) override { titles.push_back(title); }
    std::vector<std::wstring> titles;
};

// Records what the document asks of it into a shared log.
class recording_view_t : public doc::view_t {
public:
    recording_view_t(std::wstring name, std::vector<std::wstring>& log) : name_(std::move(name)), log_(log) {}

    std::wstring get_name() const override { return name_; }
    void activate(void* parent) override
    {
        log_.push_back(name_ + (parent ? L" shown" : L" hidden"));
    }
    void refresh(const doc::touched_list_t& touched) override
    {
        log_.push_back(name_ + L" refresh " + std::to_wstring(touched.size()));
        last_touched = touched;
    }
    void notify(int code) override { log_.push_back(name_ + L" notify " + std::to_wstring(code)); }
    void set_status_targets(void* a, void*) override { log_.push_back(name_ + (a ? L" targets" : L" no targets")); }

    doc::touched_list_t last_touched;

private:
    std::wstring name_;
    std::vector<std::wstring>& log_;
};

class recording_selector_t : public doc::view_selector_t {
public:
    void add_choice(const doc::view_ptr_t&, std::function<void()> on_chosen) override
    {
        choices.push_back(std::move(on_chosen));
    }
    std::vector<std::function<void()>> choices;
};

TEST(caption, shows_product_plant_type_and_title_with_star_while_modified)
{
    test_document_t document;
    document.file_ = L"/plants/a.b.quor-zefra";
    caption_recorder_t frame;
    document.update_caption();  // no frame yet: nothing
    document.create_views(&frame, nullptr, nullptr, nullptr);
    ASSERT_EQ(frame.titles.size(), 1u);
    EXPECT_EQ(frame.titles.back(), L"Lumo/Zefra - Test plant - a.b");

    document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 1));
    document.end_transaction(document, true, true);
    EXPECT_EQ(frame.titles.back(), L"Lumo/Zefra - Test plant - a.b*");
    document.undo(document);
    EXPECT_EQ(frame.titles.back(), L"Lumo/Zefra - Test plant - a.b");
    document.redo(document);
    document.mark_saved();
    document.update_caption();
    EXPECT_EQ(frame.titles.back(), L"Lumo/Zefra - Test plant - a.b");
}

TEST(views, active_view_follows_add_remove_and_names)
{
    test_document_t document;
    std::vector<std::wstring> log;
    std::vector<std::wstring> status;
    test::restore_t hook(doc::view_services().status_message,
                         [&](const std::wstring& text) { status.push_back(text); });
    int parent = 0;
    document.create_views(nullptr, &parent, nullptr, nullptr);

    auto tree = std::make_shared<recording_view_t>(L"tree", log);
    auto users = std::make_shared<recording_view_t>(L"users", log);
    auto nameless = std::make_shared<recording_view_t>(L"", log);
    document.add_view(tree);
    EXPECT_EQ(document.get_active_view(), tree.get());
    document.add_view(users);
    EXPECT_EQ(document.get_active_view(), users.get());
    EXPECT_EQ(log, (std::vector<std::wstring>{L"tree shown", L"tree notify 0", L"tree hidden", L"users shown"}));
    EXPECT_EQ(status, (std::vector<std::wstring>{L" ", L" "}));

    document.add_view(nameless);  // never becomes active
    EXPECT_EQ(document.get_active_view(), users.get());

    document.notify_active_view(&parent, nullptr);
    EXPECT_EQ(log.back(), L"users targets");

    document.remove_view(users.get());
    EXPECT_EQ(document.get_active_view(), tree.get());
    document.remove_view(tree.get());
    // The first remaining view has no name: no view is active (and none dangles).
    EXPECT_EQ(document.get_active_view(), nullptr);
    document.remove_view(nameless.get());
    EXPECT_EQ(document.get_active_view(), nullptr);
    EXPECT_TRUE(document.get_views().empty());
    document.notify_active_view(&parent, nullptr);  // nothing to notify
}

TEST(views, attach_view_activates_first_view_in_parent_and_registers_selector)
{
    test_document_t document;
    std::vector<std::wstring> log;
    recording_selector_t selector;
    int parent = 0;
    document.create_views(nullptr, &parent, &selector, nullptr);
    auto tree = std::make_shared<recording_view_t>(L"tree", log);
    auto users = std::make_shared<recording_view_t>(L"users", log);
    document.attach_view(tree, &parent, &selector, nullptr);
    document.attach_view(users, &parent, &selector, nullptr);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"tree shown", L"users hidden"}));
    EXPECT_EQ(document.get_active_view(), tree.get());
    ASSERT_EQ(selector.choices.size(), 2u);
    selector.choices[1]();
    EXPECT_EQ(document.get_active_view(), users.get());

    // Views are refreshed with the touched list at the end of a transaction.
    log.clear();
    auto vertex = document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 1));
    document.touch_vertex(vertex);  // already the last entry: not added twice
    document.end_transaction(document, true, true);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"tree refresh 1", L"users refresh 1"}));
    EXPECT_EQ(tree->last_touched, (doc::touched_list_t{vertex}));
    EXPECT_TRUE(document.get_touched_list().empty());

    log.clear();
    document.refresh_views(7);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"tree notify 7", L"users notify 7"}));
}

// Every edge command, run, undone or redone, touches both of its ends: each one's incident
// list changed, and views and handlers that update only what was touched rely on that.
TEST(touched_list, edge_commands_touch_both_ends)
{
    test_document_t document;
    std::vector<std::wstring> log;
    auto view = std::make_shared<recording_view_t>(L"tree", log);
    document.add_view(view);
    const auto u = document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 4));
    const auto v = document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 4));
    document.end_transaction(document, true, true);
    struct case_t {
        const char* step;
        std::function<void()> run;
    };
    const case_t cases[] = {
        {"add", [&] { document.add_edge(u, v, 0, plant::attach_color_e); }},
        {"undo the addition", [&] { document.undo(document); }},
        {"redo the addition", [&] { document.redo(document); }},
        {"remove",
         [&] {
             plant::edge_handle_t edge;
             ASSERT_TRUE(plant::find_edge(document.plant_, u, v, edge));
             document.remove_edge(edge);
         }},
        {"undo the removal", [&] { document.undo(document); }},
        {"redo the removal", [&] { document.redo(document); }},
    };
    for (const case_t& c : cases) {
        view->last_touched.clear();
        c.run();
        document.end_transaction(document, true, true);
        doc::touched_list_t touched = view->last_touched;
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        doc::touched_list_t expected{u, v};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(touched, expected) << c.step;
    }
}

TEST(cache, entries_expire_by_their_flag_and_are_typed)
{
    test_document_t document;
    document.store_cache_data(L"keep", std::wstring(L"kept"), false);
    document.store_cache_data(L"drop", 5, true);
    int number = 0;
    std::wstring text;
    EXPECT_TRUE(document.find_cache_data(L"drop", number));
    EXPECT_EQ(number, 5);
    EXPECT_FALSE(document.find_cache_data(L"drop", text));  // another value type
    EXPECT_FALSE(document.find_cache_data(L"none", number));

    for (int i = 0; i < 3; ++i) {
        document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 1));
        document.end_transaction(document, true, true);
    }
    EXPECT_FALSE(document.find_cache_data(L"drop", number));
    ASSERT_TRUE(document.find_cache_data(L"keep", text));
    EXPECT_EQ(text, L"kept");

    document.store_cache_data(L"drop", 6, true);
    document.store_cache_data(L"drop", 7, true);  // replaces
    EXPECT_TRUE(document.find_cache_data(L"drop", number));
    EXPECT_EQ(number, 7);
}

struct record_t : doc::typeinfo_record_t {
    explicit record_t(int v) : value(v) {}
    int value;
};

TEST(type_records, found_by_key_after_unsorted_registration)
{
    test_document_t document;
    EXPECT_EQ(document.find_typeinfo(L"x"), nullptr);
    const wchar_t* keys[] = {L"plate", L"block_plim", L"user", L"area", L"plate"};
    for (int i = 0; i < 5; ++i)
        document.add_typeinfo(keys[i], std::make_shared<record_t>(i));
    for (int i = 0; i < 4; ++i) {
        auto* record = dynamic_cast<record_t*>(document.find_typeinfo(keys[i]));
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->value, i);  // the first registration of a duplicate key wins
    }
    EXPECT_EQ(document.find_typeinfo(L"plat"), nullptr);
    EXPECT_EQ(document.find_typeinfo(L"zzz"), nullptr);
}

std::string hex(void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(p)));
    return buffer;
}

TEST(describe, vertices_and_edges)
{
    test_document_t document;
    doc_builder_t build(document);
    auto node = build.device(L"Pänel", nullptr);
    auto pad = build.pad(node, plant::plimplates_e);
    auto child = build.device(L"child", nullptr);
    build.attach(child, pad);
    const auto& plant = document.plant_;

    EXPECT_EQ(doc::describe_vertex(plant, node), "P\xC3\xA4nel(1-0x" + hex(node) + ")");
    EXPECT_EQ(doc::describe_vertex(plant, pad), "(<plimplates_e> degree <2> 2-0x" + hex(pad) + ")");
    EXPECT_EQ(doc::describe_vertex(plant, nullptr), "null0");

    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(plant, pad, child, edge));
    const std::string text = doc::describe_edge(plant, pad, child, plant.graph()[edge]);
    EXPECT_EQ(text, doc::describe_vertex(plant, pad) + " - " + doc::describe_vertex(plant, child) + " (green 0)");
    EXPECT_EQ(doc::describe_edge(plant, node, pad, plant::edge_info_t(-3, 2)),
              doc::describe_vertex(plant, node) + " - " + doc::describe_vertex(plant, pad) + " (blue -3)");
    EXPECT_EQ(doc::edge_color_name(1), "red");

    auto removed = document.add_vertex(boost::make_shared<plant::pad_t>(plant::calls_e, 1));
    document.end_transaction(document, true, true);
    document.undo(document);
    EXPECT_EQ(doc::describe_vertex(plant, removed), "unexisting" + hex(removed));
}

} // namespace
