#pragma once
// The NXP LPC UART ISP: text command lines ending in CR LF, decimal numbers, a return-code
// line for every command, and data sent UU-encoded into the chip's RAM before it is copied
// into flash.
//
//   net::isp::program_lpc(options, progress, &cancel);
//
// Every failure is a document error naming it ("No reply", "Wrong reply:
// received SRC_ADDR_ERROR instead of CMD_SUCCESS", ...).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "firmware/isp_targets.hpp"
#include "link/packet.hpp"

namespace net::isp {

// The names of the ISP return codes 0 to 19 ("CMD_SUCCESS" ... "CODE_READ_PROTECTION_ENABLED").
extern const wchar_t* const lpc_return_codes[20];
// The translated name of a code; empty outside the table.
std::wstring lpc_code_name(int code);

// Received bytes not consumed yet, and the port they come from.
class packet_store_t {
public:
    packet_store_t(serial_port_t& port, details::programming_clock_t& clock) : port_(port), clock_(clock) {}

    // A command line: text written into it goes to the port with "\r\n" when it is destroyed.
    class packet_out_proxy_t : public packet_ostream_t {
    public:
        explicit packet_out_proxy_t(packet_store_t& store) : store_(store) {}
        ~packet_out_proxy_t() override;
        packet_out_proxy_t& operator<<(const std::string& text);
        packet_out_proxy_t& operator<<(std::uint32_t number);

    private:
        packet_store_t& store_;
    };

    packet_out_proxy_t line() { return packet_out_proxy_t(*this); }
    // The next line without its terminator (CR, LF or CR LF); empty after the time-out.
    packet_t read_line(std::chrono::milliseconds timeout);
    void expect_line(const std::string& text, std::chrono::milliseconds timeout);
    int read_number(std::chrono::milliseconds timeout);
    void expect_code(int code, std::chrono::milliseconds timeout);
    void write(const std::uint8_t* bytes, std::size_t count);

private:
    serial_port_t& port_;
    details::programming_clock_t& clock_;
    packet_t kept_;
};

bool reply_equals(const packet_t& line, const std::string& text);
// Leading hexadecimal digits read as a decimal number (A-F count 10 to 15); 0 without any.
int parse_decimal(const std::uint8_t* bytes, std::size_t count);
int sector_of(const chip_t& chip, std::uint32_t address);
// Erases the sectors; true when the whole flash was erased.
bool lpc_erase_sectors(packet_store_t& store, const chip_t& chip, int first, int last);
void lpc_write_ram(packet_store_t& store, const std::uint8_t* bytes, std::size_t count, std::uint32_t ram_address,
                   std::chrono::milliseconds timeout);

// The whole transfer on the options' port (8N1). Returns false when cancelled.
bool program_lpc(const options_t& options, const progress_t& progress, const std::atomic<int>* cancel,
                 run_state_t* state = nullptr, details::programming_clock_t& clock = details::steady_programming_clock());

} // namespace net::isp
