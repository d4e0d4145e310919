#pragma once
// The Plim MAC layer and the layer-3 address query: how the host finds the layer-3 address
// of a Plim device (the password node of a plant, a device of a single-device service) from
// the device's identifier.
//
// MAC layer frames (the project's own form): every packet sent down through a MAC layer gets
// the 32-bit address the layer is bound to in front (low byte first); what comes up passes
// up as it came.
//
// Layer-3 address query, sent through the MAC layer:
//   request  10 i0 i1 i2 00 00 00 00           the identifier i (24 bits, low byte first)
//   answer   d0 d1 d2 d3 08 x x x l0 l1 l2 l3  d: the answering device (its low 24 bits are
//                                              its identifier); l: its layer-3 address (low
//                                              byte first)
// An answer counts when its kind byte is 8 and it comes from the asked identifier.
#include "link/protocol.hpp"
#include "programming/reply_queue.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace net {
namespace details {

class protocol_macplim_t : public protocol_base_t {
public:
    explicit protocol_macplim_t(std::uint32_t address) : address_(address) {}

    void send(const packet_t& packet) override;
    // A frame of one byte.
    void send_byte(std::uint8_t byte);
    std::uint32_t address() const noexcept { return address_; }

private:
    std::uint32_t address_;
};

// The MAC layer bound to `address` on the lower protocol.
std::shared_ptr<protocol_t> make_macplim(std::shared_ptr<protocol_t> lower, std::uint32_t address);

class query_l3_addr_t {
public:
    static constexpr std::uint8_t request_code = 16;
    static constexpr std::uint8_t answer_kind = 8;
    static constexpr unsigned answer_size = 12;

    // Takes the MAC layer's upper channel and sends the query for the target identifier
    // (its low 24 bits). Link failures of the send throw.
    query_l3_addr_t(std::shared_ptr<protocol_t> mac, std::uint32_t target,
                    programming_clock_t& clock = steady_programming_clock());
    // Gives the channel back: no answer is delivered into a query that is gone.
    ~query_l3_addr_t();
    query_l3_addr_t(const query_l3_addr_t&) = delete;
    query_l3_addr_t& operator=(const query_l3_addr_t&) = delete;

    // Waits at most `ms` for an answer: true with the oldest answer's layer-3 address (taken
    // out of the queue), false when none came in time.
    bool wait(std::uint32_t& address, std::uint32_t ms);

private:
    void on_reply(const packet_t& packet);

    std::shared_ptr<protocol_t> mac_;
    std::uint32_t target_;
    programming_clock_t* clock_;
    const channel_t* channel_ = nullptr;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::uint32_t> answers_;
};

// The wait for a layer-3 address answer.
inline constexpr std::uint32_t l3_answer_timeout_ms = 500;

// The Plim start of the plant-password check: binds a MAC layer to the connected device on
// `lower`, asks the layer-3 address of the password node (its identifier) and waits 500 ms.
// Answers the address; without an answer the check fails with the document error "Cannot
// contact password node".
std::uint32_t find_password_node(const std::shared_ptr<protocol_t>& lower, std::uint32_t connected,
                                 std::uint32_t node_identifier, programming_clock_t& clock = steady_programming_clock());

} // namespace details
} // namespace net
