// The program's reading of what the script host sends, field by field at each bound, and the
// whole-message rule: a body that is cut short or carries a byte more is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "firmware/script_channel.hpp"

namespace {

namespace ch = resources::channel;

// The body of a framed message (its length dropped).
std::string body(const std::string& framed)
{
    return framed.substr(4);
}

std::string command_body(std::uint8_t slot, std::size_t arguments, std::uint8_t kind = ch::integer_arg)
{
    ch::command_t command;
    command.slot = slot;
    command.cpu_ms = 7;
    for (std::size_t i = 0; i < arguments; ++i)
        command.arguments.push_back({kind, std::int64_t(i), kind == ch::integer_arg ? "" : "s"});
    return body(ch::encode(command));
}

TEST(script_channel, the_reader_stops_at_the_end_of_the_body)
{
    // Each read alone: a field that needs one byte more than is left fails, and so does every
    // read after it, whatever the message check behind it would say.
    const struct {
        const char* what;
        std::string body;
        int read; // 0 u8, 1 u32, 2 u64, 3 str
        bool ok;
    } rows[] = {
        {"u8 of nothing", "", 0, false},
        {"u32 of 4 bytes", "abcd", 1, true},
        {"u32 of 3 bytes", "abc", 1, false},
        {"u64 of 8 bytes", "abcdefgh", 2, true},
        {"u64 of 7 bytes", "abcdefg", 2, false},
        {"string of its length", std::string("\x02\0\0\0xy", 6), 3, true},
        {"string one byte short", std::string("\x03\0\0\0xy", 6), 3, false},
        {"string of a huge length", std::string("\xFF\xFF\xFF\xFFxy", 6), 3, false},
    };
    for (const auto& row : rows) {
        ch::reader_t r(row.body);
        std::string text;
        switch (row.read) {
        case 0: r.u8(); break;
        case 1: r.u32(); break;
        case 2: r.u64(); break;
        default: text = r.str(); break;
        }
        EXPECT_EQ(r.ok(), row.ok) << row.what;
        EXPECT_EQ(r.done(), row.ok) << row.what;
        if (row.read == 3) {
            EXPECT_EQ(text, row.ok ? "xy" : "") << row.what;
        }
        if (!row.ok) {
            EXPECT_EQ(r.u8(), 0) << row.what;
            EXPECT_FALSE(r.ok()) << row.what;
        }
    }
}

TEST(script_channel, a_command_decodes_as_it_was_sent)
{
    ch::command_t command;
    command.slot = 4;
    command.cpu_ms = 0xA1B2C3D4;
    command.arguments = {
        {ch::integer_arg, std::numeric_limits<std::int64_t>::min(), ""},
        {ch::integer_arg, 4294967296, ""},
        {ch::string_arg, 0, std::string("a\xFF", 2)},
        {ch::other_arg, 0, ""},
        {ch::number_arg, 0, "1.5"},
    };
    const auto message = ch::decode_host_message(body(ch::encode(command)), 5);
    ASSERT_TRUE(message);
    ASSERT_EQ(message->kind, ch::command_e);
    EXPECT_EQ(message->command.slot, 4);
    EXPECT_EQ(message->command.cpu_ms, 0xA1B2C3D4u);
    ASSERT_EQ(message->command.arguments.size(), command.arguments.size());
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        EXPECT_EQ(message->command.arguments[i].kind, command.arguments[i].kind) << i;
        EXPECT_EQ(message->command.arguments[i].integer, command.arguments[i].integer) << i;
        EXPECT_EQ(message->command.arguments[i].bytes, command.arguments[i].bytes) << i;
    }
    // Strings reach the commands up to their first zero byte.
    command.arguments = {{ch::string_arg, 0, std::string("ab\0cd", 5)}};
    EXPECT_EQ(ch::decode_host_message(body(ch::encode(command)), 5)->command.arguments[0].bytes, "ab");
}

TEST(script_channel, every_field_is_taken_up_to_its_bound_and_refused_past_it)
{
    const auto form = [](std::uint8_t reading) {
        std::string b = body(ch::encode_form(false, 9));
        b[1] = char(reading);
        return b;
    };
    const auto end = [](std::uint8_t ending) { return body(ch::encode(ch::end_t{ending, 3, 4})); };
    // A string whose length says one byte more than the body holds.
    std::string long_string = command_body(0, 1, ch::string_arg);
    long_string[long_string.size() - 5] = 2;
    const struct {
        const char* what;
        std::string body;
        std::size_t commands;
        bool accepted;
    } rows[] = {
        {"the last bound slot", command_body(2, 1), 3, true},
        {"a slot past the bound commands", command_body(3, 1), 3, false},
        {"a command when none is bound", command_body(0, 0), 0, false},
        {"the most arguments", command_body(0, ch::max_arguments), 1, true},
        {"one argument more", command_body(0, ch::max_arguments + 1), 1, false},
        {"the last argument kind", command_body(0, 1, ch::number_arg), 1, true},
        {"an unknown argument kind", command_body(0, 1, ch::number_arg + 1), 1, false},
        {"a string longer than the body", long_string, 1, false},
        {"a form before reading", form(1), 0, true},
        {"a form with a reading flag of 2", form(2), 0, false},
        {"the last ending", end(ch::end_limit), 0, true},
        {"an unknown ending", end(ch::end_limit + 1), 0, false},
        {"an unknown message", std::string("S"), 1, false},
        {"an empty body", std::string(), 1, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ch::decode_host_message(row.body, row.commands).has_value(), row.accepted) << row.what;
}

TEST(script_channel, only_whole_messages_decode)
{
    ch::command_t command;
    command.arguments = {{ch::string_arg, 0, "text"}, {ch::integer_arg, -1, ""}};
    const std::string host_messages[] = {body(ch::encode_form(true, 12)), body(ch::encode(command)),
                                         body(ch::encode(ch::end_t{ch::end_ok, 40, 2}))};
    for (const std::string& whole : host_messages) {
        ASSERT_TRUE(ch::decode_host_message(whole, 1)) << whole;
        EXPECT_FALSE(ch::decode_host_message(whole + '\0', 1)) << "a byte more: " << whole;
        for (std::size_t size = 0; size < whole.size(); ++size)
            EXPECT_FALSE(ch::decode_host_message(whole.substr(0, size), 1)) << "cut to " << size << ": " << whole;
    }

    ch::start_t start;
    start.commands.assign(ch::max_commands, "c");
    start.text = "(text 0 \"a\")";
    const std::string start_body = body(ch::encode(start));
    ASSERT_TRUE(ch::decode_start(start_body));
    EXPECT_EQ(ch::decode_start(start_body)->commands.size(), ch::max_commands);
    EXPECT_FALSE(ch::decode_start(start_body + 'x'));
    EXPECT_FALSE(ch::decode_start(start_body.substr(0, start_body.size() - 1)));
    start.commands.push_back("one more");
    EXPECT_FALSE(ch::decode_start(body(ch::encode(start))));

    const std::string reply = body(ch::encode(ch::reply_t{ch::reply_failed, -5, 6}));
    ASSERT_TRUE(ch::decode_reply(reply));
    EXPECT_EQ(ch::decode_reply(reply)->value, -5);
    EXPECT_FALSE(ch::decode_reply(reply + 'x'));
    EXPECT_FALSE(ch::decode_reply(reply.substr(0, reply.size() - 1)));
    std::string unknown_status = reply;
    unknown_status[1] = char(ch::reply_failed + 1);
    EXPECT_FALSE(ch::decode_reply(unknown_status));
}

} // namespace
