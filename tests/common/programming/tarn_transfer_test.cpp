// Tarn-bus programming jobs: word forms, packing, checksum and the chunk transfer.
#include "programming/fake_helper.hpp"
#include "programming/reply_check.hpp"
#include "programming/tarn_transfer.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::bytes_t;
using words_t = std::vector<net::tarn_parameter_t>;

// ---- checksum --------------------------------------------------------------------------

// The byte-wise register step the devices compute.
std::uint16_t device_step(std::uint16_t crc, std::uint8_t byte)
{
    crc = static_cast<std::uint16_t>((crc >> 8) | (crc << 8));
    crc ^= byte;
    crc ^= static_cast<std::uint16_t>((crc & 0xFF) >> 4);
    crc ^= static_cast<std::uint16_t>(crc << 12);
    crc ^= static_cast<std::uint16_t>((crc & 0xFF) << 5);
    return crc;
}

TEST(tarn_checksum, is_the_device_register_step)
{
    const std::string check = "123456789";
    const bytes_t bytes(check.begin(), check.end());
    EXPECT_EQ(net::tarn_checksum(bytes), 0x31C3);

    bytes_t data;
    for (int i = 0; i < 300; ++i)
        data.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    std::uint16_t expected = 0;
    for (const auto b : data)
        expected = device_step(expected, b);
    EXPECT_EQ(net::tarn_checksum(data), expected);
    // Continued over two parts, as a chunk is summed packet by packet.
    const auto first = net::tarn_checksum(std::span(data).first(100));
    EXPECT_EQ(net::tarn_checksum(std::span(data).subspan(100), first), expected);
}

// ---- words -----------------------------------------------------------------------------

std::string words_text(const words_t& words)
{
    std::string out;
    char buffer[32];
    for (const auto& w : words) {
        std::snprintf(buffer, sizeof buffer, "%s%u:%04x", out.empty() ? "" : " ", w.code, w.value);
        out += buffer;
        if (w.subaddr != 127)
            out += "@" + std::to_string(w.subaddr);
    }
    return out;
}

struct word_case_t {
    const char* name;
    void (*fill)(net::tarn_programming_data_t& job);
    const char* words; // "code:value ..."; null: std::invalid_argument
};

class tarn_words : public ::testing::TestWithParam<word_case_t> {};

TEST_P(tarn_words, are_added_in_the_device_form)
{
    net::tarn_programming_data_t job;
    if (GetParam().words == nullptr) {
        EXPECT_THROW(GetParam().fill(job), std::invalid_argument);
        EXPECT_TRUE(job.words.empty()) << "a refused entry adds nothing";
        return;
    }
    GetParam().fill(job);
    EXPECT_EQ(words_text(job.words), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    table, tarn_words,
    ::testing::Values(
        word_case_t{"parameter", [](auto& j) { j.add_parameter(30, 0x1234, 5); }, "30:1234@5"},
        word_case_t{"wide_32", [](auto& j) { j.add_parameter32(50, 0x12345678); }, "50:1234 51:5678"},
        word_case_t{"wide_40", [](auto& j) { j.add_parameter40(50, 0x123456789AULL); }, "50:1234 50:5678 51:9a00"},
        word_case_t{"wide_64",
                    [](auto& j) { j.add_parameter64(50, 0x0102030405060708ULL); },
                    "50:0203 50:0405 50:0607 51:0800"},
        word_case_t{"text_padded", [](auto& j) { j.add_text(42, "abcde\xFF\xFF\xFF\xFF\xFF\xFF\xFF"); },
                    "42:6162 42:6364 42:65ff"},
        word_case_t{"text_padding_on_a_word_start",
                    [](auto& j) { j.add_text(42, "abcd\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"); }, "42:6162 42:6364 42:ffff"},
        word_case_t{"text_of_twelve", [](auto& j) { j.add_text(41, "abcdefghijklmn"); },
                    "41:6162 41:6364 41:6566 41:6768 41:696a 41:6b6c"},
        word_case_t{"short_code", [](auto& j) { j.add_short_code(2, 9, L"AB\u00e9"); }, "11:0009 72:4142 72:c3a9"},
        word_case_t{"short_code_odd", [](auto& j) { j.add_short_code(3, 9, L"ABC"); }, "11:0009 72:4142 72:4300"},
        word_case_t{"short_code_without_flag", [](auto& j) { j.add_short_code(1, 9, L"AB"); }, ""},
        word_case_t{"short_code_without_text", [](auto& j) { j.add_short_code(2, 9, L""); }, ""},
        word_case_t{"numeric_short_code", [](auto& j) { j.add_numeric_short_code(0x0105, L"102"); },
                    "11:0105 12:0000 13:01a2"},
        word_case_t{"numeric_short_code_of_eight_digits",
                    [](auto& j) { j.add_numeric_short_code(7, L"90123456"); }, "11:0007 12:9a12 13:3456"},
        word_case_t{"numeric_short_code_of_zeros", [](auto& j) { j.add_numeric_short_code(7, L"00"); },
                    "11:0007 12:0000 13:00aa"},
        word_case_t{"numeric_short_code_not_digits", [](auto& j) { j.add_numeric_short_code(7, L"12A"); }, ""},
        word_case_t{"numeric_short_code_empty", [](auto& j) { j.add_numeric_short_code(7, L""); }, ""},
        word_case_t{"numeric_short_code_of_nine_digits",
                    [](auto& j) { j.add_numeric_short_code(7, L"123456789"); }, ""},
        word_case_t{"badge_8_digits", [](auto& j) { j.add_badge({7, L"1234abCD", L""}); }, "11:0007 16:1234 16:abcd"},
        word_case_t{"badge_short", [](auto& j) { j.add_badge({7, L"5", L""}); }, "11:0007 16:0000 16:0005"},
        word_case_t{"badge_10_digits", [](auto& j) { j.add_badge({7, L"12345678AB", L""}); },
                    "11:0007 16:0012 16:3456 16:78ab"},
        word_case_t{"badge_12_digits", [](auto& j) { j.add_badge({7, L"123456789ABC", L"42"}); },
                    "11:0007 16:0000 16:1234 16:5678 16:9abc 20:0000 20:0042"},
        word_case_t{"badge_no_code", [](auto& j) { j.add_badge({7, L"", L""}); }, "11:0007"},
        word_case_t{"badge_not_hex", [](auto& j) { j.add_badge({7, L"12G4", L""}); }, nullptr},
        word_case_t{"badge_too_long", [](auto& j) { j.add_badge({7, L"1", L"12345678901234567"}); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- packing ---------------------------------------------------------------------------

std::string packets_text(const std::vector<net::packet_t>& packets)
{
    std::string out;
    for (const auto& p : packets)
        out += (out.empty() ? "" : " | ") + test::hex_of(test::bytes_of(p));
    return out;
}

struct pack_case_t {
    const char* name;
    words_t words;
    const char* packets;
};

class tarn_packing : public ::testing::TestWithParam<pack_case_t> {};

TEST_P(tarn_packing, folds_words_into_their_successors)
{
    net::tarn_programming_data_t job;
    job.words = GetParam().words;
    job.build_packets();
    EXPECT_EQ(packets_text(job.packets), GetParam().packets);
    EXPECT_TRUE(job.words.empty());
}

constexpr std::uint8_t dev = 127;

INSTANTIATE_TEST_SUITE_P(
    table, tarn_packing,
    ::testing::Values(
        pack_case_t{"next_address_same", {{7, dev, 11}, {0x55, dev, 13}, {7, dev, 11}}, "00 07 7f 0b | 00 55 7f 0e"},
        pack_case_t{"next_address_one_up", {{7, dev, 11}, {0x55, dev, 13}, {8, dev, 11}}, "00 07 7f 0b | 00 55 7f 0f"},
        pack_case_t{"next_address_elsewhere",
                    {{7, dev, 11}, {0x55, dev, 13}, {9, dev, 11}},
                    "00 07 7f 0b | 00 55 7f 0f | 00 09 7f 0b"},
        pack_case_t{"repeated_address", {{7, dev, 11}, {7, dev, 11}, {1, dev, 30}}, "00 07 7f 0b | 00 01 7f 1e"},
        pack_case_t{"first_address_zero", {{0, dev, 11}, {1, dev, 30}}, "00 01 7f 1e"},
        pack_case_t{"last_word_before_the_end_same", {{0x55, dev, 13}}, "00 55 7f 0e"},
        pack_case_t{"last_word_before_the_end_differs", {{3, dev, 11}, {0x55, dev, 72}}, "00 03 7f 0b | 00 55 7f 4a"},
        pack_case_t{"other_part_of_the_device", {{0, 4, 11}, {0x55, 4, 13}, {0, dev, 11}}, "00 00 04 0b | 00 55 04 0d"},
        pack_case_t{"successor_68", {{0x55, dev, 21}, {0, dev, 68}}, "00 55 7f 16 | 00 00 7f 44"},
        pack_case_t{"successor_71_differs", {{0x55, dev, 17}, {2, dev, 71}}, "00 55 7f 13 | 00 02 7f 47"},
        pack_case_t{"successor_other", {{0x55, dev, 13}, {2, dev, 30}}, "00 55 7f 0d | 00 02 7f 1e"},
        pack_case_t{"badge_register_b",
                    {{0x12, dev, 16}, {0, dev, 11}, {0x13, dev, 16}, {1, dev, 11}, {0x14, dev, 16}, {1, dev, 11}},
                    "00 12 7f 11 | 00 13 7f 12 | 00 01 7f 0b | 00 14 7f 11"},
        pack_case_t{"register_c", {{4, dev, 12}, {0x66, dev, 20}, {4, dev, 11}}, "00 04 7f 0c | 00 66 7f 15 | 00 04 7f 0b"},
        pack_case_t{"register_c_same", {{0, dev, 12}, {0x66, dev, 20}, {1, dev, 11}}, "00 66 7f 16 | 00 01 7f 0b"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- transfer --------------------------------------------------------------------------

// A device that answers each end of chunk with the next acknowledgement of its script
// (none left, or an empty entry: silence).
class tarn_device_t : public test::fake_helper_t {
public:
    void send(const net::packet_t& packet) override
    {
        fake_helper_t::send(packet);
        if (packet.size() == 5 && packet.data()[4] == 24 && !acks.empty()) {
            auto ack = acks.front();
            acks.pop_front();
            if (ack)
                push_reply(*ack);
        }
    }
    std::deque<std::optional<bytes_t>> acks;
};

const bytes_t accepted{0xFF, 0x00, 0x01, 0x7F, 0x19};
const bytes_t refused{0xFF, 0x00, 0x00, 0x7F, 0x19};
const bytes_t password_failed{0xFF, 0x01, 0x01, 0x7F, 0x19};

// The log in short: commands by kind, the waits other than the 180 ms command pause, the
// acknowledgement waits.
std::string summary(const test::fake_helper_t& helper)
{
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
    for (const auto& line : helper.log) {
        const auto event = line.substr(line.find(' ') + 1);
        if (event.rfind("send ff 00 08 7f 1c", 0) == 0)
            add("start");
        else if (event.rfind("send ff 00 00 05 00", 0) == 0)
            add("stop");
        else if (event.rfind("send ff 00 00 11 00", 0) == 0)
            add("compat");
        else if (event.rfind("send ", 0) == 0 && event.size() == 19 && event.substr(14) == "7f 18")
            add("end");
        else if (event.rfind("send ", 0) == 0)
            add("d");
        else if (event == "wait 180")
            continue;
        else if (event.rfind("wait ", 0) == 0)
            add("w" + event.substr(5));
        else if (event == "reply 16000 got")
            add("ack");
        else if (event == "reply 16000 none")
            add("silent");
        else
            add("?" + event);
    }
    return out;
}

struct transfer_case_t {
    const char* name;
    int data_words;
    std::vector<std::optional<bytes_t>> acks;
    int retries;
    net::tarn_send_options_t options;
    const char* summary;
    const char* error; // null: success
    std::size_t packets_left;
};

class tarn_transfer : public ::testing::TestWithParam<transfer_case_t> {};

TEST_P(tarn_transfer, follows_the_acknowledgements)
{
    const auto& c = GetParam();
    tarn_device_t device;
    device.acks.assign(c.acks.begin(), c.acks.end());
    net::tarn_programming_data_t job;
    for (int i = 0; i < c.data_words; ++i)
        job.add_parameter(i == 0 && std::string(c.name) == "slow_write" ? 4 : 30, static_cast<std::uint16_t>(i + 1));
    try {
        EXPECT_TRUE(job.send(device, c.retries, c.options));
        EXPECT_EQ(c.error, nullptr);
    } catch (const std::exception& e) {
        ASSERT_NE(c.error, nullptr) << e.what();
        EXPECT_STREQ(e.what(), c.error);
        // A malformed acknowledgement has its own type, which the callers can tell.
        EXPECT_EQ(dynamic_cast<const net::value_mismatch_exception_t*>(&e) != nullptr,
                  std::string(c.error) == "Value mismatch");
    }
    EXPECT_EQ(summary(device), c.summary);
    EXPECT_EQ(job.packets.size(), c.packets_left);
}

const net::tarn_send_options_t plain{10, false, false};

INSTANTIATE_TEST_SUITE_P(
    table, tarn_transfer,
    ::testing::Values(
        transfer_case_t{"accepted", 1, {accepted}, 4, plain, "start d end ack w100 w1010", nullptr, 0},
        transfer_case_t{"refused_once",
                        1,
                        {refused, accepted},
                        4,
                        plain,
                        "start d end ack w100 w1010 d end ack w100 w1010",
                        nullptr,
                        0},
        transfer_case_t{"refused_twice",
                        1,
                        {refused, refused, accepted},
                        4,
                        plain,
                        "start d end ack w100 w1010 d end ack w100 w2010 d end ack w100 w1010",
                        nullptr,
                        0},
        transfer_case_t{"retries_spent",
                        1,
                        {refused, refused, refused, refused, refused},
                        4,
                        plain,
                        "start d end ack w100 w1010 d end ack w100 w2010 d end ack w100 w3010 d end ack w100 w4010 "
                        "d end ack w100 stop",
                        "Too many errors: the device refused the data 5 times in a row",
                        1},
        transfer_case_t{"no_retries", 1, {refused}, 0, plain, "start d end ack w100 stop", "Too many errors: the device refused the data", 1},
        transfer_case_t{"budget_restored",
                        9,
                        {refused, accepted, refused, refused, refused, refused, accepted},
                        1,
                        plain,
                        "start d d d d d d d d end ack w100 w1010 d d d d d d d d end ack w100 w1010 "
                        "d end ack w100 w2010 d end ack w100 w3010 d end ack w100 w4010 d end ack w100 w5010 "
                        "d end ack w100 w1010",
                        nullptr,
                        0},
        transfer_case_t{"password_failed",
                        9,
                        {password_failed},
                        4,
                        plain,
                        "start d d d d d d d d end ack w100",
                        "Password check failed.",
                        1},
        transfer_case_t{"password_failed_on_a_refusal",
                        1,
                        {bytes_t{0xFF, 0x01, 0x00, 0x7F, 0x19}, accepted},
                        4,
                        plain,
                        "start d end ack w100 w1010 d end ack w100 w1010",
                        nullptr,
                        0},
        transfer_case_t{"malformed_tail", 1, {bytes_t{0xFF, 0x00, 0x01, 0x7F, 0x18}}, 4, plain, "start d end ack", "Value mismatch", 1},
        transfer_case_t{"malformed_head", 1, {bytes_t{0xFE, 0x00, 0x01, 0x7F, 0x19}}, 4, plain, "start d end ack", "Value mismatch", 1},
        transfer_case_t{"short", 1, {bytes_t{0xFF, 0x00, 0x01, 0x7F}}, 4, plain, "start d end ack", "Value mismatch", 1},
        transfer_case_t{"no_ack", 1, {}, 4, plain, "start d end silent", "No reply", 1},
        transfer_case_t{"debug_bus", 9, {}, 4, {10, true, false}, "start d d d d d d d d end w1010 d end w1010", nullptr, 0},
        transfer_case_t{"legacy_units", 1, {accepted}, 4, {10, false, true}, "start d end ack w100 compat w1010", nullptr, 0},
        transfer_case_t{"wait_after", 1, {accepted}, 4, {25, false, false}, "start d end ack w100 w1025", nullptr, 0},
        transfer_case_t{"slow_write", 2, {accepted}, 4, plain, "start d d end ack w100 w4500", nullptr, 0},
        transfer_case_t{"empty", 0, {}, 4, plain, "", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(tarn_transfer_chunks, each_chunk_carries_the_checksum_of_its_packets)
{
    tarn_device_t device;
    device.acks = {accepted, accepted};
    net::tarn_programming_data_t job;
    for (int i = 0; i < 9; ++i)
        job.add_parameter(30, static_cast<std::uint16_t>(0x0100 * i + 0x21), static_cast<std::uint8_t>(i));
    ASSERT_TRUE(job.send(device, 16, 4));

    bytes_t first, second;
    std::vector<bytes_t> ends;
    int data = 0;
    for (const auto& sent : device.sent) {
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[0], 0xFF) << "every bus command starts with FF";
        if (sent[4] == 24) {
            ends.push_back(sent);
        } else if (sent[4] == 30) {
            auto& chunk = data < 8 ? first : second;
            chunk.insert(chunk.end(), sent.begin() + 1, sent.end());
            ++data;
        }
    }
    ASSERT_EQ(data, 9);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(first.size(), 32u);
    const auto crc1 = net::tarn_checksum(first);
    const auto crc2 = net::tarn_checksum(second);
    EXPECT_EQ(ends[0], (bytes_t{0xFF, static_cast<std::uint8_t>(crc1 >> 8), static_cast<std::uint8_t>(crc1), 0x7F, 24}));
    EXPECT_EQ(ends[1], (bytes_t{0xFF, static_cast<std::uint8_t>(crc2 >> 8), static_cast<std::uint8_t>(crc2), 0x7F, 24}));
    // The commands follow each other at the pause of the bus.
    EXPECT_EQ(device.log[0], "0 send ff 00 08 7f 1c");
    EXPECT_EQ(device.log[1], "0 wait 180");
    EXPECT_EQ(device.log[2], "180 send ff 00 21 00 1e");
}

TEST(tarn_transfer_chunks, a_job_without_packets_sends_nothing)
{
    tarn_device_t device;
    net::tarn_programming_data_t job;
    EXPECT_TRUE(job.send(device, 4, net::tarn_send_options_t{}));
    job.add_parameter(11, 0); // an address word equal to the register packs into nothing
    EXPECT_TRUE(job.send(device, 4, net::tarn_send_options_t{}));
    EXPECT_TRUE(device.log.empty());
}

TEST(tarn_transfer_chunks, the_debug_trace_follows_the_retries)
{
    const auto path = std::filesystem::temp_directory_path() / ("tarn_trace_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path);
    const bool was_enabled = is_trace_enabled();
    set_debug_file(path.string());
    set_trace_enabled(true);
    tarn_device_t device;
    device.acks = {refused, accepted};
    net::tarn_programming_data_t job;
    job.add_parameter(30, 1);
    EXPECT_TRUE(job.send(device, 4, plain));
    set_trace_enabled(was_enabled);
    set_debug_file("");

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(text.str(), "START DATA, TENTATIVI RIMANENTI 4\n"
                          "START CHUNK DATA, TENTATIVI RIMANENTI 4\n"
                          "END CHUNK DATA, TENTATIVI RIMANENTI 4\n"
                          "ERROR SEND CHUNK DATA, TENTATIVO N. 4\n"
                          "START CHUNK DATA, TENTATIVI RIMANENTI 3\n"
                          "END CHUNK DATA, TENTATIVI RIMANENTI 3\n"
                          "SEND CHUNK DATA OK, TENTATIVI RIMANENTI 3\n"
                          "END DATA, TENTATIVI RIMANENTI 4\n");
}

} // namespace
