#include "plim_tunnel.hpp"

#include <algorithm>

#include "command_words.hpp"
#include "link/wire.hpp"

namespace emu {

namespace {

constexpr std::size_t address_size = 4; // the block's identifier behind the selector

std::uint8_t frame_check(const std::uint8_t* frame)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < plim_tunnel_t::frame_size; ++i)
        sum += frame[i];
    return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

} // namespace

std::optional<std::string> plim_tunnel_t::command(std::string_view line)
{
    const std::vector<std::string_view> words = command_words(line);
    if (words.empty() || words[0] != "plim-tunnel")
        return std::nullopt;
    if (words.size() != 2)
        return "error: \"plim-tunnel\" takes one value: \"" + std::string(line) + "\"";
    if (words[1] == "stats")
        return "ok greetings " + std::to_string(greetings_) + " frames " + std::to_string(frames_) + " dropped "
               + std::to_string(dropped_) + " answers " + std::to_string(answers_);
    if (words[1] == "off") {
        identifier_.reset();
        return "ok";
    }
    const auto identifier = command_number(words[1]);
    if (!identifier)
        return "error: bad value for \"plim-tunnel\": \"" + std::string(line) + "\"";
    identifier_ = *identifier;
    sequence_ = 0;
    return "ok";
}

std::vector<std::uint8_t> plim_tunnel_t::encode(std::uint8_t sequence, const std::uint8_t* message, std::size_t size)
{
    std::vector<std::uint8_t> frame(frame_size, 0);
    size = std::min(size, max_message);
    frame[0] = static_cast<std::uint8_t>((sequence & 0x0F) << 4 | size);
    std::copy(message, message + size, frame.begin() + 1);
    frame[frame_size - 1] = frame_check(frame.data());
    return frame;
}

std::optional<std::vector<std::uint8_t>> plim_tunnel_t::decode(const std::uint8_t* frame)
{
    const std::size_t length = frame[0] & 0x0F;
    if (frame_check(frame) != frame[frame_size - 1] || length == 0 || length > max_message)
        return std::nullopt;
    return std::vector<std::uint8_t>(frame + 1, frame + 1 + length);
}

bool plim_tunnel_t::answer(const net::packet_t& payload, const tarn_bus_t& bus, std::vector<net::packet_t>& replies,
                           std::string& note)
{
    const std::uint8_t* p = payload.data();
    const std::size_t size = payload.size();
    if (!identifier_ || (size != 1 + address_size + 1 && size != 1 + address_size + frame_size) ||
        p[0] != net::wire::selector_service)
        return false;
    const std::uint32_t address = p[1] | p[2] << 8 | p[3] << 16 | static_cast<std::uint32_t>(p[4]) << 24;
    if (address != *identifier_)
        return false;
    if (size == 1 + address_size + 1) {
        if (p[5] != greeting)
            return false;
        ++greetings_;
        return true;
    }
    ++frames_;
    const auto message = decode(p + 1 + address_size);
    if (!message) {
        ++dropped_;
        note = "a tunnel frame with a wrong check or length";
        return true;
    }
    net::packet_t relayed;
    relayed.push_back(net::wire::selector_tarn);
    for (const std::uint8_t byte : *message)
        relayed.push_back(byte);
    std::vector<net::packet_t> answers;
    bus(relayed, answers);
    for (const auto& answer : answers) {
        if (answer.size() < 2 || answer[0] != net::wire::selector_tarn)
            continue;
        // A bus answer longer than a tunnel frame holds goes in frames of five bytes.
        for (std::uint32_t at = 1; at < answer.size(); at += max_message) {
            const std::size_t part = std::min<std::size_t>(max_message, answer.size() - at);
            net::packet_t out;
            out.push_back(net::wire::selector_service);
            for (std::size_t i = 0; i < address_size; ++i)
                out.push_back(static_cast<std::uint8_t>(*identifier_ >> (8 * i)));
            for (const std::uint8_t byte : encode(sequence_, answer.data() + at, part))
                out.push_back(byte);
            sequence_ = static_cast<std::uint8_t>((sequence_ + 1) & 0x0F);
            replies.push_back(std::move(out));
            ++answers_;
        }
    }
    return true;
}

} // namespace emu
