// The programming commands: the gateway jobs and options they hand to the program dialog,
// their refusals, the options dialog, the password masters and the node menu entries.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/core/doc_fixture.hpp"
#include "core/categories.hpp"
#include "core/document_gsm.hpp"
#include "core/document_tarn.hpp"
#include "core/root_node.hpp"
#include "core/nodes.hpp"
#include "gui/headless_factory.hpp"
#include "programming/program_commands.hpp"
#include "programming/password_check.hpp"
#include "programming/plant_password.hpp"
#include "programming/programming_options_dialog.hpp"
#include "shell/encryption.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "support/plant_password_stand_ins.hpp"
#include "support/restore.hpp"

namespace {

using net::details::gateway_job_t;
using net::details::programming_options_t;
using net::details::vertex_t;
using options_t = programming_options_t;

options_t make_options(int verify, int program, int ignore, int skip, int ui_template)
{
    options_t o;
    o.verify_ = static_cast<std::uint8_t>(verify);
    o.program_ = static_cast<std::uint8_t>(program);
    o.ignore_errors_ = static_cast<std::uint8_t>(ignore);
    o.skip_programmed_ = static_cast<std::uint8_t>(skip);
    o.program_ui_template_ = static_cast<std::uint8_t>(ui_template);
    return o;
}

// A document whose gateways are scripted: per vertex (null: the whole plant), the list
// collect_top_devices answers.
class scripted_document_t : public test::test_document_t {
public:
    std::size_t collect_top_devices(plant::vertex_handle_t vertex, doc::vertex_list_t& out) override
    {
        asked.push_back(vertex);
        auto pos = gateways.find(vertex);
        if (pos != gateways.end())
            out.insert(out.end(), pos->second.begin(), pos->second.end());
        return out.size();
    }
    std::map<vertex_t, doc::vertex_list_t> gateways;
    std::vector<vertex_t> asked;
};

// What a command handed to the program dialog.
struct run_t {
    bool set_password = false;
    options_t options;
    std::wstring new_password;
    std::vector<gateway_job_t> jobs;
};

// Installs recording run services (and a duplicated-address check that answers `check_ok`)
// for the life of the fixture; message boxes are recorded.
struct commands_fixture : ::testing::Test {
    commands_fixture()
        : saved(net::run_services()), saved_panelsmith(opt::enable_panelsmith.value, false),
          saved_test_prog(opt::test_prog.value, std::wstring())
    {
        net::run_services().run_default = [this](doc::document_t&, gui::widget_factory_t*, const options_t& options,
                                                 const std::vector<gateway_job_t>& jobs) {
            runs.push_back(run_t{false, options, L"", jobs});
        };
        net::run_services().run_set_password = [this](doc::document_t&, gui::widget_factory_t*,
                                                      const std::wstring& password,
                                                      const std::vector<gateway_job_t>& jobs) {
            runs.push_back(run_t{true, options_t{}, password, jobs});
        };
        net::run_services().check_duplicated_addresses = [this](doc::document_t&) { return check_ok; };
    }

    test::restore_t<net::run_services_t> saved;
    test::restore_t<bool> saved_panelsmith;
    test::restore_t<std::wstring> saved_test_prog;
    gui::headless::environment_t env;
    test::message_recorder_t messages;
    std::vector<run_t> runs;
    bool check_ok = true;
};

doc::device_type_info_t* command_type_of(const std::wstring& key)
{
    static std::map<std::wstring, std::unique_ptr<test::test_type_t>> types;
    auto& type = types[key];
    if (!type)
        type = std::make_unique<test::test_type_t>(key, 0);
    return type.get();
}

// ---- jobs and defaults -----------------------------------------------------------------------

TEST(program_command_defaults, each_command_starts_from_its_own_options)
{
    using net::details::program_command_e;
    EXPECT_EQ(net::details::default_options(program_command_e::plant_e), make_options(0, 1, 1, 1, 0));
    EXPECT_EQ(net::details::default_options(program_command_e::node_e), make_options(0, 1, 1, 0, 0));
    EXPECT_EQ(net::details::default_options(program_command_e::set_password_e), make_options(0, 1, 1, 0, 0));
}

TEST(program_command_jobs, node_jobs_follow_the_gateways_and_their_keys)
{
    // Gateways g0..g2 with these keys; "node" is the node asked for.
    int g[3];
    int node_marker;
    vertex_t node = &node_marker;
    vertex_t gw[3] = {&g[0], &g[1], &g[2]};
    struct row_t {
        const char* name;
        std::vector<std::wstring> keys;  // one per gateway; "null" makes a null gateway
        bool subplant;
        // expected: per job, gateway index (-1 null), start (-1 null, 9 the node), nodes (node or none)
        std::vector<std::tuple<int, int, bool>> jobs;
    };
    const std::vector<row_t> rows = {
        {"one device through the first of two gateways", {L"block_plim", L"block_plim"}, false, {{0, 0, true}}},
        {"one device behind an Ossel gateway", {L"block_ossel"}, false, {{0, 0, true}}},
        {"one device without top device", {L"null"}, false, {{-1, -1, true}}},
        {"subplant through two Plim gateways starts at the node", {L"block_plim", L"block_tarn"}, true,
         {{0, 9, false}, {1, 9, false}}},
        {"subplant below an Ossel block starts at the block", {L"block_ossel"}, true, {{0, 0, false}}},
        {"subplant of mixed gateways",
         {L"ossel-block-gw", L"server_sip", L"brakka-loc"},
         true,
         {{0, 0, false}, {1, 9, false}, {2, 2, false}}},
        {"IP entrance panels start at themselves",
         {L"plate_ip_a", L"plate-modip-av", L"plate-kelvane"},
         true,
         {{0, 0, false}, {1, 1, false}, {2, 2, false}}},
        {"IP panels of the other kinds",
         {L"plate_ip_av", L"plate-modip-a", L"plate_vrel_a"},
         true,
         {{0, 0, false}, {1, 1, false}, {2, 9, false}}},
        {"subplant without top device", {L"null"}, true, {{-1, 9, false}}},
        {"no gateway, no job", {}, true, {}},
        {"no gateway, no device job", {}, false, {}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        std::map<vertex_t, std::wstring> keys;
        net::details::vertex_list_t gateways;
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            const vertex_t v = row.keys[i] == L"null" ? nullptr : gw[i];
            gateways.push_back(v);
            keys[v] = row.keys[i];
        }
        const auto jobs = net::details::make_node_jobs(gateways, node, row.subplant,
                                                       [&](vertex_t v) { return keys.at(v); });
        ASSERT_EQ(jobs.size(), row.jobs.size());
        auto vertex_of = [&](int index) -> vertex_t {
            return index < 0 ? nullptr : index == 9 ? node : gw[index];
        };
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            const auto& [gateway, start, with_node] = row.jobs[j];
            EXPECT_EQ(jobs[j].gateway_, vertex_of(gateway)) << j;
            EXPECT_EQ(jobs[j].start_, vertex_of(start)) << j;
            EXPECT_EQ(jobs[j].nodes_, with_node ? std::vector<vertex_t>{node} : std::vector<vertex_t>{}) << j;
        }
    }
}

TEST(program_command_jobs, the_plant_gets_one_job_per_gateway_in_order)
{
    int a, b;
    const auto jobs = net::details::make_plant_jobs({&a, nullptr, &b});
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].gateway_, &a);
    EXPECT_EQ(jobs[0].start_, &a);
    EXPECT_EQ(jobs[1].gateway_, nullptr);
    EXPECT_EQ(jobs[2].start_, &b);
    for (const auto& job : jobs)
        EXPECT_TRUE(job.nodes_.empty());
}

// ---- the options dialog --------------------------------------------------------------------

std::vector<std::wstring> checkbox_captions(gui::headless::window_t& w)
{
    std::vector<std::wstring> out;
    for (auto* widget : w.widgets_of(gui::headless::widget_kind_e::checkbox_e))
        out.push_back(widget->text());
    return out;
}

TEST_F(commands_fixture, options_dialog_shows_the_record_and_copies_the_boxes_back_on_start)
{
    for (bool panelsmith : {false, true}) {
        SCOPED_TRACE(panelsmith ? "enable-panelsmith" : "without enable-panelsmith");
        opt::enable_panelsmith.value = panelsmith;
        options_t options = make_options(1, 0, 1, 0, 1);
        std::vector<std::wstring> captions;
        std::vector<bool> shown;
        env.on_modal([&](gui::headless::window_t& w) {
            captions = checkbox_captions(w);
            for (const auto& caption : captions)
                shown.push_back(w.checkbox(caption).is_checked());
            w.checkbox(L"Program").toggle();
            w.checkbox(L"Verify").toggle();
            w.checkbox(L"Skip already programmed objects").toggle();
            if (panelsmith)
                w.checkbox(L"Program UI template").toggle();
            w.button(L"Start").click();
        });
        net::programming_options_dialog_t dialog(nullptr);
        ASSERT_TRUE(dialog.ask(options));
        std::vector<std::wstring> expected = {L"Program", L"Ignore programming errors", L"Verify",
                                              L"Skip already programmed objects"};
        std::vector<bool> expected_shown = {false, true, true, false};
        if (panelsmith) {
            expected.push_back(L"Program UI template");
            expected_shown.push_back(true);
        }
        EXPECT_EQ(captions, expected);
        EXPECT_EQ(shown, expected_shown);
        // Without the template box the template flag keeps the value it had.
        EXPECT_EQ(options, make_options(0, 1, 1, 1, panelsmith ? 0 : 1));
    }
}

TEST_F(commands_fixture, options_dialog_cancel_or_close_leaves_the_record)
{
    for (int how = 0; how < 2; ++how) {
        options_t options = make_options(0, 1, 1, 1, 0);
        env.on_modal([how](gui::headless::window_t& w) {
            w.checkbox(L"Program").toggle();
            if (how == 0)
                w.button(L"Cancel").click();
            else
                w.request_close();
        });
        net::programming_options_dialog_t dialog(nullptr);
        EXPECT_FALSE(dialog.ask(options)) << how;
        EXPECT_EQ(options, make_options(0, 1, 1, 1, 0)) << how;
    }
}

// ---- commands on a plant -------------------------------------------------------------------

// Records the notifications a view receives.
struct recording_view_t : doc::view_t {
    void notify(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

struct plant_commands : commands_fixture {
    plant_commands() : build(document), view(std::make_shared<recording_view_t>())
    {
        document.add_view(view);
        // The views have dropped their open editors when the dialog runs.
        net::run_services().run_default = [this](doc::document_t&, gui::widget_factory_t*, const options_t& options,
                                                 const std::vector<gateway_job_t>& jobs) {
            EXPECT_EQ(view->codes, std::vector<int>{0});
            runs.push_back(run_t{false, options, L"", jobs});
        };
    }

    vertex_t device(const std::wstring& key, const std::wstring& name, const std::wstring& identifier = L"")
    {
        return build.device(name, command_type_of(key), identifier);
    }
    std::uint32_t id(vertex_t v) const { return document.plant_.get_vertex_id(v); }

    scripted_document_t document;
    test::doc_builder_t build;
    std::shared_ptr<recording_view_t> view;
};

TEST_F(plant_commands, program_plant_asks_the_options_and_runs_one_job_per_gateway)
{
    const vertex_t a = device(L"block_plim", L"A", L"1");
    const vertex_t b = device(L"block_tarn", L"B", L"2");
    document.gateways[nullptr] = {a, b};
    env.on_modal([](gui::headless::window_t& w) { w.button(L"Start").click(); });
    EXPECT_TRUE(net::program_plant(document));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].options, make_options(0, 1, 1, 1, 0));
    ASSERT_EQ(runs[0].jobs.size(), 2u);
    EXPECT_EQ(runs[0].jobs[1].gateway_, b);
    EXPECT_EQ(document.asked, (std::vector<vertex_t>{nullptr}));
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(plant_commands, refusals_show_their_message_and_open_no_dialog)
{
    const vertex_t a = device(L"block_ossel", L"A");
    const vertex_t panel = device(L"plate_vrel_a", L"P");
    // An IP plant whose gateways have no address: nothing collected.
    EXPECT_FALSE(net::program_plant(document));
    EXPECT_FALSE(net::program_node(document, id(panel), true));
    EXPECT_FALSE(net::program_node(document, id(panel), false));
    // A node of a serial plant that no top device reaches (one null gateway): nothing could
    // be programmed, so no run reports success for it.
    const vertex_t loose = device(L"plate_vrel_a", L"L");
    document.gateways[loose] = {nullptr};
    EXPECT_FALSE(net::program_node(document, id(loose), false));
    EXPECT_FALSE(net::program_node(document, id(loose), true));
    EXPECT_EQ(messages.texts, std::vector<std::wstring>(5, L"No gateway to plant!"));
    messages.texts.resize(3);
    // Cancel in the options dialog.
    document.gateways[nullptr] = {a};
    document.gateways[panel] = {a};
    env.on_modal([](gui::headless::window_t& w) { w.button(L"Cancel").click(); });
    env.on_modal([](gui::headless::window_t& w) { w.button(L"Cancel").click(); });
    EXPECT_FALSE(net::program_plant(document));
    EXPECT_FALSE(net::program_node(document, id(panel), true));
    // A duplicated-address conflict ends every command before the gateways are asked.
    check_ok = false;
    document.asked.clear();
    EXPECT_FALSE(net::program_plant(document));
    EXPECT_FALSE(net::program_node(document, id(panel), false));
    EXPECT_TRUE(document.asked.empty());
    // An id that names no node programs nothing (not the whole plant).
    check_ok = true;
    EXPECT_FALSE(net::program_node(document, 9999, false));
    EXPECT_TRUE(document.asked.empty());
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(messages.texts.size(), 3u);
    EXPECT_EQ(env.pending_scripts(), 0u);
}

TEST_F(plant_commands, program_device_runs_with_the_defaults_without_asking)
{
    const vertex_t g1 = device(L"block_plim", L"G1", L"1");
    const vertex_t g2 = device(L"block_plim", L"G2", L"2");
    const vertex_t panel = device(L"plate_vrel_a", L"P");
    document.gateways[panel] = {g1, g2};
    EXPECT_TRUE(net::program_node(document, id(panel), false));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].options, make_options(0, 1, 1, 0, 0));
    ASSERT_EQ(runs[0].jobs.size(), 1u);
    EXPECT_EQ(runs[0].jobs[0].gateway_, g1);
    EXPECT_EQ(runs[0].jobs[0].nodes_, std::vector<vertex_t>{panel});
    EXPECT_EQ(document.asked, std::vector<vertex_t>{panel});
}

TEST_F(plant_commands, program_subplant_asks_and_starts_at_an_ossel_gateway)
{
    const vertex_t gw = device(L"block_ossel", L"G", L"1");
    const vertex_t area = build.node(L"Area", command_type_of(L"area"));
    document.gateways[area] = {gw};
    env.on_modal([](gui::headless::window_t& w) {
        w.checkbox(L"Verify").toggle();
        w.button(L"Start").click();
    });
    EXPECT_TRUE(net::program_node(document, id(area), true));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].options, make_options(1, 1, 1, 0, 0));
    ASSERT_EQ(runs[0].jobs.size(), 1u);
    EXPECT_EQ(runs[0].jobs[0].start_, gw);
}

TEST_F(commands_fixture, a_serial_plant_without_top_device_runs_one_null_gateway_job)
{
    auto gsm = doc::document_gsm_t::create(false);
    env.on_modal([](gui::headless::window_t& w) { w.button(L"Start").click(); });
    EXPECT_TRUE(net::program_plant(*gsm));
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].jobs.size(), 1u);
    EXPECT_EQ(runs[0].jobs[0].gateway_, nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

// A block on the root of a serial plant that has no identifier is no gateway: Program lists
// it in a job without gateway (the run names it as not programmed), Program device on it or
// below it refuses with the block and why.
TEST_F(commands_fixture, a_top_device_without_identifier_is_named_with_why)
{
    for (const bool identified : {false, true}) {
        SCOPED_TRACE(identified ? "identified" : "without identifier");
        runs.clear();
        messages.texts.clear();
        std::unique_ptr<doc::document_t> tarn(doc::document_tarn_t::create(false));
        auto& graph = tarn->plant_;
        const vertex_t root = plant::find_root_node(graph);
        const vertex_t block = graph.add_vertex(boost::make_shared<plant::node_physical_t>(
            L"Block Tarn", command_type_of(L"block_tarn"), identified ? L"B0000001" : L""));
        graph.add_edge(graph.find_pad(root, plant::tarnplant_e), block, 0, plant::attach_color_e);
        const vertex_t pad = plant::add_own_pad(graph, block, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 4));
        const vertex_t panel =
            graph.add_vertex(boost::make_shared<plant::node_physical_t>(L"Door", command_type_of(L"plate_tarn_a"), L"C1"));
        graph.add_edge(pad, panel, 0, plant::attach_color_e);

        env.on_modal([](gui::headless::window_t& w) { w.button(L"Start").click(); });
        EXPECT_TRUE(net::program_plant(*tarn));
        ASSERT_EQ(runs.size(), 1u);
        std::vector<std::pair<vertex_t, std::vector<vertex_t>>> jobs;
        for (const auto& job : runs[0].jobs)
            jobs.emplace_back(job.gateway_, job.nodes_);
        if (identified)
            EXPECT_EQ(jobs, (decltype(jobs){{block, {}}}));
        else
            EXPECT_EQ(jobs, (decltype(jobs){{nullptr, {}}, {nullptr, {block}}}));

        const bool ran = net::program_node(*tarn, graph.get_vertex_id(panel), false);
        EXPECT_EQ(ran, identified);
        if (!identified)
            EXPECT_EQ(messages.texts, std::vector<std::wstring>{
                L"No gateway to plant! Block Tarn: no identifier - collect it or type it on its page"});
        else
            EXPECT_TRUE(messages.texts.empty());
    }
}

// ---- the plant password --------------------------------------------------------------------

TEST_F(plant_commands, password_masters_are_the_identified_blocks_grouped_by_first_gateway)
{
    const vertex_t g1 = device(L"block_plim", L"G1", L"10");
    const vertex_t g2 = device(L"block_tarn", L"G2", L"20");
    const vertex_t b1 = device(L"block_plim", L"B1", L"11");
    const vertex_t b2 = device(L"block_tarn", L"B2", L"21");
    const vertex_t b3 = device(L"block_plim", L"B3", L"12");
    const vertex_t unnamed = device(L"block_plim", L"no id");
    const vertex_t panel = device(L"plate_vrel_a", L"P", L"99");
    const vertex_t lone = device(L"block_tarn", L"lone", L"30");
    const vertex_t untyped = build.device(L"untyped", nullptr, L"40");
    document.gateways = {{g1, {g1}}, {g2, {g2, g1}}, {b1, {g1, g2}}, {b2, {g2}}, {b3, {g1}},
                         {unnamed, {g1}}, {panel, {g1}}, {untyped, {g1}}};  // lone: no gateway
    (void)lone;
    const auto jobs = net::details::collect_password_masters(document, nullptr);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].gateway_, g1);
    EXPECT_EQ(jobs[0].start_, g1);
    EXPECT_EQ(jobs[0].nodes_, (std::vector<vertex_t>{g1, b1, b3}));
    EXPECT_EQ(jobs[1].gateway_, g2);
    EXPECT_EQ(jobs[1].nodes_, (std::vector<vertex_t>{g2, b2}));

    // Only the given block.
    const auto one = net::details::collect_password_masters(document, b2);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].gateway_, g2);
    EXPECT_EQ(one[0].nodes_, std::vector<vertex_t>{b2});
    EXPECT_TRUE(net::details::collect_password_masters(document, unnamed).empty());
}

TEST_F(plant_commands, set_plant_password_asks_both_passwords_then_runs_the_masters)
{
    const vertex_t g1 = device(L"block_plim", L"G1", L"10");
    const vertex_t panel = device(L"plate_vrel_a", L"P", L"99");
    document.gateways = {{g1, {g1}}, {panel, {g1}}};
    // The prompts answer from a script: {entry or nothing for cancel}, recording each prompt.
    std::vector<std::optional<std::wstring>> answers;
    std::vector<std::pair<std::wstring, bool>> prompts;
    test::installed_t prompt(net::details::set_password_prompt,
                             net::details::password_prompt_t([&](std::wstring& out, const std::wstring& text,
                                                                 bool confirm) {
                                 prompts.emplace_back(text, confirm);
                                 if (answers.empty() || !answers.front())
                                     return false;
                                 out = vfs::encrypt_text(*answers.front());
                                 answers.erase(answers.begin());
                                 return true;
                             }));

    // No master: the message, no prompt.
    EXPECT_FALSE(net::set_plant_password(document, id(panel)));
    EXPECT_FALSE(net::set_plant_password(document, 9999));
    EXPECT_EQ(messages.texts, std::vector<std::wstring>(2, L"No master object on plant, identifier missing?"));
    EXPECT_TRUE(prompts.empty());

    // The current password cancelled: no new one asked.
    answers = {std::nullopt};
    EXPECT_FALSE(net::set_plant_password(document, 0));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::make_pair(std::wstring(L"Enter plant password:"), false));

    // The new password cancelled.
    prompts.clear();
    answers = {L"old", std::nullopt};
    EXPECT_FALSE(net::set_plant_password(document, 0));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1], std::make_pair(std::wstring(L"Insert new password"), true));
    EXPECT_TRUE(runs.empty());

    // Both given: the set-password run with the new password, as the prompt stores it.
    answers = {L"old", L"new"};
    EXPECT_TRUE(net::set_plant_password(document, id(g1)));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].set_password);
    EXPECT_EQ(vfs::decrypt_text(runs[0].new_password), L"new");
    ASSERT_EQ(runs[0].jobs.size(), 1u);
    EXPECT_EQ(runs[0].jobs[0].gateway_, g1);
    EXPECT_EQ(runs[0].jobs[0].nodes_, std::vector<vertex_t>{g1});
    EXPECT_TRUE(env.messages().empty());
}

// ---- menus ---------------------------------------------------------------------------------

std::vector<std::wstring> captions(const std::vector<plant::node_menu_item_t>& items)
{
    std::vector<std::wstring> out;
    for (const auto& item : items)
        out.push_back(item.caption);
    return out;
}

TEST_F(plant_commands, node_menus_offer_the_commands_by_kind)
{
    struct row_t {
        const wchar_t* key;
        bool physical;
        const wchar_t* identifier;
        std::vector<std::wstring> entries;
        // The document's offered types (null: none).
        const doc::device_type_ref_t* table = nullptr;
    };
    static const doc::device_type_ref_t ossel[] = {{L"block_plim", 0, false}, {L"block_ossel", 0, false},
                                                   {nullptr, 0, false}};
    static const doc::device_type_ref_t plim[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};
    const row_t rows[] = {
        {L"area", false, L"", {L"Program subplant"}},
        {L"users", false, L"", {}},
        // The blocks: the physical entries, then "Set device password" outside Ossel plants,
        // then "Program subplant" for a Plim block in an Ossel plant and for a Tarn block
        // where Plim blocks are offered; the password also without an identifier.
        {L"block_plim", true, L"10", {L"Collect ID", L"Program device", L"Set device password"}},
        {L"block_plim", true, L"10", {L"Collect ID", L"Program device", L"Set device password"}, plim},
        {L"block_plim", true, L"10", {L"Collect ID", L"Program device", L"Program subplant"}, ossel},
        {L"block_plim", true, L"", {L"Collect ID", L"Set device password"}},
        {L"block_tarn", true, L"10", {L"Collect ID", L"Program device", L"Firmware version", L"Set device password"}},
        {L"block_tarn", true, L"10",
         {L"Collect ID", L"Program device", L"Firmware version", L"Set device password", L"Program subplant"}, plim},
        {L"block_tarn", true, L"10", {L"Collect ID", L"Program device", L"Firmware version", L"Program subplant"},
         ossel},
        {L"block_ossel", true, L"10", {L"Program subplant", L"Collect ID", L"Program device"}},
        {L"ossel-block-gw", true, L"10", {L"Program subplant", L"Collect ID", L"Program device"}},
        {L"server_sip", true, L"10", {L"Program subplant", L"Collect ID", L"Program device"}},
        {L"brakka-sip", true, L"10", {L"Program subplant", L"Collect ID", L"Program device"}},
        {L"brakka-loc", true, L"10", {L"Program subplant", L"Collect ID", L"Program device"}},
        {L"plate_vrel_a", true, L"10", {L"Collect ID", L"Program device"}},
        // Not identified: neither programming nor a version request.
        {L"plate_vrel_a", true, L"", {L"Collect ID"}},
        {L"block_tarn", true, L"", {L"Collect ID", L"Set device password"}},
        {L"plate-kelvane", true, L"", {}},
        {L"plate-kelvane", true, L"7", {L"Program device"}},
        // A GSM panel is its own gateway: programmed without an identifier.
        {L"plate-gsm", true, L"", {L"Collect ID", L"Program device"}},
        {L"plate_tarn_a", true, L"10", {L"Collect ID", L"Program device", L"Firmware version"}},
        {L"plate_tarn_av", true, L"10", {L"Collect ID", L"Program device", L"Firmware version"}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(to_utf8(row.key) + " \"" + to_utf8(row.identifier) + "\"" +
                     (row.table == ossel ? " ossel" : row.table == plim ? " plim" : ""));
        document.table_ = row.table;
        const vertex_t v =
            row.physical ? device(row.key, L"N", row.identifier) : build.node(L"N", command_type_of(row.key));
        auto& node = dynamic_cast<plant::node_named_t&>(document.plant_.data(v));
        std::vector<plant::node_menu_item_t> items;
        net::append_node_menu_entries(node, row.physical ? plant::menu_level_e::physical_e : plant::menu_level_e::named_e,
                                      document, items, v);
        net::append_node_menu_entries(node, plant::menu_level_e::plate_e, document, items, v);
        EXPECT_EQ(captions(items), row.entries);
    }
}

TEST_F(plant_commands, menu_entries_run_their_command_on_the_node)
{
    const vertex_t g1 = device(L"block_plim", L"G1", L"10");
    document.gateways = {{g1, {g1}}};
    test::restore_t menu(plant::node_menus());
    test::restore_t window_services(gui::main_window_services());
    test::restore_t window_services_commands(gui::main_window_commands());
    test::restore_t passwords(net::details::password_services());
    net::install_programming_commands();
    net::run_services().run_default = [this](doc::document_t&, gui::widget_factory_t*, const options_t& options,
                                             const std::vector<gateway_job_t>& jobs) {
        runs.push_back(run_t{false, options, L"", jobs});
    };
    std::vector<plant::node_menu_item_t> items;
    static const doc::device_type_ref_t ossel[] = {{L"block_ossel", 0, false}, {nullptr, 0, false}};
    document.table_ = ossel;
    dynamic_cast<plant::node_t&>(document.plant_.data(g1)).fill_context_menu(document, items, g1);
    ASSERT_EQ(captions(items), (std::vector<std::wstring>{L"Collect ID", L"Program device", L"Program subplant"}));
    EXPECT_FALSE(items[0].action) << "no service-pin handler installed";
    env.on_modal([](gui::headless::window_t& w) { w.button(L"Start").click(); });
    items[2].action();
    items[1].action();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].jobs[0].nodes_, std::vector<vertex_t>{});
    EXPECT_EQ(runs[1].jobs[0].nodes_, std::vector<vertex_t>{g1});
}

} // namespace
