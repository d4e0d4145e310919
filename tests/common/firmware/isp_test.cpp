// In-system programming over a pseudo-terminal to the emulated boot loaders: the STM32 frames,
// the LPC command lines, the refusals and the faults, on a virtual clock for the waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/isp_lpc.hpp"
#include "firmware/isp_targets.hpp"
#include "hex_text.hpp"
#include "virtual_clock.hpp"
#include "isp_bootloader.hpp"
#include "link/serial_port.hpp"

namespace {

using fwtest::hex;
using namespace std::chrono_literals;

using fwtest::virtual_clock_t;

struct image_file_t {
    std::string path;
    explicit image_file_t(const std::vector<std::uint8_t>& bytes, const std::string& name = "image.bin")
        : path((std::filesystem::temp_directory_path() / ("isp-" + std::to_string(::getpid()) + "-" + name)).string())
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    ~image_file_t() { std::filesystem::remove(path); }
};

std::vector<std::uint8_t> counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

net::isp::options_t options_for(const std::string& port, const std::string& file, std::size_t row)
{
    net::isp::options_t options;
    options.port = std::wstring(port.begin(), port.end());
    options.file = std::wstring(file.begin(), file.end());
    options.application = &net::isp::application_table[row];
    return options;
}

std::string error_of(const std::function<void()>& run)
{
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// ---- STM32 --------------------------------------------------------------------------------------

TEST(isp_stm32, frames_of_a_10_byte_image_and_the_port_settings)
{
    emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::stm32);
    const std::string port = chip.open_pty();
    const std::vector<std::uint8_t> image = counting(10);
    image_file_t file(image);
    virtual_clock_t clock;
    std::vector<int> progress;
    {
        net::isp::stm32_t session(options_for(port, file.path, 6), clock);
        // A Linux pseudo-terminal keeps 8 data bits and drops the parity bits, so only the
        // size can be read back here.
        EXPECT_EQ(chip.settings().c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        net::isp::run_state_t state;
        EXPECT_TRUE(session.program([&](int remaining) { progress.push_back(remaining); }, nullptr, &state));
        EXPECT_TRUE(state.touched);
    }
    std::string erase = "00 3E";
    std::uint8_t check = 0x3E;
    for (int page = 0; page <= 62; ++page) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, " 00 %02X", page);
        erase += buffer;
        check ^= static_cast<std::uint8_t>(page);
    }
    EXPECT_EQ(check, 0x01);
    const std::string expected = "7F 44 BB " + erase + " 01 31 CE 08 00 00 00 08 0B " + hex(image) +
                                 " FF FF 07 21 DE 08 00 00 00 08";
    // The XOR of the data frame: 0x0B, the ten bytes and two 0xFF.
    std::uint8_t data_check = 0x0B;
    for (std::uint8_t b : image)
        data_check ^= b;
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", data_check);
    EXPECT_EQ(hex(chip.received()), "7F 44 BB " + erase + " 01 31 CE 08 00 00 00 08 0B " + hex(image) + " FF FF " +
                                        buffer + " 21 DE 08 00 00 00 08");
    (void)expected;
    EXPECT_TRUE(chip.went());
    EXPECT_EQ(chip.erased().size(), 63u);
    const auto flash = chip.flash();
    ASSERT_EQ(flash.size(), 12u);
    EXPECT_EQ(flash.at(0x08000000), image[0]);
    EXPECT_EQ(flash.at(0x0800000B), 0xFF);
    EXPECT_EQ(progress, std::vector<int>{10});
}

TEST(isp_stm32, blocks_cancel_nacks_and_refusals)
{
    virtual_clock_t clock;
    {
        // 257 bytes: a block of 256, then one of 4 (one image byte, three 0xFF) 256 higher.
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::stm32);
        const std::string port = chip.open_pty();
        image_file_t file(counting(257));
        net::isp::stm32_t session(options_for(port, file.path, 6), clock);
        std::vector<int> progress;
        EXPECT_TRUE(session.program([&](int r) { progress.push_back(r); }, nullptr));
        EXPECT_EQ(progress, (std::vector<int>{257, 1}));
        EXPECT_EQ(chip.flash().size(), 260u);
        EXPECT_EQ(chip.flash().at(0x08000100), counting(257)[256]);
        EXPECT_EQ(chip.flash().at(0x08000103), 0xFF);
    }
    {
        // Cancel: the blocks stop and no go command starts a half-written application.
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::stm32);
        const std::string port = chip.open_pty();
        image_file_t file(counting(1000));
        net::isp::stm32_t session(options_for(port, file.path, 6), clock);
        std::atomic<int> cancel{0};
        net::isp::run_state_t state;
        EXPECT_FALSE(session.program([&](int r) { if (r < 1000) cancel = 1; }, &cancel, &state));
        EXPECT_TRUE(state.touched);
        EXPECT_FALSE(chip.went());
        EXPECT_EQ(chip.flash().size(), 256u);
        EXPECT_EQ(hex(chip.received()).find("21 DE"), std::string::npos);
    }
    {
        // A boot loader that refuses: four misses a second apart, then the error.
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::stm32);
        const std::string port = chip.open_pty();
        image_file_t file(counting(10));
        chip.set_nacks(1);
        net::isp::stm32_t session(options_for(port, file.path, 6), clock);
        clock.slept = 0ms;
        EXPECT_EQ(error_of([&] { session.program(nullptr, nullptr); }), "No ack received");
        EXPECT_EQ(clock.slept, 4000ms);
    }
    {
        // Beyond the 63 pages erased first: refused before the port is touched.
        image_file_t big(std::vector<std::uint8_t>(64513, 0x55));
        EXPECT_EQ(error_of([&] { net::isp::stm32_t session(options_for("/dev/null", big.path, 6), clock); }),
                  "Image too large!");
        image_file_t fits(std::vector<std::uint8_t>(64512, 0x55));
        EXPECT_NE(error_of([&] { net::isp::stm32_t session(options_for("/nonexistent/tty", fits.path, 6), clock); }),
                  "Image too large!");
        EXPECT_EQ(error_of([&] { net::isp::stm32_t session(options_for("/dev/null", "/nonexistent.bin", 6), clock); }),
                  "Cannot open file /nonexistent.bin");
    }
}

// ---- LPC ----------------------------------------------------------------------------------------

TEST(isp_lpc, helpers)
{
    EXPECT_EQ(net::isp::parse_decimal(reinterpret_cast<const std::uint8_t*>("12000\r"), 6), 12000);
    EXPECT_EQ(net::isp::parse_decimal(reinterpret_cast<const std::uint8_t*>("1A"), 2), 20); // A counts 10
    EXPECT_EQ(net::isp::parse_decimal(reinterpret_cast<const std::uint8_t*>("x1"), 2), 0);
    const struct {
        const net::isp::chip_t* chip;
        std::uint32_t address;
        int sector;
    } rows[] = {
        {&net::isp::lpc2364, 0, 0},        {&net::isp::lpc2364, 0x7FFF, 7},  {&net::isp::lpc2364, 0x8000, 8},
        {&net::isp::lpc2364, 0x17FFF, 9},  {&net::isp::lpc2364, 0x18000, 10},
        {&net::isp::lpc2364, 0x78000, 22}, // outside the walked runs: their whole count
        {&net::isp::lpc2368, 0x78000, 22}, {&net::isp::lpc1313, 0x1000, 1},   {&net::isp::lpc1313, 0x8000, 8},
    };
    for (const auto& row : rows)
        EXPECT_EQ(net::isp::sector_of(*row.chip, row.address), row.sector) << row.address;
    EXPECT_EQ(net::isp::lpc_code_name(2), L"SRC_ADDR_ERROR");
    EXPECT_EQ(net::isp::lpc_code_name(19), L"CODE_READ_PROTECTION_ENABLED");
    EXPECT_EQ(net::isp::lpc_code_name(25), L"");
}

TEST(isp_lpc, a_300_byte_image_on_an_lpc1313)
{
    emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
    chip.set_cr_only_sync(true);
    const std::string port = chip.open_pty();
    const std::vector<std::uint8_t> image = counting(300);
    image_file_t file(image);
    virtual_clock_t clock;
    net::isp::run_state_t state;
    EXPECT_TRUE(net::isp::program_lpc(options_for(port, file.path, 1), nullptr, nullptr, &state, clock));
    EXPECT_EQ(chip.settings().c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    std::vector<std::string> commands;
    for (const std::string& line : chip.lines())
        if (!line.empty() && std::string("PEWC").find(line[0]) != std::string::npos && line[1] == ' ')
            commands.push_back(line);
    EXPECT_EQ(commands, (std::vector<std::string>{"P 0 1", "E 0 1", "W 268436224 256", "P 0 0", "C 0 268436224 256",
                                                  "W 268436224 256", "P 0 0", "C 256 268436224 256"}));
    const std::vector<std::string> lines = chip.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"Synchronized", "12000", "A 0", "U 23130"}));
    const auto flash = chip.flash();
    ASSERT_EQ(flash.size(), 512u);
    for (std::size_t i = 0; i < 300; ++i)
        ASSERT_EQ(flash.at(static_cast<std::uint32_t>(i)), image[i]) << i;
    EXPECT_EQ(flash.at(300), 0xFF);
    EXPECT_EQ(flash.at(511), 0xFF);
}

TEST(isp_lpc, write_ram_lines)
{
    emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
    const std::string port = chip.open_pty();
    auto serial = net::serial_port_t::open(std::wstring(port.begin(), port.end()), true);
    serial->open(0, false, 0);
    virtual_clock_t clock;
    net::isp::packet_store_t store(*serial, clock);
    const std::uint8_t question = '?';
    store.write(&question, 1);
    store.expect_line("Synchronized", 5000ms);
    store.line() << "Synchronized";
    store.expect_line("Synchronized", 5000ms);
    store.expect_line("OK", 5000ms);
    store.line() << "12000";
    EXPECT_EQ(store.read_number(5000ms), 12000);
    store.expect_line("OK", 5000ms);
    store.line() << "A 0";
    store.expect_line("A 0", 5000ms);
    store.expect_code(0, 5000ms);
    const std::uint8_t abc[] = {'a', 'b', 'c', 0, 0, 0};
    net::isp::lpc_write_ram(store, abc, 3, 268436224, 5000ms);
    const std::vector<std::string> lines = chip.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"W 268436224 3", "#86)C", "294"}));
    // A zero 6-bit value goes as a blank.
    const std::uint8_t zeros[] = {0, 0, 0};
    net::isp::lpc_write_ram(store, zeros, 3, 268436224, 5000ms);
    EXPECT_EQ(chip.lines().at(chip.lines().size() - 2), "#    ");

    // Three RESENDs: an error, never a block taken as written.
    chip.set_resends(3);
    EXPECT_EQ(error_of([&] { net::isp::lpc_write_ram(store, abc, 3, 268436224, 5000ms); }),
              "Unexpected reply from ISP handler: RESEND");
    chip.set_resends(2);
    EXPECT_EQ(error_of([&] { net::isp::lpc_write_ram(store, abc, 3, 268436224, 5000ms); }), "(no error)");
    chip.set_write_code(2);
    EXPECT_EQ(error_of([&] { net::isp::lpc_write_ram(store, abc, 3, 268436224, 5000ms); }),
              "Wrong reply: received SRC_ADDR_ERROR instead of CMD_SUCCESS");
    chip.set_write_code(25);
    EXPECT_EQ(error_of([&] { net::isp::lpc_write_ram(store, abc, 3, 268436224, 5000ms); }),
              "Wrong reply: received  instead of CMD_SUCCESS");
}

// Every wait of the exchange that ends in silence says "No reply" with one blank; the wait
// for a number also says what was awaited.
TEST(isp_lpc, a_silent_chip_gives_no_reply_at_each_wait)
{
    emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
    const std::string port = chip.open_pty();
    auto serial = net::serial_port_t::open(std::wstring(port.begin(), port.end()), true);
    serial->open(0, false, 0);
    virtual_clock_t slow(1000ms);
    net::isp::packet_store_t store(*serial, slow);
    chip.set_silent(true);
    const std::string no_number = "No reply - the microcontroller sent no number within 5000 ms (is it in its boot "
                                  "loader, and the port the right one?)";
    EXPECT_EQ(error_of([&] { store.expect_line("Synchronized", 5000ms); }), "No reply");
    EXPECT_EQ(error_of([&] { store.read_number(5000ms); }), no_number);
    EXPECT_EQ(error_of([&] { store.expect_code(0, 5000ms); }), no_number);
    const std::uint8_t abc[] = {'a', 'b', 'c', 0, 0, 0};
    EXPECT_EQ(error_of([&] { net::isp::lpc_write_ram(store, abc, 3, 268436224, 5000ms); }).rfind("No reply - ", 0), 0u);
}

TEST(isp_lpc, erase_order_protection_and_refusals)
{
    virtual_clock_t clock;
    {
        // 40 KB on an LPC2364: sectors 0-7 one by one, then sector 8 (32 KB from 0x8000).
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
        const std::string port = chip.open_pty();
        image_file_t file(counting(40 * 1024));
        EXPECT_TRUE(net::isp::program_lpc(options_for(port, file.path, 2), nullptr, nullptr, nullptr, clock));
        std::vector<std::string> erases;
        for (const std::string& line : chip.lines())
            if (line.rfind("E ", 0) == 0)
                erases.push_back(line);
        EXPECT_EQ(erases, (std::vector<std::string>{"E 0 0", "E 1 1", "E 2 2", "E 3 3", "E 4 4", "E 5 5", "E 6 6",
                                                    "E 7 7", "E 8 8"}));
        EXPECT_EQ(chip.flash().size(), 40u * 1024);
    }
    {
        // Read protection on sector 3: everything is erased once, and nothing more.
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
        chip.set_erase_code(3, 19);
        const std::string port = chip.open_pty();
        image_file_t file(counting(20 * 1024));
        EXPECT_TRUE(net::isp::program_lpc(options_for(port, file.path, 2), nullptr, nullptr, nullptr, clock));
        std::vector<std::string> erases;
        for (const std::string& line : chip.lines())
            if (line.rfind("E ", 0) == 0)
                erases.push_back(line);
        EXPECT_EQ(erases, (std::vector<std::string>{"E 0 0", "E 1 1", "E 2 2", "E 3 3", "E 0 10"}));
        EXPECT_EQ(chip.erased().size(), 11u);
    }
    {
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
        chip.set_crystal_echo(11059);
        const std::string port = chip.open_pty();
        image_file_t file(counting(10));
        EXPECT_EQ(error_of([&] { net::isp::program_lpc(options_for(port, file.path, 1), nullptr, nullptr, nullptr, clock); }),
                  "Crystal frequency error");
    }
    {
        // LPC1313: 8 sectors of 4 KB.
        image_file_t big(std::vector<std::uint8_t>(8 * 4096 + 1, 0x55));
        EXPECT_EQ(error_of([&] { net::isp::program_lpc(options_for("/dev/null", big.path, 1), nullptr, nullptr, nullptr, clock); }),
                  "Image too large!");
    }
    {
        // A silent chip: "No reply" once the time-out has passed on the clock.
        emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::lpc);
        chip.set_silent(true);
        const std::string port = chip.open_pty();
        image_file_t file(counting(10));
        virtual_clock_t slow(1000ms);
        EXPECT_EQ(error_of([&] { net::isp::program_lpc(options_for(port, file.path, 1), nullptr, nullptr, nullptr, slow); }),
                  "No reply");
    }
}

} // namespace
