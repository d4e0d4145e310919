#include "pool_device.hpp"

#include <algorithm>

namespace emu {

namespace {

constexpr std::uint8_t pool_selector_program = 1;
constexpr std::uint8_t pool_selector_self_test = 5;
constexpr std::uint8_t pool_self_test_mark[2] = {0x91, 0x33};
constexpr std::uint16_t pool_frame_data = 14;
constexpr std::uint16_t memory_write_id = 0x002E;
constexpr std::uint16_t memory_erase_id = 0x402E;
constexpr std::uint16_t memory_read_id = 0x802E;

std::uint32_t pool_le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

pool_device_t::bytes_t pool_device_t::data(const bytes_t& bytes)
{
    bytes_t out(7 + bytes.size(), 0);
    out[0] = 46;
    std::copy(bytes.begin(), bytes.end(), out.begin() + 7);
    return out;
}

void pool_device_t::script(std::uint16_t id, std::vector<answer_t> answers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[id] = std::move(answers);
    used_[id] = 0;
}

void pool_device_t::otherwise(answer_t answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    otherwise_ = std::move(answer);
}

bool pool_device_t::answer(const net::packet_t& request, std::vector<net::packet_t>& replies)
{
    const std::uint8_t* p = request.data();
    std::size_t size = request.size();
    std::lock_guard<std::mutex> lock(mutex_);
    switch (form_) {
    case form_e::bare:
        break;
    case form_e::self_test:
        if (size < 3 || p[0] != pool_selector_self_test || p[1] != pool_self_test_mark[0] ||
            p[2] != pool_self_test_mark[1])
            return false;
        p += 3;
        size -= 3;
        break;
    case form_e::application: {
        if (size < 11 || p[0] != pool_selector_program)
            return false;
        const std::uint16_t code = static_cast<std::uint16_t>(p[5] | p[6] << 8);
        if (code < 13 || code > 15 || pool_le32(p + 7) != size - 11)
            return false;
        address_.assign(p + 1, p + 5);
        if (code != pool_frame_data) {
            frames_.emplace_back(p + 5, p + size);
            return true;
        }
        p += 11;
        size -= 11;
        break;
    }
    }
    if (size < 3 || std::size_t(p[2]) + 3 != size)
        return false;
    item_t item;
    item.id = static_cast<std::uint16_t>(p[0] | p[1] << 8);
    item.bytes.assign(p + 3, p + size);
    item.at = std::chrono::steady_clock::now();
    items_.push_back(item);
    answer_t reply = otherwise_;
    const std::optional<answer_t> from_memory = use_memory(item);
    auto script = scripts_.find(item.id);
    if (script != scripts_.end() && !script->second.empty()) {
        auto& used = used_[item.id];
        reply = script->second[std::min(used, script->second.size() - 1)];
        ++used;
    } else if (from_memory) {
        reply = *from_memory;
    }
    for (const auto& bytes : reply)
        replies.push_back(wrap(bytes));
    return true;
}

void pool_device_t::keep_memory(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    keep_memory_ = on;
}

pool_device_t::bytes_t pool_device_t::memory(std::uint32_t address, std::size_t count) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return read_memory(address, count);
}

pool_device_t::bytes_t pool_device_t::read_memory(std::uint32_t address, std::size_t count) const
{
    bytes_t out(count, 0xFF);
    for (auto at = memory_.lower_bound(address); at != memory_.end() && at->first - address < count; ++at)
        out[at->first - address] = at->second;
    return out;
}

void pool_device_t::write_memory(std::uint32_t address, const bytes_t& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        store(static_cast<std::uint32_t>(address + i), bytes[i]);
}

void pool_device_t::store(std::uint32_t address, std::uint8_t byte)
{
    auto at = memory_.find(address);
    if (at != memory_.end())
        at->second = byte;
    else if (memory_.size() < max_memory)
        memory_.emplace(address, byte);
}

std::optional<pool_device_t::answer_t> pool_device_t::use_memory(const item_t& item)
{
    if (!keep_memory_ || item.bytes.size() < 4)
        return std::nullopt;
    const std::uint32_t address = pool_le32(item.bytes.data());
    if (item.id == memory_write_id) {
        for (std::size_t i = 4; i < item.bytes.size(); ++i)
            store(static_cast<std::uint32_t>(address + i - 4), item.bytes[i]);
        return std::nullopt;
    }
    if (item.id == memory_erase_id && item.bytes.size() == 8) {
        const std::uint32_t end = pool_le32(item.bytes.data() + 4);
        if (address < end)
            memory_.erase(memory_.lower_bound(address), memory_.lower_bound(end));
        return std::nullopt;
    }
    if (item.id == memory_read_id && item.bytes.size() == 5) {
        return answer_t{data(read_memory(address, item.bytes[4]))};
    }
    return std::nullopt;
}

net::packet_t pool_device_t::wrap(const bytes_t& reply) const
{
    net::packet_t out;
    switch (form_) {
    case form_e::bare:
        break;
    case form_e::self_test:
        out.push_back(pool_selector_self_test);
        out.append_bytes(pool_self_test_mark, 2);
        break;
    case form_e::application: {
        const auto length = static_cast<std::uint32_t>(reply.size());
        out.push_back(pool_selector_program);
        out.append_bytes(address_.data(), static_cast<std::uint32_t>(address_.size()));
        const std::uint8_t header[6] = {std::uint8_t(pool_frame_data), 0,
                                        std::uint8_t(length), std::uint8_t(length >> 8),
                                        std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
        out.append_bytes(header, 6);
        break;
    }
    }
    if (!reply.empty())
        out.append_bytes(reply.data(), static_cast<std::uint32_t>(reply.size()));
    return out;
}

std::vector<pool_device_t::item_t> pool_device_t::items() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
}

std::vector<std::uint16_t> pool_device_t::ids() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint16_t> out;
    for (const auto& item : items_)
        out.push_back(item.id);
    return out;
}

std::vector<pool_device_t::bytes_t> pool_device_t::frames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

} // namespace emu
