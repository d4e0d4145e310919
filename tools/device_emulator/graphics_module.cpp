#include "graphics_module.hpp"

#include <zlib.h>

#include <algorithm>

namespace emu {

namespace {

constexpr std::uint8_t frame_mark = 0x4D; // 'M'
constexpr std::uint16_t start_code = 0x4053;
constexpr std::uint16_t block_code = 0x0053;
constexpr std::uint16_t end_code = 0x0054;
constexpr std::uint16_t switch_code = 0x000F;

std::uint32_t le32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

std::vector<std::uint8_t> reply(std::uint16_t code, std::uint8_t status)
{
    return {std::uint8_t(code), std::uint8_t(code >> 8), 0, status};
}

net::packet_t packet_of(const std::vector<std::uint8_t>& bytes)
{
    return net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace

bool graphics_module_t::answer(const net::packet_t& payload, std::vector<net::packet_t>& replies, graphics_route_e route)
{
    std::lock_guard lock(mutex_);
    const bytes_t frame(payload.begin(), payload.end());
    bytes_t command = frame;
    const std::uint32_t code = settings_.module_code;
    if (code != 0) {
        if (frame.size() < 4 || frame[0] != frame_mark || frame[1] != 0 || frame[2] + 3u != frame.size()
            || frame[3] != code)
            return false;
        command.erase(command.begin(), command.begin() + 4);
    }
    if (command.size() < 3)
        return false;
    const std::uint16_t word = static_cast<std::uint16_t>(command[0] | (command[1] << 8));
    const bool is_switch = word == switch_code && command.size() == 6 && le32_at(command, 2) == 0;
    if (word != start_code && word != block_code && word != end_code && !(is_switch && settings_.mode_switch))
        return false;
    state_.commands.push_back({route, frame, command});
    std::vector<bytes_t> out;
    if (is_switch) {
        ++state_.switches;
        return true;
    }
    if (settings_.mode_switch && (route != graphics_route_e::serial || state_.switches == 0)) {
        // Before its switch (or on the bus) a pozz-zefra module does not take transfers.
        ++state_.before_switch;
        return true;
    }
    if (!take(command, out) || settings_.silent)
        return true;
    for (const bytes_t& bytes : out) {
        if (code == 0) {
            replies.push_back(packet_of(bytes));
            continue;
        }
        net::packet_t framed;
        framed << net::u8_t(frame_mark) << net::u8_t(0) << net::u8_t(bytes.size() + 1) << net::u8_t(code);
        framed.append_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        replies.push_back(framed);
    }
    return true;
}

// One command (under the lock): false when it is malformed (taken, unanswered).
bool graphics_module_t::take(const bytes_t& command, std::vector<bytes_t>& out)
{
    const std::uint16_t word = static_cast<std::uint16_t>(command[0] | (command[1] << 8));
    settings_t& s = settings_;
    if (word == start_code) {
        if (command.size() != 10 || command[2] != 7) {
            ++state_.malformed;
            return false;
        }
        const std::uint32_t size = le32_at(command, 3);
        state_.receiving = false;
        if (s.start_code) {
            out.push_back(reply(*s.start_code, 1));
            return true;
        }
        if (s.refuse_start || size > s.max_size) {
            ++state_.refused_starts;
            out.push_back(reply(reply_code, 0));
            return true;
        }
        file_t file;
        file.size = size;
        file.kind = command[7];
        file.parameter = command[8];
        file.message = command[9];
        file.data.assign(size, 0);
        state_.files.push_back(std::move(file));
        state_.receiving = true;
        out.push_back(reply(reply_code, 1));
        return true;
    }
    if (word == block_code) {
        if (command.size() < 7 || command[2] != ((command.size() - 3) & 0xFF) || !state_.receiving) {
            ++state_.malformed;
            return false;
        }
        file_t& file = state_.files.back();
        ++file.blocks;
        if (s.silent_blocks > 0) {
            --s.silent_blocks;
            return true;
        }
        if (s.block_code) {
            out.push_back(reply(*s.block_code, 1));
            return true;
        }
        if (s.refuse_blocks > 0) {
            --s.refuse_blocks;
            ++file.refused;
            out.push_back(reply(reply_code, 0));
            return true;
        }
        const std::uint32_t offset = le32_at(command, 3);
        const std::size_t n = command.size() - 7;
        if (std::uint64_t(offset) + n <= file.data.size())
            std::copy(command.begin() + 7, command.end(), file.data.begin() + offset);
        else
            file.outside = true;
        file.received += static_cast<std::uint32_t>(n);
        out.push_back(reply(reply_code, 1));
        return true;
    }
    // The end.
    if (command.size() != 7 || command[2] != 4) {
        ++state_.malformed;
        return false;
    }
    const std::uint32_t sum = le32_at(command, 3);
    bool good = false;
    if (state_.receiving) {
        state_.receiving = false;
        file_t& file = state_.files.back();
        file.end_checksum = sum;
        const auto mine = static_cast<std::uint32_t>(::adler32(0, file.data.data(), static_cast<uInt>(file.data.size())));
        file.good = sum == mine && !file.outside;
        good = file.good;
    }
    if (s.end_code)
        out.push_back(reply(*s.end_code, 1));
    else if (!s.silent_end)
        out.push_back(reply(reply_code, good && !s.refuse_end ? 1 : 0));
    return true;
}

std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)> graphics_module_t::device(graphics_route_e route)
{
    return [this, route](const net::packet_t& p, std::vector<net::packet_t>& r) { return answer(p, r, route); };
}

void graphics_module_t::change(const std::function<void(settings_t&)>& edit)
{
    std::lock_guard lock(mutex_);
    edit(settings_);
}

graphics_module_t::settings_t graphics_module_t::settings() const
{
    std::lock_guard lock(mutex_);
    return settings_;
}

graphics_module_t::state_t graphics_module_t::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

graphics_module_t& graphics_panel_t::add(graphics_module_t::settings_t settings)
{
    std::lock_guard lock(mutex_);
    modules_.push_back(std::make_unique<graphics_module_t>(std::move(settings)));
    return *modules_.back();
}

graphics_module_t* graphics_panel_t::module(std::uint32_t code) const
{
    std::lock_guard lock(mutex_);
    for (const auto& m : modules_)
        if (m->settings().module_code == code)
            return m.get();
    return nullptr;
}

std::vector<graphics_module_t*> graphics_panel_t::modules() const
{
    std::lock_guard lock(mutex_);
    std::vector<graphics_module_t*> out;
    for (const auto& m : modules_)
        out.push_back(m.get());
    return out;
}

bool graphics_panel_t::answer(const net::packet_t& payload, std::vector<net::packet_t>& replies)
{
    for (graphics_module_t* m : modules())
        if (m->answer(payload, replies, graphics_route_e::bus))
            return true;
    return true; // a frame for no module of the panel: no answer
}

std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)> graphics_panel_t::device()
{
    return [this](const net::packet_t& p, std::vector<net::packet_t>& r) { return answer(p, r); };
}

} // namespace emu
