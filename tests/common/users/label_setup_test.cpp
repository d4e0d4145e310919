// The label set-up of template pages: the labels file reader, the dialog's rows, preselection
// and "Ok"/"Cancel", the association held by vertex id through page applies, deletion, undo,
// and the plant file (tracked node pointers in the stored record).
#include <gtest/gtest.h>

#include <sstream>

#include <boost/make_shared.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/template_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "support/restore.hpp"
#include "users/label_setup.hpp"

namespace {

using vertex_t = plant::vertex_handle_t;
using gui::headless::window_t;
using association_t = plant::label_association_t;

boost::property_tree::ptree label_tree(const std::string& json)
{
    std::istringstream in(json);
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

TEST(label_setup_json, labels_are_the_child_values_of_the_key_in_file_order)
{
    const struct {
        const char* json;
        std::vector<std::string> labels;
    } cases[] = {
        {R"({"labels": ["door", "lift", "door"], "other": [1]})", {"door", "lift", "door"}},
        {R"({"labels": []})", {}},
        {R"({"labels": {"a": "hall", "b": "gate"}})", {"hall", "gate"}},
        {R"({"labels": [12, true, null, 1.50]})", {"12", "true", "null", "1.50"}},
        {R"({"labels": [{"x": 1}, ["y"], "z"]})", {"", "", "z"}},
        {R"({"labels": "single"})", {}},
        {R"({"labels": ["caf\u00e9", "\u20ac"]})", {"caf\xc3\xa9", "\xe2\x82\xac"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(plant::json_string_list(label_tree(c.json), "labels"), c.labels);
        EXPECT_EQ(plant::read_labels(c.json), c.labels);
    }
    EXPECT_EQ(plant::json_string_list(label_tree(R"({"a": {"b": ["x"]}})"), "a.b"), std::vector<std::string>{"x"});
    EXPECT_THROW(plant::read_labels(R"({"names": ["x"]})"), boost::property_tree::ptree_bad_path);
    EXPECT_THROW(plant::read_labels(R"({"labels": [)"), boost::property_tree::json_parser_error);
}

class label_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
};

struct label_setup : ::testing::Test {
    label_setup()
    {
        doc::install_page_services();
        plant::install_label_setup();
        monitor = add(boost::make_shared<plant::node_camera_selector_t>(L"Monitor", nullptr, L"A1B2C3"));
        hall = add(boost::make_shared<plant::node_user_marlo_t>(L"Hall", nullptr));
        add(boost::make_shared<plant::node_gsm_code_user_t>(L"Not addressable", nullptr));
        gate = add(boost::make_shared<plant::node_camera_t>(L"Gate", nullptr));
        twin = add(boost::make_shared<plant::node_camera_t>(L"Gate", nullptr));
    }

    vertex_t add(boost::shared_ptr<plant::vertex_data_t> data) { return document.plant_.add_vertex(std::move(data)); }
    std::uint32_t id(vertex_t v) const { return document.plant_.get_vertex_id(v); }
    plant::node_named_t& node(vertex_t v)
    {
        return dynamic_cast<plant::node_named_t&>(document.plant_.data(document.plant_.find_vertex(id(v))));
    }

    // Runs the dialog over `association` with the script; returns the rows' combo texts and
    // selections as the dialog opened.
    struct shown_t {
        std::vector<std::wstring> texts;
        std::vector<int> selected;
        std::vector<std::wstring> entries;
    };
    shown_t run(const std::string& json, association_t& association, std::function<void(window_t&)> script)
    {
        shown_t shown;
        env.on_modal([&](window_t& w) {
            for (auto* label : w.widgets_of(gui::headless::widget_kind_e::label_e))
                shown.texts.push_back(static_cast<gui::headless::fake_label_t*>(label)->text());
            for (std::size_t i = 0; i < w.widgets_of(gui::headless::widget_kind_e::combo_e).size(); ++i) {
                shown.selected.push_back(w.combo_at(i).get_selected_index());
                if (i == 0)
                    shown.entries = w.combo_at(i).entry_texts();
                EXPECT_TRUE(w.combo_at(i).read_only());
            }
            script(w);
        });
        plant::setup_labels(json, document, association);
        return shown;
    }

    gui::headless::environment_t env;
    test::restore_t<plant::node_services_t> saved_nodes{plant::node_services()};
    test::restore_t<plant::template_services_t> saved_templates{plant::template_services()};
    label_document_t document;
    vertex_t monitor = nullptr, hall = nullptr, gate = nullptr, twin = nullptr;
};

const char* const three_labels = R"({"labels": ["front", "back", "front"]})";

TEST_F(label_setup, rows_list_the_addressable_nodes_and_preselect_by_id)
{
    association_t association{{"front", id(gate)}, {"back", 999}, {"stale", id(hall)}};
    const association_t before = association;
    const shown_t shown = run(three_labels, association, [](window_t& w) { w.button(L"Cancel").click(); });
    EXPECT_EQ(shown.texts, (std::vector<std::wstring>{L"Setup labels", L"front", L":", L"back", L":", L"front", L":"}));
    // Every addressable node in vertex order, the edited device too; equal names stay apart.
    EXPECT_EQ(shown.entries, (std::vector<std::wstring>{L"Monitor", L"Hall", L"Gate", L"Gate"}));
    // An id no listed node has opens unselected; a duplicated label preselects both rows.
    EXPECT_EQ(shown.selected, (std::vector<int>{2, -1, 2}));
    EXPECT_EQ(association, before) << "Cancel changes nothing, opening adds nothing";
}

TEST_F(label_setup, ok_rewrites_the_association_from_the_rows)
{
    struct row_t {
        const char* what;
        const char* json;
        association_t before;
        std::function<void(window_t&)> pick;
        association_t after;
    };
    const row_t rows[] = {
        {"untouched: kept where still listed, other labels gone", three_labels,
         {{"front", id(twin)}, {"back", 999}, {"stale", id(hall)}}, [](window_t&) {}, {{"front", id(twin)}}},
        {"a duplicated label stores the first row's choice", three_labels, {},
         [](window_t& w) {
             w.combo_at(0).pick(1);
             w.combo_at(2).pick(3);
             w.combo_at(1).pick(0);
         },
         {{"front", id(hall)}, {"back", id(monitor)}}},
        {"an empty list empties the association", R"({"labels": []})", {{"front", id(gate)}}, [](window_t&) {}, {}},
        {"a single string gives no rows", R"({"labels": "front"})", {{"front", id(gate)}}, [](window_t&) {}, {}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        association_t association = row.before;
        run(row.json, association, [&](window_t& w) {
            row.pick(w);
            w.button(L"Ok").click();
        });
        EXPECT_EQ(association, row.after);
    }
}

TEST_F(label_setup, a_plant_without_addressable_nodes_gives_empty_lists)
{
    document.plant_.clear();
    add(boost::make_shared<plant::node_gsm_code_user_t>(L"Code", nullptr));
    association_t association{{"front", 3}};
    const shown_t shown = run(three_labels, association, [](window_t& w) { w.button(L"Ok").click(); });
    EXPECT_TRUE(shown.entries.empty());
    EXPECT_TRUE(association.empty());
}

TEST_F(label_setup, an_unreadable_labels_text_is_reported_and_changes_nothing)
{
    int dialogs = 0;
    env.on_every_modal([&](window_t& w) {
        ++dialogs;
        w.button(L"Cancel").click();
    });
    for (const char* json : {R"({"names": ["front"]})", R"({"labels": ["front")", ""}) {
        SCOPED_TRACE(json);
        env.clear_messages();
        association_t association{{"front", id(gate)}};
        plant::setup_labels(json, document, association);
        EXPECT_EQ(dialogs, 0) << "no dialog";
        ASSERT_EQ(env.messages().size(), 1u);
        EXPECT_FALSE(env.messages()[0].text.empty());
        EXPECT_EQ(association, (association_t{{"front", id(gate)}}));
    }
}

// ---- through the template page and the document -------------------------------------------------

struct label_setup_page : label_setup {
    label_setup_page()
    {
        auto& m = node(monitor);
        m.template_name = L"Lobby \u00e9";
        m.label_file_as_json_ = {{to_utf8(L"Lobby \u00e9"), three_labels}};
    }

    // The monitor's template page: the label set-up with the script, then the page's apply.
    void edit_labels(std::function<void(window_t&)> script)
    {
        window_t frame{gui::headless::window_kind_e::frame_e};
        std::unique_ptr<doc::template_page_t> page(node(monitor).create_template_dialog(frame));
        ASSERT_TRUE(page);
        page->show(document, document.plant_.find_vertex(id(monitor)));
        env.on_modal([&](window_t& w) {
            script(w);
            w.button(L"Ok").click();
        });
        frame.children().back()->button(L"Edit").click();
        page->apply();
    }

    std::wstring saved_plant()
    {
        std::wostringstream out;
        plant::save_plant(out, plant::archive_kind_e::xml_e, document.plant_);
        return out.str();
    }
};

TEST_F(label_setup_page, ok_is_one_undo_step_of_the_page)
{
    edit_labels([](window_t& w) { w.combo_at(1).pick(L"Hall"); });
    EXPECT_EQ(node(monitor).label_node_association_, (association_t{{"back", id(hall)}}));
    ASSERT_EQ(document.get_undo_list().size(), 1u);
    EXPECT_FALSE(document.is_saved());
    document.undo(document);
    EXPECT_TRUE(node(monitor).label_node_association_.empty());
}

TEST_F(label_setup_page, the_association_follows_its_device_through_edits_deletion_and_undo)
{
    edit_labels([](window_t& w) { w.combo_at(0).pick(1); });
    ASSERT_EQ(node(monitor).label_node_association_, (association_t{{"front", id(hall)}}));

    // An edit of the device replaces its node object: the row still shows it.
    auto renamed = boost::shared_ptr<plant::vertex_data_t>(node(hall).clone());
    dynamic_cast<plant::node_named_t&>(*renamed).name_ = L"Hall 2";
    document.update_vertex(hall, renamed);
    document.end_transaction(document, true, true);
    association_t association = node(monitor).label_node_association_;
    shown_t shown = run(three_labels, association, [](window_t& w) { w.button(L"Cancel").click(); });
    EXPECT_EQ(shown.entries[1], L"Hall 2");
    EXPECT_EQ(shown.selected, (std::vector<int>{1, -1, 1}));

    // Deleted: no node to show, none written; undone: back again.
    document.delete_node(hall, true);
    document.end_transaction(document, true, true);
    shown = run(three_labels, association, [](window_t& w) { w.button(L"Cancel").click(); });
    EXPECT_EQ(shown.selected, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(saved_plant().find(L"Hall 2"), std::wstring::npos);
    document.undo(document);
    shown = run(three_labels, association, [](window_t& w) { w.button(L"Cancel").click(); });
    // Back at the end of the vertex list, found by its id.
    ASSERT_EQ(shown.selected.size(), 3u);
    ASSERT_GE(shown.selected[0], 0);
    EXPECT_EQ(shown.entries[static_cast<std::size_t>(shown.selected[0])], L"Hall 2");
    EXPECT_EQ(shown.selected[2], shown.selected[0]);
    EXPECT_EQ(shown.selected[1], -1);
}

TEST_F(label_setup_page, the_plant_file_keeps_tracked_node_pointers_and_reads_them_back_as_ids)
{
    // (The text archive writes the narrow texts of the labels files through the C locale:
    // plain ASCII names of templates here.)
    node(monitor).label_file_as_json_.clear();
    node(monitor).template_name = L"Lobby";
    // The monitor comes before the hall in vertex order (the hall is written inside the
    // association first) and after the gate.
    auto later = boost::make_shared<plant::node_camera_selector_t>(L"Second monitor", nullptr, L"");
    later->label_node_association_ = {{"a", id(gate)}, {"b", id(monitor)}, {"c", 999}};
    const vertex_t second = add(later);
    node(monitor).label_node_association_ = {{"front", id(hall)}, {"gone", 999}, {"code", id(hall) + 1}};

    const std::wstring xml = saved_plant();
    EXPECT_NE(xml.find(L"<label_node_association_"), std::wstring::npos);
    EXPECT_NE(xml.find(L"class_name=\"node_user_marlo_t\""), std::wstring::npos);
    // Only entries with a node are stored: the monitor's record (the first) holds one.
    const std::size_t record = xml.find(L"<label_node_association_");
    ASSERT_NE(record, std::wstring::npos);
    EXPECT_EQ(xml.substr(xml.find(L"<count>", record), 16), L"<count>1</count>");
    for (const auto kind : {plant::archive_kind_e::xml_e, plant::archive_kind_e::text_e}) {
        std::wostringstream out;
        plant::save_plant(out, kind, document.plant_);
        std::wistringstream in(out.str());
        plant::plant_t read;
        plant::load_plant(in, kind, read);
        auto association = [&](vertex_t v) {
            return dynamic_cast<plant::node_named_t&>(read.data(read.find_vertex(id(v)))).label_node_association_;
        };
        EXPECT_EQ(association(monitor), (association_t{{"front", id(hall)}}));
        EXPECT_EQ(association(second), (association_t{{"a", id(gate)}, {"b", id(monitor)}}));
        EXPECT_EQ(read.num_vertices(), document.plant_.num_vertices()) << "no stray node";
        // Written again: the same bytes.
        std::wostringstream again;
        plant::save_plant(again, kind, read);
        std::wostringstream first;
        node(monitor).label_node_association_ = {{"front", id(hall)}};
        dynamic_cast<plant::node_named_t&>(document.plant_.data(second)).label_node_association_ = {
            {"a", id(gate)}, {"b", id(monitor)}};
        plant::save_plant(first, kind, document.plant_);
        EXPECT_EQ(again.str(), first.str());
    }
}

} // namespace
