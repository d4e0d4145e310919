// Callback aspects, window handler ids and notification dispatch.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "gui/dispatch.hpp"
#include "gui/headless_factory.hpp"

namespace {

using gui::headless::environment_t;
using gui::headless::window_kind_e;
using gui::headless::window_t;

TEST(handler_ids, are_5000_plus_registration_index_and_only_5000_to_6000_dispatch)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::vector<int> ran;
    for (int i = 0; i < 1002; ++i)
        EXPECT_EQ(dialog.add_handler([&ran, i] { ran.push_back(i); }), 5000 + i);
    EXPECT_TRUE(dialog.command(5000));
    EXPECT_TRUE(dialog.command(6000));
    EXPECT_FALSE(dialog.command(6001));  // registered, but outside the dispatch window
    EXPECT_FALSE(dialog.command(4999));
    dialog.notify(6001);
    dialog.notify(5001);
    env.pump();
    EXPECT_EQ(ran, (std::vector<int>{0, 1000, 1}));
}

TEST(handler_ids, unknown_ids_and_child_windows_do_nothing)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    dialog.notify(5000);  // no handlers yet
    EXPECT_EQ(env.pump(), 1u);

    bool ran = false;
    std::unique_ptr<gui::widget_factory_t> panel(dialog.make_panel());
    EXPECT_EQ(panel->add_handler([&] { ran = true; }), 0);
    panel->notify(5000);
    EXPECT_EQ(env.pump(), 0u);
    EXPECT_FALSE(ran);
    EXPECT_EQ(dialog.handlers().size(), 0u);
}

TEST(handler_ids, handler_registering_another_while_running)
{
    environment_t env;
    window_t frame(window_kind_e::frame_e);
    int inner_id = 0, inner_runs = 0;
    const int outer = frame.add_handler([&] {
        for (int i = 0; i < 64; ++i)  // grows the list while the caller's entry is in use
            inner_id = frame.add_handler([&] { ++inner_runs; });
    });
    EXPECT_TRUE(frame.command(outer));
    EXPECT_EQ(inner_id, 5064);
    EXPECT_TRUE(frame.command(inner_id));
    EXPECT_EQ(inner_runs, 1);
}

TEST(handler_ids, removed_ids_are_reused_so_a_long_session_never_runs_out)
{
    gui::handler_list_t list;
    const int keep = list.add([] {});
    int runs = 0;
    for (int round = 0; round < 20000; ++round) {
        const int id = list.add([&] { ++runs; });
        ASSERT_LE(id, gui::last_command_id);
        ASSERT_TRUE(list.dispatch(id));
        list.remove(id);
        ASSERT_FALSE(list.dispatch(id));
    }
    EXPECT_EQ(runs, 20000);
    // A freed id in the middle is handed out again before the list grows.
    const int a = list.add([] {});
    const int b = list.add([] {});
    list.remove(a);
    EXPECT_EQ(list.add([] {}), a);
    EXPECT_EQ(list.add([] {}), b + 1);
    // With several free ids, the lowest comes first, whatever the order they were freed in.
    const int c = list.add([] {});
    list.remove(b);
    list.remove(a);
    list.remove(c - 1);
    EXPECT_EQ(list.add([] {}), a);
    EXPECT_EQ(list.add([] {}), b);
    EXPECT_EQ(list.add([] {}), c - 1);
    EXPECT_EQ(list.add([] {}), c + 1);
    EXPECT_EQ(keep, 5000);
    // A handler may remove itself while it runs.
    int self = 0;
    self = list.add([&] { list.remove(self); });
    EXPECT_TRUE(list.dispatch(self));
    EXPECT_FALSE(list.contains(self));
}

TEST(dispatch, exception_in_a_callback_is_reported_and_not_fatal)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::vector<int> ran;
    const int failing = dialog.add_handler([] { throw std::runtime_error("disk full"); });
    const int odd = dialog.add_handler([] { throw 42; });
    const int after = dialog.add_handler([&] { ran.push_back(1); });
    dialog.notify(failing);
    dialog.notify(odd);
    dialog.notify(after);
    EXPECT_EQ(env.pump(), 3u);
    EXPECT_EQ(ran, std::vector<int>{1});

    auto* button = dialog.make_button(L"Save", [] { throw std::logic_error("bad state"); });
    std::unique_ptr<gui::button_t> owner(button);
    EXPECT_TRUE(gui::headless::fake_of(button).click());

    const auto messages = env.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].text.find(L"disk full"), std::wstring::npos);
    EXPECT_NE(messages[1].text.find(L"unknown error."), std::wstring::npos);
    // A fault of the program itself (a logic error) says what to do; its own text stays in
    // the debug log.
    EXPECT_EQ(messages[2].text.find(L"bad state"), std::wstring::npos) << to_utf8(messages[2].text);
    EXPECT_EQ(messages[2].text.rfind(L"The command could not be completed because of a fault in this program", 0), 0u)
        << to_utf8(messages[2].text);
    EXPECT_TRUE(messages[0].style & mb_error_e);
}

TEST(dispatch, installed_reporter_takes_the_exception)
{
    environment_t env;
    std::wstring seen;
    auto previous = gui::set_callback_exception_reporter(
        [&](std::exception_ptr e) { seen = gui::describe_exception(e); });
    EXPECT_FALSE(gui::invoke_callback([] { throw std::runtime_error("rolled back"); }));
    EXPECT_EQ(seen, L"rolled back");
    EXPECT_TRUE(env.messages().empty());
    // A reporter that fails itself falls back to the message box.
    gui::set_callback_exception_reporter([](std::exception_ptr) { throw 1; });
    EXPECT_FALSE(gui::invoke_callback([] { throw std::runtime_error("second"); }));
    EXPECT_EQ(env.messages().size(), 1u);
    gui::set_callback_exception_reporter(std::move(previous));
}

TEST(dispatch, notifications_from_a_worker_run_in_order_on_the_gui_thread)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::vector<std::pair<int, std::thread::id>> ran;
    const int a = dialog.add_handler([&] { ran.emplace_back(1, std::this_thread::get_id()); });
    const int b = dialog.add_handler([&] { ran.emplace_back(2, std::this_thread::get_id()); });
    std::thread worker([&] {
        dialog.notify(a);
        dialog.notify(b);
        dialog.notify(a);
    });
    worker.join();
    EXPECT_EQ(env.pump(), 3u);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, 1);
    EXPECT_EQ(ran[1].first, 2);
    EXPECT_EQ(ran[2].first, 1);
    for (const auto& r : ran)
        EXPECT_EQ(r.second, std::this_thread::get_id());
}

TEST(dispatch, notification_for_a_destroyed_window_is_dropped)
{
    environment_t env;
    bool ran = false;
    {
        window_t dialog(window_kind_e::modal_dialog_e);
        dialog.notify(dialog.add_handler([&] { ran = true; }));
    }
    EXPECT_EQ(env.pump(), 1u);
    EXPECT_FALSE(ran);
}

// ---- widget callbacks ----

TEST(callbacks, second_callback_replaces_the_first)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    std::unique_ptr<gui::button_t> button(dialog.make_button(L"Go", gui::callback_t()));
    auto& fake = gui::headless::fake_of(button.get());
    EXPECT_TRUE(fake.click());  // no callback: nothing happens
    std::vector<int> ran;
    button->set_callback([&] { ran.push_back(1); });
    button->set_callback([&] { ran.push_back(2); });
    fake.click();
    EXPECT_EQ(ran, std::vector<int>{2});
    button->enable(false);
    EXPECT_FALSE(fake.click());  // the user cannot click a disabled button
    EXPECT_EQ(ran.size(), 1u);
}

TEST(callbacks, single_line_edit_drops_its_callback_memo_runs_on_enter)
{
    environment_t env;
    window_t dialog(window_kind_e::modal_dialog_e);
    int runs = 0;
    std::unique_ptr<gui::edit_t> edit(dialog.make_edit(false));
    std::unique_ptr<gui::edit_t> memo(dialog.make_memo(true, true));
    edit->set_callback([&] { ++runs; });
    memo->set_callback([&] { ++runs; });
    edit->fire();
    EXPECT_FALSE(gui::headless::fake_of(edit.get()).press_enter());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(gui::headless::fake_of(memo.get()).press_enter());
    EXPECT_EQ(runs, 1);
    // append_text works on memos only.
    edit->append_text(L"x");
    memo->set_text(L"a\n");
    memo->append_text(L"b");
    EXPECT_EQ(edit->get_text(), L"");
    EXPECT_EQ(memo->get_text(), L"a\nb");
}

TEST(aspects, defaults_do_nothing_and_value_operations_go_through_data)
{
    struct bare_t : gui::object_t, gui::aspect_text_t, gui::aspect_visible_t, gui::aspect_callback_t {};
    bare_t bare;
    bare.set_text(L"ignored");
    EXPECT_EQ(bare.get_text(), L"");
    EXPECT_FALSE(bare.is_visible());
    bare.set_callback([] { FAIL(); });
    bare.fire();
    EXPECT_EQ(gui::query<gui::aspect_position_t>(static_cast<gui::object_t*>(&bare)), nullptr);

    struct list_t : gui::aspect_textlist_t {
        void* data = nullptr;
        void* get_selected_data() override { return data; }
        void select_data(void* d) override { data = d; }
    } list;
    list.select_value(42);
    EXPECT_EQ(list.get_selected_value(), 42);
    EXPECT_EQ(list.get_selected_index(), 0);
}

} // namespace
