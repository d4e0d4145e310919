#pragma once
// Corvane panels over the programming serial port, outside the bus protocol: 6-byte frames
// [kind][4 payload bytes][sum of the payload]. The link opens at 1200 bit/s with the enter
// command (FF 0F 00 7F 3B C9), then, once the panel answers '<', again at 38400 bit/s.
//
//   gui::dialog_corvane_version_t   asks for the firmware version ("Firmware version: 2.1.7")
//   gui::dialog_corvane_capsa_t     erases the flash and writes a capsa block by block, from
//                                   its end to its start, each block checked by CRC-16/XMODEM
//
// Waits (the 2-second reply window, the pauses) go through an injectable clock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "firmware/isp_targets.hpp"
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/packet.hpp"

namespace net {
class serial_port_t;
}

namespace gui {

// CRC-16/XMODEM: polynomial 0x1021, initial 0, most significant bit first, no final XOR.
std::uint16_t crc16_xmodem(const std::uint8_t* bytes, std::size_t count);
// The payload of the first 0xFF frame with a valid check in `bytes`; empty when none.
net::packet_t find_corvane_frame(const net::packet_t& bytes);

class dialog_corvane_base_t : public dialog_thread_base_t {
public:
    dialog_corvane_base_t(widget_factory_t* parent, net::details::programming_clock_t& clock);
    ~dialog_corvane_base_t() override;

    void build_content(container_t& container) override;
    bool refuse_close() override;
    // The modal result when the dialog is closed.
    virtual int result() = 0;

protected:
    virtual void run_operation() = 0;
    void set_status(const std::wstring& text);
    // The text, the gauge hidden and "Cancel" turned into "Close".
    void finish(const std::wstring& text);
    // A frame of the kind with the 4 payload bytes, written in one write.
    void send_frame(net::serial_port_t& port, std::uint8_t kind, const std::uint8_t payload[4]);
    void send_command(net::serial_port_t& port, std::uint16_t value, std::uint8_t code);
    net::packet_t read_reply(net::serial_port_t& port);
    void post_gauge(int remaining);
    net::serial_port_t* session() { return session_.get(); }
    net::details::programming_clock_t& clock() { return clock_; }

private:
    void connect();
    void on_close();

    net::details::programming_clock_t& clock_;
    label_slot_t status_;
    progress_t* gauge_ = nullptr;
    button_slot_t button_;
    std::unique_ptr<net::serial_port_t> session_;
};

class dialog_corvane_version_t : public dialog_corvane_base_t {
public:
    explicit dialog_corvane_version_t(widget_factory_t* parent, net::details::programming_clock_t& clock = net::details::steady_programming_clock())
        : dialog_corvane_base_t(parent, clock)
    {
    }
    ~dialog_corvane_version_t() override;
    int result() override { return 0; }

protected:
    void run_operation() override;
};

class dialog_corvane_capsa_t : public dialog_corvane_base_t {
public:
    // Pads the capsa with blanks to a multiple of 4. A capsa that would pass the 16-bit block
    // addresses (address + padded length above 0xFFFF) is refused with "Image too large!",
    // an empty one with "No capsa data to send.".
    dialog_corvane_capsa_t(widget_factory_t* parent, std::string capsa, int address,
                           net::details::programming_clock_t& clock = net::details::steady_programming_clock());
    ~dialog_corvane_capsa_t() override;
    // 0 once the transfer completed, 1 otherwise.
    int result() override { return pending_.load(); }

protected:
    void run_operation() override;

private:
    void send_block();

    std::string capsa_;
    int address_;
    int remaining_;
    std::atomic<int> pending_{1};
};

// The main window's " Corvane version" entry.
void show_corvane_version();

} // namespace gui
