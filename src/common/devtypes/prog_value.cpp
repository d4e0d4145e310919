#include "devtypes/prog_value.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <random>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace net {

namespace {

std::atomic<prog_pool_sender_t*> installed_sender{nullptr};

prog_pool_sender_t& require_sender()
{
    auto* sender = installed_sender.load();
    if (!sender)
        throw std::logic_error("no device link is installed to send a programming pool");
    return *sender;
}

} // namespace

prog_value_t::prog_value_t(std::uint16_t id, const packet_t& packet) : id_(id)
{
    assign(packet.size(), packet.data());
}

prog_value_t::prog_value_t(std::uint16_t id, const void* bytes, std::size_t count) : id_(id)
{
    assign(count, bytes);
}

prog_value_t::prog_value_t(const prog_value_t& other) : id_(other.id_)
{
    assign(other.length_, other.data_);
}

prog_value_t::prog_value_t(prog_value_t&& other) noexcept : id_(other.id_)
{
    *this = std::move(other);
}

prog_value_t& prog_value_t::operator=(const prog_value_t& other)
{
    if (this != &other) {
        assign(other.length_, other.data_);
        id_ = other.id_;
    }
    return *this;
}

prog_value_t& prog_value_t::operator=(prog_value_t&& other) noexcept
{
    if (this == &other)
        return *this;
    release();
    id_ = other.id_;
    length_ = other.length_;
    if (other.is_inline()) {
        std::memcpy(small_, other.small_, small_capacity);
    } else {
        data_ = other.data_;
        other.data_ = other.small_;
    }
    other.length_ = 0;
    return *this;
}

prog_value_t::~prog_value_t()
{
    release();
}

void prog_value_t::release() noexcept
{
    if (data_ != small_)
        delete[] data_;
    data_ = small_;
    length_ = 0;
}

void prog_value_t::assign(std::size_t count, const void* bytes)
{
    if (count > max_length) {
        char id_text[8];
        std::snprintf(id_text, sizeof id_text, "0x%04X", static_cast<unsigned>(id_));
        throw std::length_error("programming value " + std::string(id_text) + " (parameter id " +
                                std::to_string(id_) + "): " + std::to_string(count) +
                                " data bytes do not fit its 8-bit length field (at most 255)");
    }
    // Build the new storage before letting the old go: `bytes` may point into it.
    // Without bytes the data is zero-filled, so nothing stale can reach a device.
    std::uint8_t* fresh = small_;
    if (count > small_capacity) {
        fresh = new std::uint8_t[count]();
        if (bytes)
            std::memcpy(fresh, bytes, count);
    } else if (bytes && count != 0) {
        std::memmove(small_, bytes, count);
    } else {
        std::memset(small_, 0, small_capacity);
    }
    if (data_ != small_)
        delete[] data_;
    data_ = fresh;
    length_ = static_cast<std::uint8_t>(count);
}

packet_t prog_value_t::to_packet() const
{
    return packet_t(data_, length_);
}

bool operator==(const prog_value_t& a, const prog_value_t& b) noexcept
{
    return a.id_ == b.id_ && a.length_ == b.length_ &&
           (a.length_ == 0 || std::memcmp(a.data_, b.data_, a.length_) == 0);
}

prog_value_t make_prog_value_u8(std::uint16_t id, std::uint8_t value)
{
    return make_prog_value(id, u8_t(value));
}

prog_value_t make_prog_value_u16(std::uint16_t id, std::uint16_t value)
{
    return make_prog_value(id, le16_t(value));
}

prog_value_t make_prog_value_u32(std::uint16_t id, std::uint32_t value)
{
    return make_prog_value(id, le32_t(value));
}

prog_value_t make_prog_value_char(std::uint16_t id, char value)
{
    packet_ostream_t stream;
    stream.push_back(static_cast<std::uint8_t>(value));
    return prog_value_t(id, stream);
}

prog_value_t make_prog_value_byte(std::uint16_t id, std::uint8_t value)
{
    packet_ostream_t stream;
    stream.push_back(value);
    return prog_value_t(id, stream);
}

prog_value_t make_prog_value_u32_u16(std::uint16_t id, const std::pair<std::uint32_t, std::uint16_t>& value)
{
    packet_ostream_t stream;
    stream << le32_t(value.first) << le16_t(value.second);
    return prog_value_t(id, stream);
}

void prog_pool_t::clear() noexcept
{
    values_.clear();
    replies_.clear();
}

void prog_pool_t::remove_items(std::uint16_t id)
{
    std::erase_if(values_, [id](const prog_value_t& v) { return v.id() == id; });
}

void prog_pool_t::shuffle_items(std::uint16_t id)
{
    const auto first = std::find_if(values_.begin(), values_.end(), [id](const prog_value_t& v) { return v.id() == id; });
    if (first == values_.end())
        return;
    const auto at = static_cast<std::size_t>(first - values_.begin());
    std::vector<prog_value_t> run;
    std::vector<prog_value_t> others;
    for (auto& v : values_)
        (v.id() == id ? run : others).push_back(std::move(v));
    std::sort(run.begin(), run.end(), [](const prog_value_t& a, const prog_value_t& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    });
    run.erase(std::unique(run.begin(), run.end()), run.end());
    // Fisher-Yates on the raw output of a fixed-seed generator: the order does not depend
    // on the standard library's distributions.
    std::mt19937 generator(0x5eed1234u);
    for (std::size_t i = run.size(); i > 1; --i)
        std::swap(run[i - 1], run[generator() % i]);
    values_ = std::move(others);
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(run.begin()),
                   std::make_move_iterator(run.end()));
}

void prog_pool_t::send(programming_helper_t& helper, std::uint32_t max_packet_bytes, prog_feedback_t* feedback)
{
    require_sender().send(*this, helper, max_packet_bytes, feedback);
}

bool prog_pool_t::exchange(programming_helper_t& helper, packet_t& packet, std::uint32_t timeout_ms)
{
    return require_sender().exchange(*this, helper, packet, timeout_ms);
}

packet_t& prog_pool_t::append_item(packet_t& packet, const prog_value_t& item)
{
    packet << le16_t(item.id()) << u8_t(item.length());
    return packet.append_bytes(item.data(), item.length());
}

prog_pool_sender_t* set_prog_pool_sender(prog_pool_sender_t* sender) noexcept
{
    return installed_sender.exchange(sender);
}

prog_pool_sender_t* get_prog_pool_sender() noexcept
{
    return installed_sender.load();
}

} // namespace net
