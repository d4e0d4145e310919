// The device emulator against the link's own transports and framing: the program run as a
// process (as the stack tests start it) and its core run in this process, each as a bus
// device behind a pseudo-terminal and as a gateway on TCP 127.0.0.1.
#include "support/packet_bytes.hpp"
#include "link/packet.hpp"
#include "command_help.hpp"
#include "emulator_core.hpp"
#include "link/emulator_process.hpp"
#include "link/framing.hpp"
#include "link/replay_transport.hpp"
#include "link/serial_port.hpp"
#include "link/tcp_link.hpp"

#include "common/link/peer_io.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include <cerrno>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;
using link_test::message_of;
using link_test::no_hang;
using mode_e = test::emulator_process_t::mode_e;
using bytes_t = std::vector<std::uint8_t>;
using clock_type = std::chrono::steady_clock;

using test::bytes_of;
using test::packet_of;

// The emulator as the tests drive it: started with command lines as options, then commands.
class emulator_handle_t {
public:
    virtual ~emulator_handle_t() = default;
    virtual std::string command(const std::string& line) = 0;
    // The slave path (pty) or "127.0.0.1:<port>" (tcp).
    virtual std::string endpoint() const = 0;

    // Waits until the emulator has received `count` frames in all.
    void wait_received(std::uint64_t count)
    {
        const auto until = clock_type::now() + no_hang;
        while (clock_type::now() < until) {
            std::istringstream answer(command("stats"));
            std::string ok, word;
            std::uint64_t received = 0;
            answer >> ok >> word >> received;
            if (received >= count)
                return;
            std::this_thread::sleep_for(5ms);
        }
        FAIL() << "the emulator did not receive " << count << " frames";
    }
    // Waits until the emulator serves a link: a TCP connection may be open on the host's side
    // before the emulator has accepted it, and what it sends before reaches no link.
    void wait_connected()
    {
        const auto until = clock_type::now() + no_hang;
        while (clock_type::now() < until) {
            const std::string answer = command("stats");
            const auto at = answer.find(" connections ");
            if (at != std::string::npos && std::stoul(answer.substr(at + 13)) >= 1)
                return;
            std::this_thread::sleep_for(5ms);
        }
        FAIL() << "the emulator accepted no link";
    }
};

class process_handle_t : public emulator_handle_t {
public:
    process_handle_t(mode_e mode, const std::vector<std::string>& lines)
    {
        std::vector<std::string> options;
        for (const auto& line : lines) {
            std::istringstream words(line);
            std::string word;
            for (bool first = true; words >> word; first = false)
                options.push_back(first ? "--" + word : word);
        }
        process = test::emulator_process_t::start(mode, options);
    }
    std::string command(const std::string& line) override { return process->command(line); }
    std::string endpoint() const override
    {
        return process->mode() == mode_e::pty ? process->pty_path() : process->address();
    }

    std::unique_ptr<test::emulator_process_t> process;
};

class core_handle_t : public emulator_handle_t {
public:
    core_handle_t(mode_e mode, const std::vector<std::string>& lines) : emulator(settings_of(lines))
    {
        endpoint_ = mode == mode_e::pty ? emulator.open_pty()
                                        : "127.0.0.1:" + std::to_string(emulator.listen_tcp(0));
    }
    std::string command(const std::string& line) override { return emulator.command(line); }
    std::string endpoint() const override { return endpoint_; }

    static emu::settings_t settings_of(const std::vector<std::string>& lines)
    {
        emu::settings_t settings;
        std::string error;
        for (const auto& line : lines) {
            emu::apply_command(line, settings, error);
            EXPECT_EQ(error, "") << line;
        }
        return settings;
    }

    emu::emulator_t emulator;
    std::string endpoint_;
};

// The host's end: a transport of the link with the framing decoder on top.
class host_t {
public:
    host_t(mode_e mode, const std::string& endpoint)
        : decoder_([this](net::packet_t& payload) { frames_.push_back(std::move(payload)); })
    {
        if (mode == mode_e::pty) {
            auto port = std::make_unique<net::serial_port_t>(std::wstring(endpoint.begin(), endpoint.end()));
            port->open(0, false, 0);
            link_ = std::move(port);
        } else {
            auto tcp = std::make_unique<net::tcp_link_t>();
            tcp->connect(endpoint);
            link_ = std::move(tcp);
        }
    }

    // Any other transport of the link (a replay of a recorded exchange).
    explicit host_t(std::unique_ptr<net::transport_t> link)
        : link_(std::move(link)), decoder_([this](net::packet_t& payload) { frames_.push_back(std::move(payload)); })
    {
    }

    net::transport_t& link() { return *link_; }
    void send(const bytes_t& payload) { link_->write(net::encode_frame(packet_of(payload))); }

    // The next frame that arrives within `within`; link errors go to the caller.
    std::optional<bytes_t> next(std::chrono::milliseconds within = no_hang)
    {
        const auto until = clock_type::now() + within;
        while (frames_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
            if (left <= 0ms)
                return std::nullopt;
            net::packet_t bytes;
            link_->read(bytes, 4096, left);
            decoder_.feed(bytes);
        }
        bytes_t frame = bytes_of(frames_.front());
        frames_.pop_front();
        return frame;
    }
    // Exactly `count` bytes as they came over the wire.
    bytes_t raw(std::size_t count)
    {
        net::packet_t bytes;
        net::read_exactly(*link_, bytes, count, no_hang);
        return bytes_of(bytes);
    }
    net::frame_decoder_t::stats_t stats() const { return decoder_.stats(); }

private:
    std::unique_ptr<net::transport_t> link_;
    net::frame_decoder_t decoder_;
    std::deque<net::packet_t> frames_;
};

struct setup_t {
    const char* name;
    bool process;
    mode_e mode;
};

class emulator_test : public ::testing::TestWithParam<setup_t> {
protected:
    void start(const std::vector<std::string>& lines = {})
    {
        if (GetParam().process)
            emulator = std::make_unique<process_handle_t>(GetParam().mode, lines);
        else
            emulator = std::make_unique<core_handle_t>(GetParam().mode, lines);
    }
    std::unique_ptr<host_t> connect() { return std::make_unique<host_t>(GetParam().mode, emulator->endpoint()); }
    bool tcp() const { return GetParam().mode == mode_e::tcp; }
    void expect_ok(const std::string& line) { EXPECT_EQ(emulator->command(line), "ok") << line; }

    std::unique_ptr<emulator_handle_t> emulator;
};

const bytes_t identify{0x00, 0x01};

TEST_P(emulator_test, IdentifiesItselfWithEscapedBytes)
{
    // An identifier made of the framing's special bytes: 12 82 1B 83 on the wire.
    start({"id 0x831B8212"});
    auto host = connect();
    if (tcp()) { // the gateway's welcome comes first: [00 07 01 00 00 B0]
        EXPECT_EQ(host->raw(9), (bytes_t{0x82, 0x00, 0x07, 0x01, 0x00, 0x00, 0xB0, 0x83, 0xB8}));
    }
    host->send(identify);
    EXPECT_EQ(host->raw(12), (bytes_t{0x82, 0x00, 0x02, 0x12, 0x1B, 0x82, 0x1B, 0x1B, 0x1B, 0x83, 0x83, 0x34}));

    expect_ok("id 0x0A0B0C0D");
    expect_ok("announce");
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x07, 0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST_P(emulator_test, SendsServicePinsOfEachKind)
{
    start({"welcome off"});
    auto host = connect();
    emulator->wait_connected();
    expect_ok("service-pin 0 1234");
    expect_ok("service-pin 1 0x5A");
    expect_ok("service-pin 2 a1b2c3d4");
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x00, '1', '2', '3', '4'}));
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x01, '0', 'x', '5', 'A'}));
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x02, 'a', '1', 'b', '2', 'c', '3', 'd', '4'}));

    // Once the host asks for identifier collection, an identifier's press is also the Plim
    // announcement (family low byte first); codes and non-hex texts stay service pins only.
    host->send({0x00, 0x20, 0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x20, 0x78, 0x56, 0x34, 0x12})); // echoed, as before
    expect_ok("service-pin 2 0A1B2C family 2");
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x02, '0', 'A', '1', 'B', '2', 'C'}));
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x21, 0x2C, 0x1B, 0x0A, 0x00, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00}));
    expect_ok("service-pin 0 1234");
    expect_ok("service-pin 2 badge-9");
    expect_ok("service-pin 2 4c1234");
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x00, '1', '2', '3', '4'}));
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x02, 'b', 'a', 'd', 'g', 'e', '-', '9'}));
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x0A, 0x02, '4', 'c', '1', '2', '3', '4'}));
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x21, 0x34, 0x12, 0x4C, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_P(emulator_test, ScriptedRulesAnswerBeforeTheDeviceAndSendsGoOutAtOnce)
{
    start({"welcome off"});
    auto host = connect();
    emulator->wait_connected();
    expect_ok("rule 10??12 times 2 -> 0501 0502");
    expect_ok("rule 10 -> -");
    expect_ok("rule 0001 delay 0 -> 00020A0B0C0D");
    host->send({0x10, 0x77, 0x12, 0x99}); // the first rule, twice
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x01}));
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x02}));
    host->send({0x10, 0x00, 0x12});
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x01}));
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x02}));
    host->send({0x10, 0x00, 0x12}); // used up: the swallowing rule takes it
    host->send(identify);           // a rule answers in place of the device
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x02, 0x0A, 0x0B, 0x0C, 0x0D}));
    host->send({0x11}); // no rule: the device echoes
    EXPECT_EQ(host->next(), (bytes_t{0x11}));

    expect_ok("send 6712345678 ff");
    EXPECT_EQ(host->next(), (bytes_t{0x67, 0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(host->next(), (bytes_t{0xFF}));

    expect_ok("rules clear");
    host->send({0x10, 0x00, 0x12});
    EXPECT_EQ(host->next(), (bytes_t{0x10, 0x00, 0x12}));
    expect_ok("rule 10 -> 0102");
    expect_ok("silent");
    host->send({0x10});
    EXPECT_EQ(host->next(100ms), std::nullopt) << "a silent device keeps its rules to itself";
}

TEST(emulator_responders, TakeFramesInCodeBeforeTheRules)
{
    emu::emulator_t emulator;
    const std::string path = emulator.open_pty();
    host_t host(mode_e::pty, path);
    EXPECT_EQ(emulator.command("rule 20 -> 2001"), "ok");
    emulator.add_responder([](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        if (request.size() < 2 || request[0] != 0x20)
            return false;
        replies.push_back(packet_of({0x21, static_cast<std::uint8_t>(request[1] + 1)}));
        return true;
    });
    host.send({0x20, 0x41});
    EXPECT_EQ(host.next(), (bytes_t{0x21, 0x42}));
    host.send({0x20}); // declined by the code: the rule answers
    EXPECT_EQ(host.next(), (bytes_t{0x20, 0x01}));
    emulator.send(packet_of({0x67, 0x01}));
    EXPECT_EQ(host.next(), (bytes_t{0x67, 0x01}));
    emulator.clear_responders();
    host.send({0x20, 0x41});
    EXPECT_EQ(host.next(), (bytes_t{0x20, 0x01}));
}

TEST_P(emulator_test, EchoesEveryPayloadInOrder)
{
    start({"welcome off"});
    auto host = connect();
    std::mt19937 random(7);
    bytes_t every_byte(256), kibibyte(1024);
    for (std::size_t i = 0; i < every_byte.size(); ++i)
        every_byte[i] = static_cast<std::uint8_t>(i);
    every_byte[0] = 0x01;
    for (auto& byte : kibibyte)
        byte = static_cast<std::uint8_t>(random());
    kibibyte[0] = 0x05;
    const std::vector<bytes_t> payloads{
        {},                       // no selector at all
        {0x01},                   // a selector alone
        {0x01, 0x1B, 0x82, 0x83}, // every special byte
        {0x01, 0x81},             // a checksum (0x82) that needs escaping
        {0x00, 0x01, 0x00},       // selector 0, but no identification request
        {0x00, 0x09, 0x44},
        every_byte,
        kibibyte,
    };
    for (const auto& payload : payloads)
        host->send(payload);
    for (const auto& payload : payloads)
        EXPECT_EQ(host->next(), payload);
}

TEST_P(emulator_test, SilentDeviceLeavesTheReaderWithATimeOut)
{
    start({"welcome off"});
    auto host = connect();
    expect_ok("silent on");
    host->send(identify);
    emulator->wait_received(1);
    const auto started = clock_type::now();
    EXPECT_EQ(host->next(300ms), std::nullopt);
    net::packet_t nothing;
    const std::string error = message_of([&] { net::read_exactly(host->link(), nothing, 1, 200ms); });
    EXPECT_NE(error.find("No reply from"), std::string::npos) << error;
    EXPECT_LT(clock_type::now() - started, no_hang);
    if (tcp()) { // a silent gateway does not welcome a new connection either
        expect_ok("welcome 0xB0000001");
        EXPECT_EQ(connect()->next(300ms), std::nullopt);
    }

    expect_ok("silent off");
    host->send(identify);
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x02, 0x78, 0x56, 0x34, 0x12}));
}

TEST_P(emulator_test, NoiseAroundFramesNeverCostsAFrame)
{
    start({"welcome off", "seed 11"});
    auto host = connect();
    expect_ok("garbage on");
    std::vector<bytes_t> payloads;
    for (std::uint8_t i = 0; i < 40; ++i)
        payloads.push_back({0x01, i, 0x1B, static_cast<std::uint8_t>(0x82 + (i & 1))});
    for (const auto& payload : payloads)
        host->send(payload);
    for (const auto& payload : payloads)
        EXPECT_EQ(host->next(), payload);
    const auto stats = host->stats();
    EXPECT_EQ(stats.frames, payloads.size());
    EXPECT_GT(stats.skipped_bytes, 0u);
    EXPECT_GT(stats.bad_checksums, 0u);
    EXPECT_GT(stats.broken_frames, 0u);
}

TEST_P(emulator_test, BadChecksumsAreDroppedUntilSwitchedOff)
{
    start({"welcome off", "bad-checksum"});
    auto host = connect();
    for (std::uint8_t i = 0; i < 3; ++i)
        host->send({0x01, i});
    const auto until = clock_type::now() + no_hang;
    while (host->stats().bad_checksums < 3 && clock_type::now() < until)
        EXPECT_EQ(host->next(50ms), std::nullopt);
    EXPECT_EQ(host->stats().bad_checksums, 3u);

    expect_ok("bad-checksum off");
    host->send({0x01, 0x0F});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x0F}));
}

TEST_P(emulator_test, DelayHoldsBackEachReply)
{
    start({"welcome off", "delay 250"});
    auto host = connect();
    const auto sent = clock_type::now();
    host->send({0x05, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x01}));
    EXPECT_GE(clock_type::now() - sent, 250ms);
}

TEST_P(emulator_test, CutEndsTheLinkAfterItsFrames)
{
    start({"welcome off"});
    auto host = connect();
    expect_ok("cut 2");
    for (std::uint8_t i = 0; i < 3; ++i)
        host->send({0x01, i});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00}));
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x01}));
    // The end of the link is an error of its own, at once: no time-out, no hang.
    const auto started = clock_type::now();
    try {
        host->next();
        ADD_FAILURE() << "the link was not cut";
    } catch (const net::link_timeout_t& e) {
        ADD_FAILURE() << "a time-out instead of the end of the link: " << e.what();
    } catch (const net::link_error_t& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
    EXPECT_LT(clock_type::now() - started, no_hang);

    if (tcp()) { // the gateway takes the next connection and welcomes it
        expect_ok("welcome 0xB0000002");
        auto again = connect();
        EXPECT_EQ(again->next(), (bytes_t{0x00, 0x07, 0x02, 0x00, 0x00, 0xB0}));
        expect_ok("cut 0");
        EXPECT_THROW(again->next(), net::link_error_t);
    }
}

TEST_P(emulator_test, ServesAHostThatClosesAndOpensAgain)
{
    start();
    for (std::uint8_t round = 0; round < 3; ++round) {
        auto host = connect();
        if (tcp()) {
            EXPECT_EQ(host->next(), (bytes_t{0x00, 0x07, 0x01, 0x00, 0x00, 0xB0})) << int(round);
        }
        host->send({0x01, round});
        EXPECT_EQ(host->next(), (bytes_t{0x01, round}));
    }
    EXPECT_EQ(emulator->command("stats").rfind("ok received 3 sent ", 0), 0u);
}

TEST_P(emulator_test, RecordsTheExchangeAsAReplayScript)
{
    char folder_template[] = "/tmp/emulator_test_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    const auto file = folder / "exchange.txt";
    start({"record " + file.string()});
    auto host = connect();
    if (tcp()) {
        EXPECT_EQ(host->next(), (bytes_t{0x00, 0x07, 0x01, 0x00, 0x00, 0xB0}));
    }
    host->send(identify);
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x02, 0x78, 0x56, 0x34, 0x12}));
    expect_ok("delay 40");
    host->send({0x01, 0xAA});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0xAA}));
    expect_ok("normal");
    expect_ok("bad-checksum");
    host->send({0x01, 0xBB});
    emulator->wait_received(3);
    expect_ok("record off");
    expect_ok("normal");
    host->send({0x01, 0xCC}); // no longer recorded
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0xCC}));

    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    std::vector<std::string> expected{"> 00 01", "< 00 02 78 56 34 12", "> 01 AA", "< 01 AA  @40", "> 01 BB",
                                      "<= 82 01 BB 83 BD"};
    if (tcp())
        expected.insert(expected.begin(), "< 00 07 01 00 00 B0");
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(emulator->command("record /nonexistent-folder/x.txt").rfind("error: cannot write", 0), 0u);
    emulator.reset();

    // The link's replay transport plays the recording back as the device.
    host_t replay(std::make_unique<net::replay_transport_t>(net::replay_script_t::load(file), "replay"));
    if (tcp()) {
        EXPECT_EQ(replay.next(), (bytes_t{0x00, 0x07, 0x01, 0x00, 0x00, 0xB0}));
    }
    replay.send(identify);
    EXPECT_EQ(replay.next(), (bytes_t{0x00, 0x02, 0x78, 0x56, 0x34, 0x12}));
    replay.send({0x01, 0xAA});
    EXPECT_EQ(replay.next(), (bytes_t{0x01, 0xAA}));
    replay.send({0x01, 0xBB});
    EXPECT_EQ(replay.next(300ms), std::nullopt);
    EXPECT_EQ(replay.stats().bad_checksums, 1u);
    std::filesystem::remove_all(folder);
}

// A values file in a folder of its own, removed with the object.
struct values_file_t {
    values_file_t()
    {
        char folder_template[] = "/tmp/emulator_values_XXXXXX";
        folder = ::mkdtemp(folder_template);
        path = folder / "values.txt";
    }
    ~values_file_t() { std::filesystem::remove_all(folder); }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                out.push_back(line);
        return out;
    }
    // The lines once there are at least `count` of them, or after two seconds: an item the
    // device answers nothing to is written just after it was received.
    std::vector<std::string> lines_when(std::size_t count) const
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::vector<std::string> out = lines();
        while (out.size() < count && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            out = lines();
        }
        return out;
    }
    std::filesystem::path folder, path;
};

// The value of `name` in a "stats" answer.
std::uint64_t stat_of(const std::string& answer, const std::string& name)
{
    std::istringstream words(answer);
    for (std::string word; words >> word;) {
        if (word == name) {
            std::uint64_t value = 0;
            words >> value;
            return value;
        }
    }
    ADD_FAILURE() << name << " is not in \"" << answer << "\"";
    return 0;
}

TEST_P(emulator_test, GatewayAnswersTheSessionWire)
{
    values_file_t values;
    start({"gateway", "id 0xB0000042", "record-values " + values.path.string()});
    auto host = connect();
    if (tcp()) {
        EXPECT_EQ(host->next(), (bytes_t{0x00, 0x07, 0x01, 0x00, 0x00, 0xB0}));
    }
    host->send(identify);
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x02, 0x42, 0x00, 0x00, 0xB0}));
    // Address assignment: identifier 0x01020304 gets address 0x0A0B.
    host->send({0x00, 0x08, 0x04, 0x03, 0x02, 0x01, 0x0B, 0x0A});
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x09, 0x04, 0x03, 0x02, 0x01, 0x0B, 0x0A}));
    // Pool packets to the panel (address 0) and to a bus device: an empty item list back.
    host->send({0x01, 0x00, 0x00, 0x06, 0x00, 0x02, 0x0A, 0x00, 0x24, 0x40, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00}));
    host->send({0x01, 0x02, 0x01, 0x57, 0x00, 0x01, 0x83});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x02, 0x01}));
    // A packet whose last item is cut short is not taken, and not answered.
    host->send({0x01, 0x00, 0x00, 0x06, 0x00, 0x02, 0x0A});
    host->send({0x01, 0x00});
    host->send({0x01, 0x00, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00}));
    // Other service messages are still echoed.
    host->send({0x00, 0x08, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x08, 0x01}));

    EXPECT_EQ(values.lines(), (std::vector<std::string>{"assign 0x01020304 2571", "item 0 6 0A 00", "item 0 16420",
                                                        "item 258 87 83"}));
    const std::string stats = emulator->command("stats");
    EXPECT_EQ(stat_of(stats, "programming"), 5u);
    EXPECT_EQ(stat_of(stats, "items"), 3u);
    EXPECT_EQ(stat_of(stats, "assigned"), 1u);
}

TEST_P(emulator_test, SilentAfterAnswersThatManyProgrammingFrames)
{
    start({"gateway", "welcome off", "silent-after 2"});
    auto host = connect();
    host->send(identify); // service frames do not count
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x02, 0x78, 0x56, 0x34, 0x12}));
    for (std::uint8_t i = 0; i < 2; ++i) {
        host->send({0x01, 0x00, 0x00, 0x06, 0x00, 0x01, i});
        EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00})) << int(i);
    }
    host->send({0x01, 0x00, 0x00, 0x06, 0x00, 0x01, 0x02});
    host->send(identify); // the device as a whole is silent now
    emulator->wait_received(5);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    EXPECT_EQ(stat_of(emulator->command("stats"), "programming"), 3u);

    expect_ok("normal");
    host->send(identify);
    EXPECT_EQ(host->next(), (bytes_t{0x00, 0x02, 0x78, 0x56, 0x34, 0x12}));
}

TEST_P(emulator_test, PlimPanelAnswersItsReadBack)
{
    start({"gateway", "welcome off", "plim-door-time 0x0119", "plim-record 0x12345678 0xABCD", "plim-record 7 1"});
    auto host = connect();
    // The door-open time, then the list: start, one record a request, silence at its end.
    host->send({0x01, 0x04, 0x00, 0x06, 0x80, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x04, 0x00, 0x06, 0x80, 0x02, 0x19, 0x01}));
    for (int pass = 0; pass < 2; ++pass) { // a new start reads the list from its beginning
        host->send({0x01, 0x04, 0x00, 0x10, 0xC0, 0x00});
        EXPECT_EQ(host->next(), (bytes_t{0x01, 0x04, 0x00, 0x10, 0xC0, 0x00})) << pass;
        host->send({0x01, 0x04, 0x00, 0x10, 0x80, 0x00});
        EXPECT_EQ(host->next(), (bytes_t{0x01, 0x04, 0x00, 0x10, 0x80, 0x06, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB})) << pass;
        host->send({0x01, 0x04, 0x00, 0x10, 0x80, 0x00});
        EXPECT_EQ(host->next(), (bytes_t{0x01, 0x04, 0x00, 0x10, 0x80, 0x06, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00})) << pass;
    }
    host->send({0x01, 0x04, 0x00, 0x10, 0x80, 0x00});
    emulator->wait_received(8);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    // The same code carrying data is a pool packet, taken as any other.
    host->send({0x01, 0x04, 0x00, 0x06, 0x80, 0x01, 0x05});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x04, 0x00}));
}

TEST_P(emulator_test, PlimAndVrelPanelsRefuseTheirScriptedItemsAndOverlongPackets)
{
    struct case_t {
        const char* family;
        std::uint8_t refusal;
    };
    for (const case_t c : {case_t{"plim", 0x01}, case_t{"vrel", 0x2D}}) {
        SCOPED_TRACE(c.family);
        start({"gateway", "welcome off", std::string("plim-panel 4 ") + c.family, "plim-refuse 76 42",
               "plim-packet-limit 8"});
        auto host = connect();
        // Items 76 and 6 (8 bytes): 76 refused, low byte first; other devices take everything.
        host->send({0x01, 0x04, 0x00, 0x4C, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00});
        EXPECT_EQ(host->next(), (bytes_t{0x01, 0x04, 0x00, c.refusal, 0x00, 0x02, 0x4C, 0x00}));
        host->send({0x01, 0x05, 0x00, 0x4C, 0x00, 0x01, 0x00});
        EXPECT_EQ(host->next(), (bytes_t{0x01, 0x05, 0x00}));
        // A packet over the limit is answered by nobody.
        host->send({0x01, 0x04, 0x00, 0x06, 0x00, 0x06, 1, 2, 3, 4, 5, 6});
        emulator->wait_received(3);
        EXPECT_EQ(host->next(300ms), std::nullopt);
        host.reset();
        emulator.reset();
    }
}

// One chunk of Tarn data: the data commands of `packets`, then the end of the chunk with
// the checksum plus `crc_error`.
void send_chunk(host_t& host, const std::vector<bytes_t>& packets, std::uint16_t crc_error = 0)
{
    bytes_t data;
    for (const auto& packet : packets) {
        data.insert(data.end(), packet.begin(), packet.end());
        bytes_t command{0x02, 0xFF};
        command.insert(command.end(), packet.begin(), packet.end());
        host.send(command);
    }
    // CRC-16/XMODEM, bit by bit.
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : data) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    crc = static_cast<std::uint16_t>(crc + crc_error);
    host.send({0x02, 0xFF, static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc), 0x7F, 0x18});
}

TEST_P(emulator_test, TarnDeviceAcknowledgesSoundChunksAndRefusesTheRest)
{
    const bytes_t accepted{0x02, 0xFF, 0x00, 0x01, 0x7F, 0x19};
    const bytes_t refused{0x02, 0xFF, 0x00, 0x00, 0x7F, 0x19};
    const std::vector<bytes_t> three{{0x00, 0x05, 0x7F, 0x0B}, {0x12, 0x34, 0x7F, 0x0D}, {0xFF, 0x1B, 0x01, 0x2A}};
    std::vector<bytes_t> eight, nine;
    for (std::uint8_t i = 0; i < 8; ++i)
        eight.push_back({0x00, i, 0x7F, 0x0B});
    nine = eight;
    nine.push_back({0x00, 0x09, 0x7F, 0x0B});
    struct chunk_t {
        const std::vector<bytes_t>* packets;
        std::uint16_t crc_error;
        bytes_t ack;
    };
    const struct {
        const char* name;
        std::vector<std::string> commands;
        std::vector<chunk_t> chunks;
        std::size_t values; // data packets the device took
    } cases[] = {
        {"sound", {}, {{&three, 0, accepted}}, 3},
        {"full chunk", {}, {{&eight, 0, accepted}, {&three, 0, accepted}}, 11},
        {"bad checksum, then sound", {}, {{&three, 1, refused}, {&three, 0, accepted}}, 3},
        {"checksum off by 0x100", {}, {{&three, 0x100, refused}}, 0},
        {"nine packets in a chunk", {}, {{&nine, 0, refused}}, 0},
        {"refused on demand", {"tarn-refuse 2"}, {{&three, 0, refused}, {&three, 0, refused}, {&three, 0, accepted}}, 3},
        {"a bad chunk does not use up a refusal",
         {"tarn-refuse 1"},
         {{&three, 1, refused}, {&three, 0, refused}, {&three, 0, accepted}},
         3},
        {"password check failed", {"tarn-password-fail"}, {{&three, 0, {0x02, 0xFF, 0x01, 0x01, 0x7F, 0x19}}}, 3},
        {"the one device", {"tarn-device 0x00A1B2C3"}, {{&three, 0, accepted}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        values_file_t values;
        std::vector<std::string> lines{"gateway", "welcome off", "record-values " + values.path.string()};
        lines.insert(lines.end(), c.commands.begin(), c.commands.end());
        start(lines);
        auto host = connect();
        host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});                    // stop
        host->send({0x02, 0xFE, 0x00, 0xA1, 0xB2, 0xC3});                    // select
        EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0xB2, 0xC3, 0x05, 0x00})); // value, status
        host->send({0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C});                    // start of data
        for (const auto& chunk : c.chunks) {
            send_chunk(*host, *chunk.packets, chunk.crc_error);
            EXPECT_EQ(host->next(), chunk.ack);
        }
        const auto recorded = values.lines();
        EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(),
                                [](const std::string& l) { return l.rfind("tarn ", 0) == 0; }),
                  static_cast<std::ptrdiff_t>(c.values));
    }
    // Recorded as the device took them.
    values_file_t values;
    start({"gateway", "welcome off", "tarn-status 0x21", "record-values " + values.path.string()});
    auto host = connect();
    host->send({0x02, 0xFE, 0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x03, 0x04, 0x05, 0x21}));
    host->send({0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C});
    send_chunk(*host, three);
    EXPECT_EQ(host->next(), accepted);
    EXPECT_EQ(values.lines(), (std::vector<std::string>{"tarn-job 0x01020304", "tarn 0x01020304 00 05 7F 0B", "tarn 0x01020304 12 34 7F 0D",
                                                        "tarn 0x01020304 FF 1B 01 2A"}));
}

TEST_P(emulator_test, TarnDevicesThatAreNotThereStayQuiet)
{
    start({"gateway", "welcome off", "tarn-device 0x10"});
    auto host = connect();
    host->send({0x02, 0xFE, 0x00, 0x00, 0x00, 0x11}); // another device
    host->send({0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C});
    send_chunk(*host, {{0x00, 0x01, 0x7F, 0x0B}});
    expect_ok("tarn-device none");
    host->send({0x02, 0xFE, 0x00, 0x00, 0x00, 0x10});
    host->send({0x02, 0x01, 0x02});                    // no bus command at all
    emulator->wait_received(6);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    // The device that is there, once stopped, takes nothing until selected again.
    expect_ok("tarn-device 0x10");
    host->send({0x02, 0xFE, 0x00, 0x00, 0x00, 0x10});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x00, 0x10, 0x05, 0x00}));
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});
    host->send({0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C});
    send_chunk(*host, {{0x00, 0x01, 0x7F, 0x0B}});
    emulator->wait_received(11);
    EXPECT_EQ(host->next(300ms), std::nullopt);
}

TEST_P(emulator_test, TarnDeviceFallsSilentAfterTheSelectionsItWasToldToAnswer)
{
    start({"gateway", "welcome off", "tarn-device 0x10", "tarn-silent-after 2"});
    auto host = connect();
    for (int i = 0; i < 2; ++i) {
        host->send({0x02, 0xFE, 0x00, 0x00, 0x00, 0x10});
        EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x00, 0x10, 0x05, 0x00})) << i;
    }
    host->send({0x02, 0xFE, 0x00, 0x00, 0x00, 0x10});
    emulator->wait_received(3);
    EXPECT_EQ(host->next(300ms), std::nullopt) << "the third selection";
    host->send({0x02, 0xFE, 0x00, 0x00, 0x00, 0x10});
    emulator->wait_received(4);
    EXPECT_EQ(host->next(300ms), std::nullopt) << "and every one after it";
}

TEST_P(emulator_test, TarnPanelRecordsItsParameterCommandsWithTheirGapsAndItsRelease)
{
    values_file_t values;
    start({"gateway", "welcome off", "record-values " + values.path.string()});
    auto host = connect();
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00}); // stop: nobody selected, nothing noted
    host->send({0x02, 0xFE, 0xC1, 0xA0, 0xB2, 0xC3});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0xB2, 0xC3, 0x05, 0x00}));
    host->send({0x02, 0xFF, 0x01, 0x05, 0x7F, 0x05});
    host->send({0x02, 0xFF, 0x00, 0x00, 0x7E, 0x7F});
    host->send({0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C}); // start of data: the job is the gateway's
    send_chunk(*host, {{0x00, 0x09, 0x7F, 0x4B}});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x00, 0x01, 0x7F, 0x19}));
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});
    emulator->wait_received(8);
    const auto lines = values.lines_when(5);
    ASSERT_EQ(lines.size(), 5u);
    const std::regex command_line("tarn-command 0xC1A0B2C3 (.*) ([0-9]+)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, command_line)) << lines[0];
    EXPECT_EQ(match[1], "FF 01 05 7F 05");
    ASSERT_TRUE(std::regex_match(lines[1], match, command_line)) << lines[1];
    EXPECT_EQ(match[1], "FF 00 00 7E 7F");
    EXPECT_EQ(lines[2], "tarn-job 0xC1A0B2C3");
    EXPECT_EQ(lines[3], "tarn 0xC1A0B2C3 00 09 7F 4B");
    EXPECT_EQ(lines[4], "tarn-close 0xC1A0B2C3");
}

// A modular Tarn panel: its own parameter commands and call-key runs, the job of a module,
// another command, its own job (one chunk refused on demand and sent again), the stop; the
// lines in the order of the wire, each job's words once. A panel that refuses every chunk
// leaves no words, only the job's start and the stop the host gives up with.
TEST_P(emulator_test, ModularTarnPanelRecordsCommandsAndJobsInTheirOrder)
{
    values_file_t values;
    start({"gateway", "welcome off", "tarn-device 0xCC000102", "record-values " + values.path.string()});
    auto host = connect();
    const bytes_t select{0x02, 0xFE, 0xCC, 0x00, 0x01, 0x02};
    const bytes_t start_of_data{0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C};
    const bytes_t accepted{0x02, 0xFF, 0x00, 0x01, 0x7F, 0x19}, refused{0x02, 0xFF, 0x00, 0x00, 0x7F, 0x19};
    const bytes_t job_end{0x00, 0x00, 0x7F, 0x0B};
    host->send({0x02, 0xFE, 0xCC, 0x00, 0x01, 0x03}); // another panel: no answer
    host->send(select);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x01, 0x02, 0x05, 0x00}));
    host->send({0x02, 0xFF, 0x01, 0x02, 0x7F, 0x05});
    host->send({0x02, 0xFF, 0x00, 0x00, 0x7E, 0x7F});
    host->send(start_of_data); // the display module's job
    send_chunk(*host, {{0x01, 0x00, 0x7F, 0x4C}, {0x41, 0x42, 0x7F, 0x4D}, job_end});
    EXPECT_EQ(host->next(), accepted);
    host->send({0x02, 0xFF, 0x00, 0x05, 0x7F, 0x4E}); // after the job: a command again
    host->send(start_of_data);                       // the panel's job
    expect_ok("tarn-refuse 1");
    send_chunk(*host, {{0x02, 0x11, 0x7F, 0x44}, job_end});
    EXPECT_EQ(host->next(), refused);
    send_chunk(*host, {{0x02, 0x11, 0x7F, 0x44}, job_end});
    EXPECT_EQ(host->next(), accepted);
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});
    std::vector<std::string> lines = values.lines_when(11);
    for (std::string& line : lines) // the gaps of the commands vary
        line = std::regex_replace(line, std::regex("^(tarn-command .*) [0-9]+$"), "$1");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "tarn-command 0xCC000102 FF 01 02 7F 05", "tarn-command 0xCC000102 FF 00 00 7E 7F",
                         "tarn-job 0xCC000102", "tarn 0xCC000102 01 00 7F 4C", "tarn 0xCC000102 41 42 7F 4D",
                         "tarn 0xCC000102 00 00 7F 0B", "tarn-command 0xCC000102 FF 00 05 7F 4E", "tarn-job 0xCC000102",
                         "tarn 0xCC000102 02 11 7F 44", "tarn 0xCC000102 00 00 7F 0B", "tarn-close 0xCC000102"}));

    // Every chunk refused: the host tries a few times, then stops the panel.
    values_file_t refusing;
    start({"gateway", "welcome off", "tarn-refuse 1000", "record-values " + refusing.path.string()});
    host = connect();
    host->send(select);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x01, 0x02, 0x05, 0x00}));
    host->send(start_of_data);
    for (int attempt = 0; attempt < 4; ++attempt) {
        send_chunk(*host, {{0x02, 0x11, 0x7F, 0x44}, job_end});
        EXPECT_EQ(host->next(), refused) << attempt;
    }
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});
    emulator->wait_received(2 + 4 * 3 + 1);
    EXPECT_EQ(refusing.lines_when(2), (std::vector<std::string>{"tarn-job 0xCC000102", "tarn-close 0xCC000102"}));
}

// Pool devices at their addresses, each with its packet limit: every packet they answer is
// recorded with its items; one over the limit is answered by nobody; a device that is not
// one of them records its items alone.
TEST_P(emulator_test, PoolDevicesRecordEveryPacketWithinTheirLimits)
{
    values_file_t values;
    start({"gateway", "welcome off", "plim-panel 0x21 pool", "plim-panel 0x22 pool", "plim-packet-limit 8",
           "plim-packet-limit 5 0x21", "plim-refuse 0x4C", "record-values " + values.path.string()});
    auto host = connect();
    // The panel at 0x21: 5 item bytes taken, 6 too many (the common limit does not hold there).
    host->send({0x01, 0x21, 0x00, 0x31, 0x00, 0x02, 0x01, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x21, 0x00}));
    host->send({0x01, 0x21, 0x00, 0x31, 0x00, 0x03, 0x01, 0x00, 0x00});
    // The module at 0x22 under the common limit, a refused item among two.
    host->send({0x01, 0x22, 0x00, 0x4C, 0x00, 0x01, 0x07, 0x10, 0x40, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x22, 0x00, 0x01, 0x00, 0x02, 0x4C, 0x00}));
    // Another device: items only.
    host->send({0x01, 0x05, 0x00, 0x06, 0x00, 0x01, 0x02});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x05, 0x00}));
    // The family changes in place: a refusal in the Vrel form.
    expect_ok("plim-panel 0x22 vrel");
    host->send({0x01, 0x22, 0x00, 0x4C, 0x00, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x22, 0x00, 0x2D, 0x00, 0x02, 0x4C, 0x00}));
    EXPECT_EQ(values.lines_when(9), (std::vector<std::string>{
                                         "packet 33 1 3100020100", "item 33 49 01 00",
                                         "oversize 33 310003010000",
                                         "packet 34 2 4c000107104000", "item 34 76 07", "item 34 16400",
                                         "item 5 6 02",
                                         "packet 34 1 4c0000", "item 34 76"}));
}

// The plant-password check of a Plim-bus connection: the layer-3 address query and the
// check, each behind the gateway's own identifier.
TEST_P(emulator_test, PoolDevicesAnswerTheLayer3QueryAndThePasswordCheck)
{
    values_file_t values;
    start({"gateway", "welcome off", "id 0x000A1B2C", "plim-panel 0x21 pool", "plim-panel 0x22 pool",
           "plim-identifier 0x21 0x000A1B2C", "record-values " + values.path.string()});
    auto host = connect();
    // Asked for 0A1B2C: the panel at 0x21 answers its identifier, kind 8 and its layer-3 address.
    host->send({0x01, 0x2C, 0x1B, 0x0A, 0x00, 0x10, 0x2C, 0x1B, 0x0A, 0, 0, 0, 0});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x2C, 0x1B, 0x0A, 0x00, 0x08, 0, 0, 0, 0x21, 0x00, 0x33, 0x4C}));
    // No device with the asked identifier, or a query behind another MAC address: no answer.
    host->send({0x01, 0x2C, 0x1B, 0x0A, 0x00, 0x10, 0x0E, 0x0D, 0x0C, 0, 0, 0, 0});
    host->send({0x01, 0x2D, 0x1B, 0x0A, 0x00, 0x10, 0x2C, 0x1B, 0x0A, 0, 0, 0, 0});
    emulator->wait_received(3);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    // The password check (item 31) taken: the layer-3 address alone comes back.
    const bytes_t check{0x01, 0x2C, 0x1B, 0x0A, 0x00, 0x21, 0x00, 0x33, 0x4C, 0x1F, 0x00, 0x03, 's', 'e', 'c'};
    host->send(check);
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x21, 0x00, 0x33, 0x4C}));
    expect_ok("plim-password refuse");
    host->send(check);
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x21, 0x00, 0x33, 0x4C, 0x01, 0x00, 0x02, 0x1F, 0x00}));
    // A device programming frame still reaches the pool device.
    host->send({0x01, 0x21, 0x00, 0x31, 0x00, 0x01, 0x07});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x21, 0x00}));
    const auto lines = values.lines_when(5);
    EXPECT_EQ(lines, (std::vector<std::string>{"layer3 33", "password 33 accepted", "password 33 refused",
                                               "packet 33 1 31000107", "item 33 49 07"}));
    for (const auto& line : lines)
        EXPECT_EQ(line.find("736563"), std::string::npos) << "the password in clear: " << line;
}

TEST_P(emulator_test, ModuleAnswersTheVersionRequestAsConfigured)
{
    start({"welcome off", "module-version V1.2"});
    auto host = connect();
    emulator->wait_connected();
    const bytes_t request{0x02, 0x01, 0x05};
    const bytes_t a{0x02, 0x00, 0x06, 'A'}, b{0x02, 0x00, 0x06, 'B'};
    host->send(request);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x00, 0x06, 'V', '1', '.', '2'}));
    host->send({0x02, 0x01, 0x05, 0x00}); // not the request: the device echoes it
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x01, 0x05, 0x00}));
    expect_ok("module-version A B");
    host->send(request);
    EXPECT_EQ(host->next(), a);
    EXPECT_EQ(host->next(), b);
    expect_ok("module-version-fault short");
    host->send(request);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x00, 0x06}));
    expect_ok("module-version-fault not-6");
    host->send(request);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x00, 0x07, 'A'}));
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x00, 0x07, 'B'}));
    expect_ok("module-version-fault silent");
    host->send(request);
    emulator->wait_received(6);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    // Held answers leave on the release, those of every request held, in order.
    expect_ok("module-version-fault hold");
    host->send(request);
    host->send(request);
    emulator->wait_received(8);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    expect_ok("normal"); // the fault goes, the held answers stay
    expect_ok("module-version-release");
    for (const bytes_t& answer : {a, b, a, b})
        EXPECT_EQ(host->next(), answer);
    EXPECT_NE(emulator->command("module-version-release"), "ok") << "nothing held";
    host->send(request);
    EXPECT_EQ(host->next(), a);
    EXPECT_EQ(host->next(), b);
    expect_ok("module-version off");
    host->send(request);
    EXPECT_EQ(host->next(), request) << "off: the device echoes";
}

TEST_P(emulator_test, TarnBlockAnnouncesItsPanelsAndRecordsItsSessionAndWords)
{
    values_file_t values;
    start({"gateway", "welcome off", "tarn-device none", "tarn-block 0xB0000001 0x0203", "tarn-block-mask 5",
           "tarn-block-plate 0 0xC1A0B2C3", "tarn-block-plate 1 0x11111111", "tarn-block-plate 2 0xC4D5E6F7",
           "record-values " + values.path.string()});
    auto host = connect();
    const bytes_t query{0x02, 0xFF, 0x00, 0x00, 0x7F, 0x28};
    host->send({0x02, 0xFE, 0xB0, 0x00, 0x00, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x02, 0x03, 0x05, 0x05})) << "its address and the plates mask";
    host->send(query);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x67, 0xC1, 0xA0, 0xB2, 0xC3}));
    host->send(query);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x67, 0xC4, 0xD5, 0xE6, 0xF7})) << "position 1 is not in the mask";
    host->send(query);
    EXPECT_EQ(host->next(300ms), std::nullopt) << "every position was announced";
    host->send({0x02, 0xFF, 0x00, 0x08, 0x7F, 0x1C});
    send_chunk(*host, {{0x02, 0x03, 0x7F, 0x04}, {0x1E, 0x3C, 0x7F, 0x09}});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x00, 0x01, 0x7F, 0x19}));
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});
    // A new selection announces from the first position again; a session and a stop.
    host->send({0x02, 0xFE, 0xB0, 0x00, 0x00, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x02, 0x03, 0x05, 0x05}));
    host->send(query);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x67, 0xC1, 0xA0, 0xB2, 0xC3}));
    host->send({0x02, 0xFF, 0x02, 0x03, 0x7F, 0x27});
    host->send({0x02, 0xFF, 0x00, 0x00, 0x05, 0x00});
    // Another device is not the block: "tarn-device none" keeps it quiet.
    host->send({0x02, 0xFE, 0xB0, 0x00, 0x00, 0x02});
    emulator->wait_received(14);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    std::vector<std::string> block_lines;
    for (const auto& line : values.lines_when(11))
        if (line.rfind("tarn ", 0) != 0)
            block_lines.push_back(line);
    EXPECT_EQ(block_lines, (std::vector<std::string>{
                               "tarn-query 0xB0000001 0", "tarn-query 0xB0000001 2", "tarn-query 0xB0000001 -", "tarn-job 0xB0000001",
                               "tarn-word 0xB0000001 0203 127 4", "tarn-word 0xB0000001 1E3C 127 9",
                               "tarn-close 0xB0000001", "tarn-query 0xB0000001 0",
                               "tarn-session 0xB0000001 FF 02 03 7F 27", "tarn-close 0xB0000001"}));

    // A wrong first byte on demand; a mask of 0 announces nothing.
    expect_ok("tarn-block-reply 0x66");
    host->send({0x02, 0xFE, 0xB0, 0x00, 0x00, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x02, 0x03, 0x05, 0x05}));
    host->send(query);
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0x66, 0xC1, 0xA0, 0xB2, 0xC3}));
    expect_ok("tarn-block-mask 0");
    host->send({0x02, 0xFE, 0xB0, 0x00, 0x00, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x02, 0xFF, 0x02, 0x03, 0x05, 0x00}));
    host->send(query);
    EXPECT_EQ(host->next(300ms), std::nullopt);
}

TEST_P(emulator_test, BaudPacesTheWireAndCountsIt)
{
    start({"welcome off", "baud 9600"});
    auto host = connect();
    bytes_t large(200, 0x11), small(50, 0x22);
    large[0] = small[0] = 0x05;
    const std::size_t large_bytes = net::encode_frame(packet_of(large)).size();
    const std::size_t small_bytes = net::encode_frame(packet_of(small)).size();
    const auto wire_of = [](std::size_t bytes) { return std::chrono::microseconds(bytes * 10 * 1000000 / 9600); };
    const auto sent = clock_type::now();
    host->send(large);
    host->send(small);
    EXPECT_EQ(host->next(), large);
    EXPECT_EQ(host->next(), small);
    // The large frame in, its reply out, then the small reply after it: the small request
    // crossed the wire while the large reply went out.
    EXPECT_GE(clock_type::now() - sent, 2 * wire_of(large_bytes) + wire_of(small_bytes));
    // The emulator counts a reply once its paced write has ended, which can be just after the
    // host read it: wait for the counters to settle.
    std::string stats = emulator->command("stats");
    for (auto until = clock_type::now() + 5s;
         stat_of(stats, "bytes-out") < large_bytes + small_bytes && clock_type::now() < until;
         stats = emulator->command("stats"))
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(stat_of(stats, "bytes-in"), large_bytes + small_bytes);
    EXPECT_EQ(stat_of(stats, "bytes-out"), large_bytes + small_bytes);
    const double wire_us = 2.0 * static_cast<double>((wire_of(large_bytes) + wire_of(small_bytes)).count());
    EXPECT_NEAR(static_cast<double>(stat_of(stats, "wire-us")), wire_us, 4.0);

    expect_ok("baud off");
    host->send({0x05, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x01}));
    EXPECT_NEAR(static_cast<double>(stat_of(emulator->command("stats"), "wire-us")), wire_us, 4.0);
}

// On a pseudo-terminal the emulator times the host's turnarounds: from the last byte it wrote
// to the first byte the host wrote after it.
TEST_P(emulator_test, TimesTheHostsTurnarounds)
{
    start({"welcome off"});
    auto host = connect();
    host->send({0x05, 0x01});
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x01}));
    EXPECT_EQ(stat_of(emulator->command("stats"), "turnarounds"), 0u) << "the first frame follows no reply";
    constexpr auto pause = 30ms;
    std::this_thread::sleep_for(pause);
    host->send({0x05, 0x02});
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x02}));
    const std::string stats = emulator->command("stats");
    if (GetParam().mode == mode_e::tcp) {
        EXPECT_EQ(stat_of(stats, "turnarounds"), 0u) << "a connection has no line to keep quiet";
        return;
    }
    EXPECT_EQ(stat_of(stats, "turnarounds"), 1u) << stats;
    EXPECT_GE(stat_of(stats, "shortest-turnaround-us"), static_cast<std::uint64_t>(std::chrono::microseconds(pause).count()));
    EXPECT_LT(stat_of(stats, "shortest-turnaround-us"), static_cast<std::uint64_t>(std::chrono::microseconds(no_hang).count()));

    // A frame that follows the host's own unanswered one ends no turnaround.
    expect_ok("rule 0599 -> -");
    host->send({0x05, 0x99});
    emulator->wait_received(3);
    std::this_thread::sleep_for(pause);
    host->send({0x05, 0x03});
    EXPECT_EQ(host->next(), (bytes_t{0x05, 0x03}));
    EXPECT_EQ(stat_of(emulator->command("stats"), "turnarounds"), 2u);
}

const setup_t setups[] = {
    {"process_pty", true, mode_e::pty},
    {"process_tcp", true, mode_e::tcp},
    {"core_pty", false, mode_e::pty},
    {"core_tcp", false, mode_e::tcp},
};
INSTANTIATE_TEST_SUITE_P(link, emulator_test, ::testing::ValuesIn(setups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(emulator_commands, ChangeOnlyWhatTheyName)
{
    struct case_t {
        std::string line;
        const char* error; // a part of the expected error text, "" for none
        std::function<bool(const emu::settings_t&)> holds;
        emu::action_e action = emu::action_e::none;
    };
    const emu::settings_t base;
    const case_t cases[] = {
        {"id 0xB0010203", "", [](const auto& s) { return s.identifier == 0xB0010203u; }},
        {"id 4096", "", [](const auto& s) { return s.identifier == 4096u; }},
        {"id 0x100000000", "bad value", nullptr},
        {"id", "bad value", nullptr},
        {"welcome off", "", [](const auto& s) { return !s.welcome; }},
        {"welcome 0x01000000", "", [](const auto& s) { return s.welcome == 0x01000000u; }},
        {"silent", "", [](const auto& s) { return s.silent; }},
        {"  garbage   on ", "", [](const auto& s) { return s.garbage && !s.silent; }},
        {"bad-checksum maybe", "bad value", nullptr},
        {"silent on off", "bad value", nullptr},
        {"delay 60000", "", [](const auto& s) { return s.delay == 60000ms; }},
        {"delay 60001", "bad value", nullptr},
        {"delay -5", "bad value", nullptr},
        {"cut 3", "", [](const auto& s) { return s.cut_after == 3u; }},
        {"cut 0", "", [](const auto& s) { return !s.cut_after; }, emu::action_e::cut_now},
        {"announce", "", nullptr, emu::action_e::announce},
        {"service-pin 1 4711", "", [](const auto& s) { return s.pin_kind == 1 && s.pin_code == "4711"; },
         emu::action_e::service_pin},
        {"service-pin 255 " + std::string(64, 'F'), "", [](const auto& s) { return s.pin_kind == 255; },
         emu::action_e::service_pin},
        {"service-pin 256 1234", "bad value", nullptr},
        {"service-pin 0 " + std::string(65, '1'), "bad value", nullptr},
        {"service-pin 0", "bad value", nullptr},
        {"service-pin 0 12 34", "bad value", nullptr},
        {"service-pin 2 0A1B2C family 0x18", "",
         [](const auto& s) { return s.pin_code == "0A1B2C" && s.pin_family == 0x18u; }, emu::action_e::service_pin},
        {"service-pin 2 0A1B2C", "", [](const auto& s) { return s.pin_family == 0u; }, emu::action_e::service_pin},
        {"service-pin 2 0A1B2C family 0x1000000", "bad value", nullptr},
        {"service-pin 2 0A1B2C kind 2", "bad value", nullptr},
        {"baud 9600", "", [](const auto& s) { return s.baud == 9600u; }},
        {"baud off", "", [](const auto& s) { return s.baud == 0u; }},
        {"baud 49", "bad value", nullptr},
        {"baud 4000001", "bad value", nullptr},
        {"gateway", "", [](const auto& s) { return s.gateway.on; }},
        {"silent-after 0", "", [](const auto& s) { return s.gateway.silent_after == 0u; }},
        {"silent-after off", "", [](const auto& s) { return !s.gateway.silent_after; }},
        {"module-version V1 V\xc3\xa9", "",
         [](const auto& s) { return s.module_version.texts == std::vector<std::string>{"V1", "V\xc3\xa9"}; }},
        {"module-version off", "", [](const auto& s) { return s.module_version.texts.empty(); }},
        {"module-version", "bad value", nullptr},
        {"module-version-fault hold", "",
         [](const auto& s) { return s.module_version.fault == emu::module_version_settings_t::fault_e::hold; }},
        {"module-version-fault loud", "bad value", nullptr},
        {"module-version-release", "bad value", nullptr},
        {"record-values /tmp/v.txt", "", [](const auto& s) { return s.gateway.values_file == "/tmp/v.txt"; },
         emu::action_e::record_values},
        {"tarn-device none",
         "", [](const auto& s) { return s.gateway.tarn == emu::gateway_settings_t::tarn_e::none; }},
        {"tarn-device 0x1234", "", [](const auto& s) {
             return s.gateway.tarn == emu::gateway_settings_t::tarn_e::one && s.gateway.tarn_identifier == 0x1234u;
         }},
        {"tarn-device some", "bad value", nullptr},
        {"tarn-status 256", "bad value", nullptr},
        {"tarn-refuse 3", "", [](const auto& s) { return s.gateway.tarn_refuse == 3u; }},
        {"tarn-block 0xB0000001 0x0203", "", [](const auto& s) {
             return s.gateway.tarn_block.identifier == 0xB0000001u && s.gateway.tarn_block.address == 0x0203u;
         }},
        {"tarn-block off", "", [](const auto& s) { return !s.gateway.tarn_block.identifier; }},
        {"tarn-block 1 0x10000", "bad value", nullptr},
        {"tarn-block-mask 8", "bad value", nullptr},
        {"tarn-block-plate 2 0xC1A0B2C3", "", [](const auto& s) { return s.gateway.tarn_block.plates[2] == 0xC1A0B2C3u; }},
        {"tarn-block-plate 3 1", "bad value", nullptr},
        {"tarn-block-reply 0x66", "", [](const auto& s) { return s.gateway.tarn_block.reply_byte == 0x66; }},
        {"tarn-block-reply 256", "bad value", nullptr},
        {"tarn-block-repeat 2", "", [](const auto& s) { return s.gateway.tarn_block.repeat == 2u; }},
        {"tarn-block-repeat 0", "bad value", nullptr},
        {"plim-door-time 65535", "", [](const auto& s) { return s.gateway.plim_door_time == 65535u; }},
        {"plim-door-time 65536", "bad value", nullptr},
        {"plim-record 0x12345678 0xABCD", "", [](const auto& s) {
             return s.gateway.plim_records
                    == std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x12345678u, std::uint16_t(0xABCD)}};
         }},
        {"plim-record 1 0x10000", "bad value", nullptr},
        {"plim-record 1", "bad value", nullptr},
        {"plim-panel 261 vrel", "", [](const auto& s) {
             const auto* device = s.gateway.plim_panel.find(261);
             return s.gateway.plim_panel.devices.size() == 1 && device &&
                    device->family == emu::plim_panel_settings_t::family_e::vrel;
         }},
        {"plim-panel 0x105 pool", "", [](const auto& s) {
             return s.gateway.plim_panel.find(261)->family == emu::plim_panel_settings_t::family_e::pool;
         }},
        {"plim-panel off", "", [](const auto& s) { return s.gateway.plim_panel.devices.empty(); }},
        {"plim-panel 261 can", "bad value", nullptr},
        {"plim-panel 65536 plim", "bad value", nullptr},
        {"plim-panel 261", "bad value", nullptr},
        {"plim-refuse 76 0x4A", "", [](const auto& s) {
             return s.gateway.plim_panel.refused == std::vector<std::uint16_t>{76, 0x4A};
         }},
        {"plim-refuse 70000", "bad value", nullptr},
        {"plim-refuse clear", "", [](const auto& s) { return s.gateway.plim_panel.refused.empty(); }},
        {"plim-packet-limit 32", "", [](const auto& s) { return s.gateway.plim_panel.packet_limit == 32u; }},
        {"plim-packet-limit 0", "bad value", nullptr},
        {"plim-packet-limit 48 7", "bad value", nullptr}, // no device at 7
        {"plim-identifier 7 0x0A1B2C", "bad value", nullptr}, // no device at 7
        {"plim-password refuse", "", [](const auto& s) { return s.gateway.plim_panel.refuse_password; }},
        {"plim-password maybe", "bad value", nullptr},
        {"send 0267123456 00", "", [](const auto& s) { return s.to_send.size() == 2 && s.to_send[0].size() == 5; },
         emu::action_e::send},
        {"send 026", "bad value", nullptr},
        {"send", "bad value", nullptr},
        {"rule 10??4C times 3 delay 500 -> 0102 03", "", [](const auto& s) {
             return s.rules.size() == 1 && s.rules[0].prefix == std::vector<int>{0x10, -1, 0x4C}
                    && s.rules[0].times == 3u && s.rules[0].delay == 500ms && s.rules[0].replies.size() == 2;
         }},
        {"rule 10 -> -", "", [](const auto& s) { return s.rules.size() == 1 && s.rules[0].replies.empty(); }},
        {"rule 10 ->", "bad value", nullptr},
        {"rule 10 0102", "bad value", nullptr},
        {"rule 1G -> 01", "bad value", nullptr},
        {"rule 10 times 0 -> 01", "bad value", nullptr},
        {"rules clear", "", [](const auto& s) { return s.rules.empty(); }},
        {"announce now", "bad value", nullptr},
        {"", "empty command", nullptr},
        {"reboot", "unknown command \"reboot\"", nullptr},
    };
    for (const auto& c : cases) {
        emu::settings_t settings = base;
        std::string error;
        const auto action = emu::apply_command(c.line, settings, error);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
        EXPECT_EQ(error.empty(), std::string(c.error).empty()) << c.line;
        EXPECT_EQ(action, c.action) << c.line;
        if (c.holds) {
            EXPECT_TRUE(c.holds(settings)) << c.line;
        }
        if (!error.empty()) {
            EXPECT_EQ(settings.identifier, base.identifier) << c.line;
        }
    }

    emu::settings_t faulty;
    std::string error;
    for (const char* line : {"silent", "garbage", "bad-checksum", "delay 10", "cut 5", "silent-after 3", "tarn-refuse 2",
                             "tarn-password-fail", "gateway", "baud 9600", "normal"})
        emu::apply_command(line, faulty, error);
    EXPECT_FALSE(faulty.silent || faulty.garbage || faulty.bad_checksum || faulty.delay != 0ms || faulty.cut_after
                 || faulty.gateway.silent_after || faulty.gateway.tarn_refuse != 0 || faulty.gateway.tarn_password_fail);
    EXPECT_TRUE(faulty.gateway.on && faulty.baud == 9600u) << "normal keeps what is not a fault";
}

TEST(emulator_device_model, AnswersPerSelectorAndEchoesTheRest)
{
    emu::device_model_t model;
    // A family's row: selector 7 answers twice.
    model.add({{7, [](const emu::identity_t&, const net::packet_t& request, std::vector<net::packet_t>& replies) {
                    replies.push_back(packet_of({0x07, 0xAA}));
                    replies.push_back(request);
                }}});
    const emu::identity_t device{0x01020304};
    const struct {
        bytes_t request;
        std::vector<bytes_t> replies;
    } cases[] = {
        {{0x00, 0x01}, {{0x00, 0x02, 0x04, 0x03, 0x02, 0x01}}},
        {{0x00, 0x01, 0x00}, {{0x00, 0x01, 0x00}}},
        {{0x00, 0x02, 0x04, 0x03, 0x02, 0x01}, {{0x00, 0x02, 0x04, 0x03, 0x02, 0x01}}},
        {{0x05, 0x00, 0x01}, {{0x05, 0x00, 0x01}}},
        {{}, {{}}},
        {{0x07, 0x10}, {{0x07, 0xAA}, {0x07, 0x10}}},
    };
    for (const auto& c : cases) {
        std::vector<bytes_t> replies;
        for (const auto& reply : model.answer(device, packet_of(c.request)))
            replies.push_back(bytes_of(reply));
        EXPECT_EQ(replies, c.replies) << ::testing::PrintToString(c.request);
    }
}

TEST(emulator_tarn, ChunkChecksumIsCrc16Xmodem)
{
    const std::string check = "123456789";
    EXPECT_EQ(emu::crc16_xmodem(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x31C3);
    EXPECT_EQ(emu::crc16_xmodem(nullptr, 0), 0);
}

TEST(emulator_process, RefusesBadOptionsReadably)
{
    const std::vector<std::string> cases[] = {
        {"--delay", "soon"},
        {"--announce"},
        {"--cut", "0"},
        {"--tcp", "0"}, // a second link
        {"stray"},
    };
    for (const auto& options : cases) {
        const std::string error =
            message_of([&] { test::emulator_process_t::start(mode_e::pty, options); });
        EXPECT_NE(error.find("did not come up"), std::string::npos) << options[0] << ": " << error;
    }
}

TEST(emulator_process, StopLeavesNoProcessBehind)
{
    for (const bool by_signal : {false, true}) {
        auto process = test::emulator_process_t::start(mode_e::tcp);
        host_t host(mode_e::tcp, process->address()); // an open link does not hold it up
        EXPECT_EQ(host.next(), (bytes_t{0x00, 0x07, 0x01, 0x00, 0x00, 0xB0}));
        const pid_t pid = process->pid();
        EXPECT_EQ(by_signal ? process->terminate() : process->stop(), 0) << by_signal;
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_THROW(host.next(), net::link_error_t);
    }
}

} // namespace

namespace {

TEST_P(emulator_test, OsselGatewayAnswersItsQuestionAndRejectsWhatTheTestSets)
{
    values_file_t values;
    start({"gateway", "welcome off", "ossel on", "ossel-address 10.0.0.44", "ossel-reject 63 64",
           "ossel-reject-setting 71", "record-values " + values.path.string()});
    auto host = connect();
    const bytes_t question{0x01, 0x00, 0x00, 0x27, 0x80, 0x00};
    // Code 39, length 4, the address high byte first.
    host->send(question);
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00, 0x27, 0x00, 0x04, 10, 0, 0, 44}));
    // Faults on demand: another code, another length byte, silence.
    EXPECT_EQ(emulator->command("ossel-reply code 40"), "ok");
    host->send(question);
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00, 0x28, 0x00, 0x04, 10, 0, 0, 44}));
    EXPECT_EQ(emulator->command("ossel-reply byte 5"), "ok");
    host->send(question);
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00, 0x27, 0x00, 0x05, 10, 0, 0, 44}));
    EXPECT_EQ(emulator->command("ossel-reply silent"), "ok");
    host->send(question);
    emulator->wait_received(4);
    EXPECT_EQ(host->next(300ms), std::nullopt);

    // A pool packet: every value taken, the rejections of its own items answered.
    host->send({0x01, 0x00, 0x00, 0x3F, 0x00, 0x01, 0x01, 0x47, 0x00, 0x01, 0x02, 0x07, 0x00, 0x02, 0x1E, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x3F, 0x00, 0x2D, 0x00, 0x02, 0x47, 0x00}));
    host->send({0x01, 0x00, 0x00, 0x07, 0x00, 0x02, 0x1E, 0x00});
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00}));
    // Up to 1024 item bytes in a packet; one more is recorded as oversize and not answered.
    bytes_t full{0x01, 0x00, 0x00};
    for (int i = 0; i < 4; ++i) {
        full.insert(full.end(), {0x3E, 0x00, 0xFD});
        full.insert(full.end(), 0xFD, std::uint8_t(i));
    }
    full.insert(full.end(), {0x02, 0x00, 0x01, 0x41}); // 4 x 256 + 4 = 1028
    host->send(full);
    emulator->wait_received(7);
    EXPECT_EQ(host->next(300ms), std::nullopt);
    full.resize(full.size() - 4);
    host->send(full);
    EXPECT_EQ(host->next(), (bytes_t{0x01, 0x00, 0x00}));

    const auto lines = values.lines();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
              (std::vector<std::string>{"ossel-question 0", "ossel-question 0", "ossel-question 0", "ossel-question 0",
                                        "item 0 63 01", "item 0 71 02", "item 0 7 1E 00", "item 0 7 1E 00",
                                        "ossel-oversize 0 1028"}));
    EXPECT_EQ(lines.size(), 13u);
    EXPECT_EQ(emulator->command("ossel-address 1.2.3.256"), "error: bad value for \"ossel-address\": \"ossel-address 1.2.3.256\"");
}

TEST(emulator_tcp_address, a_second_device_listens_on_its_own_address_and_port)
{
    auto first = test::emulator_process_t::start(test::emulator_process_t::mode_e::tcp, {"--gateway", "--welcome", "off"});
    auto second = test::emulator_process_t::start(
        test::emulator_process_t::mode_e::tcp,
        {"--tcp", std::to_string(first->port()), "--tcp-address", "127.0.0.2", "--gateway", "--welcome", "off"});
    EXPECT_EQ(second->port(), first->port());
    host_t host(mode_e::tcp, "127.0.0.2:" + std::to_string(second->port()));
    host.send({0x01, 0x00, 0x00, 0x2F, 0x00, 0x04, 0x00, 0x00, 0xF0, 0x00, 0x22, 0x40, 0x00, 0x24, 0x40, 0x00});
    EXPECT_EQ(host.next(), (bytes_t{0x01, 0x00, 0x00}));
    EXPECT_EQ(stat_of(second->command("stats"), "items"), 3u);
    EXPECT_EQ(stat_of(first->command("stats"), "items"), 0u);
}

} // namespace

namespace {

// The program run to its end with `arguments` and no input: what it wrote (both streams) and
// its exit status.
std::pair<std::string, int> run_emulator_program(const std::string& arguments)
{
    const std::string line = test::emulator_process_t::program() + " " + arguments + " </dev/null 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return {"popen failed", -1};
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(emulator_process, HelpListsEveryCommandTheParsersTakeOneLineEach)
{
    const auto [help, status] = run_emulator_program("--help");
    ASSERT_EQ(status, 0) << help;
    auto process = test::emulator_process_t::start(mode_e::tcp);
    for (const auto& command : emu::command_table()) {
        std::string expected = std::string(command.name);
        if (!command.arguments.empty())
            expected += " " + std::string(command.arguments);
        expected += "  -- " + std::string(command.summary) + "\n";
        EXPECT_NE(help.find(expected), std::string::npos) << command.name;
        if (command.mode != emu::command_help_t::mode_e::device)
            continue;
        // The bare name reaches its parser: an answer or a complaint about its values.
        const std::string answer = process->command(std::string(command.name));
        EXPECT_EQ(answer.find("unknown command"), std::string::npos) << command.name << ": " << answer;
    }
    for (const auto& option : emu::option_table())
        EXPECT_NE(help.find("  " + std::string(option.name)), std::string::npos) << option.name;
    // The README's tables name them all as well.
    std::ifstream readme_file(std::string(LZ_SOURCE_DIR) + "/tools/device_emulator/README.md");
    const std::string readme((std::istreambuf_iterator<char>(readme_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(readme.empty());
    for (const auto& command : emu::command_table())
        EXPECT_NE(readme.find("| `" + std::string(command.name) + "`"), std::string::npos) << command.name;
    for (const auto& option : emu::option_table())
        EXPECT_NE(readme.find("| `" + std::string(option.name) + "`"), std::string::npos) << option.name;
    // A name without its help line is taken by no parser.
    EXPECT_EQ(process->command("no-such-command 1"), "error: unknown command \"no-such-command\"");
    EXPECT_EQ(emu::find_device_command("no-such-command"), nullptr);
    emu::emulator_t in_process;
    EXPECT_EQ(in_process.command("no-such-command"), "error: unknown command \"no-such-command\"");
    EXPECT_EQ(process->stop(), 0);
}

TEST(emulator_process, CommandFilesRunOnceTheLinkIsOpenAndNameTheirFaultyLine)
{
    const auto directory = std::filesystem::temp_directory_path()
                           / ("emulator_commands_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(directory / name) << text;
        return (directory / name).string();
    };
    // Settings, parts that were taken on standard input only, comments and blank lines.
    const std::string good = write("good.txt", "# a block with its tunnel\nwelcome 0x2A\n\n  gateway on\n"
                                               "plim-block 5\nplim-block ring 30\ntl08 on\nplim-tunnel 0x1A2B\n");
    auto process = test::emulator_process_t::start(mode_e::tcp, {"--commands", good});
    host_t host(mode_e::tcp, process->address());
    EXPECT_EQ(host.next(), (bytes_t{0x00, 0x07, 0x2A, 0x00, 0x00, 0x00}));
    EXPECT_EQ(process->command("plim-block stats"), "ok probes 0 packets 0 items 0 reads 0");
    EXPECT_EQ(process->stop(), 0);

    const std::string bad = write("bad.txt", "gateway on\n# next\nplim-block ring many\nwelcome 7\n");
    const auto [output, status] = run_emulator_program("--pty --commands " + bad);
    EXPECT_EQ(status, 2);
    EXPECT_NE(output.find(bad + ":3: \"plim-block ring many\": bad value for \"plim-block\""), std::string::npos)
        << output;
    EXPECT_EQ(output.find("/dev/"), std::string::npos) << "no path before the file ran: " << output;
    const auto [missing, missing_status] = run_emulator_program("--pty --commands " + (directory / "none.txt").string());
    EXPECT_EQ(missing_status, 2);
    EXPECT_NE(missing.find("cannot read the command file"), std::string::npos) << missing;
    std::filesystem::remove_all(directory);
}

} // namespace
