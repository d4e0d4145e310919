#pragma once
// In-system programming: rewriting the flash of the microcontrollers inside panels and
// modules through the chip makers' boot loaders over a serial port. Two protocols: the STM32
// USART boot loader (binary frames, each acknowledged with 0x79) and the NXP LPC UART ISP
// (text lines, UU-encoded data; isp_lpc.hpp).
//
//   net::isp::options_t options = net::isp::get_options();
//   net::isp::stm32_t session(options);
//   session.program(progress, &cancel);
//
// A run is refused before anything is written when the image does not fit the chip. Waits
// go through an injectable clock, so tests run the time-outs on a virtual one.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "link/packet.hpp"
#include "programming/reply_queue.hpp"

namespace net {

class serial_port_t;

// Something a packet is handed to (the base does nothing with it).
class ostream_visitor_t {
public:
    virtual ~ostream_visitor_t() = default;
    virtual void visit(packet_t& packet) {}
};

namespace isp {

struct sector_range_t {
    std::uint32_t start;
    std::uint32_t size; // bytes per sector
    std::uint32_t count;
};

struct chip_t {
    const wchar_t* name;
    std::uint32_t ram_address; // the RAM buffer of the LPC "W" and "C" commands
    std::uint32_t block;       // bytes written per block (LPC)
    std::uint32_t sectors;     // sectors (LPC) or pages (STM32) a transfer may erase
    const sector_range_t* sector_map;
    std::size_t sector_runs;
};

extern const chip_t lpc1114;
extern const chip_t lpc1313;
extern const chip_t lpc2364;
extern const chip_t lpc2368;
extern const chip_t stm32;

struct application_t {
    const wchar_t* description;
    const wchar_t* tag; // looked for in image file names (upper case)
    std::uint32_t address;
    std::uint32_t crystal; // kHz, told to the LPC boot loader
    const chip_t* chip;
};

inline constexpr std::size_t application_count = 7;
extern const application_t application_table[application_count];

struct options_t {
    std::wstring file;
    std::wstring port = L"COM1";
    int speed = 0; // serial speed code 0 (115200) to 7 (1200)
    std::uint32_t address = 0;
    const application_t* application = &application_table[1];
};

// The settings kept for the session (defaults on first use).
options_t& get_options();


// What a run did to the device: set once the first erase command went out, after which an
// interrupted run may leave a half-written flash.
struct run_state_t {
    bool touched = false;
};

// The text added to a failed or cancelled run's status once the device was touched.
std::wstring incomplete_image_text();

// The remaining byte count, reported once per block (the dialog's gauge).
using progress_t = std::function<void(int remaining)>;

// Waits for one acknowledgement (0x79): four reads, a second's pause after each miss, then
// "No ack received". Any other byte (0x1F included) is a miss.
void wait_ack(serial_port_t& port, details::programming_clock_t& clock);
// The packet followed by the XOR of `seed` and its bytes.
packet_t append_xor(std::uint8_t seed, const packet_t& packet);

// One STM32 session: the port opened 8E1 at the options' speed and the image.
class stm32_t {
public:
    // The frame sender: appends the check byte, writes, waits for the acknowledgement, then
    // empties the packet for the next frame.
    class wait_ack_t : public ostream_visitor_t {
    public:
        wait_ack_t(serial_port_t& port, details::programming_clock_t& clock, std::uint8_t seed) : port_(port), clock_(clock), seed_(seed) {}
        void visit(packet_t& packet) override;

    private:
        serial_port_t& port_;
        details::programming_clock_t& clock_;
        std::uint8_t seed_;
    };

    // Throws "Cannot open file <path>", "Image too large!" (more than the chip's pages hold)
    // or the port's error.
    explicit stm32_t(const options_t& options, details::programming_clock_t& clock = details::steady_programming_clock());
    ~stm32_t();

    // Sync, erase, the blocks, go. Returns false when cancelled: the blocks stop and no go
    // command starts a half-written application.
    bool program(const progress_t& progress, const std::atomic<int>* cancel, run_state_t* state = nullptr);

private:
    std::unique_ptr<serial_port_t> port_;
    std::ifstream image_;
    std::uint64_t size_ = 0;
    options_t options_;
    details::programming_clock_t& clock_;
};

} // namespace isp
} // namespace net
