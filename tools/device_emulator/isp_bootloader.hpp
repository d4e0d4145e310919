#pragma once
// The chip makers' boot loaders behind a pseudo-terminal, as in-system programming meets
// them: the STM32 USART boot loader (0x7F sync, 0x44 extended erase, 0x31 write memory, 0x21
// go; ACK 0x79, NACK 0x1F) and the NXP LPC UART ISP ("?" sync, crystal, "A 0", "U 23130",
// P/E/W/C commands, UU-encoded lines answered OK or RESEND).
//
//   emu::isp_bootloader_t chip(emu::isp_bootloader_t::kind_e::stm32);
//   std::string port = chip.open_pty();       // the host opens this as its serial port
//   ... run the transfer ...
//   chip.flash()                               // what was written, by address
//
// Both keep what they were sent, and misbehave on demand (the setters below).
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "raw_pty.hpp"

namespace emu {

class isp_bootloader_t : public raw_pty_device_t {
public:
    enum class kind_e { stm32, lpc };

    explicit isp_bootloader_t(kind_e kind) : kind_(kind) {}
    ~isp_bootloader_t() override { stop(); }

    // ---- faults -------------------------------------------------------------------------------
    // STM32: the next n frames are answered with NACK.
    void set_nacks(int count) { nacks_ = count; }
    // LPC: "Synchronized" ends with a CR only, its LF sent a moment later.
    void set_cr_only_sync(bool on) { cr_only_sync_ = on; }
    // LPC: the crystal echo (default: what was sent).
    void set_crystal_echo(int khz) { crystal_echo_ = khz; }
    // LPC: the code answered to "W" commands.
    void set_write_code(int code) { write_code_ = code; }
    // LPC: the next n data blocks are answered RESEND.
    void set_resends(int count) { resends_ = count; }
    // LPC: the code answered once to the erase of exactly this single sector.
    void set_erase_code(int sector, int code);

    // ---- what it was sent ---------------------------------------------------------------------
    std::vector<std::string> lines() const;          // LPC: every command line, without CR LF
    std::map<std::uint32_t, std::uint8_t> flash() const;
    std::set<int> erased() const;                    // pages (STM32) or sectors (LPC)
    bool went() const { return went_; }              // STM32: a go command was taken

private:
    void take(const std::uint8_t* bytes, std::size_t count) override;
    void take_stm32();
    void take_lpc();
    void lpc_line(const std::string& line);

    kind_e kind_;
    std::vector<std::uint8_t> pending_;
    std::vector<std::string> lines_;
    std::map<std::uint32_t, std::uint8_t> flash_;
    std::map<std::uint32_t, std::uint8_t> ram_;
    std::set<int> erased_;
    std::map<int, int> erase_codes_;
    std::atomic<int> nacks_{0};
    std::atomic<bool> cr_only_sync_{false};
    std::atomic<int> crystal_echo_{-1};
    std::atomic<int> write_code_{0};
    std::atomic<int> resends_{0};
    std::atomic<bool> went_{false};

    // STM32 state: what the next frame is.
    enum class stm32_state_e { sync, command, erase_list, address, data, go_address };
    stm32_state_e stm32_state_ = stm32_state_e::sync;
    std::uint8_t command_ = 0;
    std::uint32_t address_ = 0;

    // LPC state.
    bool synchronized_ = false;
    bool echo_ = true;
    std::uint32_t write_left_ = 0; // data bytes still expected after a "W"
    std::uint32_t write_address_ = 0;
    std::vector<std::uint8_t> write_data_;
    bool expect_checksum_ = false;
};

} // namespace emu
