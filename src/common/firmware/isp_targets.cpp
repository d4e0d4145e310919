#include "firmware/isp_targets.hpp"

#include <algorithm>
#include <thread>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "link/serial_port.hpp"

namespace net::isp {

namespace {

const sector_range_t small_flash[] = {{0, 4096, 8}};
const sector_range_t lpc23_flash[] = {{0, 4096, 8}, {0x8000, 0x8000, 14}, {0x78000, 4096, 6}};
const sector_range_t stm32_flash[] = {{0, 1024, 63}};

constexpr std::uint8_t ack = 0x79;
constexpr int ack_attempts = 4;
constexpr std::size_t stm32_block = 256;

void write_packet(serial_port_t& port, const packet_t& packet)
{
    port.write(packet.data(), packet.size());
}

} // namespace

const chip_t lpc1114{L"LPC1114", 0x10000300, 256, 8, small_flash, 1};
const chip_t lpc1313{L"LPC1313", 0x10000300, 256, 8, small_flash, 1};
const chip_t lpc2364{L"LPC2364", 0x40000200, 512, 11, lpc23_flash, 3};
const chip_t lpc2368{L"LPC2368", 0x40000200, 512, 27, lpc23_flash, 3};
const chip_t stm32{L"STM32", 0, 512, 63, stm32_flash, 1};

const application_t application_table[application_count] = {
    {L"Entry level kit", L"JOT", 0, 12000, &lpc1114},
    {L"Corvane application", L"CORVANE", 0, 12000, &lpc1313},
    {L"TL08/TL01 bootloader", L"BOOTLDR_TL01", 0, 12000, &lpc2364},
    {L"WK01/WRK01 bootloader", L"BOOTLDR_WRK01", 0, 12000, &lpc2364},
    {L"WK08/WRK08 bootloader", L"BOOTLDR_WRK08", 0, 12000, &lpc2364},
    {L"WWK08/WWRK08 bootloader", L"BOOTLDR_WWRK08", 0, 12000, &lpc2368},
    {L"Modular audio lite bootloader", L"BOOTLDR_WWRK08", 0x08000000, 12000, &stm32},
};

options_t& get_options()
{
    static options_t options;
    return options;
}

std::wstring incomplete_image_text()
{
    return translate_string(
        L"The device may have been left with an incomplete firmware: run the update again before using it.");
}

void wait_ack(serial_port_t& port, details::programming_clock_t& clock)
{
    for (int attempt = 0; attempt < ack_attempts; ++attempt) {
        packet_t reply;
        port.read(reply);
        if (std::find(reply.begin(), reply.end(), ack) != reply.end())
            return;
        clock.sleep_ms(1000);
    }
    doc::throw_document_exception(translate_string(L"No ack received"));
}

packet_t append_xor(std::uint8_t seed, const packet_t& packet)
{
    packet_t out;
    out.append(packet);
    std::uint8_t check = seed;
    for (std::uint8_t b : packet)
        check ^= b;
    out.push_back(check);
    return out;
}

void stm32_t::wait_ack_t::visit(packet_t& packet)
{
    write_packet(port_, append_xor(seed_, packet));
    wait_ack(port_, clock_);
    packet.clear();
    packet.renew();
}

stm32_t::stm32_t(const options_t& options, details::programming_clock_t& clock) : options_(options), clock_(clock)
{
    image_.open(to_utf8(options.file), std::ios::binary);
    if (!image_)
        doc::throw_document_exception(format_t(translate(L"Cannot open file %1")) % options.file);
    image_.seekg(0, std::ios::end);
    size_ = static_cast<std::uint64_t>(image_.tellg());
    image_.seekg(0);
    // Only the chip's pages are erased first: a longer image would be written over pages
    // that still hold the old firmware.
    const chip_t& chip = options.application ? *options.application->chip : stm32;
    if (size_ > static_cast<std::uint64_t>(chip.sectors) * chip.sector_map[0].size)
        doc::throw_document_exception(translate_string(L"Image too large!"));
    port_ = serial_port_t::open(options.port, true);
    port_->open(options.speed, false, 2);
}

stm32_t::~stm32_t() = default;

bool stm32_t::program(const progress_t& progress, const std::atomic<int>* cancel, run_state_t* state)
{
    const chip_t& chip = options_.application ? *options_.application->chip : stm32;
    const std::uint32_t start = options_.application ? options_.application->address : 0x08000000;
    wait_ack_t command(*port_, clock_, 0xFF);
    wait_ack_t frame(*port_, clock_, 0x00);

    const std::uint8_t sync = 0x7F;
    port_->write(&sync, 1);
    wait_ack(*port_, clock_);

    if (state)
        state->touched = true;
    packet_t packet;
    packet.push_back(0x44);
    command.visit(packet);
    const std::uint32_t last_page = chip.sectors - 1;
    packet.push_back(static_cast<std::uint8_t>(last_page >> 8));
    packet.push_back(static_cast<std::uint8_t>(last_page));
    for (std::uint32_t page = 0; page <= last_page; ++page) {
        packet.push_back(static_cast<std::uint8_t>(page >> 8));
        packet.push_back(static_cast<std::uint8_t>(page));
    }
    frame.visit(packet);

    std::int64_t remaining = static_cast<std::int64_t>(size_);
    std::uint32_t address = start;
    while (remaining > 0) {
        if (progress)
            progress(static_cast<int>(remaining));
        if (cancel && cancel->load() != 0)
            return false; // no go: the application may be half written
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(remaining, stm32_block));
        std::vector<std::uint8_t> buffer(stm32_block, 0xFF);
        image_.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(n));
        const std::size_t m = (n + 3) / 4 * 4;
        packet.push_back(0x31);
        command.visit(packet);
        for (int shift = 24; shift >= 0; shift -= 8)
            packet.push_back(static_cast<std::uint8_t>(address >> shift));
        frame.visit(packet);
        packet.push_back(static_cast<std::uint8_t>(m - 1));
        packet.append_bytes(buffer.data(), static_cast<std::uint32_t>(m));
        frame.visit(packet);
        address += static_cast<std::uint32_t>(m);
        remaining -= static_cast<std::int64_t>(m);
    }

    packet.push_back(0x21);
    command.visit(packet);
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(static_cast<std::uint8_t>(start >> shift));
    frame.visit(packet);
    return true;
}

} // namespace net::isp
