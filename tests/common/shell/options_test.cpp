// Command-line options: the registered table, defaults, typed parsing and refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/assert.hpp"
#include "base/text.hpp"
#include "shell/options.hpp"
#include "user_folders_fixture.hpp"

namespace {

// The options in registration order.
const char* const registered[] = {
    "save-glyphs", "debug-file",   "serdata",   "com-strict",    "pi-bug-fix",   "delay",
    "dnl-test",    "device-type",  "device-file", "device-id",   "text-docs",    "sftp-send",
    "std-prog",    "ac-merge",     "fast-prog", "tolerant",      "collect-logs", "device-plant",
    "log-level",   "test-prog",    "no-limit-conv", "enable-panelsmith", "wait-after-ms", "debug-tarn",
    "send-delay",  "reply-timeout", "emulate",  "tarn-delay",    "test-dev",     "fw-delay",
    "fw-block-size", "make-capsa", "debug-level", "gresk3-delay"};
constexpr std::size_t registered_count = sizeof(registered) / sizeof(registered[0]);

// Puts every option back to the value it had, so tests do not see each other's parses.
class options_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (details::cmd_line_text_t* o = details::cmd_line_text_t::head(); o; o = o->next()) {
            if (auto* p = dynamic_cast<cmd_line_param_t<int>*>(o))
                keep(*p);
            else if (auto* p = dynamic_cast<cmd_line_param_t<unsigned int>*>(o))
                keep(*p);
            else if (auto* p = dynamic_cast<cmd_line_param_t<bool>*>(o))
                keep(*p);
            else if (auto* p = dynamic_cast<cmd_line_param_t<std::wstring>*>(o))
                keep(*p);
        }
    }
    void TearDown() override
    {
        for (auto& restore : restore_)
            restore();
        set_trace_enabled(false);
        set_debug_file("");
    }
    template <class T>
    void keep(cmd_line_param_t<T>& option)
    {
        restore_.push_back([&option, value = option.value] { option.value = value; });
    }

    static cmd_line_result_t parse(std::vector<std::wstring> arguments) { return parse_command_line(arguments); }

    std::vector<std::function<void()>> restore_;
};

TEST_F(options_test, table_lists_input_file_trace_and_34_options_newest_first)
{
    const cmd_line_table_t table = build_cmd_line_table();
    ASSERT_EQ(table.size(), 40u);
    EXPECT_EQ(table[0].kind, cmd_line_parameter_e);
    EXPECT_EQ(table[0].description, "input file");
    EXPECT_EQ(table[0].flags, cmd_line_flag_optional_e);
    EXPECT_EQ(table[1].kind, cmd_line_switch_e);
    EXPECT_EQ(table[1].short_name, "t");
    EXPECT_EQ(table[1].long_name, "trace");
    EXPECT_EQ(table[1].description, "trace mode");
    for (std::size_t i = 0; i < registered_count; ++i) {
        const cmd_line_entry_t& entry = table[2 + i];
        EXPECT_EQ(entry.kind, cmd_line_option_e);
        EXPECT_EQ(entry.long_name, registered[registered_count - 1 - i]);
        EXPECT_EQ(entry.value_type, cmd_line_val_text_e);
        EXPECT_TRUE(entry.short_name.empty());
        // One line that says what the option does.
        EXPECT_FALSE(entry.description.empty()) << entry.long_name;
        EXPECT_EQ(entry.description.find('\n'), std::string::npos) << entry.long_name;
    }
    for (std::size_t i = 2 + registered_count; i < table.size(); ++i)
        EXPECT_EQ(table[i].kind, cmd_line_end_e) << i;
    EXPECT_EQ(table[2 + registered_count - 1 - 3].description, "Follow strictly the config and ignore Quor COMs");
}

TEST_F(options_test, defaults_of_every_option)
{
    EXPECT_EQ(opt::save_glyphs.value, 65536);
    EXPECT_EQ(opt::delay.value, 3000);
    EXPECT_EQ(opt::wait_after_ms.value, 10);
    EXPECT_EQ(opt::send_delay.value, 50);
    EXPECT_EQ(opt::reply_timeout.value, 120);
    EXPECT_EQ(opt::tarn_delay.value, 5u);
    EXPECT_EQ(opt::fw_block_size.value, 64);
    EXPECT_EQ(opt::gresk3_delay.value, 2500);
    for (cmd_line_param_t<int>* o : {&opt::dnl_test, &opt::collect_logs, &opt::log_level, &opt::fw_delay, &opt::debug_level})
        EXPECT_EQ(o->value, 0) << o->name();
    for (cmd_line_param_t<bool>* o : {&opt::com_strict, &opt::pi_bug_fix, &opt::text_docs, &opt::sftp_send, &opt::std_prog,
                                      &opt::ac_merge, &opt::fast_prog, &opt::tolerant, &opt::no_limit_conv,
                                      &opt::enable_panelsmith, &opt::debug_tarn, &opt::make_capsa}) {
        EXPECT_FALSE(o->value) << o->name();
        EXPECT_TRUE(o->takes_no_value()) << o->name();
    }
    for (cmd_line_param_t<std::wstring>* o : {&opt::debug_file, &opt::serdata, &opt::device_type, &opt::device_file,
                                              &opt::device_id, &opt::device_plant, &opt::test_prog, &opt::emulate,
                                              &opt::test_dev}) {
        EXPECT_TRUE(o->get().empty()) << o->name();
        EXPECT_FALSE(o->takes_no_value()) << o->name();
    }
    EXPECT_EQ(get_log_level(), 0);

    const cmd_line_result_t result = parse({});
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.input_file.empty());
    EXPECT_FALSE(result.trace);
    EXPECT_EQ(opt::delay.value, 3000);
}

TEST_F(options_test, values_are_parsed_by_type)
{
    const cmd_line_result_t result =
        parse({L"--delay", L"-5", L"--tarn-delay=4294967295", L"--com-strict", L"0", L"--emulate=/tmp/a b.txt",
               L"--log-level", L"+3", L"/plants/my plant.quor-zefra", L"--device-id", L"\u00e8\U0001F600"});
    ASSERT_TRUE(result.ok) << to_utf8(result.error);
    EXPECT_EQ(opt::delay.value, -5);
    EXPECT_EQ(opt::tarn_delay.value, 4294967295u);
    EXPECT_TRUE(opt::com_strict.value) << "the value of a bool option is ignored";
    EXPECT_EQ(opt::emulate.get(), L"/tmp/a b.txt");
    EXPECT_EQ(get_log_level(), 3);
    EXPECT_EQ(opt::device_id.get(), L"\u00e8\U0001F600");
    EXPECT_EQ(result.input_file, L"/plants/my plant.quor-zefra");
    EXPECT_FALSE(result.trace);
}

TEST_F(options_test, trace_switch_and_debug_file_feed_the_debug_trace)
{
    namespace fs = std::filesystem;
    const std::string path = (fs::temp_directory_path() / ("lz-trace-" + std::to_string(::getpid()) + ".txt")).string();
    fs::remove(path);
    const cmd_line_result_t result = parse({L"-t", L"--debug-file", from_utf8(path)});
    ASSERT_TRUE(result.ok) << to_utf8(result.error);
    EXPECT_TRUE(result.trace);
    EXPECT_TRUE(is_trace_enabled());
    debug_trace(L"line \u00e8\n");
    EXPECT_EQ(shell_test::read_bytes(path), "line \xC3\xA8\n");
    fs::remove(path);
}

TEST_F(options_test, refused_command_lines_name_the_fault)
{
    struct case_t {
        std::vector<std::wstring> arguments;
        std::vector<std::wstring> mentions;
    };
    const case_t cases[] = {
        {{L"--bogus", L"1"}, {L"bogus"}},
        {{L"-x"}, {L"-x"}},
        {{L"--com-strict"}, {L"com-strict", L"value"}},
        {{L"a.quor-zefra", L"b.quor-zefra"}, {L"b.quor-zefra"}},
        {{L"--trace=1"}, {L"trace"}},
        {{L"--delay", L"abc"}, {L"--delay", L"abc"}},
        {{L"--delay=12x"}, {L"--delay", L"12x"}},
        {{L"--delay=2147483648"}, {L"--delay", L"2147483647"}},
        {{L"--delay="}, {L"--delay"}},
        {{L"--delay", L" 5"}, {L"--delay"}},
        {{L"--tarn-delay", L"-5"}, {L"--tarn-delay", L"\"-5\"", L"from 0 to 4294967295"}},
        {{L"--tarn-delay=4294967296"}, {L"--tarn-delay"}},
    };
    for (const case_t& c : cases) {
        const cmd_line_result_t result = parse(c.arguments);
        const std::string where = to_utf8(c.arguments.front());
        EXPECT_FALSE(result.ok) << where;
        EXPECT_FALSE(result.help_requested) << where;
        for (const std::wstring& mention : c.mentions)
            EXPECT_NE(result.error.find(mention), std::wstring::npos) << where << ": " << to_utf8(result.error);
        EXPECT_FALSE(result.usage.empty());
    }
    EXPECT_EQ(opt::delay.value, 3000);
    EXPECT_EQ(opt::tarn_delay.value, 5u);
}

TEST_F(options_test, nothing_is_stored_from_a_malformed_line_and_a_bad_value_stops_the_walk)
{
    EXPECT_FALSE(parse({L"--delay", L"7", L"--bogus", L"1"}).ok);
    EXPECT_EQ(opt::delay.value, 3000);

    // The walk goes newest first: "gresk3-delay" is stored before "tarn-delay" refuses its
    // value, "save-glyphs" (older) is never reached.
    const cmd_line_result_t result = parse({L"--save-glyphs", L"5", L"--tarn-delay", L"-5", L"--gresk3-delay", L"9"});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(opt::gresk3_delay.value, 9);
    EXPECT_EQ(opt::tarn_delay.value, 5u);
    EXPECT_EQ(opt::save_glyphs.value, 65536);
}

TEST_F(options_test, help_shows_usage_with_options_newest_first)
{
    const cmd_line_result_t result = parse({L"--delay", L"1", L"-h"});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.help_requested);
    const std::wstring& usage = result.usage;
    const std::size_t gresk = usage.find(L"--gresk3-delay");
    const std::size_t glyphs = usage.find(L"--save-glyphs");
    ASSERT_NE(gresk, std::wstring::npos);
    ASSERT_NE(glyphs, std::wstring::npos);
    EXPECT_LT(usage.find(L"[-t]"), gresk);
    EXPECT_LT(gresk, glyphs);
    EXPECT_LT(glyphs, usage.find(L"[input file]"));
    EXPECT_NE(usage.find(L"Time in seconds the application waits for replies after the first"), std::wstring::npos);
    EXPECT_TRUE(parse({L"--help"}).help_requested);
}

TEST_F(options_test, more_than_37_options_stop_the_table)
{
    {
        cmd_line_param_t<int> a(L"extra-a", 0), b(L"extra-b", 0), c(L"extra-c", 0);
        EXPECT_NO_THROW(build_cmd_line_table()) << "37 options fit";
        cmd_line_param_t<bool> d(L"extra-d", false);
        try {
            build_cmd_line_table();
            ADD_FAILURE() << "38 options must not fit";
        } catch (const stdext::assertion_failure_t& e) {
            EXPECT_STREQ(e.expression(), "cmd_line_index + 1 < cmd_line_table_size");
        }
    }
    // Options gone out of scope leave the list as it was.
    const cmd_line_table_t table = build_cmd_line_table();
    EXPECT_EQ(table[2].long_name, "gresk3-delay");
    EXPECT_EQ(table[2 + registered_count].kind, cmd_line_end_e);
}

} // namespace
