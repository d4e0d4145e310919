#pragma once
// A device of the bus answering the firmware-version requests, for the in-process emulator
// (emulator_t::add_responder). Header only.
//
// Behind the Plim programming stack (plim_programming_responder, layer3_device.hpp) the
// requests arrive in application-programming data frames, 0E 00 <length, 32 bits> <payload>,
// and are answered in the same frame:
//     03 80 00            the device's version     -> <status lo hi> <n> <n text bytes>
//     52 80 01 <code>     the module of that code  -> the same, from the module's entry; a
//                                                     code without an entry answers status 45
// An answer without a value is no answer at all (a silent device). Other frames (the open
// and close frames) are taken without an answer.
//
// On the link itself (service_version_responder): the single byte 05 is answered with
// 00 06 <text> 00, the Tarn devices' service version.
#include "layer3_device.hpp"
#include "link/packet.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace emu {

struct version_answer_t {
    std::uint16_t status = 0;
    std::string text;
    std::optional<std::uint8_t> length = std::nullopt; // the length byte sent, when not the text's size
};

class version_device_t {
public:
    std::optional<version_answer_t> device = version_answer_t{0, "1.02.003"};
    std::map<int, version_answer_t> modules;

    // The answer payload to a request payload, when the device gives one.
    std::optional<layer3_bytes_t> answer(const layer3_bytes_t& request)
    {
        std::optional<version_answer_t> found;
        if (request == layer3_bytes_t{0x03, 0x80, 0x00}) {
            found = device;
        } else if (request.size() == 4 && request[0] == 0x52 && request[1] == 0x80 && request[2] == 0x01) {
            const auto module = modules.find(request[3]);
            found = module != modules.end() ? module->second : version_answer_t{45, ""};
        } else {
            return std::nullopt;
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        if (!found)
            return std::nullopt;
        layer3_bytes_t out{static_cast<std::uint8_t>(found->status), static_cast<std::uint8_t>(found->status >> 8),
                           found->length.value_or(static_cast<std::uint8_t>(found->text.size()))};
        out.insert(out.end(), found->text.begin(), found->text.end());
        return out;
    }

    // The version requests taken, in order.
    std::vector<layer3_bytes_t> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<layer3_bytes_t> requests_;
};

// The application-programming frames of the Plim programming stack, for
// plim_programming_responder.
inline std::function<std::optional<layer3_bytes_t>(const layer3_bytes_t&)>
application_version_answer(std::shared_ptr<version_device_t> device)
{
    return [device](const layer3_bytes_t& frame) -> std::optional<layer3_bytes_t> {
        if (frame.size() < 6 || frame[0] != 0x0E || frame[1] != 0x00)
            return std::nullopt;
        auto reply = device->answer(layer3_bytes_t(frame.begin() + 6, frame.end()));
        if (!reply)
            return std::nullopt;
        const auto n = static_cast<std::uint32_t>(reply->size());
        layer3_bytes_t out{0x0E, 0x00, std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16),
                           std::uint8_t(n >> 24)};
        out.insert(out.end(), reply->begin(), reply->end());
        return out;
    };
}

// The service version on the link: 05 -> 00 06 <text> 00 (`second` replaces the 06 to play
// another service packet).
inline std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)>
service_version_responder(std::string text, std::uint8_t second = 0x06)
{
    return [text = std::move(text), second](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        if (request.size() != 1 || request.data()[0] != 0x05)
            return false;
        layer3_bytes_t out{0x00, second};
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0x00);
        replies.push_back(layer3_packet(out));
        return true;
    };
}

} // namespace emu
