#include "tl08_memory.hpp"

#include "command_words.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace emu {

namespace {

constexpr std::uint8_t frame_open = 0x0D;
constexpr std::uint8_t frame_data = 0x0E;
constexpr std::uint8_t frame_close = 0x0F;
constexpr std::size_t frame_header = 6;
constexpr std::size_t word_size = 4;

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

tl08_memory_t::tl08_memory_t() : memory_(size, 0xFF) {}

std::optional<std::string> tl08_memory_t::command(std::string_view line)
{
    const auto words = command_words(line);
    if (words.empty() || words[0] != "tl08")
        return std::nullopt;
    const std::string_view name = words.size() > 1 ? words[1] : std::string_view();
    const std::string_view value = words.size() == 3 ? words[2] : std::string_view();
    const auto number = command_number(value);
    const auto bad = [&] { return "error: bad value for \"tl08\": \"" + std::string(line) + "\""; };
    if (words.size() == 2 && (name == "on" || name == "off")) {
        on_ = name == "on";
    } else if (words.size() == 2 && name == "erase") {
        std::fill(memory_.begin(), memory_.end(), 0xFF);
    } else if (words.size() == 2 && name == "stats") {
        return "ok reads " + std::to_string(reads_) + " writes " + std::to_string(writes_) + " erases "
               + std::to_string(erases_);
    } else if (name == "address" && number) {
        address_ = *number;
    } else if (name == "identify" && (value == "silent" || (number && *number <= 0xFFFF))) {
        identify_code_ = value == "silent" ? std::nullopt : std::optional<std::uint16_t>(std::uint16_t(*number));
    } else if (name == "identity" && !value.empty()) {
        identity_ = std::string(value);
    } else if (name == "silent-after" && (number || value == "off")) {
        reads_left_ = value == "off" ? std::nullopt : number;
    } else if (name == "load" && !value.empty()) {
        std::ifstream in{std::string(value), std::ios::binary};
        if (!in)
            return "error: cannot read " + std::string(value);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() > size)
            return "error: " + std::string(value) + " is larger than the memory";
        std::fill(memory_.begin(), memory_.end(), 0xFF);
        std::copy(bytes.begin(), bytes.end(), memory_.begin());
    } else if (name == "save" && !value.empty()) {
        std::ofstream out{std::string(value), std::ios::binary | std::ios::trunc};
        out.write(reinterpret_cast<const char*>(memory_.data()), static_cast<std::streamsize>(memory_.size()));
        if (!out)
            return "error: cannot write " + std::string(value);
    } else {
        return bad();
    }
    return std::string("ok");
}

bool tl08_memory_t::answer(const net::packet_t& payload, std::uint32_t identifier, std::vector<net::packet_t>& replies,
                           plim_block_t* block)
{
    if (!on_)
        return false;
    // A silent block takes what is its own and answers none of it.
    const bool silent = block && block->is_on() && block->silent();
    const std::uint8_t* p = payload.data();
    const std::size_t n = payload.size();
    // The layer-3 address query for this device.
    if (n == 13 && p[0] == 0x00 && p[5] == 0x10) {
        if ((p[6] | p[7] << 8 | p[8] << 16) != static_cast<int>(identifier & 0xFFFFFF))
            return false;
        if (silent)
            return true;
        std::vector<std::uint8_t> out{0x00};
        put_le32(out, identifier);
        out.insert(out.end(), {0x08, 0, 0, 0});
        put_le32(out, address_);
        replies.emplace_back(out.data(), static_cast<std::uint32_t>(out.size()));
        return true;
    }
    if (n < 1 + word_size + frame_header || p[0] != 0x01)
        return false;
    const std::uint8_t* frame = p + 1 + word_size;
    const std::size_t length = n - 1 - word_size - frame_header;
    // A frame whose header does not give its exact length is none (a device programming
    // frame of the gateway route, say).
    if (frame[1] != 0 || le32(frame + 2) != length)
        return false;
    if (silent || frame[0] == frame_open || frame[0] == frame_close)
        return true;
    if (frame[0] != frame_data)
        return false;
    std::vector<std::uint8_t> data;
    if (!answer_data(frame + frame_header, length, data, block))
        return true;
    std::vector<std::uint8_t> out(p, p + 1 + word_size);
    out.insert(out.end(), {frame_data, 0});
    put_le32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    replies.emplace_back(out.data(), static_cast<std::uint32_t>(out.size()));
    return true;
}

bool tl08_memory_t::answer_data(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& reply,
                                plim_block_t* block)
{
    if (block && block->is_on() && length == 3 && data[2] == 0) {
        if (auto answer = block->answer_request(le16(data))) {
            reply = std::move(*answer);
            return true;
        }
    }
    if (length >= 3 && le16(data) == identify_request) {
        if (!identify_code_)
            return false;
        reply = {std::uint8_t(*identify_code_), std::uint8_t(*identify_code_ >> 8)};
        const std::string text = *identify_code_ == 2 ? identity_ : std::string();
        reply.push_back(static_cast<std::uint8_t>(text.size()));
        reply.insert(reply.end(), text.begin(), text.end());
        return true;
    }
    if (length >= 8 && le16(data) == read_request) {
        ++reads_;
        if (reads_left_) {
            if (*reads_left_ == 0)
                return false;
            --*reads_left_;
        }
        const std::uint32_t address = le32(data + 3);
        const std::uint8_t count = std::min<std::uint8_t>(data[7], 32);
        reply = {std::uint8_t(write_item), std::uint8_t(write_item >> 8), std::uint8_t(4 + count)};
        put_le32(reply, address);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t at = address + i;
            reply.push_back(at >= base && at - base < size ? memory_[at - base] : 0xFF);
        }
        return true;
    }
    take_items(data, length);
    reply.clear();
    return true;
}

void tl08_memory_t::take_items(const std::uint8_t* data, std::size_t length)
{
    for (std::size_t at = 0; at + 3 <= length;) {
        const std::uint16_t id = le16(data + at);
        const std::size_t item = std::min<std::size_t>(data[at + 2], length - at - 3);
        const std::uint8_t* bytes = data + at + 3;
        if (id == erase_item && item == 8) {
            ++erases_;
            const std::uint32_t first = std::max(le32(bytes), base);
            const std::uint32_t after = std::min(le32(bytes + 4), base + size);
            if (first < after)
                std::fill(memory_.begin() + (first - base), memory_.begin() + (after - base), 0xFF);
        } else if (id == write_item && item >= 4) {
            ++writes_;
            const std::uint32_t address = le32(bytes);
            for (std::size_t i = 4; i < item; ++i) {
                const std::uint32_t to = address + static_cast<std::uint32_t>(i - 4);
                if (to >= base && to - base < size)
                    memory_[to - base] = bytes[i];
            }
        }
        at += 3 + item;
    }
}

} // namespace emu
