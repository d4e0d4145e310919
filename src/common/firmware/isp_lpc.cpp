#include "firmware/isp_lpc.hpp"

#include <algorithm>
#include <fstream>
#include <vector>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "link/serial_port.hpp"

namespace net::isp {

namespace {

constexpr std::chrono::milliseconds exchange_timeout(5000);
constexpr int write_attempts = 3;
constexpr std::size_t uu_line_bytes = 45;
constexpr std::uint32_t unlock_code = 23130;

[[noreturn]] void fail(const std::wstring& text)
{
    doc::throw_document_exception(text);
}

std::string line_text(const packet_t& line)
{
    return std::string(line.begin(), line.end());
}

} // namespace

const wchar_t* const lpc_return_codes[20] = {
    L"CMD_SUCCESS",
    L"INVALID_COMMAND",
    L"SRC_ADDR_ERROR",
    L"DST_ADDR_ERROR",
    L"SRC_ADDR_NOT_MAPPED",
    L"DST_ADDR_NOT_MAPPED",
    L"COUNT_ERROR",
    L"INVALID_SECTOR",
    L"SECTOR_NOT_BLANK",
    L"SECTOR_NOT_PREPARED_FOR_WRITE_OPERATION",
    L"COMPARE_ERROR",
    L"BUSY",
    L"PARAM_ERROR",
    L"ADDR_ERROR",
    L"ADDR_NOT_MAPPED",
    L"CMD_LOCKED",
    L"INVALID_CODE",
    L"INVALID_BAUD_RATE",
    L"INVALID_STOP_BIT",
    L"CODE_READ_PROTECTION_ENABLED",
};

std::wstring lpc_code_name(int code)
{
    return code >= 0 && code < 20 ? translate_string(lpc_return_codes[code]) : std::wstring();
}

// ---- lines ----------------------------------------------------------------------------------------

packet_store_t::packet_out_proxy_t::~packet_out_proxy_t()
{
    if (empty())
        return;
    push_back('\r');
    push_back('\n');
    try {
        store_.write(data(), size());
    } catch (...) {
        // A destructor cannot report it: the reply that does not come will.
    }
}

packet_store_t::packet_out_proxy_t& packet_store_t::packet_out_proxy_t::operator<<(const std::string& text)
{
    append_bytes(text);
    return *this;
}

packet_store_t::packet_out_proxy_t& packet_store_t::packet_out_proxy_t::operator<<(std::uint32_t number)
{
    append_bytes(std::to_string(number));
    return *this;
}

void packet_store_t::write(const std::uint8_t* bytes, std::size_t count)
{
    port_.write(bytes, count);
}

packet_t packet_store_t::read_line(std::chrono::milliseconds timeout)
{
    packet_t bytes;
    bytes.append(kept_);
    kept_.clear();
    const std::uint64_t start = clock_.now_ms();
    bool extra_read = false;
    for (;;) {
        const auto terminator = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == '\r' || b == '\n'; });
        if (terminator != bytes.end()) {
            const auto at = static_cast<std::uint32_t>(terminator - bytes.begin());
            if (at + 1 == bytes.size() && !extra_read && *terminator == '\r') {
                // A LF may follow the CR in the next read.
                extra_read = true;
                port_.read(bytes);
                continue;
            }
            const std::uint32_t length = *terminator == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
            kept_.append_bytes(bytes.data() + at + length, bytes.size() - at - length);
            packet_t line;
            line.append_bytes(bytes.data(), at);
            return line;
        }
        if (std::chrono::milliseconds(clock_.now_ms() - start) >= timeout)
            return packet_t();
        port_.read(bytes);
    }
}

void packet_store_t::expect_line(const std::string& text, std::chrono::milliseconds timeout)
{
    const packet_t line = read_line(timeout);
    if (line.empty())
        fail(translate_string(L"No reply"));
    if (line_text(line) != text)
        fail(translate_string(L"Wrong reply: missing ") + from_utf8(text));
}

int packet_store_t::read_number(std::chrono::milliseconds timeout)
{
    const packet_t line = read_line(timeout);
    if (line.empty())
        fail(format_t(translate(L"No reply - the microcontroller sent no number within %1 ms (is it in its boot "
                                L"loader, and the port the right one?)")) %
             std::to_wstring(timeout.count()));
    return parse_decimal(line.data(), line.size());
}

void packet_store_t::expect_code(int code, std::chrono::milliseconds timeout)
{
    const int received = read_number(timeout);
    if (received != code)
        fail(format_t(translate(L"Wrong reply: received %1 instead of %2")) % lpc_code_name(received) %
             lpc_code_name(code));
}

bool reply_equals(const packet_t& line, const std::string& text)
{
    if (line.empty())
        fail(translate_string(L"No reply"));
    return line_text(line) == text;
}

int parse_decimal(const std::uint8_t* bytes, std::size_t count)
{
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t c = bytes[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = static_cast<int>(static_cast<unsigned>(value) * 10u + static_cast<unsigned>(digit));
    }
    return value;
}

int sector_of(const chip_t& chip, std::uint32_t address)
{
    std::uint32_t counted = 0;
    for (std::size_t i = 0; i < chip.sector_runs && counted < chip.sectors; ++i) {
        const sector_range_t& run = chip.sector_map[i];
        if (address >= run.start && address < run.start + run.size * run.count)
            return static_cast<int>((address - run.start) / run.size + counted);
        counted += run.count;
    }
    return static_cast<int>(counted);
}

// ---- erasing and writing -------------------------------------------------------------------------

bool lpc_erase_sectors(packet_store_t& store, const chip_t& chip, int first, int last)
{
    if (&chip == &lpc1313 && first == 0 && last == 0)
        last = 1;
    {
        auto line = store.line();
        line << "P " << static_cast<std::uint32_t>(first) << " " << static_cast<std::uint32_t>(last);
    }
    store.expect_code(0, exchange_timeout);
    {
        auto line = store.line();
        line << "E " << static_cast<std::uint32_t>(first) << " " << static_cast<std::uint32_t>(last);
    }
    const int code = store.read_number(exchange_timeout);
    const int all_last = static_cast<int>(chip.sectors) - 1;
    if (code == 0)
        return first == 0 && last == all_last;
    if (code == 19 && first == last)
        return lpc_erase_sectors(store, chip, 0, all_last);
    fail(format_t(translate(L"Unexpected reply %1 to erase sector command")) % lpc_code_name(code));
}

void lpc_write_ram(packet_store_t& store, const std::uint8_t* bytes, std::size_t count, std::uint32_t ram_address,
                   std::chrono::milliseconds timeout)
{
    for (int attempt = 0; attempt < write_attempts; ++attempt) {
        {
            auto line = store.line();
            line << "W " << ram_address << " " << static_cast<std::uint32_t>(count);
        }
        store.expect_code(0, exchange_timeout);
        std::uint32_t checksum = 0;
        for (std::size_t i = 0; i < count; ++i)
            checksum += bytes[i];
        for (std::size_t offset = 0; offset < count; offset += uu_line_bytes) {
            const std::size_t n = std::min(uu_line_bytes, count - offset);
            auto line = store.line();
            line.push_back(static_cast<std::uint8_t>(n + 32));
            for (std::size_t group = 0; group < n; group += 3) {
                // The last group is completed with the bytes that follow in the buffer.
                std::uint32_t bits = 0;
                for (std::size_t k = 0; k < 3; ++k)
                    bits = bits << 8 | bytes[offset + group + k];
                for (int shift = 18; shift >= 0; shift -= 6) {
                    const std::uint8_t six = static_cast<std::uint8_t>(bits >> shift & 0x3F);
                    line.push_back(static_cast<std::uint8_t>(six + 32));
                }
            }
        }
        {
            auto line = store.line();
            line << checksum;
        }
        const packet_t reply = store.read_line(timeout);
        if (reply.empty())
            fail(translate_string(L"No reply"));
        const std::string text = line_text(reply);
        if (text == "OK")
            return;
        if (text != "RESEND")
            fail(translate_string(L"Unexpected reply from ISP handler: ") + from_utf8(text));
    }
    // A block the chip kept refusing is not copied into flash as if it had been taken.
    fail(translate_string(L"Unexpected reply from ISP handler: ") + L"RESEND");
}

// ---- the transfer ----------------------------------------------------------------------------------

bool program_lpc(const options_t& options, const progress_t& progress, const std::atomic<int>* cancel,
                 run_state_t* state, details::programming_clock_t& clock)
{
    const application_t& application = options.application ? *options.application : application_table[1];
    const chip_t& chip = *application.chip;
    std::ifstream image(to_utf8(options.file), std::ios::binary);
    if (!image)
        fail(format_t(translate(L"Cannot open file %1")) % options.file);
    image.seekg(0, std::ios::end);
    const std::uint64_t size = static_cast<std::uint64_t>(image.tellg());
    image.seekg(0);
    // The image must lie within the sectors the chip's map walks.
    std::uint64_t flash = 0;
    {
        std::uint32_t counted = 0;
        for (std::size_t i = 0; i < chip.sector_runs && counted < chip.sectors; ++i) {
            const std::uint32_t take = std::min(chip.sector_map[i].count, chip.sectors - counted);
            flash = chip.sector_map[i].start + static_cast<std::uint64_t>(chip.sector_map[i].size) * take;
            counted += take;
        }
    }
    if (application.address + size > flash)
        fail(translate_string(L"Image too large!"));

    std::unique_ptr<serial_port_t> port = serial_port_t::open(options.port, true);
    port->open(options.speed, false, 0);
    packet_store_t store(*port, clock);

    const std::uint8_t question = '?';
    store.write(&question, 1);
    store.expect_line("Synchronized", exchange_timeout);
    store.line() << "Synchronized";
    store.expect_line("Synchronized", exchange_timeout);
    store.expect_line("OK", exchange_timeout);
    store.line() << application.crystal;
    if (static_cast<std::uint32_t>(store.read_number(exchange_timeout)) != application.crystal)
        fail(translate_string(L"Crystal frequency error"));
    store.expect_line("OK", exchange_timeout);
    store.line() << "A 0";
    store.expect_line("A 0", exchange_timeout);
    store.expect_code(0, exchange_timeout);
    store.line() << "U " << unlock_code;
    store.expect_code(0, exchange_timeout);

    std::int64_t remaining = static_cast<std::int64_t>(size);
    std::uint32_t address = application.address;
    int last_erased = -1;
    bool all_erased = false;
    const std::uint32_t block = std::min<std::uint32_t>(chip.block, 512);
    while (remaining > 0) {
        if (progress)
            progress(static_cast<int>(remaining));
        if (cancel && cancel->load() != 0)
            return false;
        const int sector = sector_of(chip, address);
        if (sector != last_erased && !all_erased) {
            if (state)
                state->touched = true;
            all_erased = lpc_erase_sectors(store, chip, sector, sector);
        }
        last_erased = sector;
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(block, remaining));
        std::vector<std::uint8_t> buffer(514, 0xFF);
        image.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(n));
        lpc_write_ram(store, buffer.data(), block, chip.ram_address, exchange_timeout);
        store.line() << "P " << static_cast<std::uint32_t>(sector) << " " << static_cast<std::uint32_t>(sector);
        store.expect_code(0, exchange_timeout);
        store.line() << "C " << address << " " << chip.ram_address << " " << block;
        store.expect_code(0, exchange_timeout);
        address += static_cast<std::uint32_t>(n);
        remaining -= static_cast<std::int64_t>(n);
    }
    return true;
}

} // namespace net::isp
