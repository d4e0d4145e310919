// The resource scripts' sandbox: what a script cannot reach, the allocation limit and the
// evaluation budget, and errors crossing between the commands and the interpreter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <time.h>

#include "core/commands.hpp"
#include "firmware/glyph_font.hpp"
#include "firmware/scheme_machine.hpp"
#include "gui/headless_factory.hpp"
#include "resource_script_support.hpp"

namespace {

using namespace firmware_test;
using namespace std::chrono_literals;

// How a run that loops ends: by the budget, or by the allocation limit first (the interpreter
// allocates as it loops) with the line report.
::testing::AssertionResult ended_by_a_limit(const std::string& result, const std::string& before, int line,
                                            const std::string& file, int budget_s)
{
    const std::string budget = before + " | The script used up its time budget of " + std::to_string(budget_s) +
                               " s in file " + file;
    const std::string allocation =
        before + " | Scheme error at line " + std::to_string(line) + " in file " + file;
    if (result == budget || result == allocation)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result << "\n  is neither " << budget << "\n  nor " << allocation;
}

struct refused_t {
    const char* name;
    const char* form;
};

class scheme_sandbox_refuses : public ::testing::TestWithParam<refused_t> {};

// Each form sits on line 2 between two commands: the run ends there with the line report and
// the form has no effect. The script's module refuses it on its own, with the host's system-call
// filter off as well.
TEST_P(scheme_sandbox_refuses, the_form_ends_the_run_at_its_line) {
    const std::filesystem::path marker = "/tmp/lz_sandbox_marker";
    for (const bool filter : {true, false}) {
        SCOPED_TRACE(filter ? "with the filter" : "without the filter");
        std::optional<host_stand_in_t> unfiltered;
        if (!filter)
            unfiltered.emplace(real_host_with("--test-without-filter"));
        std::filesystem::remove(marker);
        recording_parser_t parser({{L"script.txt", std::string("(text 0 \"before\")\n") + GetParam().form +
                                                       "\n(text 0 \"after\")"}});
        EXPECT_EQ(run_script(parser), "text before 0 @0 | Scheme error at line 2 in file script.txt");
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the form ran";
    }
}

const refused_t refused_forms[] = {
    {"system", "(system \"touch /tmp/lz_sandbox_marker\")"},
    {"open_input_file", "(open-input-file \"/etc/passwd\")"},
    {"open_output_file", "(open-output-file \"/tmp/lz_sandbox_marker\")"},
    {"load", "(load \"x\")"},
    {"eval", "(eval 1 (interaction-environment))"},
    {"private_module_access", "((@@ (guile) system) \"touch /tmp/lz_sandbox_marker\")"},
    {"public_module_access", "((@ (guile) system) \"touch /tmp/lz_sandbox_marker\")"},
    {"resolve_module", "(resolve-module '(guile))"},
    {"set_of_a_shared_procedure", "(set! car 1)"},
    {"read_evaluation", "#.(+ 1 2)"},
    // No mutation of data at all: shared objects (fluids, constants) stay as the program has them.
    {"pair_mutation", "(set-car! (list 1) 2)"},
    {"fluid_mutation", "(fluid-set! (make-fluid) 1)"},
    {"primitive_load", "(primitive-load \"/etc/passwd\")"},
    {"environment", "(getenv \"HOME\")"},
    // What a macro could reach: a transformer that names a binding in the lexical context of an
    // identifier another macro (cond's "=>") introduced from the interpreter's own module.
    {"macro_capture", "(define-syntax grab (lambda (x) (syntax-case x () ((_ t) (datum->syntax #'t 'system)))))"
                      "((cond (1 => grab)) \"touch /tmp/lz_sandbox_marker\")"},
    {"syntax_rules", "(define-syntax-rule (m) (system \"touch /tmp/lz_sandbox_marker\"))(m)"},
    {"datum_to_syntax", "(datum->syntax #f 'system)"},
    {"let_syntax", "(let-syntax ((m (syntax-rules () ((_) 1)))) (m))"},
    {"define_macro", "(define-macro (m) '(system \"touch /tmp/lz_sandbox_marker\"))(m)"},
    {"current_module", "(module-ref (current-module) 'system)"},
    {"the_environment", "(the-environment)"},
    {"symbol_and_eval", "((eval (string->symbol \"system\") (current-module)) \"touch /tmp/lz_sandbox_marker\")"},
    {"primitive_eval", "(primitive-eval '(system \"touch /tmp/lz_sandbox_marker\"))"},
    {"continuation", "(call-with-current-continuation (lambda (k) k))"},
    {"escape_continuation", "(call/ec (lambda (k) k))"},
    {"dynamic_wind", "(dynamic-wind (lambda () #t) (lambda () #t) (lambda () #t))"},
    {"exception_handler", "(with-exception-handler (lambda (e) 1) (lambda () (car 1)))"},
    {"prompt", "(call-with-prompt (make-prompt-tag) (lambda () 1) (lambda (k) k))"},
    {"regexp", "(make-regexp \"a{1000}{1000}{1000}\")"},
};

INSTANTIATE_TEST_SUITE_P(forms, scheme_sandbox_refuses, ::testing::ValuesIn(refused_forms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(scheme_sandbox, shared_procedures_stay_intact_after_a_script_redefines_them) {
    recording_parser_t first({{L"script.txt", "(define (car x) 99)(text (car '(5)) \"own\")"}});
    EXPECT_EQ(run_script(first), "text own 99 @0");
    recording_parser_t second({{L"script.txt", "(text (car '(5)) \"shared\")"}});
    EXPECT_EQ(run_script(second), "text shared 5 @0");
}

TEST(scheme_sandbox, an_endless_loop_ends_through_the_budget) {
    limits_guard_t guard(300ms);
    recording_parser_t parser({{L"script.txt", "(text 0 \"a\")\n(let loop () (loop))\n(text 0 \"b\")"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ended_by_a_limit(run_script(parser), "text a 0 @0", 2, "script.txt", 1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

    // Catching everything does not keep it going.
    recording_parser_t catching({{L"script.txt", "(let again () (catch #t (lambda () (let loop () (loop))) "
                                                 "(lambda args (again))))"}});
    EXPECT_TRUE(ended_by_a_limit(run_script(catching), "", 1, "script.txt", 1));

    // Sleeping is interpretation time too.
    recording_parser_t sleeping({{L"script.txt", "(text 0 \"a\")\n(sleep 100)"}});
    EXPECT_EQ(run_script(sleeping), "text a 0 @0 | Scheme error at line 2 in file script.txt");

    // Nor does an included file: the budget is the whole run's, and the innermost file reports.
    recording_parser_t nested({{L"script.txt", "(file 0 \"inner.txt\")"}, {L"inner.txt", "\n(let loop () (loop))"}});
    EXPECT_TRUE(ended_by_a_limit(run_script(nested), "file inner.txt 0 @0", 2, "inner.txt", 1));
}

TEST(scheme_sandbox, allocation_ends_through_the_limit) {
    recording_parser_t growing({{L"script.txt", "(text 0 \"a\")\n"
                                                "(let loop ((kept '())) (loop (cons (make-vector 10000 0) kept)))"}});
    EXPECT_EQ(run_script(growing), "text a 0 @0 | Scheme error at line 2 in file script.txt");
    // One allocation far above the limit (1.6 GB) fails at once.
    recording_parser_t huge({{L"script.txt", "(text 0 \"a\")\n(make-vector 200000000 0)"}});
    EXPECT_EQ(run_script(huge), "text a 0 @0 | Scheme error at line 2 in file script.txt");
    recording_parser_t after({{L"script.txt", "(text (vector-length (make-vector 1000 0)) \"after\")"}});
    EXPECT_EQ(run_script(after), "text after 1000 @0") << "the interpreter works on";
    recording_parser_t deep({{L"script.txt", "(define (f n) (+ 1 (f n)))\n(f 1)"}});
    EXPECT_EQ(run_script(deep), " | Scheme error at line 2 in file script.txt");
}

// A command's waits do not count: a command that waits longer than the whole budget leaves
// the script running.
TEST(scheme_sandbox, waits_inside_commands_do_not_count)
{
    limits_guard_t guard(1000ms);
    class slow_t : public recording_parser_t {
    public:
        using recording_parser_t::recording_parser_t;
        void cmd_erase(int start, int end) override {
            std::this_thread::sleep_for(700ms);
            recording_parser_t::cmd_erase(start, end);
        }
    };
    slow_t parser({{L"script.txt", "(erase 1 2)(erase 3 4)(text 0 \"done\")"}});
    EXPECT_EQ(run_script(parser), "erase 1 2 @0; erase 3 4 @0; text done 0 @0");
}

// The program's work for a script counts: the CPU time of a command, also while it runs (a
// command that checks the budget in its loop ends in it), and each dialog its floor.
TEST(scheme_sandbox, the_programs_work_in_commands_counts)
{
    limits_guard_t guard(1000ms);
    class busy_t : public recording_parser_t {
    public:
        using recording_parser_t::recording_parser_t;
        void cmd_erase(int start, int end) override
        {
            recording_parser_t::cmd_erase(start, end);
            // 300 ms of this thread's CPU time.
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            const auto until = std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec) + 300ms;
            do
                ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            while (std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec) < until);
        }
        void cmd_flash(const std::wstring& file, int address, int block) override
        {
            recording_parser_t::cmd_flash(file, address, block);
            for (;;)
                resources::check_script_budget();
        }
    };
    const std::string spent = " | The script used up its time budget of 1 s in file script.txt";
    // How often `call` ran before the run ended with the budget.
    const auto calls_before_spent = [&](const std::string& script, const std::string& call) {
        busy_t parser({{L"script.txt", script}});
        const std::string result = run_script(parser);
        EXPECT_GE(result.size(), spent.size());
        EXPECT_EQ(result.substr(result.size() - std::min(result.size(), spent.size())), spent) << result;
        std::size_t count = 0;
        for (auto at = result.find(call); at != std::string::npos; at = result.find(call, at + 1))
            ++count;
        return count;
    };
    // 300 ms each, the interpreter's start and its own time besides.
    const std::size_t erases = calls_before_spent("(let loop () (erase 1 2) (loop))", "erase 1 2");
    EXPECT_GE(erases, 1u);
    EXPECT_LE(erases, 4u);
    EXPECT_EQ(calls_before_spent("(flash 0 \"f\")\n(text 0 \"after\")", "flash"), 1u);
    // 250 ms a dialog.
    const std::size_t messages = calls_before_spent("(let loop () (message \"m\" 1) (loop))", "message");
    EXPECT_GE(messages, 1u);
    EXPECT_LE(messages, 4u);
}

// A font whose coverage is taken as the whole request renders every code of a huge range in one
// command: the budget ends it while it renders.
TEST(scheme_sandbox, one_long_font_command_ends_by_the_budget)
{
    limits_guard_t guard(1000ms);
    class scattered_t : public resources::glyph_source_t {
    public:
        std::vector<std::pair<std::uint32_t, std::uint32_t>> coverage() override
        {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
            for (std::uint32_t i = 0; i < 1020; ++i)
                runs.emplace_back(2 * i, 1);
            return runs;
        }
        resources::glyph_image_t glyph(char32_t, int) override { return resources::glyph_image_t(); }
    } source;
    long long glyphs = 0;
    resources::scheme_machine_t machine;
    machine.bind("font", [&](const resources::scheme_args_t&) -> std::optional<std::int32_t> {
        resources::render_font_range([&](std::uint32_t, const std::uint8_t*, std::size_t) { ++glyphs; }, source, 0,
                                     0x7FFFFFFF, 1, 16);
        return std::nullopt;
    });
    try {
        machine.run("(font)");
        ADD_FAILURE() << "the range was rendered whole";
    } catch (const resources::script_limit_error_t& e) {
        EXPECT_EQ(std::string(e.what()), "The script used up its time budget of 1 s");
    }
    EXPECT_GT(glyphs, 0);
}

// Every interpreter a run starts counts: its start-up against the budget, and its start
// against the most starts of a run.
TEST(scheme_sandbox, each_started_file_counts)
{
    std::string includes;
    for (int i = 0; i < 60; ++i)
        includes += "(file 0 \"empty.txt\")";
    {
        // 60 start-ups take more than a second of CPU time, whatever the machine.
        limits_guard_t guard(1000ms);
        recording_parser_t parser({{L"script.txt", includes + "(text 0 \"done\")"}, {L"empty.txt", ""}});
        const std::string result = run_script(parser);
        EXPECT_NE(result.find(" | The script used up its time budget of 1 s in file "), std::string::npos) << result;
    }
    auto limits = resources::get_scheme_limits();
    limits.max_host_starts = 5;
    const auto saved = resources::set_scheme_limits(limits);
    recording_parser_t parser({{L"script.txt", includes}, {L"empty.txt", ""}});
    const std::string result = run_script(parser);
    resources::set_scheme_limits(saved);
    EXPECT_EQ(result, "file empty.txt 0 @0; file empty.txt 0 @0; file empty.txt 0 @0; file empty.txt 0 @0; "
                      "file empty.txt 0 @0 | The script runs more than 5 script files in file empty.txt");
}

// "wait" shows its message as written in a dialog with a close box, for the seconds asked; its
// time does not count against the budget, only the dialog's floor.
TEST(scheme_sandbox, wait_runs_a_progress_dialog_outside_the_budget) {
    limits_guard_t guard(1000ms);
    guard.set_dialog_cost(50ms);
    gui::headless::environment_t env;
    env.set_modal_timeout(5000ms);
    const std::vector<std::wstring> expected{L"Flashing...", L"Please wait...", L"Please wait..."};
    std::vector<std::wstring> titles;
    std::vector<int> kinds;
    env.on_every_modal([&](gui::headless::window_t& w) {
        const std::wstring& title = expected.at(titles.size());
        EXPECT_NO_THROW(w.label(title));
        titles.push_back(title);
        kinds.push_back(w.dialog_kind());
        EXPECT_TRUE(env.pump_until([&] { return w.is_ended(); }, 5000ms));
    });
    recording_parser_t parser({{L"script.txt", "(wait \"Flashing...\" 1)(wait)(wait 3)(text 0 \"done\")"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_script(parser), "text done 0 @0");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s) << "three waits of one second";
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 1}));
}

// Closing a wait's dialog ends the run, however long the script asked to wait; one wait and
// all waits of a run are bounded.
TEST(scheme_sandbox, a_wait_is_bounded_and_its_dialog_cancels_the_run) {
    gui::headless::environment_t env;
    env.set_modal_timeout(5000ms);
    int shown = 0;
    env.on_every_modal([&](gui::headless::window_t& w) {
        ++shown;
        EXPECT_NO_THROW(w.label(L"locked"));
        EXPECT_TRUE(w.request_close());
        EXPECT_TRUE(env.pump_until([&] { return w.is_ended(); }, 5000ms));
    });
    recording_parser_t parser({{L"script.txt", "(wait \"locked\" 2147483647)\n(text 0 \"after\")"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_script(parser), " | Operation canceled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(shown, 1);

    recording_parser_t counting({{L"script.txt", ""}});
    EXPECT_TRUE(counting.take_wait_seconds(resources::max_run_wait_seconds - 1));
    EXPECT_TRUE(counting.take_wait_seconds(1));
    EXPECT_FALSE(counting.take_wait_seconds(1)) << "past the run's allowance";
    EXPECT_FALSE(counting.take_wait_seconds(-5));
}

struct hostile_t {
    const char* name;
    std::string script;
    int line;
    // A slow climb to the allocation limit may meet the budget first.
    bool may_spend_the_budget = false;
};

class scheme_sandbox_hostile : public ::testing::TestWithParam<hostile_t> {};

// Scripts that crash, exhaust or hang an interpreter end their own run with the line report;
// the program (this test) goes on, and the next run works.
TEST_P(scheme_sandbox_hostile, ends_only_its_own_run) {
    limits_guard_t guard(2000ms);
    recording_parser_t parser({{L"script.txt", "(text 0 \"a\")\n" + GetParam().script}});
    const auto start = std::chrono::steady_clock::now();
    const std::string result = run_script(parser);
    if (GetParam().may_spend_the_budget)
        EXPECT_TRUE(ended_by_a_limit(result, "text a 0 @0", GetParam().line, "script.txt", 2));
    else
        EXPECT_EQ(result, "text a 0 @0 | Scheme error at line " + std::to_string(GetParam().line) + " in file script.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    recording_parser_t after({{L"script.txt", "(text (+ 1 2) \"after\")"}});
    EXPECT_EQ(run_script(after), "text after 3 @0");
}

const hostile_t hostile_scripts[] = {
    {"huge_power", "(text (expt 3 (expt 10 12)) \"x\")", 2},
    // Errors further than 4,095 bytes into a file report line -1.
    {"deep_nesting", std::string(50000, '(') + std::string(50000, ')'), -1},
    {"deep_nesting_unclosed", "\n; a comment\n" + std::string(50000, '('), -1},
    {"huge_string", "(string-length (make-string 2000000000 #\\a))", 2},
    {"string_doubling", "(let loop ((s \"ab\")) (loop (string-append s s)))", 2},
    {"deep_list", "(define (f n) (cons n (f (+ n 1))))\n(f 0)", 3, true},
};

INSTANTIATE_TEST_SUITE_P(scripts, scheme_sandbox_hostile, ::testing::ValuesIn(hostile_scripts),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs on several threads at once keep their own budgets and modules. The budget leaves the
// counting run room on a loaded machine; the looping run still ends on its own.
TEST(scheme_sandbox, runs_on_two_threads_stay_apart) {
    limits_guard_t guard(1500ms);
    std::string looping;
    std::string counting;
    std::thread a([&] {
        recording_parser_t parser({{L"script.txt", "(let loop () (loop))"}});
        looping = run_script(parser);
    });
    std::thread b([&] {
        recording_parser_t parser(
            {{L"script.txt", "(define (count n) (if (< n 2000) (begin (text n \"n\") (count (+ n 1)))))(count 0)"}});
        counting = run_script(parser);
    });
    a.join();
    b.join();
    EXPECT_TRUE(ended_by_a_limit(looping, "", 1, "script.txt", 2));
    EXPECT_NE(counting.find("text n 1999 @0"), std::string::npos);
    EXPECT_EQ(counting.find("|"), std::string::npos) << counting.substr(counting.size() - 80);
}

} // namespace
