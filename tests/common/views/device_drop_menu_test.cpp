// The drop of a device type on the devices tree, and the context menu of the devices view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "addressing/allocation.hpp"

#include "base/text.hpp"
#include "clipboard_fixture.hpp"
#include "core/commands.hpp"
#include "devtypes/dragndrop.hpp"
#include "support/restore.hpp"
#include "views/device_menu.hpp"

using namespace clipboard_test;

namespace {

struct drop_test : ::testing::Test {
    void SetUp() override
    {
        block = plant.block(plant.build.root, L"Block");
        first = plant.device(block, L"First");
        view_t allocate_view(plant.document);
        plant::addresses::allocate_addresses(plant.document, allocate_view.walker, plant.build.root);
        plant.document.end_transaction(plant.document, true, true);
        view.context.expand = [this](vertex_handle_t v) { expanded.push_back(v); };
    }
    doc::dragndrop_handler_add_t handler(doc::device_type_info_t* type)
    {
        return doc::dragndrop_handler_add_t(&plant.document, type, plant::make_mask({plant::ipplant_e}));
    }

    test::message_recorder_t messages;
    clip_plant_t plant;
    view_t view{plant.document};
    vertex_handle_t block = nullptr, first = nullptr;
    std::vector<vertex_handle_t> expanded;
};

TEST_F(drop_test, a_dropped_type_lands_under_the_target_with_its_address_or_is_refused)
{
    struct row_t {
        const char* what;
        doc::device_type_info_t* type;
        int target;  // 0 root, 1 block, 2 a device (no containment pad)
        bool lands;
        const wchar_t* message;
    };
    const row_t rows[] = {
        {"device on block", device_type_t<device_key>::instance(), 1, true, nullptr},
        {"device on root", device_type_t<device_key>::instance(), 0, true, nullptr},
        {"device on a device", device_type_t<device_key>::instance(), 2, false, nullptr},
        {"type not offered", device_type_t<foreign_key>::instance(), 1, false, nullptr},
        {"document error", device_type_t<refused_key, 1>::instance(), 1, false, L"This device cannot be made here"},
        {"other exception", device_type_t<broken_key, 2>::instance(), 1, false,
         L"Cannot complete operation (wizard broke)"},
        // The check's own text stays in the debug log: the box says what became of the plant
        // and what to do.
        {"failed internal check", device_type_t<checked_key, 3>::instance(), 1, false,
         L"Adding the device could not be completed because of a fault in this program; the plant was left as "
         L"it was before. Save the plant, restart the program and try again; if it happens again, send the "
         L"debug log to the program's support."},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        const vertex_handle_t targets[] = {plant.build.root, block, first};
        vertex_handle_t target = targets[row.target];
        const std::string before = plant_text(plant.plant());
        const std::size_t steps = plant.document.get_undo_list().size();
        const std::uint32_t next = plant.plant().get_next_id();
        messages.texts.clear();
        expanded.clear();
        auto h = handler(row.type);
        const bool committed = doc::drop_device_type(view.context, &h, target);
        EXPECT_FALSE(plant.document.has_open_transaction());
        if (row.lands) {
            EXPECT_TRUE(committed);
            ASSERT_EQ(plant.document.get_undo_list().size(), steps + 1);
            vertex_handle_t made = plant.plant().find_vertex(next);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(plant::find_parent_node(plant.plant(), made, plant::tree_categories()), target);
            EXPECT_NE(address_of(plant.plant(), made), 0u) << "addresses allocated from the target";
            EXPECT_TRUE(addresses_unique(plant.plant()));
            EXPECT_EQ(expanded, (std::vector<vertex_handle_t>{target}));
            plant.document.undo(plant.document);
            EXPECT_EQ(plant.plant().find_vertex(next), nullptr);
        } else {
            EXPECT_EQ(plant.document.get_undo_list().size(), steps);
            auto without_counter = [](std::string text) { return text.substr(0, text.rfind(' ')); };
            EXPECT_EQ(without_counter(plant_text(plant.plant())), without_counter(before));
        }
        if (row.message)
            EXPECT_EQ(messages.texts, (std::vector<std::wstring>{row.message}));
        else
            EXPECT_TRUE(messages.texts.empty());
    }
}

TEST_F(drop_test, the_property_page_edits_join_the_drop_and_undo_with_it)
{
    view.context.apply_property_page = [this] {
        auto renamed = boost::shared_ptr<plant::vertex_data_t>(plant.plant().data(first).clone());
        dynamic_cast<plant::node_named_t&>(*renamed).name_ = L"Edited";
        plant.document.update_vertex(first, renamed);
    };
    auto h = handler(device_type_t<device_key>::instance());
    const std::size_t vertices = plant.plant().num_vertices();
    ASSERT_TRUE(doc::drop_device_type(view.context, &h, block));
    EXPECT_EQ(plant.plant().data(first).get_name(), L"Edited");
    plant.document.undo(plant.document);
    EXPECT_EQ(plant.plant().data(first).get_name(), L"First");
    EXPECT_EQ(plant.plant().num_vertices(), vertices);

    // A failing drop takes the page's edits back too.
    auto refused = handler(device_type_t<refused_key, 1>::instance());
    EXPECT_FALSE(doc::drop_device_type(view.context, &refused, block));
    EXPECT_EQ(plant.plant().data(first).get_name(), L"First");

    // So does a page whose apply fails with an error that is no document error.
    auto apply = view.context.apply_property_page;
    view.context.apply_property_page = [apply] {
        apply();
        throw std::runtime_error("page broke");
    };
    messages.texts.clear();
    EXPECT_FALSE(doc::drop_device_type(view.context, &h, block));
    EXPECT_EQ(plant.plant().data(first).get_name(), L"First");
    EXPECT_EQ(plant.plant().num_vertices(), vertices);
    EXPECT_FALSE(plant.document.has_open_transaction());
    EXPECT_EQ(messages.texts, (std::vector<std::wstring>{L"Cannot complete operation (page broke)"}));
}

TEST_F(drop_test, without_a_handler_only_the_highlighting_is_reset)
{
    const std::string before = plant_text(plant.plant());
    EXPECT_FALSE(doc::drop_device_type(view.context, nullptr, block));
    EXPECT_EQ(view.highlight_resets, 1);
    EXPECT_EQ(plant_text(plant.plant()), before);
}

// ---- context menu ------------------------------------------------------------------------------

std::vector<std::wstring> labels(const std::vector<doc::menu_entry_t>& menu)
{
    std::vector<std::wstring> out;
    for (const auto& e : menu)
        out.push_back(e.is_separator() ? L"-" : e.label);
    return out;
}

inline constexpr wchar_t keyboard_key[] = L"keyboard";
inline constexpr wchar_t module_key[] = L"plate-mod-kb";
inline constexpr wchar_t kelvane_key[] = L"plate-kelvane";
inline constexpr wchar_t panel_key[] = L"plate-other";
doc::device_type_registrar_t register_keyboard{keyboard_key, &device_type_t<keyboard_key>::instance};
doc::device_type_registrar_t register_module{module_key, &device_type_t<module_key>::instance};
doc::device_type_registrar_t register_kelvane{kelvane_key, &device_type_t<kelvane_key>::instance};
doc::device_type_registrar_t register_panel{panel_key, &device_type_t<panel_key>::instance};

// "block-ip" is registered by the views test fixture (views_fixture.cpp).
struct menu_test : ::testing::Test {
    vertex_handle_t node(const std::wstring& key, vertex_handle_t parent = nullptr)
    {
        auto data = boost::make_shared<plant::node_named_t>(key, nullptr);
        data->type_name_ = key;
        vertex_handle_t v = plant.plant().add_vertex(data);
        if (parent) {
            vertex_handle_t pad = plant.plant().find_pad(parent, plant::ipplant_e);
            if (!pad)
                pad = plant.build.own_pad(parent, boost::make_shared<plant::pad_t>(plant::ipplant_e, 8));
            plant.plant().add_edge(pad, v, 0, plant::attach_color_e);
        }
        return v;
    }
    clip_plant_t plant;
};

TEST_F(menu_test, entries_follow_the_node_kind_and_the_debug_level)
{
    // Keyboard modules report their model through the hook; "keyboard" nodes here have model 11
    // when named so.
    test::restore_t hook(plant::keyboard_model_hook(), [](const plant::vertex_data_t& data) {
        return data.get_name() == L"keyboard" ? 11 : data.get_name() == L"keyboard-4" ? 4 : -1;
    });
    auto* kb11 = node(L"keyboard");
    auto* kb4 = node(L"keyboard-4");
    dynamic_cast<plant::node_named_t&>(plant.plant().data(kb4)).type_name_ = L"keyboard";
    auto* kelvane = node(L"plate-kelvane");
    auto* module_in_kelvane = node(L"plate-mod-kb", kelvane);
    auto* other_panel = node(L"plate-other");
    auto* module_elsewhere = node(L"plate-mod-kb", other_panel);
    auto* lone_module = node(L"plate-mod-kb");
    auto* users = node(L"block-ip");

    const std::vector<std::wstring> edit = {L"Cut", L"Copy", L"Paste", L"Delete"};
    const std::vector<std::wstring> common = {L"-", L"Expand", L"Collapse", L"Find unsync.", L"Add"};
    const std::vector<std::wstring> tools = {L"Addressing structure", L"Check duplicated addresses"};
    const std::vector<std::wstring> debug = {L"Address tree", L"Remove orphans", L"Check integrity", L"Log node",
                                             L"Log node - All hierarchy"};
    auto join = [](std::initializer_list<std::vector<std::wstring>> parts) {
        std::vector<std::wstring> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct row_t {
        const char* what;
        vertex_handle_t vertex;
        int debug_level;
        std::vector<std::wstring> expected;
    };
    const row_t rows[] = {
        {"plain block", plant.build.root, 0, join({edit, common, tools})},
        {"debug level", plant.build.root, 1, join({edit, common, tools, debug})},
        {"keyboard model 11", kb11, 0, join({common, tools})},
        {"keyboard model 4", kb4, 0, join({edit, common, tools})},
        {"module in kelvane", module_in_kelvane, 0, join({common, tools})},
        {"module elsewhere", module_elsewhere, 0, join({edit, common, tools})},
        {"module without parent", lone_module, 0, join({common, tools})},
        {"set globally", users, 0, join({edit, common, {L"Set globally"}, tools})},
        {"no vertex", nullptr, 0, join({common, tools})},
    };
    doc::devices_menu_actions_t actions;
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(labels(doc::build_devices_menu(plant.document, row.vertex, actions, row.debug_level, false)),
                  row.expected);
    }
}

TEST_F(menu_test, entries_run_their_action_on_the_clicked_vertex_and_control_shows_add_only)
{
    std::vector<std::pair<std::string, vertex_handle_t>> calls;
    doc::devices_menu_actions_t actions;
    auto record = [&](const char* name) {
        return [&calls, name](vertex_handle_t v) { calls.emplace_back(name, v); };
    };
    actions.cut = record("cut");
    actions.paste = record("paste");
    actions.add_entries = [](vertex_handle_t) {
        doc::menu_entry_t add;
        add.label = L"Device";
        add.action = [] {};
        return std::vector<doc::menu_entry_t>{add};
    };
    auto menu = doc::build_devices_menu(plant.document, plant.build.root, actions, 0, false);
    menu[0].action();
    menu[2].action();
    // Copy has no action installed: the entry is there, shown disabled.
    EXPECT_EQ(menu[1].label, L"Copy");
    EXPECT_FALSE(menu[1].action);
    EXPECT_FALSE(menu[1].enabled());
    EXPECT_TRUE(menu[0].enabled());
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, vertex_handle_t>>{{"cut", plant.build.root},
                                                                             {"paste", plant.build.root}}));
    auto add = std::find_if(menu.begin(), menu.end(), [](const auto& e) { return e.submenu; });
    ASSERT_NE(add, menu.end());
    EXPECT_EQ(labels(add->children), (std::vector<std::wstring>{L"Device"}));

    EXPECT_EQ(labels(doc::build_devices_menu(plant.document, plant.build.root, actions, 1, true)),
              (std::vector<std::wstring>{L"Device"}));
}

// The graph dumps write to the debug trace; their state (the visited list) is the program's.
struct graph_dump_test : ::testing::Test {
    graph_dump_test()
    {
        char folder_template[] = "/tmp/graph_dump_XXXXXX";
        folder = ::mkdtemp(folder_template);
        set_debug_file((folder / "trace.txt").string());
        set_trace_enabled(true);
        // A diamond: R - A, R - B, A - C, B - C.
        for (const wchar_t* name : {L"R", L"A", L"B", L"C"})
            v[name] = graph.add_vertex(boost::make_shared<plant::node_named_t>(name, nullptr));
        for (auto [from, to] : {std::pair{L"R", L"A"}, {L"R", L"B"}, {L"A", L"C"}, {L"B", L"C"}})
            graph.add_edge(v[from], v[to], 0, plant::attach_color_e);
        doc::log_node(graph, nullptr); // a known start: the visited list empty
    }
    ~graph_dump_test() override
    {
        set_trace_enabled(was_on);
        set_debug_file("");
        std::filesystem::remove_all(folder);
    }
    // The trace lines written since the last call, each without the vertex's id and address.
    std::vector<std::string> lines()
    {
        std::ifstream in(folder / "trace.txt");
        std::vector<std::string> out;
        std::size_t index = 0;
        for (std::string line; std::getline(in, line); ++index)
            if (index >= seen)
                out.push_back(std::regex_replace(line, std::regex("\\([0-9]+-0x[0-9a-f]+\\)"), ""));
        seen = index;
        return out;
    }

    const bool was_on = is_trace_enabled();
    std::filesystem::path folder;
    plant::plant_t graph;
    std::map<std::wstring, vertex_handle_t> v;
    std::size_t seen = 0;
};

TEST_F(graph_dump_test, the_hierarchy_empties_its_visited_list_at_depth_2_and_keeps_it_between_dumps)
{
    // R and A are listed; C, met at depth 2, empties the list, so A, R and B are written once
    // more below it; B is in the list again when R's second edge reaches it.
    const std::vector<std::string> full = {"Node R",          "->Node A",           "->->Node C",
                                           "->->->Node A",    "->->->->Node R",     "->->->->->Node B",
                                           "->->->->->->Node C"};
    doc::log_node_hierarchy(graph, v[L"R"]);
    EXPECT_EQ(lines(), full);
    // The list still holds what the first dump visited after its last emptying, R among them.
    doc::log_node_hierarchy(graph, v[L"R"]);
    EXPECT_EQ(lines(), std::vector<std::string>{});
    // "Log node" empties it.
    doc::log_node(graph, v[L"C"]);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Node C", "\tgreen -> A", "\tgreen -> B"}));
    doc::log_node_hierarchy(graph, v[L"R"]);
    EXPECT_EQ(lines(), full);
}

} // namespace

// A target the handler refuses changes nothing, and the status bar says why: the type is not
// used in this plant, the target's places for it are taken, or the target takes no such
// device (naming the kinds of device of the plant that would).
TEST_F(drop_test, a_refused_drop_says_why_in_the_status_bar)
{
    // A node whose one place for devices is taken.
    vertex_handle_t full = plant.block(plant.build.root, L"Full");
    plant.device(full, L"Only");
    {
        plant::plant_t& p = plant.plant();
        for (auto [it, end] = p.incident_edges(full); it != end; ++it)
            if (p.edge_color(*it) == plant::own_pad_color_e && p.data(p.far_end(*it)).category() == plant::ipplant_e)
                dynamic_cast<plant::pad_t&>(p.data(p.far_end(*it))).degree_ = 1;
    }
    struct row_t {
        const char* what;
        doc::device_type_info_t* type;
        vertex_handle_t target;
        std::wstring status;
    };
    const row_t rows[] = {
        {"type not offered", device_type_t<foreign_key>::instance(), block,
         L"test-clip-foreign cannot be placed in a " + plant.document.get_system_title() + L"."},
        {"places taken", device_type_t<device_key>::instance(), full,
         L"device cannot be placed under Full: its places for a device are all taken."},
        // (The test types are named by their keys.)
        {"no place of its kind", device_type_t<device_key>::instance(), first,
         L"device cannot be placed under First. Place it under: the plant Root, block."},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t steps = plant.document.get_undo_list().size();
        view.statuses.clear();
        messages.texts.clear();
        auto h = handler(row.type);
        EXPECT_FALSE(doc::drop_device_type(view.context, &h, row.target));
        EXPECT_EQ(plant.document.get_undo_list().size(), steps);
        EXPECT_FALSE(plant.document.has_open_transaction());
        EXPECT_EQ(view.statuses, (std::vector<std::wstring>{row.status}));
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_EQ(doc::drop_refusal_text(plant.document, h, row.target), row.status);
    }
    // An accepted target has no reason.
    auto h = handler(device_type_t<device_key>::instance());
    EXPECT_EQ(doc::drop_refusal_text(plant.document, h, block), L"");

    // A kind of place no device of the plant has (yet): the text does not claim that the
    // plant can never take it.
    doc::dragndrop_handler_add_t tarn_place(&plant.document, device_type_t<device_key>::instance(),
                                            plant::make_mask({plant::tarnplate_e}));
    EXPECT_EQ(doc::drop_refusal_text(plant.document, tarn_place, plant.build.root),
              L"device cannot be placed under Root. No device in this plant takes it yet: add the device it goes "
              L"under first.");

    // Every place of its kind is full: the text names where they are.
    plant::plant_t& p = plant.plant();
    plant::for_each_vertex(p, [&](vertex_handle_t v) {
        if (p.data(v).category() == plant::ipplant_e)
            dynamic_cast<plant::pad_t&>(p.data(v)).degree_ = static_cast<std::uint32_t>(p.get_degree(v) - 1);
    });
    EXPECT_EQ(doc::drop_refusal_text(plant.document, h, first),
              L"device cannot be placed under First. Its places under the plant Root, block are all taken.");
}

// A drop that goes through after a refused one clears the refusal's reason.
TEST_F(drop_test, a_drop_that_lands_clears_the_reason_of_an_earlier_refusal)
{
    auto h = handler(device_type_t<device_key>::instance());
    EXPECT_FALSE(doc::drop_device_type(view.context, &h, first));
    ASSERT_EQ(view.statuses.size(), 1u);
    EXPECT_FALSE(view.statuses.back().empty());
    EXPECT_TRUE(doc::drop_device_type(view.context, &h, block));
    EXPECT_EQ(view.statuses.back(), L"");
}
