// The emulated plug-in modules of the customisation transfers (tools/device_emulator,
// graphics_module.hpp), reached over a pseudo-terminal through the program's own stacks: a
// display module behind a Plim panel (MAC query, Plim programming, the 'M' frame) and behind a
// Tarn panel (autotest), a bare module on the framed serial link, the pozz-zefra module that
// answers on the serial link only after its mode switch, the faults as the module answers
// them, and the emulator program with its command lines.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "addressing/address_space.hpp"
#include "common/programming/pty_document.hpp"
#include "customisation_commands.hpp"
#include "customisation_support.hpp"
#include "emulator_core.hpp"
#include "firmware/modularbus_protocol.hpp"
#include "firmware_commands.hpp"
#include "graphics_module.hpp"
#include "link/device_stacks.hpp"
#include "link/emulator_process.hpp"
#include "link/packet_sink.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/wire.hpp"
#include "packet_bytes.hpp"
#include "programming/app_layers.hpp"
#include "programming/pass_proto.hpp"
#include "programming/plim_layers.hpp"

namespace {

using namespace std::chrono_literals;
using test::bytes_t;
using emu::graphics_module_t;

constexpr std::uint32_t link_id = 0x00010203;
constexpr std::uint32_t panel_id = 0x1A2B;
constexpr std::uint32_t l3_address = 0x55;

// The font "ABCD" as the transfer sends it: start, one block, the end with its Adler-32.
const bytes_t abcd_start = {0x53, 0x40, 0x07, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
const bytes_t abcd_block = {0x53, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43, 0x44};
const bytes_t abcd_end = {0x54, 0x00, 0x04, 0x0A, 0x01, 0x94, 0x02};
const bytes_t ack = {0x53, 0x00, 0x00, 0x01};
const bytes_t refusal = {0x53, 0x00, 0x00, 0x00};

bytes_t framed(std::uint8_t code, const bytes_t& payload)
{
    bytes_t out{0x4D, 0x00, std::uint8_t(payload.size() + 1), code};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A stack with a sink on top: sends a command and waits for the next reply.
struct talker_t {
    std::shared_ptr<net::protocol_t> stack;
    std::shared_ptr<test::packet_sink_t> sink = std::make_shared<test::packet_sink_t>();

    void attach(std::shared_ptr<net::protocol_t> top)
    {
        stack = std::move(top);
        stack->set_upper(sink->channel());
    }
    // The reply to `command`, or nothing within `bound`.
    std::optional<bytes_t> ask(const bytes_t& command, std::chrono::milliseconds bound = 3s)
    {
        const std::size_t before = sink->packets().size();
        stack->send(test::packet_of(command));
        if (!sink->wait_count(before + 1, bound))
            return std::nullopt;
        return sink->packets()[before];
    }
};

class module_emulator_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.port = emulator.open_pty();
        ASSERT_EQ(emulator.command("id " + std::to_string(link_id)), "ok");
    }
    void TearDown() override { emulator.stop(); }

    std::shared_ptr<net::protocol_t> serial() { return net::make_framed_serial_protocol(from_port()); }
    std::wstring from_port() const { return std::wstring(document.port.begin(), document.port.end()); }

    // The display module's stack through a Tarn panel: the 'M' frame, autotest, selector 5.
    std::shared_ptr<net::protocol_t> tarn_stack(std::uint32_t code)
    {
        link = net::make_device_protocol(from_port());
        auto autotest = net::make_chainer(std::make_shared<net::details::protocol_autotest_t>(),
                                          net::make_chainer(net::make_selector(net::wire::selector_autotest), link));
        return with_frame(code, autotest);
    }
    // The module's stack through a Plim panel, built as the transfers build it: the service
    // layer finds the link's device, the MAC query for the panel's identifier is answered
    // with kind 8, then the Plim programming and application-programming layers.
    std::shared_ptr<net::protocol_t> plim_stack(std::uint32_t code, bytes_t* query_reply = nullptr)
    {
        link = net::make_device_protocol(from_port());
        std::mutex m;
        std::condition_variable cv;
        std::shared_ptr<net::protocol_t> found;
        std::uint32_t reported = 0;
        auto service = net::make_service_protocol(
            net::make_chainer(net::make_selector(net::wire::selector_service), link),
            [&](std::shared_ptr<net::protocol_t> stack, std::uint32_t address) {
                std::lock_guard lock(m);
                found = std::move(stack);
                reported = address;
                cv.notify_all();
            });
        {
            std::unique_lock lock(m);
            if (!cv.wait_for(lock, 5s, [&] { return found != nullptr; }))
                return nullptr;
        }
        EXPECT_EQ(reported, link_id);
        talker_t mac;
        mac.attach(net::details::make_macplim(found, reported));
        net::packet_t query;
        query << net::u8_t(0x10) << net::le24_t(panel_id) << net::le32_t(0);
        const auto reply = mac.ask(test::bytes_of(query));
        if (!reply || reply->size() < 12 || (*reply)[4] != 8)
            return nullptr;
        if (query_reply)
            *query_reply = *reply;
        const std::uint32_t value = (*reply)[8] | ((*reply)[9] << 8) | ((*reply)[10] << 16) | (std::uint32_t((*reply)[11]) << 24);
        const std::uint32_t word = plant::addresses::make_protocol_address(&document, reported, value);
        auto plim = std::make_shared<net::details::protocol_plim_t>(document, reported, word);
        auto app = net::make_application_programming_protocol(
            net::make_chainer(plim, net::make_chainer(net::make_selector(net::wire::selector_plim), link)), 0);
        return with_frame(code, app);
    }
    static std::shared_ptr<net::protocol_t> with_frame(std::uint32_t code, std::shared_ptr<net::protocol_t> stack)
    {
        if (code == 0)
            return stack;
        return net::make_chainer(std::make_shared<net::details::protocol_modularbus_t>(code), stack);
    }

    emu::emulator_t emulator;
    emu::customisation_commands_t commands{emulator};
    test::pty_document_t document;
    std::shared_ptr<net::protocol_t> link;
};

TEST_F(module_emulator_test, a_font_reaches_the_display_module_on_each_route)
{
    enum class route_e { plim, tarn, direct };
    struct row_t {
        const char* name;
        route_e route;
        const char* line;
    } rows[] = {
        {"Plim panel", route_e::plim, "graphics-module plim 1A2B"},
        {"Tarn panel", route_e::tarn, "graphics-module autotest"},
        {"framed serial link", route_e::direct, "graphics-module serial"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(commands.command(row.line), std::optional<std::string>("ok"));
        const std::uint32_t code = row.route == route_e::direct ? 0 : 6;
        talker_t talker;
        bytes_t query_reply;
        talker.attach(row.route == route_e::plim ? plim_stack(6, &query_reply)
                      : row.route == route_e::tarn ? tarn_stack(6)
                                                  : serial());
        ASSERT_TRUE(talker.stack);
        for (const bytes_t& command : {abcd_start, abcd_block, abcd_end})
            EXPECT_EQ(talker.ask(command), std::optional<bytes_t>(ack));

        graphics_module_t* module = commands.modules()[0];
        ASSERT_EQ(module->settings().module_code, code);
        const auto state = module->state();
        ASSERT_EQ(state.files.size(), 1u);
        EXPECT_EQ(state.files[0].data, (bytes_t{'A', 'B', 'C', 'D'}));
        EXPECT_EQ(state.files[0].kind, 1);
        EXPECT_TRUE(state.files[0].good);
        ASSERT_EQ(state.commands.size(), 3u);
        // The frames as the module took them: with the module code, or bare on the serial link.
        EXPECT_EQ(state.commands[0].frame, code ? framed(6, abcd_start) : abcd_start);
        EXPECT_EQ(state.commands[1].frame, code ? framed(6, abcd_block) : abcd_block);
        EXPECT_EQ(state.commands[2].frame, code ? framed(6, abcd_end) : abcd_end);
        if (row.route == route_e::plim) {
            // The panel's answer to the MAC query: kind 8, its layer-3 address last.
            EXPECT_EQ(query_reply, (bytes_t{0x2B, 0x1A, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x55, 0x00, 0x00, 0x00}));
        }
        talker.stack.reset();
        link.reset();
    }

    // The Plim route in-process, keeping the MAC query it was asked.
    auto journal = std::make_shared<emu::layer3_journal_t>();
    emu::graphics_panel_t panel;
    panel.add({.module_code = 6});
    ASSERT_EQ(commands.command("graphics-module off"), std::optional<std::string>("ok"));
    emulator.add_responder(emu::plim_module_route(panel.device(), panel_id, l3_address, journal));
    talker_t talker;
    talker.attach(plim_stack(6));
    ASSERT_TRUE(talker.stack);
    EXPECT_EQ(talker.ask(abcd_start), std::optional<bytes_t>(ack));
    ASSERT_FALSE(journal->seen().empty());
    EXPECT_EQ(journal->seen()[0], (bytes_t{0x00, 0x03, 0x02, 0x01, 0x00, 0x10, 0x2B, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(panel.module(6)->state().files.size(), 1u);
    emulator.stop(); // before the panel goes
}

TEST_F(module_emulator_test, a_panel_hands_each_frame_to_its_own_module_only)
{
    ASSERT_EQ(commands.command("graphics-module autotest"), std::optional<std::string>("ok"));
    const auto modules = commands.modules();
    ASSERT_EQ(modules.size(), 2u);
    // The frames as they travel, without the program's module layer.
    talker_t raw;
    raw.attach(tarn_stack(0));
    // A 2,000-byte vocal message (open door) to the audio module, answered in its own frame.
    const bytes_t start = {0x53, 0x40, 0x07, 0xD0, 0x07, 0x00, 0x00, 0x00, 0xAA, 0x01};
    EXPECT_EQ(raw.ask(framed(9, start)), std::optional<bytes_t>(framed(9, ack)));
    EXPECT_EQ(modules[0]->state().commands.size(), 0u) << "the display module saw nothing";
    const auto files = modules[1]->state().files;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].size, 2000u);
    EXPECT_EQ(files[0].kind, 0);
    EXPECT_EQ(files[0].parameter, 0xAA);
    EXPECT_EQ(files[0].message, 1);

    // A frame for a module the panel does not hold, one whose length byte does not match its
    // size, and a bare command: no answer, and no echo of them either.
    const std::size_t before = emulator.stats().frames_sent;
    EXPECT_EQ(raw.ask(framed(5, abcd_start), 500ms), std::nullopt);
    bytes_t longer = framed(6, abcd_start);
    longer.push_back(0);
    EXPECT_EQ(raw.ask(longer, 500ms), std::nullopt);
    EXPECT_EQ(raw.ask(abcd_start, 500ms), std::nullopt);
    EXPECT_EQ(modules[0]->state().commands.size(), 0u);
    EXPECT_EQ(emulator.stats().frames_sent, before);
}

TEST_F(module_emulator_test, the_faults_as_the_module_answers_them)
{
    ASSERT_EQ(commands.command("graphics-module serial"), std::optional<std::string>("ok"));
    graphics_module_t* module = commands.modules()[0];
    struct row_t {
        const char* fault;
        const char* replies; // to start | block | end, "-" for none
    } rows[] = {
        {"none", "53 00 00 01|53 00 00 01|53 00 00 01"},
        {"silent", "-|-|-"},
        {"refuse-start", "53 00 00 00|-|53 00 00 00"},
        {"max-size 3", "53 00 00 00|-|53 00 00 00"},
        {"max-size 4", "53 00 00 01|53 00 00 01|53 00 00 01"},
        {"start-code 45", "2D 00 00 01|-|53 00 00 00"},
        {"block-code 1", "53 00 00 01|01 00 00 01|53 00 00 00"},
        {"block-code 99", "53 00 00 01|63 00 00 01|53 00 00 00"},
        {"refuse-blocks 1", "53 00 00 01|53 00 00 00|53 00 00 00"},
        {"silent-blocks 1", "53 00 00 01|-|53 00 00 00"},
        {"end-code 45", "53 00 00 01|53 00 00 01|2D 00 00 01"},
        {"end-code 1", "53 00 00 01|53 00 00 01|01 00 00 01"},
        {"refuse-end", "53 00 00 01|53 00 00 01|53 00 00 00"},
        {"silent-end", "53 00 00 01|53 00 00 01|-"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(commands.command("graphics-fault none"), std::optional<std::string>("ok"));
        ASSERT_EQ(commands.command(std::string("graphics-fault ") + row.fault), std::optional<std::string>("ok"));
        std::string seen;
        for (const bytes_t& command : {abcd_start, abcd_block, abcd_end}) {
            std::vector<net::packet_t> replies;
            EXPECT_TRUE(module->answer(test::packet_of(command), replies, emu::graphics_route_e::serial));
            std::string text;
            for (const auto& reply : replies)
                text += customisation_test::hex(reply.data(), reply.size());
            seen += (seen.empty() ? "" : "|") + (text.empty() ? std::string("-") : text);
        }
        EXPECT_EQ(seen, row.replies);
    }

    // A block asked again lands once; the end's checksum is checked against what was kept.
    ASSERT_EQ(commands.command("graphics-fault none"), std::optional<std::string>("ok"));
    ASSERT_EQ(commands.command("graphics-fault refuse-blocks 1"), std::optional<std::string>("ok"));
    talker_t talker;
    talker.attach(serial());
    EXPECT_EQ(talker.ask(abcd_start), std::optional<bytes_t>(ack));
    EXPECT_EQ(talker.ask(abcd_block), std::optional<bytes_t>(refusal));
    EXPECT_EQ(talker.ask(abcd_block), std::optional<bytes_t>(ack));
    bytes_t wrong_end = abcd_end;
    wrong_end[3] ^= 1;
    EXPECT_EQ(talker.ask(wrong_end), std::optional<bytes_t>(refusal)) << "a checksum that is not the file's";
    const auto file = module->state().files.back();
    EXPECT_EQ(file.blocks, 2u);
    EXPECT_EQ(file.refused, 1u);
    EXPECT_FALSE(file.good);
    EXPECT_EQ(commands.command("graphics-stats"),
              std::optional<std::string>("ok files 12 commands 46 switches 0 refused-starts 2 size 4 kind 1 parameter 0 "
                                         "message 0 blocks 2 refused 1 received 4 checksum 0294010B good 0"));
    EXPECT_EQ(commands.command("graphics-file 11"), std::optional<std::string>("ok 41424344"));
}

TEST_F(module_emulator_test, blocks_of_a_longer_file_and_a_block_beyond_its_size)
{
    ASSERT_EQ(commands.command("graphics-module serial"), std::optional<std::string>("ok"));
    talker_t talker;
    talker.attach(serial());
    bytes_t data(100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i * 7);
    EXPECT_EQ(talker.ask({0x53, 0x40, 0x07, 100, 0, 0, 0, 1, 0, 0}), std::optional<bytes_t>(ack));
    for (std::uint32_t offset = 0; offset < 100; offset += 32) {
        const std::uint32_t n = std::min<std::uint32_t>(32, 100 - offset);
        bytes_t block{0x53, 0x00, std::uint8_t(n + 4), std::uint8_t(offset), 0, 0, 0};
        block.insert(block.end(), data.begin() + offset, data.begin() + offset + n);
        EXPECT_EQ(talker.ask(block), std::optional<bytes_t>(ack));
    }
    const auto sum = static_cast<std::uint32_t>(::adler32(0, data.data(), 100));
    EXPECT_EQ(talker.ask({0x54, 0x00, 0x04, std::uint8_t(sum), std::uint8_t(sum >> 8), std::uint8_t(sum >> 16),
                          std::uint8_t(sum >> 24)}),
              std::optional<bytes_t>(ack));
    auto state = commands.modules()[0]->state();
    EXPECT_EQ(state.files.back().data, data);
    EXPECT_TRUE(state.files.back().good);

    // A block past the announced size, and one whose length byte lies: the first is kept out
    // and spoils the file, the second is not taken as a command at all.
    EXPECT_EQ(talker.ask({0x53, 0x40, 0x07, 2, 0, 0, 0, 1, 0, 0}), std::optional<bytes_t>(ack));
    EXPECT_EQ(talker.ask({0x53, 0x00, 0x06, 1, 0, 0, 0, 0x41, 0x42}), std::optional<bytes_t>(ack));
    EXPECT_EQ(talker.ask({0x53, 0x00, 0x09, 0, 0, 0, 0, 0x41, 0x42}, 500ms), std::nullopt);
    const auto empty = static_cast<std::uint32_t>(::adler32(0, bytes_t{0, 0x41}.data(), 2));
    EXPECT_EQ(talker.ask({0x54, 0x00, 0x04, std::uint8_t(empty), std::uint8_t(empty >> 8), std::uint8_t(empty >> 16),
                          std::uint8_t(empty >> 24)}),
              std::optional<bytes_t>(refusal));
    state = commands.modules()[0]->state();
    EXPECT_TRUE(state.files.back().outside);
    EXPECT_EQ(state.malformed, 1);
}

TEST_F(module_emulator_test, pozz_zefra_answers_on_the_serial_link_after_its_mode_switch)
{
    ASSERT_EQ(commands.command("graphics-module plim 1A2B pozz-zefra"), std::optional<std::string>("ok"));
    graphics_module_t* module = commands.modules()[0];
    {
        // Before the switch the serial link gets no answer.
        talker_t direct;
        direct.attach(serial());
        EXPECT_EQ(direct.ask(abcd_start, 500ms), std::nullopt);
    }
    {
        // The mode switch over the Plim programming stack, without a module frame.
        talker_t bus;
        bus.attach(plim_stack(0));
        ASSERT_TRUE(bus.stack);
        EXPECT_EQ(bus.ask({0x0F, 0x00, 0x00, 0x00, 0x00, 0x00}, 500ms), std::nullopt);
        bus.stack.reset();
        link.reset();
    }
    EXPECT_EQ(module->state().switches, 1);
    talker_t direct;
    direct.attach(serial());
    for (const bytes_t& command : {abcd_start, abcd_block, abcd_end})
        EXPECT_EQ(direct.ask(command), std::optional<bytes_t>(ack));
    const auto state = module->state();
    EXPECT_EQ(state.before_switch, 1);
    ASSERT_EQ(state.files.size(), 1u);
    EXPECT_TRUE(state.files[0].good);
    EXPECT_EQ(state.commands.back().route, emu::graphics_route_e::serial);
}

TEST(module_emulator_program, the_program_plays_the_module_and_refuses_bad_lines)
{
    auto process = test::emulator_process_t::start(test::emulator_process_t::mode_e::pty,
                                                   {"--graphics-module", "serial", "--video-sensor", "MT9V13"});
    {
        talker_t talker;
        talker.attach(net::make_framed_serial_protocol(std::wstring(process->pty_path().begin(), process->pty_path().end())));
        EXPECT_EQ(talker.ask({0x08}), std::optional<bytes_t>(bytes_t{0x00, 0x09, 0x4D, 0x54, 0x39, 0x56, 0x31, 0x33, 0x00}));
        for (const bytes_t& command : {abcd_start, abcd_block, abcd_end})
            EXPECT_EQ(talker.ask(command), std::optional<bytes_t>(ack));
        EXPECT_EQ(process->command("graphics-fault end-code 45"), "ok");
        EXPECT_EQ(talker.ask(abcd_start), std::optional<bytes_t>(ack));
        EXPECT_EQ(talker.ask(abcd_end), std::optional<bytes_t>(bytes_t{0x2D, 0x00, 0x00, 0x01}));
    }
    EXPECT_EQ(process->command("graphics-stats"),
              "ok files 2 commands 5 switches 0 refused-starts 0 size 4 kind 1 parameter 0 message 0 blocks 0 "
              "refused 0 received 0 checksum 0294010A good 0");
    EXPECT_EQ(process->command("graphics-file 0"), "ok 41424344");
    struct row_t {
        const char* line;
        const char* answer;
    } rows[] = {
        {"graphics-module", "error: graphics-module needs plim, autotest, serial or off"},
        {"graphics-module plim", "error: plim needs the panel's identifier"},
        {"graphics-module plim XYZ", "error: bad identifier \"XYZ\""},
        {"graphics-module autotest module 300", "error: unexpected \"module 300\""},
        {"graphics-module serial module 6", "error: unexpected \"module 6\""},
        {"graphics-module serial pozz-zefra", "error: pozz-zefra needs a value"},
        {"graphics-module autotest module 6 pozz-zefra", "error: a pozz-zefra module has no module code"},
        {"graphics-module bus", "error: unknown way \"bus\""},
        {"graphics-fault loud", "error: unknown fault \"loud\""},
        {"graphics-fault block-code", "error: block-code needs a number up to 65535"},
        {"graphics-fault silent module 9", "error: no module 9"},
        {"graphics-file 2", "error: no file 2"},
        {"graphics-file", "error: graphics-file needs the file's index"},
        {"video-sensor ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "error: a sensor name has at most 32 characters"},
        {"graphics-module autotest module 6 module 9", "ok"},
        {"graphics-stats", "error: name the module (module <code>)"},
        {"graphics-stats module 9", "ok files 0 commands 0 switches 0 refused-starts 0"},
        {"graphics-module off", "ok"},
        {"graphics-stats module 9", "error: no graphics module"},
        {"pool-stats", "error: no pool device"},
        {"pool-device loud", "error: unknown form \"loud\""},
        {"pool-device application", "ok"},
        {"pool-memory 5 ABC", "error: pool-memory needs an address and hex bytes"},
        {"pool-memory 5 ABCD", "ok"},
        {"pool-item 0", "error: no item 0"},
        {"pool-stats", "ok items 0 frames 0"},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(process->command(row.line), row.answer) << row.line;
    EXPECT_EQ(process->stop(), 0);
}

} // namespace
