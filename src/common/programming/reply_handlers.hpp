#pragma once
// Playback of a device's recorded exchanges during a background check. The check runs the
// device's program operation against the programming emulator, which hands every packet the
// operation sends to the device's reply handler: the handler digests it as the recorder did
// at the device's last programming and, when the packet is the next recorded request,
// answers with the recorded reply. The family handlers fill the gaps with fixed answers.
#include "core/signature.hpp"
#include "link/packet.hpp"
#include "shell/md5.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace net::details {

class reply_handler_t {
public:
    reply_handler_t();
    virtual ~reply_handler_t();
    reply_handler_t(const reply_handler_t&) = delete;
    reply_handler_t& operator=(const reply_handler_t&) = delete;

    // Replaces the exchange list with a copy of `exchanges` and takes its first exchange.
    virtual void load(const std::vector<std::wstring>& exchanges);
    // The MD5 digest of every request given to answer. The first call finishes it; later
    // calls return the same digest and later requests no longer change it.
    virtual md5_sum_t digest();
    // Digests the request. When it equals the expected request, `reply` becomes the recorded
    // reply (emptied, a new serial, the recorded bytes), the next exchange is taken and the
    // answer is true; otherwise false and `reply` is left alone. A request that differs
    // leaves the expected exchange where it is.
    virtual bool answer(const packet_t& request, packet_t& reply);

    // The exchange now expected (both empty when none is).
    const packet_t& expected_request() const noexcept { return expected_request_; }
    const packet_t& recorded_reply() const noexcept { return recorded_reply_; }

protected:
    // Empties both packets with new serials; then, unless the list is used up, takes the
    // text at the cursor and moves on. A text with a "-" gives the request before it and
    // the reply after it; a text without one ends the playback (nothing is expected).
    void next_exchange();

private:
    packet_t expected_request_;
    packet_t recorded_reply_;
    std::uint32_t cursor_ = 0;
    std::vector<std::wstring> exchanges_;
    md5_sum_t digest_;
    md5_context_t md5_;
    bool finished_ = false;
};

// Plim bus and IP devices: a request without a recorded answer gets an empty reply.
class reply_handler_plim_t : public reply_handler_t {
public:
    bool answer(const packet_t& request, packet_t& reply) override;
};

// Tarn bus devices: without a recorded answer, a request beginning with 254 gets
// FF 00 00 05 00, one whose fourth and fifth bytes are 127 and 24 gets FF 00 01 7F 19, and
// any other gets no reply.
class reply_handler_tarn_t : public reply_handler_t {
public:
    bool answer(const packet_t& request, packet_t& reply) override;
};

} // namespace net::details
