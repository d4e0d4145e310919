// The merge of the plant's badge users with a device's users: the join by key, the users the
// plant gives, the write-back of web versions, and the whole merge over a scripted helper.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "common/views/merge_fixture.hpp"
#include "core/transaction.hpp"
#include "gui/headless_factory.hpp"
#include "programming/fake_helper.hpp"
#include "views/user_merge.hpp"

namespace {

using merge_test::web_entry;
using plant::cv_user_conflict_t;
using plant::node_entry_t;
using test::bytes_t;

plant::tool_user_t tool_user(std::uint32_t key, std::uint32_t group, const std::wstring& name)
{
    return plant::tool_user_t{web_entry(key, group, name), nullptr};
}

TEST(user_merge, join_by_key)
{
    struct case_t {
        const char* name;
        std::vector<plant::tool_user_t> tool;
        std::vector<node_entry_t> web;
        std::vector<std::wstring> to_add, to_remove, same, conflicts;
    };
    const std::vector<case_t> cases = {
        {"one side each, both the same, both different",
         {tool_user(1, 1, L"Tool only"), tool_user(3, 1, L"Same"), tool_user(4, 1, L"Tool name")},
         {web_entry(2, 1, L"Web only"), web_entry(3, 1, L"Same"), web_entry(4, 1, L"Web name"), web_entry(9, 1, L"Late")},
         {L"Tool only"}, {L"Web only", L"Late"}, {L"Same"}, {L"Web name"}},
        {"a device user without key is removed", {tool_user(3, 1, L"A")}, {web_entry(0, 1, L"No key"), web_entry(3, 1, L"A")},
         {}, {L"No key"}, {L"A"}, {}},
        {"a tool user of key 0 meets it", {tool_user(0, 1, L"No key")}, {web_entry(0, 1, L"No key")}, {}, {}, {L"No key"}, {}},
        {"a key twice on the device: the first meets the tool user",
         {tool_user(3, 1, L"A")}, {web_entry(3, 1, L"A"), web_entry(3, 1, L"A copy")}, {}, {L"A copy"}, {L"A"}, {}},
        {"names differing in case only", {tool_user(3, 1, L"anna")}, {web_entry(3, 1, L"Anna")}, {}, {}, {}, {L"Anna"}},
        {"another group", {tool_user(3, 1, L"A")}, {web_entry(3, 2, L"A")}, {}, {}, {}, {L"A"}},
        {"codes are not compared", {tool_user(3, 1, L"A")}, {web_entry(3, 1, L"A", L"0102")}, {}, {}, {L"A"}, {}},
        {"nothing on the device", {tool_user(1, 1, L"A"), tool_user(2, 1, L"B")}, {}, {L"A", L"B"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        plant::merge_output_t out;
        plant::merge_user_lists(out, c.tool, c.web);
        EXPECT_EQ(merge_test::names(out.to_add_), c.to_add) << c.name;
        EXPECT_EQ(merge_test::names(out.to_remove_), c.to_remove) << c.name;
        EXPECT_EQ(merge_test::names(out.same_), c.same) << c.name;
        std::vector<std::wstring> conflicts;
        for (const auto& conflict : out.conflicts_) {
            conflicts.push_back(conflict.web.entry.user_name_);
            EXPECT_EQ(conflict.resolve, cv_user_conflict_t::unchanged_e) << c.name;
            EXPECT_EQ(conflict.web.vertex, nullptr) << c.name;
        }
        EXPECT_EQ(conflicts, c.conflicts) << c.name;
    }
}

TEST(user_merge, tool_users_come_from_the_badge_users)
{
    merge_test::merge_plant_t p;
    const auto ann = p.add_user(L"Ann", p.group_a, L"12AB", L"4711");
    const auto bob = p.add_user(L"Bob", p.group_b);
    const auto users = plant::collect_tool_users(p.document.plant_);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].vertex, ann);
    EXPECT_EQ(users[0].entry.flags_, 0x1Bu);
    EXPECT_EQ(users[0].entry.rfid_code_, L"12AB");
    EXPECT_EQ(users[0].entry.manual_code_, L"4711");
    EXPECT_EQ(users[0].entry.vertex_id_, p.id(ann));
    EXPECT_EQ(users[0].entry.bus_address_, merge_test::group_a_address);
    EXPECT_EQ(users[1].vertex, bob);
    EXPECT_EQ(users[1].entry.flags_, 0x18u);
    EXPECT_EQ(users[1].entry.bus_address_, merge_test::group_b_address);
}

TEST(user_merge, web_versions_are_written_as_one_undo_step)
{
    merge_test::merge_plant_t p;
    const auto ann = p.add_user(L"Ann", p.group_a);
    const auto bob = p.add_user(L"Bob", p.group_a);
    const auto cy = p.add_user(L"Cy", p.group_a);
    const auto dee = p.add_user(L"Dee", p.group_a);
    auto conflict = [&](plant::vertex_handle_t user, const std::wstring& web_name, plant::vertex_handle_t group,
                        cv_user_conflict_t::resolve_e resolve) {
        cv_user_conflict_t c;
        c.tool = plant::tool_user_t{web_entry(p.id(user), merge_test::group_a_address, p.name(user)), user};
        c.web = plant::web_user_t{web_entry(p.id(user), 0, web_name), group};
        c.resolve = resolve;
        return c;
    };
    const std::vector<cv_user_conflict_t> conflicts = {
        conflict(ann, L"Anne", p.group_b, cv_user_conflict_t::web_e),     // renamed and moved
        conflict(bob, L"Bob", p.group_a, cv_user_conflict_t::web_e),      // same group: detached and attached again
        conflict(cy, L"Cyril", nullptr, cv_user_conflict_t::web_e),       // group not found: renamed only
        conflict(dee, L"Deirdre", p.group_b, cv_user_conflict_t::tool_e), // the tool's version stays
    };
    const std::size_t undo_steps = p.document.get_undo_list().size();
    plant::apply_web_user_values(p.document, conflicts);

    EXPECT_EQ(p.document.get_undo_list().size(), undo_steps + 1);
    EXPECT_EQ(p.name(ann), L"Anne");
    EXPECT_EQ(p.group_of(ann), p.group_b);
    EXPECT_EQ(p.group_of(bob), p.group_a);
    EXPECT_EQ(p.name(cy), L"Cyril");
    EXPECT_EQ(p.group_of(cy), p.group_a);
    EXPECT_EQ(p.name(dee), L"Dee");
    EXPECT_EQ(p.group_of(dee), p.group_a);

    p.document.undo(p.document);
    EXPECT_EQ(p.name(ann), L"Ann");
    EXPECT_EQ(p.group_of(ann), p.group_a);
    EXPECT_EQ(p.name(cy), L"Cy");

    // A user that left the plant since the merge is skipped.
    const auto edge = plant::find_parent_edge(p.document.plant_, cy, plant::make_mask({plant::badge_group_e}));
    {
        doc::transaction_t t(p.document);
        p.document.remove_edge(*edge.first);
        p.document.remove_vertex(cy);
    }
    EXPECT_NO_THROW(plant::apply_web_user_values(p.document, conflicts));
}

// A scripted device behind a helper that may be physical, and whose GUI and session calls are
// run at once or dropped.
struct scripted_helper_t : test::fake_helper_t {
    explicit scripted_helper_t(doc::document_t& document) : test::fake_helper_t(&document) {}
    bool is_physical() const override { return physical; }
    void post_to_gui(std::function<void()> call) override
    {
        ++gui_calls;
        if (run_gui_calls)
            call();
    }
    void post_to_session(std::function<void()> call) override { session_calls.push_back(std::move(call)); }

    // The device's list as parts of records, then its empty end.
    void device_list(const std::vector<node_entry_t>& users)
    {
        reply_next(bytes_t{});
        for (const auto& user : users) {
            net::packet_ostream_t bytes;
            net::prog_pool_t::append_item(bytes, net::make_tagged_record(plant::user_add_tag, user));
            reply_next(bytes_t(bytes.begin(), bytes.end()));
        }
        reply_next(bytes_t{});
    }

    bool physical = true;
    bool run_gui_calls = true;
    int gui_calls = 0;
    std::vector<std::function<void()>> session_calls;
};

struct merge_run : ::testing::Test {
    merge_run()
    {
        ann = p.add_user(L"Ann", p.group_a, L"A1B2C3D4", L"9876");
        bob = p.add_user(L"Bob", p.group_a);
    }

    // The device holds Ann under another name (a conflict), Bob as in the tool, and Zed.
    void device_with_conflict()
    {
        helper.device_list({web_entry(p.id(ann), merge_test::group_b_address, L"Anne", L"A1B2C3D4"),
                            web_entry(p.id(bob), merge_test::group_a_address, L"Bob"),
                            web_entry(900, merge_test::group_a_address, L"Zed")});
    }

    gui::headless::environment_t env;
    merge_test::merge_plant_t p;
    plant::vertex_handle_t ann = nullptr;
    plant::vertex_handle_t bob = nullptr;
    scripted_helper_t helper{p.document};
    plant::merge_output_t out;
};

TEST_F(merge_run, choices_of_the_dialog_are_written_back_on_the_session)
{
    device_with_conflict();
    env.on_modal([](gui::headless::window_t& w) {
        gui::headless::event_loop_t::instance().pump();
        w.button(L"<-").click();
        w.button(L"Done").click();
    });
    ASSERT_TRUE(plant::merge_web_users(out, p.document.plant_, helper, L"Gateway 1"));
    EXPECT_TRUE(out.complete_);
    EXPECT_EQ(out.plant_, &p.document.plant_);
    EXPECT_EQ(merge_test::names(out.same_), std::vector<std::wstring>{L"Bob"});
    EXPECT_EQ(merge_test::names(out.to_remove_), std::vector<std::wstring>{L"Zed"});
    ASSERT_EQ(out.conflicts_.size(), 1u);
    EXPECT_EQ(out.conflicts_[0].resolve, cv_user_conflict_t::web_e);
    EXPECT_EQ(out.conflicts_[0].web.vertex, p.group_b);
    EXPECT_EQ(p.name(ann), L"Ann") << "nothing changes before the session runs the write-back";

    ASSERT_EQ(helper.session_calls.size(), 1u);
    helper.session_calls[0]();
    EXPECT_EQ(p.name(ann), L"Anne");
    EXPECT_EQ(p.group_of(ann), p.group_b);
}

TEST_F(merge_run, no_write_back_without_a_choice_for_the_web)
{
    struct case_t {
        const char* name;
        bool physical;
        bool gui_runs;
        const wchar_t* button;  // pressed in the dialog, or none
        cv_user_conflict_t::resolve_e resolve;
    };
    const std::vector<case_t> cases = {
        {"the tool's version chosen", true, true, L"->", cv_user_conflict_t::tool_e},
        {"the dialog closed without a choice", true, true, nullptr, cv_user_conflict_t::unchanged_e},
        {"a host without a GUI drops the dialog", true, false, nullptr, cv_user_conflict_t::unchanged_e},
        {"a run that is no real device", false, true, L"<-", cv_user_conflict_t::web_e},
    };
    for (const auto& c : cases) {
        scripted_helper_t h(p.document);
        h.physical = c.physical;
        h.run_gui_calls = c.gui_runs;
        h.device_list({web_entry(p.id(ann), merge_test::group_b_address, L"Anne")});
        if (c.gui_runs)
            env.on_modal([&c](gui::headless::window_t& w) {
                gui::headless::event_loop_t::instance().pump();
                if (c.button)
                    w.button(c.button).click();
                w.request_close();
            });
        plant::merge_output_t o;
        ASSERT_TRUE(plant::merge_web_users(o, p.document.plant_, h, L"Gateway 1")) << c.name;
        EXPECT_EQ(h.gui_calls, 1) << c.name;
        ASSERT_EQ(o.conflicts_.size(), 1u) << c.name;
        EXPECT_EQ(o.conflicts_[0].resolve, c.resolve) << c.name;
        EXPECT_TRUE(h.session_calls.empty()) << c.name;
    }
    EXPECT_EQ(env.pending_scripts(), 0u);
}

TEST_F(merge_run, without_conflicts_no_dialog_opens)
{
    helper.device_list({web_entry(p.id(bob), merge_test::group_a_address, L"Bob")});
    ASSERT_TRUE(plant::merge_web_users(out, p.document.plant_, helper, L"Gateway 1"));
    EXPECT_EQ(helper.gui_calls, 0);
    EXPECT_TRUE(helper.session_calls.empty());
    EXPECT_EQ(merge_test::names(out.to_add_), std::vector<std::wstring>{L"Ann"});
}

TEST_F(merge_run, an_incomplete_list_is_reported_and_nothing_is_merged)
{
    helper.reply_next(bytes_t{});
    net::packet_ostream_t part;
    net::prog_pool_t::append_item(part, net::make_tagged_record(plant::user_add_tag,
                                                                 web_entry(p.id(ann), merge_test::group_b_address, L"Anne")));
    helper.reply_next(bytes_t(part.begin(), part.end()));
    helper.silence_next();
    plant::user_list_limits_t limits;
    limits.reply_timeout_ms = 50;

    EXPECT_FALSE(plant::merge_web_users(out, p.document.plant_, helper, L"Gateway 7", limits));
    EXPECT_FALSE(out.complete_);
    EXPECT_NE(out.message_.find(L"Gateway 7"), std::wstring::npos) << to_utf8(out.message_);
    EXPECT_NE(out.message_.find(L"incomplete"), std::wstring::npos) << to_utf8(out.message_);
    EXPECT_EQ(helper.lines, std::vector<std::wstring>{out.message_});
    EXPECT_TRUE(out.conflicts_.empty());
    EXPECT_TRUE(out.to_add_.empty());
    EXPECT_EQ(helper.gui_calls, 0);
    EXPECT_TRUE(helper.session_calls.empty());
    net::prog_pool_t pool;
    plant::write_web_user_records(out, pool);
    EXPECT_TRUE(pool.values_.empty());
}

TEST_F(merge_run, the_debug_trace_names_users_but_holds_no_code)
{
    char folder_template[] = "/tmp/user_merge_trace_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    const auto trace_file = folder / "trace.txt";
    const bool was_on = is_trace_enabled();
    set_debug_file(trace_file.string());
    set_trace_enabled(true);
    helper.device_list({web_entry(900, merge_test::group_a_address, L"Zed", L"55667788")});
    const bool merged = plant::merge_web_users(out, p.document.plant_, helper, L"Gateway 1");
    set_trace_enabled(was_on);
    set_debug_file("");

    EXPECT_TRUE(merged);
    std::ifstream in(trace_file);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(folder);
    EXPECT_NE(text.str().find("Adding web user Ann"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Removing web user Zed"), std::string::npos) << text.str();
    for (const char* code : {"A1B2C3D4", "9876", "55667788"})
        EXPECT_EQ(text.str().find(code), std::string::npos) << code;
}

} // namespace
