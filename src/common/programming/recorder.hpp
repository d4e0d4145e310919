#pragma once
// The traffic recorder of a programming run: a protocol layer under a device's programming
// helper that digests every byte sent to the device (MD5) and keeps the request and reply
// pairs exchanged with it as hexadecimal texts. Together they make the device's signature,
// stored in the plant after its programming and replayed by the background checks.
//
// Exchange text: the request's bytes as two upper-case hexadecimal digits each, "-", then
// the reply's bytes the same way ("01AB-FF": request 01 AB, reply FF).
//
// Frames of 6 bytes that begin with 254, 255 or 103 are the bus's own acknowledgements and
// status frames: sent ones are never recorded as requests, and received ones count as a
// reply only in the forms listed in exchange_recorder_t::reply_counts.
#include "core/signature.hpp"
#include "link/packet.hpp"
#include "link/protocol.hpp"
#include "shell/md5.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace net::details {

// The packet's bytes as two upper-case hexadecimal digits each, without separators.
std::wstring to_hex_text(const packet_t& packet);
// to_hex_text (request) "-" to_hex_text (reply).
std::wstring make_exchange_text(const packet_t& request, const packet_t& reply);
// Reads hexadecimal text two characters at a time from its start (a text of odd length
// ends with a group of one); each group is read as a base-16 number, stopping at the first
// character that is not a hexadecimal digit (nothing read gives 0), and its low 8 bits
// become one byte. "0A1" gives 0A 01.
packet_t from_hex_text(const std::wstring& text);

// Collects the exchanges of one device. on_request runs on the sending thread, on_reply on
// the transport's reader thread: the awaiting flag and the last request change together
// under the lock, so a reply always pairs with the request that was awaiting it.
class exchange_recorder_t {
public:
    exchange_recorder_t();

    // A packet sent to the device (not recorded when it is a 6-byte bus frame).
    void on_request(const packet_t& packet);
    // A packet received from the device: appends an exchange when a request is awaiting a
    // reply and the reply counts; either way the request no longer awaits one.
    void on_reply(const packet_t& packet);
    // Copies the exchanges into `list`; true when there is at least one.
    bool get_exchanges(std::vector<std::wstring>& list) const;

    // 6 bytes beginning with 254, 255 or 103.
    static bool is_bus_frame(const packet_t& packet);
    // Whether a received packet answers the awaiting request: a bus frame when it begins
    // with 103, when its fourth byte is 5 and its fifth is not 0, or when its fourth byte is
    // 127, its fifth 25 and its third not 1; any other packet when it is not empty.
    static bool reply_counts(const packet_t& packet);

private:
    std::atomic<std::uint32_t> awaiting_{0};
    packet_t last_request_;
    mutable std::mutex mutex_; // guards last_request_ and exchanges_
    std::vector<std::wstring> exchanges_;
};

// The recording layer. Send: digest the bytes, record the request, pass it down. Receive:
// record the reply, pass it up. A stack visitor carrying a packet (visitor_recorder_t)
// only adds that packet's bytes to the digest (data that reaches the device by other
// means). Put it directly under the helper of the device it fingerprints.
class protocol_recorder_t : public protocol_base_t, public recording_layer_t {
public:
    protocol_recorder_t();
    ~protocol_recorder_t() override;

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
    void record(const packet_t& packet) override;

    // The digest and a copy of the exchanges. The first call finishes the digest; every
    // later call returns the same digest (bytes sent after it no longer change it), with
    // the exchanges recorded so far.
    signature_t get_signature();

    const exchange_recorder_t& exchanges() const noexcept { return recorder_; }

private:
    void digest_bytes(const packet_t& packet);

    exchange_recorder_t recorder_;
    std::mutex md5_mutex_; // guards the context, the digest and the finished flag
    md5_context_t md5_;
    md5_sum_t digest_;
    bool finished_ = false;
};

} // namespace net::details
