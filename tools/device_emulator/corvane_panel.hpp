#pragma once
// A Corvane panel on its programming serial port (raw pty): 6-byte frames [kind][4 payload
// bytes][sum]. It answers the enter command with '<', a version request with its version,
// takes the erase command, data blocks (start, data words from the top down, end with the
// block's CRC-16/XMODEM, answered 1 when the CRC holds) and the end of the session. It lives
// on while the host closes and reopens its port at the speed switch.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "raw_pty.hpp"

namespace emu {

class corvane_panel_t : public raw_pty_device_t {
public:
    corvane_panel_t() = default;
    ~corvane_panel_t() override { stop(); }

    // The version bytes (0x21, 0x07 show as 2.1.7) and the marker of the version reply (0x40).
    void set_version(std::uint8_t high, std::uint8_t low, std::uint8_t marker = 0x40);
    // The fourth byte of the answer to the enter command ('<' accepts).
    void set_enter_answer(std::uint8_t answer);
    // The next n block ends are answered with 0 (refused).
    void set_refusals(int count);
    // Noise bytes and a frame with a wrong check before every answer.
    void set_noise(bool on);

    // The command frames taken: {value, code}, in order.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> commands() const;
    // The accepted data by address (the low 16 bits the blocks carry).
    std::map<std::uint16_t, std::uint8_t> memory() const;

private:
    void take(const std::uint8_t* bytes, std::size_t count) override;
    void answer(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

    std::vector<std::uint8_t> pending_;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> commands_;
    std::map<std::uint16_t, std::uint8_t> memory_;
    std::uint8_t version_high_ = 0x21, version_low_ = 0x07, version_marker_ = 0x40;
    std::uint8_t enter_answer_ = '<';
    int refusals_ = 0;
    bool noise_ = false;
    // The block being received: its top address and its words, top first.
    std::uint16_t block_top_ = 0;
    std::vector<std::uint8_t> block_;
};

} // namespace emu
