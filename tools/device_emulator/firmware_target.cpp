#include "firmware_target.hpp"

#include <zlib.h>

namespace emu {

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

net::packet_t ack(std::uint16_t code, std::uint8_t status)
{
    net::packet_t out;
    out << net::le16_t(code) << net::u8_t(0) << net::u8_t(status);
    return out;
}

} // namespace

bool firmware_target_t::answer(const net::packet_t& payload, std::vector<net::packet_t>& replies)
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> cmd(payload.begin(), payload.end());
    const std::uint32_t module = settings_.module_code;
    if (module != 0) {
        if (cmd.size() < 4 || cmd[0] != 0x4D || cmd[1] != 0 || cmd[2] + 3u != cmd.size() || cmd[3] != module)
            return false;
        cmd.erase(cmd.begin(), cmd.begin() + 4);
    }
    if (cmd.size() < 3)
        return false;
    const std::uint16_t code = static_cast<std::uint16_t>(cmd[0] | (cmd[1] << 8));
    std::vector<net::packet_t> out;
    if (cmd.size() == 3 && cmd[0] == 0x5B && cmd[1] == 0x80 && cmd[2] == 0) {
        ++state_.version_requests;
        net::packet_t v;
        v << net::le16_t(0x5B) << net::u8_t(0) << net::u8_t(settings_.hardware_id) << net::le16_t(0)
          << net::u8_t(settings_.revision) << net::u8_t(0) << net::u8_t(0);
        out.push_back(v);
    } else if (code == 19 && cmd.size() == 7) {
        state_.announced = le32(cmd, 3);
        state_.image.assign(state_.announced, 0);
        state_.end_checksum.reset();
        state_.image_good = false;
        out.push_back(ack(22, settings_.refuse_start ? 0 : 1));
    } else if (code == 20 && cmd.size() >= 8) {
        const std::uint32_t offset = le32(cmd, 3);
        const std::size_t n = cmd.size() - 8;
        if (settings_.silent_blocks > 0) {
            --settings_.silent_blocks;
        } else if (settings_.block_code) {
            out.push_back(ack(*settings_.block_code, 1));
        } else if (settings_.refuse_blocks > 0) {
            --settings_.refuse_blocks;
            out.push_back(ack(22, 0));
        } else {
            if (offset + n <= state_.image.size())
                std::copy(cmd.begin() + 8, cmd.end(), state_.image.begin() + offset);
            out.push_back(ack(22, 1));
        }
    } else if (code == 21 && cmd.size() == 7) {
        const std::uint32_t sum = le32(cmd, 3);
        state_.end_checksum = sum;
        const std::uint32_t mine = static_cast<std::uint32_t>(
            ::adler32(0, state_.image.data(), static_cast<uInt>(state_.image.size())));
        state_.image_good = sum == mine;
        if (settings_.end_code)
            out.push_back(ack(*settings_.end_code, 1));
        else if (!settings_.silent_end)
            out.push_back(ack(22, state_.image_good && !settings_.refuse_end ? 1 : 0));
    } else if (code == 23 && cmd.size() == 3) {
        ++state_.restarts;
    } else {
        return false;
    }
    state_.commands.push_back(cmd);
    if (settings_.silent)
        return true;
    for (net::packet_t& reply : out) {
        if (module != 0) {
            net::packet_t framed;
            framed << net::u8_t(0x4D) << net::u8_t(0) << net::u8_t(reply.size() + 1) << net::u8_t(module);
            framed.append(reply);
            replies.push_back(framed);
        } else {
            replies.push_back(reply);
        }
    }
    return true;
}

void firmware_target_t::change(const std::function<void(settings_t&)>& edit)
{
    std::lock_guard lock(mutex_);
    edit(settings_);
}

firmware_target_t::state_t firmware_target_t::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

} // namespace emu
