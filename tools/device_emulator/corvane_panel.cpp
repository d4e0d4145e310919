#include "corvane_panel.hpp"

#include <algorithm>

namespace emu {

namespace {

std::uint16_t crc16_xmodem(const std::uint8_t* bytes, std::size_t count)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

} // namespace

void corvane_panel_t::set_version(std::uint8_t high, std::uint8_t low, std::uint8_t marker)
{
    std::lock_guard lock(mutex_);
    version_high_ = high;
    version_low_ = low;
    version_marker_ = marker;
}

void corvane_panel_t::set_enter_answer(std::uint8_t answer)
{
    std::lock_guard lock(mutex_);
    enter_answer_ = answer;
}

void corvane_panel_t::set_refusals(int count)
{
    std::lock_guard lock(mutex_);
    refusals_ = count;
}

void corvane_panel_t::set_noise(bool on)
{
    std::lock_guard lock(mutex_);
    noise_ = on;
}

std::vector<std::pair<std::uint16_t, std::uint8_t>> corvane_panel_t::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

std::map<std::uint16_t, std::uint8_t> corvane_panel_t::memory() const
{
    std::lock_guard lock(mutex_);
    return memory_;
}

void corvane_panel_t::answer(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    std::string frame;
    if (noise_)
        frame += std::string("\x13\x37\xFF\x01\x02\x03\x04\x00", 8); // stray bytes, a frame with a bad check
    frame += {static_cast<char>(0xFF), static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
              static_cast<char>(b3), static_cast<char>(static_cast<std::uint8_t>(b0 + b1 + b2 + b3))};
    if (noise_)
        frame += "\x01\x02";
    send(frame);
}

void corvane_panel_t::take(const std::uint8_t* bytes, std::size_t count)
{
    pending_.insert(pending_.end(), bytes, bytes + count);
    while (pending_.size() >= 6) {
        const std::uint8_t kind = pending_[0];
        if (kind != 0xFF && kind != 0xFD) {
            pending_.erase(pending_.begin());
            continue;
        }
        const std::uint8_t* f = pending_.data();
        const bool checked = static_cast<std::uint8_t>(f[1] + f[2] + f[3] + f[4]) == f[5];
        const std::vector<std::uint8_t> payload(f + 1, f + 5);
        pending_.erase(pending_.begin(), pending_.begin() + 6);
        if (!checked)
            continue;
        if (kind == 0xFD) {
            block_.insert(block_.end(), payload.begin(), payload.end());
            continue;
        }
        const auto value = static_cast<std::uint16_t>(payload[0] << 8 | payload[1]);
        const std::uint8_t code = payload[3];
        commands_.emplace_back(value, code);
        switch (code) {
        case 0x3B:
            answer(0x00, 0x00, 0x7F, enter_answer_);
            break;
        case 0x3F:
            answer(version_high_, version_low_, 0x7F, version_marker_);
            break;
        case 0x3D:
            block_top_ = value;
            block_.clear();
            break;
        case 0x18: {
            // The words came from the top down: put them back in ascending order.
            std::vector<std::uint8_t> ascending;
            for (std::size_t w = block_.size(); w >= 4; w -= 4)
                ascending.insert(ascending.end(), block_.begin() + static_cast<std::ptrdiff_t>(w - 4),
                                 block_.begin() + static_cast<std::ptrdiff_t>(w));
            const bool good = crc16_xmodem(ascending.data(), ascending.size()) == value && refusals_ == 0;
            if (refusals_ > 0)
                --refusals_;
            if (good) {
                const auto start = static_cast<std::uint16_t>(block_top_ - ascending.size());
                for (std::size_t i = 0; i < ascending.size(); ++i)
                    memory_[static_cast<std::uint16_t>(start + i)] = ascending[i];
            }
            answer(0x00, good ? 1 : 0, 0x7F, 0x18);
            break;
        }
        default:
            break; // erase, end of session: no answer
        }
    }
}

} // namespace emu
