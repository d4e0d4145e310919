#pragma once
// Plim devices behind the emulated link as a layer-3 device dialog meets them, for the
// in-process emulator (emulator_t::add_responder). Header only.
//
// Layer-3 address answers (layer3_address_responder): the host asks through its Plim MAC
// layer on selector 0
//     00 m0 m1 m2 m3 10 i0 i1 i2 00 00 00 00      m: the MAC address, i: the asked identifier
// and each entry of the table for that identifier answers
//     00 d0 d1 d2 d3 k 00 00 00 l0 l1 l2 l3       d: the answering identifier (its top byte
//                                                 too), k: the kind byte (8 for a real
//                                                 answer), l: the layer-3 address
// An identifier without an entry gets no answer (a device that does not answer the query).
// Entries may answer as another identifier or with another kind byte; the host must ignore
// those.
//
// Plim programming (plim_programming_responder): requests on selector 1 carry the host's
// 32-bit address word first,
//     01 w0 w1 w2 w3 <request>
// and are answered, when the device's function gives an answer, with
//     01 w0 w1 w2 w3 <answer>
// Every request (without selector and word) is recorded in order.
#include "link/packet.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace emu {

using layer3_bytes_t = std::vector<std::uint8_t>;

struct layer3_answer_t {
    std::uint32_t asked = 0;                 // the identifier asked for (24 bits)
    std::uint32_t from = 0;                  // the answering identifier, all 32 bits of the reply
    std::uint8_t kind = 8;
    std::uint32_t address = 0;               // the layer-3 address answered
};

// What the devices of a responder saw (any thread).
class layer3_journal_t {
public:
    void note(layer3_bytes_t bytes)
    {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(bytes));
    }
    std::vector<layer3_bytes_t> seen() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<layer3_bytes_t> seen_;
};

inline net::packet_t layer3_packet(const layer3_bytes_t& bytes)
{
    return net::packet_t(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The layer-3 address query as above; the queries (whole payloads) go into `journal`.
inline std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)>
layer3_address_responder(std::vector<layer3_answer_t> table, std::shared_ptr<layer3_journal_t> journal = {})
{
    return [table = std::move(table), journal](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        const std::uint8_t* p = request.data();
        if (request.size() != 13 || p[0] != 0x00 || p[5] != 0x10)
            return false;
        if (journal)
            journal->note(layer3_bytes_t(p, p + request.size()));
        const std::uint32_t asked = p[6] | p[7] << 8 | p[8] << 16;
        for (const auto& entry : table) {
            if ((entry.asked & 0xFFFFFF) != asked)
                continue;
            const std::uint32_t d = entry.from, l = entry.address;
            replies.push_back(layer3_packet({0x00, std::uint8_t(d), std::uint8_t(d >> 8), std::uint8_t(d >> 16),
                                             std::uint8_t(d >> 24), entry.kind, 0, 0, 0, std::uint8_t(l),
                                             std::uint8_t(l >> 8), std::uint8_t(l >> 16), std::uint8_t(l >> 24)}));
        }
        return true;
    };
}

// Plim programming requests as above; `answer` gives the device's answer to a request, or
// nothing for no answer. The requests go into `journal`.
inline std::function<bool(const net::packet_t&, std::vector<net::packet_t>&)>
plim_programming_responder(std::function<std::optional<layer3_bytes_t>(const layer3_bytes_t& request)> answer,
                           std::shared_ptr<layer3_journal_t> journal = {})
{
    return [answer = std::move(answer), journal](const net::packet_t& request, std::vector<net::packet_t>& replies) {
        const std::uint8_t* p = request.data();
        if (request.size() < 5 || p[0] != 0x01)
            return false;
        const layer3_bytes_t body(p + 5, p + request.size());
        if (journal)
            journal->note(body);
        if (auto reply = answer ? answer(body) : std::nullopt) {
            layer3_bytes_t out(p, p + 5);
            out.insert(out.end(), reply->begin(), reply->end());
            replies.push_back(layer3_packet(out));
        }
        return true;
    };
}

} // namespace emu
