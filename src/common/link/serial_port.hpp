#pragma once
// The serial port of the device link on termios.
//
// Ports are named by their device path ("/dev/ttyUSB0"; a pseudo-terminal path works the
// same way). The port is raw: 8 data bits, 1 stop bit, no echo, no line editing. Reads
// wait with poll(), so time-outs have millisecond resolution. A port is opened for this
// process alone (an advisory lock), like a COM port on the bus adapters' home platform.
#include "link/transport.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

struct serial_port_entry_t {
    std::wstring port_name;     // the device path, stored in the "port" setting
    std::wstring friendly_name; // what the port choice shows
};

class serial_port_t : public transport_t {
public:
    // The word in the friendly name of the bus adapters; a port opened without the exact
    // flag prefers the first port that carries it.
    static constexpr const wchar_t* brand_word = L"Quor";

    // A new port object for `port_name`, not opened yet. With `exact` the named port
    // itself; otherwise the first present port whose friendly name holds the brand word,
    // or the named port when none does.
    static std::unique_ptr<serial_port_t> open(const std::wstring& port_name, bool exact);
    // The port `open` picks from a port list.
    static std::wstring choose_port(const std::wstring& port_name, bool exact,
                                    const std::vector<serial_port_entry_t>& ports);

    // The root the overloads without one look under: "/", or the absolute path in the
    // environment variable LZ_DEVICE_ROOT (a device tree of one's own, for trials).
    static std::filesystem::path device_root();
    // Clears `list`, fills it with the serial ports present and returns the count, in
    // natural order of the port names (ttyS2 before ttyS10). `root` is the file system's
    // root ("/"; tests give a tree of their own): the ports are the ttys of
    // <root>/sys/class/tty backed by a device (UART slots with no chip behind them, type 0,
    // left out), the nodes <root>/dev/ttyUSB* and ttyACM*, the /dev/ttyS* whose slot holds
    // a chip, and the links of <root>/dev/serial/by-id whose target exists (named by the
    // link's path, their friendly name the link's name and the target's).
    static std::size_t list_ports(std::vector<serial_port_entry_t>& list);
    static std::size_t list_ports(std::vector<serial_port_entry_t>& list, const std::filesystem::path& root);
    // Whether a port path (a pty too) names something present now; absolute paths are
    // looked up under `root`.
    static bool port_exists(const std::wstring& port_name);
    static bool port_exists(const std::wstring& port_name, const std::filesystem::path& root);

    // Speed codes: 0 115200, 1 57600, 2 38400, 3 19200, 5 4800, 6 2400, 7 1200 bit/s,
    // any other 9600.
    static unsigned speed_of_code(int speed_code);

    explicit serial_port_t(std::wstring port_name);
    ~serial_port_t() override;
    serial_port_t(const serial_port_t&) = delete;
    serial_port_t& operator=(const serial_port_t&) = delete;

    // Opens the device: the speed code as above, RTS/CTS handshake when asked, parity
    // 0 none, 1 odd, 2 even. Throws link_error_t "Cannot open COM port. <port>: <reason>"
    // or "Cannot change COM port state <port>: <reason>".
    virtual void open(int speed_code, bool handshake, int parity);

    // All bytes in one write, within 10 ms + 1 ms per byte. A write of exactly 64 bytes
    // is followed by a byte 13 in the same write: some bus adapters hold back a transfer
    // that fills their 64-byte USB packet until the next byte comes. Once a reader takes
    // the line with `read_some`, a write first waits until the line has been quiet for
    // `byte_gap` since the last byte read and no byte waits to be read (the quiet a read
    // keeps otherwise), for at most `quiet_wait_limit`.
    void write(const std::uint8_t* bytes, std::size_t count) override;
    using transport_t::write;
    // After the first byte, a read ends when the line stays quiet for 5 ms, at `max`
    // bytes, or at `timeout` counted from the start.
    std::size_t read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout) override;
    // The bytes there once the first has come (at most `max`), without the 5 ms of quiet:
    // from then on writes keep it.
    std::size_t read_some(packet_t& out, std::size_t max, std::chrono::milliseconds timeout) override;
    // One read of at most 256 bytes with the port's standard time-out of 20 ms + 1 ms per
    // requested byte; possibly nothing.
    std::size_t read(packet_t& out);

    void cancel() override;
    void close() override;
    bool is_open() const override;
    std::string name() const override;

    static constexpr std::size_t read_block = 256;
    static constexpr std::chrono::milliseconds byte_gap{5};
    // The longest a write waits for a quiet line: as long as a read of a whole block may
    // take, the longest a read could hold back what came before the line went quiet.
    static constexpr std::chrono::milliseconds quiet_wait_limit{20 + read_block};

private:
    using clock_type = std::chrono::steady_clock;

    void wake_fd_signal();
    // Notes bytes read at `at`: the line is busy until `at` + byte_gap.
    void note_bytes_read(clock_type::time_point at);
    // Waits until the line is quiet, when a reader takes it with read_some (write_mutex_
    // held).
    void wait_quiet_line();

    std::wstring port_name_;
    int fd_ = -1;
    int wake_fd_ = -1; // eventfd: readable once the port is cancelled
    std::mutex read_mutex_;
    std::mutex write_mutex_;
    mutable std::mutex state_mutex_;
    // The line's quiet, kept by writes once a reader uses read_some.
    std::mutex line_mutex_;
    std::condition_variable line_changed_;
    clock_type::time_point last_byte_read_{};
    bool writes_keep_quiet_ = false;
    bool line_cancelled_ = false;
};

} // namespace net
