// The program dialog driven headless: the run's end, cancel, the welcome time-out and the
// unattended "test-prog" end.
#include "base/text.hpp"
#include "common/programming/run_fixture.hpp"
#include "diagnostics/trace_view_model.hpp"
#include "gui/headless_factory.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "restore.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <atomic>

#include <unistd.h>

namespace {

using namespace run_test;
using gui::headless::widget_kind_e;
using gui::headless::window_t;
using net::details::gateway_job_t;
using net::details::programming_default_t;
using net::details::programming_options_t;

struct program_dialog : ::testing::Test {
    gui::headless::environment_t env;
    plant_t<> fx;
    programming_default_t mode{programming_options_t{}};
    plant::vertex_handle_t gateway = fx.add(L"Gateway", act_e::ok_e, false);

    // The welcome timer fires (it is the dialog's only timer). A run whose gateways have all
    // welcomed and ended does not wait for it: by then it may have ended, its timer gone.
    void tick_welcome_timer(window_t& w) {
        const auto ended = [&] { return w.is_ended() || w.button_at(0).text() == L"OK"; };
        ASSERT_TRUE(wait([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || ended(); }));
        if (!w.widgets_of(widget_kind_e::timer_e).empty())
            dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
    }

    // Runs the dialog; `play` acts as the user once the window is up.
    int run(net::program_dialog_t& dialog, std::function<void(window_t&)> play) {
        env.on_modal([play](window_t& w) { play(w); });
        return dialog.show_modal();
    }

    bool wait(const std::function<bool()>& done) { return env.pump_until(done, std::chrono::seconds(20)); }
};

TEST_F(program_dialog, a_program_device_run_that_succeeds_closes_by_itself) {
    auto device = fx.add(L"Panel", act_e::ok_e);
    bool edited_when_action_ran = true;
    bool committed_before_action = true;
    int actions = 0;
    struct poster_t : scripted_node_t {
        using scripted_node_t::scripted_node_t;
        std::function<void()> action;
        bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override {
            helper.post_to_session(action);
            return true;
        }
    };
    auto poster = boost::make_shared<poster_t>(L"Panel", &fx.type, L"", act_e::ok_e, true, &fx.journal);
    poster->edited_ = true;
    poster->action = [&] {
        ++actions;
        edited_when_action_ran = poster->edited_;
        committed_before_action = fx.document.get_open_transaction() == nullptr;
    };
    fx.document.plant_.replace_vertex_data(device, poster);
    const int dialogs_before = net::details::open_programming_dialogs();
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {device}, gateway}});
    EXPECT_EQ(net::details::open_programming_dialogs(), dialogs_before + 1) << "the trace knows of the run";
    std::wstring status;
    const int result = run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.device_results().size() == 1; }));
        EXPECT_NE(w.label_at(0).text(), L"");
        tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.is_ended(); }));
        status = w.label_at(0).text();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(status, L"Programming done successfully.");
    EXPECT_FALSE(poster->edited_);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(edited_when_action_ran) << "the action runs after the edited flags are set";
    EXPECT_FALSE(committed_before_action) << "and before the transaction is committed";
    EXPECT_EQ(fx.document.get_open_transaction(), nullptr);
}

TEST_F(program_dialog, a_failed_run_stays_open_with_ok_and_save_details_and_flags_the_failed_device) {
    auto good = fx.add(L"Good", act_e::ok_e);
    auto bad = fx.add(L"Bad", act_e::throw_e, true, 0, L"00B2");
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {good, bad}, gateway}});
    std::wstring status;
    bool save_visible = false;
    const int result = run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.device_results().size() == 2; }));
        tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        save_visible = w.button(L"Save details").visible();
        EXPECT_FALSE(w.is_ended());
        EXPECT_FALSE(w.nth(widget_kind_e::progress_e, 0).visible());
        w.button(L"OK").click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(status, L"Programming failed on:\n  Bad 00B2 - Value mismatch");
    EXPECT_TRUE(save_visible);
    EXPECT_FALSE(fx.edited(good));
    EXPECT_TRUE(fx.edited(bad));
    EXPECT_EQ(dialog.failed_devices(), std::vector<plant::vertex_handle_t>{bad});
}

// A device that ended with a warning counts as programmed and is skipped by the next run: its
// warning is shown after the failures of the others, not hidden by them.
TEST_F(program_dialog, a_failed_run_shows_the_warnings_of_the_other_devices_after_its_failures)
{
    auto warned = fx.add(L"Keypad", act_e::warn_e);
    auto bad = fx.add(L"Bad", act_e::throw_e, true, 0, L"00B2");
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {warned, bad}, gateway}});
    std::wstring status;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.device_results().size() == 2; }));
        tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        w.button(L"OK").click();
    });
    EXPECT_EQ(status, L"Programming failed on:\n  Bad 00B2 - Value mismatch\nWarning:\n  Keypad - check the keypad");
    EXPECT_FALSE(fx.edited(warned));
    EXPECT_TRUE(fx.edited(bad));
}

TEST_F(program_dialog, warnings_alone_are_the_result_without_save_details) {
    auto device = fx.add(L"Keypad", act_e::warn_e);
    auto other = fx.add(L"Other", act_e::ok_e);
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {}, device}});
    std::wstring status;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.device_results().size() == 1; }));
        tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        EXPECT_FALSE(w.button(L"Save details").visible());
        w.button(L"OK").click();
    });
    EXPECT_EQ(status, L"Warning:\n  Keypad - check the keypad");
    EXPECT_FALSE(fx.edited(device));
    EXPECT_TRUE(fx.edited(other)) << "not below the start node";
}

// Once every gateway has welcomed and ended, the welcome time-out has nothing left to wait for:
// the run ends without its timer firing.
TEST_F(program_dialog, a_run_whose_gateways_have_all_welcomed_ends_without_the_welcome_time_out) {
    auto first = fx.add(L"First", act_e::ok_e);
    auto second = fx.add(L"Second", act_e::throw_e, true, 0, L"00B2");
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {first, second}, gateway}});
    std::wstring status;
    run(dialog, [&](window_t& w) {
        // No tick: a run that waited for the timer would never end here.
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; })) << "the run ended by itself";
        EXPECT_EQ(dialog.session_count(), 0u) << "the time-out's stand-in is gone";
        EXPECT_EQ(dialog.device_results().size(), 2u);
        status = w.label_at(0).text();
        w.button(L"OK").click();
    });
    EXPECT_EQ(status, L"Programming failed on:\n  Second 00B2 - Value mismatch");
    EXPECT_FALSE(fx.edited(first));
    EXPECT_TRUE(fx.edited(second));
}

// A run never says success for what it did not send: the devices no gateway reaches are
// failures with why, and a run that reached nothing at all fails (or, when every device is
// up to date, says so as a warning).
struct unreached_case_t {
    const char* name;
    bool jobs_name_the_block; // else one job without gateway or device
    bool skip_clean_gateway;   // plus a gateway whose only device is up to date, skipped
    const wchar_t* status;
};

class unreached_run : public program_dialog, public ::testing::WithParamInterface<unreached_case_t> {};

TEST_P(unreached_run, ends_without_success) {
    const auto& c = GetParam();
    programming_options_t options;
    options.skip_programmed_ = 1;
    programming_default_t skip_mode(options);
    auto block = fx.add(L"Block Tarn", act_e::ok_e, true, 0, L"");
    std::vector<gateway_job_t> jobs;
    if (c.skip_clean_gateway) {
        dynamic_cast<plant::node_physical_t&>(fx.document.plant_.data(gateway)).edited_ = false;
        jobs.push_back(gateway_job_t{gateway, {gateway}, gateway});
    }
    if (c.jobs_name_the_block)
        jobs.push_back(gateway_job_t{nullptr, {block}, block});
    else if (!c.skip_clean_gateway)
        jobs.push_back(gateway_job_t{nullptr, {}, nullptr});
    net::program_dialog_t dialog(fx.document, nullptr, &skip_mode, jobs);
    std::wstring status;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        w.button(L"OK").click();
    });
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(fx.journal.copy().empty()) << "nothing programmed";
    EXPECT_TRUE(fx.edited(block)) << "still to be programmed";
}

INSTANTIATE_TEST_SUITE_P(
    table, unreached_run,
    ::testing::Values(
        unreached_case_t{"a_device_without_identifier", true, false,
                         L"Programming failed on:\n  Block Tarn: no identifier - collect it or type it on its page"},
        unreached_case_t{"beside_an_up_to_date_gateway", true, true,
                         L"Programming failed on:\n  Block Tarn: no identifier - collect it or type it on its page"},
        unreached_case_t{"no_device_at_all", false, false,
                         L"Programming failed on:\n  No gateway to plant! Nothing was programmed: the plant has no "
                         L"device with an identifier"},
        unreached_case_t{"every_device_up_to_date", false, true,
                         L"Warning:\n  Nothing to program: no device is flagged for programming"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(program_dialog, a_cancel_while_the_session_connects_reaches_that_session) {
    fx.add(L"A", act_e::ok_e);
    std::atomic<bool> connecting{false};
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    fx.document.before_connect = [&connecting, released] {
        connecting = true;
        released.wait();
    };
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {}, gateway}});
    std::wstring status;
    bool welcome_asked = false;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return connecting.load(); }));
        w.button(L"Cancel").click();
        go.set_value();
        // The link comes up after the cancel: the session asks for the welcome, which answers
        // at once; nothing may be programmed from it.
        welcome_asked = wait([&] { return !fx.document.gateway->sent_copy().empty(); });
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        EXPECT_FALSE(fx.journal.wait_programmed(1, std::chrono::milliseconds(500)));
        w.button(L"OK").click();
    });
    EXPECT_TRUE(welcome_asked);
    EXPECT_EQ(status, L"Operation canceled");
    EXPECT_TRUE(fx.journal.copy().empty()) << "a cancelled run programs nothing";
}

struct cancel_case_t {
    const char* name;
    bool failure_first;
    const wchar_t* status;
};

class cancel_run : public program_dialog, public ::testing::WithParamInterface<cancel_case_t> {};

TEST_P(cancel_run, ends_once_the_sessions_have_ended_and_keeps_an_earlier_failure)
{
    const auto& c = GetParam();
    std::vector<plant::vertex_handle_t> devices;
    if (c.failure_first)
        devices.push_back(fx.add(L"X", act_e::throw_e));
    auto blocked = fx.add(L"A", act_e::block_e);
    auto queued = fx.add(L"B", act_e::ok_e);
    devices.push_back(blocked);
    devices.push_back(queued);
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, devices, gateway}});
    std::wstring closing, status;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(fx.journal.wait_programmed(devices.size() - 1));
        if (c.failure_first) {
            ASSERT_TRUE(wait([&] { return !dialog.failure_text().empty(); }));
        }
        w.button(L"Cancel").click();
        closing = w.button_at(0).text();
        w.button_at(0).click(); // a second press does nothing
        fx.journal.release();
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        w.button(L"OK").click();
    });
    EXPECT_EQ(closing, L"Closing");
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(fx.journal.copy().back(), L"A") << "the queued device is not programmed";
    EXPECT_TRUE(fx.edited(queued));
}

INSTANTIATE_TEST_SUITE_P(table, cancel_run,
                         ::testing::Values(cancel_case_t{"before_any_failure", false, L"Operation canceled"},
                                           cancel_case_t{"after_a_failure", true,
                                                         L"Programming failed on:\n  X - Value mismatch"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(program_dialog, no_welcome_ends_the_run_with_cannot_establish_a_connection) {
    fx.document.gateway->welcome.reset();
    auto device = fx.add(L"A", act_e::ok_e);
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{gateway, {device}, gateway}});
    std::wstring status;
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.session_count() == 2; }))
            << "the session and the time-out's stand-in";
        // With a password prompt open the time-out is skipped.
        dialog.password_prompts() = 1;
        tick_welcome_timer(w);
        env.pump();
        EXPECT_EQ(dialog.session_count(), 2u);
        dialog.password_prompts() = 0;
        tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        status = w.label_at(0).text();
        w.button(L"OK").click();
    });
    EXPECT_EQ(status, L"Programming failed on:\n  Gateway - Cannot establish a connection. (time-out waiting for the "
                      L"welcome of Gateway)");
    EXPECT_TRUE(fx.journal.copy().empty());
    EXPECT_TRUE(fx.edited(device));
}

// "Skip already programmed objects" waits for the background checks and programs only the
// flagged devices; without it the pending checks are dropped and every device is programmed.
class recording_handler_t : public doc::update_handler_t {
public:
    void cancel() override { ++dropped; }
    void wait_idle() override { ++waited; }
    int dropped = 0;
    int waited = 0;
};

struct skip_case_t {
    const char* name;
    bool skip;
    std::vector<std::wstring> programmed;
};

class skip_programmed : public program_dialog, public ::testing::WithParamInterface<skip_case_t> {};

TEST_P(skip_programmed, programs_only_flagged_devices_when_set) {
    const auto& c = GetParam();
    auto handler = std::make_shared<recording_handler_t>();
    fx.document.set_update_handler(handler);
    programming_options_t options;
    options.skip_programmed_ = c.skip ? 1 : 0;
    programming_default_t skip_mode(options);
    auto flagged = fx.add(L"Flagged", act_e::ok_e);
    auto clean = fx.add(L"Clean", act_e::ok_e);
    dynamic_cast<plant::node_physical_t&>(fx.document.plant_.data(clean)).edited_ = false;
    net::program_dialog_t dialog(fx.document, nullptr, &skip_mode,
                                 {gateway_job_t{gateway, {flagged, clean}, gateway}});
    run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.device_results().size() == c.programmed.size(); }));
        tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.button_at(0).text() == L"OK"; }));
        w.button(L"OK").click();
    });
    EXPECT_EQ(fx.journal.copy(), c.programmed);
    EXPECT_EQ(handler->waited, c.skip ? 1 : 0);
    EXPECT_EQ(handler->dropped, c.skip ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(table, skip_programmed,
                         ::testing::Values(skip_case_t{"set", true, {L"Flagged"}},
                                           skip_case_t{"clear", false, {L"Flagged", L"Clean"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The unattended run: the trace of the named device goes to "diagnostic.txt" in the current
// folder and the program ends with the run's result.
struct test_prog_case_t {
    const char* name;
    act_e act;
    int exit_code;
    bool reached = true; // else the device has no identifier and its job no gateway
    bool warned = false; // a second device, "Keypad", ends with a warning
    const char* reported = ""; // a line the error output holds
};

class test_prog_run : public program_dialog, public ::testing::WithParamInterface<test_prog_case_t> {};

TEST_P(test_prog_run, ends_the_program_with_the_result_and_saves_the_trace) {
    const auto& c = GetParam();
    const auto folder =
        std::filesystem::temp_directory_path() / ("lz_test_prog_" + std::to_string(::getpid()) + c.name);
    std::filesystem::create_directories(folder);
    const auto previous_folder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    struct back_t {
        std::filesystem::path folder, previous;
        ~back_t() {
            std::filesystem::current_path(previous);
            std::filesystem::remove_all(folder);
        }
    } back{folder, previous_folder};
    test::restore_t name(opt::test_prog.value, std::wstring(L"Panel"));
    const int previous_code = gui::get_exit_code();
    struct code_back_t {
        int code;
        ~code_back_t() { gui::set_exit_code(code); }
    } code_back{previous_code};
    gui::set_exit_code(7);
    test::installed_t no_wait(net::details::set_trace_wait, net::details::trace_wait_t([](std::chrono::milliseconds) {}));

    auto device = fx.add(L"Panel", c.act, true, 0, c.reached ? L"00A1" : L"");
    std::vector<plant::vertex_handle_t> devices{device};
    if (c.warned)
        devices.push_back(fx.add(L"Keypad", act_e::warn_e));
    const plant::vertex_handle_t through = c.reached ? gateway : nullptr;
    net::program_dialog_t dialog(fx.document, nullptr, &mode, {gateway_job_t{through, devices, through ? through : device}});
    ::testing::internal::CaptureStderr();
    const int result = run(dialog, [&](window_t& w) {
        ASSERT_TRUE(wait([&] { return dialog.device_results().size() == devices.size(); }));
        if (c.reached)
            tick_welcome_timer(w);
        ASSERT_TRUE(wait([&] { return w.is_ended(); }));
    });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(c.reported), std::string::npos) << errors;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gui::get_exit_code(), c.exit_code);
    EXPECT_TRUE(std::filesystem::exists(folder / "diagnostic.txt"));
}

INSTANTIATE_TEST_SUITE_P(table, test_prog_run,
                         ::testing::Values(test_prog_case_t{"success", act_e::ok_e, 0},
                                           test_prog_case_t{"failure", act_e::throw_e, 1},
                                           test_prog_case_t{"failure_and_warning", act_e::throw_e, 1, true, true,
                                                            "test-prog: Warning:\ntest-prog: Keypad - check the keypad"},
                                           test_prog_case_t{"not_reached", act_e::ok_e, 1, false},
                                           // Data the program cannot write yet: no success.
                                           test_prog_case_t{"a_part_left_out", act_e::left_out_e, 1, true, false,
                                                            "The keypad"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
