// Replay files: parsing good and bad files, playing a device through a whole stack, and the
// options that put a replay in place of a port or a connection; port setting texts.
#include "link/device_stacks.hpp"
#include "link/replay_transport.hpp"
#include "shell/options.hpp"

#include "common/link/peer_io.hpp"
#include "link/packet_sink.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
using test::bytes_t;
using test::packet_of;
using kind_e = net::replay_record_t::kind_e;
namespace fs = std::filesystem;

net::replay_script_t parse(const std::string& text)
{
    std::istringstream in(text);
    return net::replay_script_t::parse(in, "dev.txt");
}

TEST(replay_file, good_files_give_their_records)
{
    const auto script = parse("# an emulated panel\n"
                              "\n"
                              "<  00 07 78 56 34 12  @100   # announces itself\n"
                              ">  0001\n"
                              "<= 82 00 01 83 01\r\n"
                              "<\n"
                              "\t<  aBcD @0\n");
    ASSERT_EQ(script.records.size(), 5u);
    struct {
        kind_e kind;
        bytes_t bytes;
        long pause;
        unsigned line;
    } const expected[] = {
        {kind_e::device_packet, {0x00, 0x07, 0x78, 0x56, 0x34, 0x12}, 100, 3},
        {kind_e::program_packet, {0x00, 0x01}, 0, 4},
        {kind_e::device_bytes, {0x82, 0x00, 0x01, 0x83, 0x01}, 0, 5},
        {kind_e::device_packet, {}, 0, 6},
        {kind_e::device_packet, {0xAB, 0xCD}, 0, 7},
    };
    for (std::size_t i = 0; i < script.records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.records[i].kind, expected[i].kind);
        EXPECT_EQ(script.records[i].bytes, expected[i].bytes);
        EXPECT_EQ(script.records[i].pause.count(), expected[i].pause);
        EXPECT_EQ(script.records[i].line, expected[i].line);
    }
}

TEST(replay_file, bad_files_name_the_line_and_the_fault)
{
    const std::string big_record = "< " + std::string(2 * (net::replay_script_t::max_record_bytes + 1), '0');
    struct {
        std::string text;
        std::string error;
    } const cases[] = {
        {"< 00\nsend 00\n", "dev.txt, line 2: a line starts with \"<\", \"<=\" or \">\", not \"send\""},
        {"< 0\n", "dev.txt, line 1: \"0\" is not whole bytes (two hexadecimal digits each)"},
        {"\n\n> 0g\n", "dev.txt, line 3: \"0g\" is not hexadecimal"},
        {"> 00 @10\n", "dev.txt, line 1: a pause belongs to a device line"},
        {"< 00 @x\n", "dev.txt, line 1: the pause \"@x\" is not a number of milliseconds"},
        {"< 00 @\n", "dev.txt, line 1: the pause \"@\" is not a number of milliseconds"},
        {"< 00 @60001\n", "dev.txt, line 1: a pause is at most 60000 ms"},
        {"< 00 @999999999999\n", "dev.txt, line 1: the pause \"@999999999999\" is not a number of milliseconds"},
        {"< 00 @5 01\n", "dev.txt, line 1: nothing may follow the pause"},
        {"<=\n", "dev.txt, line 1: a \"<=\" line needs bytes"},
        {big_record + "\n", "dev.txt, line 1: a record holds at most 16384 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(message_of([&] { parse(c.text); }), c.error);
    }
}

TEST(replay_file, size_limits_hold_for_files_and_streams)
{
    std::string many;
    for (std::size_t i = 0; i <= net::replay_script_t::max_records; ++i)
        many += "<\n";
    EXPECT_EQ(message_of([&] { parse(many); }), "dev.txt, line 100001: a file holds at most 100000 records");

    std::string huge(net::replay_script_t::max_file_size, '#');
    EXPECT_EQ(message_of([&] { parse(huge + "\n"); }), "dev.txt, line 1: the file is larger than 8 MiB");

    const fs::path folder = fs::temp_directory_path() / ("lz_replay_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "big.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << huge << "##";
    }
    EXPECT_EQ(message_of([&] { net::replay_script_t::load(file); }),
              "Cannot read the replay file " + file.string() + ": larger than 8 MiB");
    EXPECT_EQ(message_of([&] { net::replay_script_t::load(folder / "missing.txt"); }).rfind(
                  "Cannot read the replay file " + (folder / "missing.txt").string() + ": ", 0),
              0u);
    fs::remove_all(folder);
}

std::shared_ptr<net::protocol_t> replay_stack(const std::string& text)
{
    return net::finish_protocol_stack(std::make_unique<net::replay_transport_t>(parse(text), "dev.txt"));
}

TEST(replay_transport, device_lines_wait_for_the_program_lines_above_them)
{
    // The device speaks once the receiver is there: what comes up before is dropped.
    auto stack = replay_stack("> 00\n"
                              "< 00 07 01 00 00 00\n"
                              "> 00 01\n"
                              "< 00 02 01 00 00 00 @20\n"
                              "<= 11 22 82 05 83 05\n"
                              "> 05 aa\n");
    test::packet_sink_t up;
    stack->set_upper(up.channel());
    stack->send(packet_of({0x00}));
    ASSERT_TRUE(up.wait_count(1, no_hang));
    EXPECT_EQ(up.packets(), (std::vector<bytes_t>{{0x00, 0x07, 0x01, 0x00, 0x00, 0x00}}));
    EXPECT_FALSE(up.wait_count(2, 100ms)); // the answer waits for the request above it

    stack->send(packet_of({0x00, 0x01}));
    ASSERT_TRUE(up.wait_count(3, no_hang));
    EXPECT_EQ(up.packets()[1], (bytes_t{0x00, 0x02, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(up.packets()[2], (bytes_t{0x05})); // the raw bytes, noise skipped

    EXPECT_EQ(message_of([&] { stack->send(packet_of({0x05, 0xAB})); }),
              "dev.txt, line 6: the program sent 05 AB, the file expects 05 AA");
    stack->set_upper(nullptr);
}

TEST(replay_transport, packets_past_the_script_are_taken_and_the_device_stays_silent)
{
    auto stack = replay_stack("> 01\n");
    stack->send(packet_of({0x01}));
    stack->send(packet_of({0x02, 0x03}));
    test::packet_sink_t up;
    stack->set_upper(up.channel());
    net::join_protocol_threads(stack);
    EXPECT_TRUE(up.packets().empty());
}

// Sets a text option for one test and puts the old value back.
class option_scope_t {
public:
    option_scope_t(cmd_line_param_t<std::wstring>& option, std::wstring value)
        : option_(option)
        , old_(std::exchange(option.value, std::move(value)))
    {
    }
    ~option_scope_t() { option_.value = old_; }

private:
    cmd_line_param_t<std::wstring>& option_;
    std::wstring old_;
};

TEST(replay_transport, the_options_put_a_file_in_place_of_ports_and_connections)
{
    const fs::path folder = fs::temp_directory_path() / ("lz_replay_opt_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path emulated = folder / "emulate.txt";
    const fs::path recorded = folder / "serdata.txt";
    std::ofstream(emulated) << "> 00 01\n< 00 02 aa 00 00 00\n";
    std::ofstream(recorded) << "> 00 01\n< 00 02 bb 00 00 00\n";
    const auto first_packet = [](const std::shared_ptr<net::protocol_t>& stack) {
        test::packet_sink_t up;
        stack->set_upper(up.channel());
        stack->send(packet_of({0x00, 0x01}));
        const bool came = up.wait_count(1, no_hang);
        stack->set_upper(nullptr);
        return came ? up.packets()[0][2] : 0;
    };
    {
        option_scope_t emulate(opt::emulate, emulated.wstring());
        EXPECT_EQ(first_packet(net::make_gateway_protocol(L"192.0.2.1")), 0xAA);
        EXPECT_EQ(first_packet(net::make_device_protocol(L"/dev/no-such-port")), 0xAA);
        option_scope_t serdata(opt::serdata, recorded.wstring());
        EXPECT_EQ(first_packet(net::make_framed_serial_protocol(L"/dev/no-such-port")), 0xBB);
    }
    {
        option_scope_t serdata(opt::serdata, (folder / "absent.txt").wstring());
        EXPECT_NE(message_of([] { net::make_device_protocol(L"/dev/no-such-port"); }).find("absent.txt"), std::string::npos);
    }
    fs::remove_all(folder);
}

TEST(port_setting, texts_give_the_port_and_its_settings)
{
    struct {
        std::wstring text;
        std::wstring port;
        int speed_code;
        bool handshake;
        int parity;
    } const good[] = {
        {L"/dev/ttyUSB0", L"/dev/ttyUSB0", 0, false, 0},
        {L"/dev/ttyS1,3", L"/dev/ttyS1", 3, false, 0},
        {L"/dev/ttyS1,7,1", L"/dev/ttyS1", 7, true, 0},
        {L"/dev/ttyS1,1,0,2", L"/dev/ttyS1", 1, false, 2},
        {L"", L"", 0, false, 0},
    };
    for (const auto& c : good) {
        const auto s = net::port_setting_t::parse(c.text);
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.speed_code, c.speed_code);
        EXPECT_EQ(s.handshake, c.handshake);
        EXPECT_EQ(s.parity, c.parity);
    }
    for (const std::wstring bad : {L"/dev/ttyS1,", L"/dev/ttyS1,8", L"/dev/ttyS1,1,2", L"/dev/ttyS1,1,0,3",
                                   L"/dev/ttyS1,1,0,0,0", L"/dev/ttyS1,x", L"/dev/ttyS1,-1"}) {
        const std::string text(bad.begin(), bad.end());
        EXPECT_EQ(message_of([&] { net::port_setting_t::parse(bad); }),
                  "Cannot open COM port. " + text + ": the port settings are not valid");
    }
}

} // namespace
