#include "isp_bootloader.hpp"

#include <chrono>
#include <thread>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace emu {

namespace {

constexpr std::uint8_t ack = 0x79;
constexpr std::uint8_t nack = 0x1F;

std::uint8_t xor_of(const std::uint8_t* bytes, std::size_t count, std::uint8_t seed)
{
    for (std::size_t i = 0; i < count; ++i)
        seed ^= bytes[i];
    return seed;
}

} // namespace

void isp_bootloader_t::set_erase_code(int sector, int code)
{
    std::lock_guard lock(mutex_);
    erase_codes_[sector] = code;
}

std::vector<std::string> isp_bootloader_t::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::map<std::uint32_t, std::uint8_t> isp_bootloader_t::flash() const
{
    std::lock_guard lock(mutex_);
    return flash_;
}

std::set<int> isp_bootloader_t::erased() const
{
    std::lock_guard lock(mutex_);
    return erased_;
}

void isp_bootloader_t::take(const std::uint8_t* bytes, std::size_t count)
{
    pending_.insert(pending_.end(), bytes, bytes + count);
    if (kind_ == kind_e::stm32)
        take_stm32();
    else
        take_lpc();
}

// ---- STM32 --------------------------------------------------------------------------------------

void isp_bootloader_t::take_stm32()
{
    // Answers the frame; a NACK asked for on demand counts as a refusal. Returns the answer.
    const auto reply = [this](bool good) {
        if (nacks_ > 0) {
            --nacks_;
            good = false;
        }
        send(std::string(1, static_cast<char>(good ? ack : nack)));
        return good;
    };
    for (;;) {
        std::size_t need = 0;
        switch (stm32_state_) {
        case stm32_state_e::sync: need = 1; break;
        case stm32_state_e::command: need = 2; break;
        case stm32_state_e::erase_list:
            if (pending_.size() < 2)
                return;
            need = 2 + 2 * ((std::size_t(pending_[0]) << 8 | pending_[1]) + 1) + 1;
            break;
        case stm32_state_e::address:
        case stm32_state_e::go_address: need = 5; break;
        case stm32_state_e::data:
            if (pending_.empty())
                return;
            need = 1 + std::size_t(pending_[0]) + 1 + 1;
            break;
        }
        if (pending_.size() < need)
            return;
        std::vector<std::uint8_t> frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(need));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(need));
        const bool checked = xor_of(frame.data(), frame.size() - 1, 0) == frame.back();
        switch (stm32_state_) {
        case stm32_state_e::sync:
            reply(frame[0] == 0x7F);
            stm32_state_ = stm32_state_e::command;
            break;
        case stm32_state_e::command: {
            command_ = frame[0];
            if (reply((frame[0] ^ frame[1]) == 0xFF))
                stm32_state_ = command_ == 0x44 ? stm32_state_e::erase_list
                             : command_ == 0x31 ? stm32_state_e::address
                             : command_ == 0x21 ? stm32_state_e::go_address
                                                : stm32_state_e::command;
            break;
        }
        case stm32_state_e::erase_list:
            if (checked)
                for (std::size_t i = 2; i + 2 < frame.size(); i += 2)
                    erased_.insert(frame[i] << 8 | frame[i + 1]);
            reply(checked);
            stm32_state_ = stm32_state_e::command;
            break;
        case stm32_state_e::address:
            address_ = std::uint32_t(frame[0]) << 24 | std::uint32_t(frame[1]) << 16 | std::uint32_t(frame[2]) << 8 | frame[3];
            stm32_state_ = reply(checked) ? stm32_state_e::data : stm32_state_e::command;
            break;
        case stm32_state_e::data:
            if (checked)
                for (std::size_t i = 1; i + 1 < frame.size(); ++i)
                    flash_[address_ + static_cast<std::uint32_t>(i - 1)] = frame[i];
            reply(checked);
            stm32_state_ = stm32_state_e::command;
            break;
        case stm32_state_e::go_address:
            went_ = checked;
            reply(checked);
            stm32_state_ = stm32_state_e::command;
            break;
        }
    }
}

// ---- LPC ----------------------------------------------------------------------------------------

void isp_bootloader_t::take_lpc()
{
    if (!synchronized_) {
        for (std::size_t i = 0; i < pending_.size(); ++i)
            if (pending_[i] == '?') {
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i + 1));
                synchronized_ = true;
                if (cr_only_sync_) {
                    send("Synchronized\r");
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    send("\n");
                } else {
                    send("Synchronized\r\n");
                }
                break;
            }
        if (!synchronized_)
            return;
    }
    for (;;) {
        std::size_t end = 0;
        while (end < pending_.size() && pending_[end] != '\n')
            ++end;
        if (end == pending_.size())
            return;
        std::string line(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end + 1));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lpc_line(line);
    }
}

void isp_bootloader_t::lpc_line(const std::string& line)
{
    lines_.push_back(line);
    const std::string echo = echo_ ? line + "\r\n" : std::string();
    if (write_left_ > 0) {
        // A UU line: length character, then groups of four.
        const std::size_t n = line.empty() ? 0 : static_cast<std::size_t>((line[0] - 32) & 0x3F);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 1; i + 3 < line.size() + 0 && bytes.size() < n; i += 4) {
            std::uint32_t bits = 0;
            for (std::size_t k = 0; k < 4; ++k)
                bits = bits << 6 | static_cast<std::uint32_t>((line[i + k] - 32) & 0x3F);
            for (int shift = 16; shift >= 0 && bytes.size() < n; shift -= 8)
                bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
        write_data_.insert(write_data_.end(), bytes.begin(), bytes.end());
        write_left_ -= std::min<std::uint32_t>(write_left_, static_cast<std::uint32_t>(bytes.size()));
        if (write_left_ == 0)
            expect_checksum_ = true;
        return;
    }
    if (expect_checksum_) {
        expect_checksum_ = false;
        std::uint32_t sum = 0;
        for (std::uint8_t b : write_data_)
            sum += b;
        const bool good = std::strtoul(line.c_str(), nullptr, 10) == sum;
        if (resends_ > 0 || !good) {
            if (resends_ > 0)
                --resends_;
            send("RESEND\r\n");
            return;
        }
        for (std::size_t i = 0; i < write_data_.size(); ++i)
            ram_[write_address_ + static_cast<std::uint32_t>(i)] = write_data_[i];
        send("OK\r\n");
        return;
    }
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (line == "Synchronized") {
        send(echo + "OK\r\n");
    } else if (!word.empty() && word[0] >= '0' && word[0] <= '9' && lines_.size() <= 3) {
        const int echoed = crystal_echo_ >= 0 ? crystal_echo_.load() : std::atoi(word.c_str());
        send((echo_ ? std::to_string(echoed) + "\r\n" : std::string()) + "OK\r\n");
    } else if (word == "A") {
        send(echo + "0\r\n");
        echo_ = false;
    } else if (word == "U") {
        send(echo + "0\r\n");
    } else if (word == "P") {
        send(echo + "0\r\n");
    } else if (word == "E") {
        int first = 0, last = 0;
        in >> first >> last;
        int code = 0;
        if (first == last)
            if (auto it = erase_codes_.find(first); it != erase_codes_.end()) {
                code = it->second;
                erase_codes_.erase(it);
            }
        if (code == 0)
            for (int s = first; s <= last; ++s)
                erased_.insert(s);
        send(echo + std::to_string(code) + "\r\n");
    } else if (word == "W") {
        std::uint32_t count = 0;
        in >> write_address_ >> count;
        send(echo + std::to_string(write_code_.load()) + "\r\n");
        if (write_code_ == 0) {
            write_left_ = count;
            write_data_.clear();
        }
    } else if (word == "C") {
        std::uint32_t flash = 0, ram = 0, count = 0;
        in >> flash >> ram >> count;
        for (std::uint32_t i = 0; i < count; ++i)
            flash_[flash + i] = ram_.count(ram + i) ? ram_[ram + i] : 0xFF;
        send(echo + "0\r\n");
    } else {
        send(echo + "1\r\n"); // INVALID_COMMAND
    }
}

} // namespace emu
