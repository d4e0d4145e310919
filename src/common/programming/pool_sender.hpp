#pragma once
// The sending of program pools over a programming helper, and the single requests of a
// pool step.
//
// A pool travels as packets of items {id (16 bits, low byte first), length (8 bits),
// bytes}. The device answers each packet with a list of items in the same form, empty when
// it took every value; a value it refuses comes back as an item with id 1 holding the
// refused parameter id, or id 45 holding the refused setting code (16 bits, low byte first).
#include "devtypes/prog_value.hpp"
#include "link/packet_istream.hpp"

#include <cstdint>
#include <string>

namespace plant {
struct aux_entry_t;
} // namespace plant

namespace net {

namespace details {

// Sends pools through a helper: see prog_pool_sender_t.
class pool_sender_t : public prog_pool_sender_t {
public:
    // The wait for the reply to a packet, before the items' extras.
    static constexpr std::uint32_t base_wait_ms = 2000;
    // The extra wait of an item with no extra of its own.
    static constexpr std::uint32_t default_extra_ms = 50;

    // Packs the values in order: id 77 alone in its packet; ids above 0x3FFF and ids 30,
    // 32 and 73 close the packet before and after them; any other value starts a new
    // packet when it would not fit in the current one. Each packet waits for its reply
    // 2000 ms plus the extras of its items (at most prog_pool_t::max_reply_wait_ms); a
    // packet without reply is sent once more, then timeout_exception_t. The feedback is
    // told after each packet how many values are left. The pool's values stay. Each
    // refusal among the replies is noted in the helper's refusals.
    void send(prog_pool_t& pool, programming_helper_t& helper, std::uint32_t max_packet_bytes,
              prog_feedback_t* feedback) override;
    // Sends the packet once and waits for the reply; its items go to the pool's replies, and
    // each refusal among them to the helper's refusals.
    bool exchange(prog_pool_t& pool, programming_helper_t& helper, packet_t& packet,
                  std::uint32_t timeout_ms) override;

    // The extra wait a device needs for an item with that id.
    static std::uint32_t item_extra_ms(std::uint16_t id) noexcept;
    // True for the ids that travel in a packet of their own.
    static bool travels_alone(std::uint16_t id) noexcept;
};

} // namespace details

// Installs the pool sender of the programming engine (called once at program start-up)
// and returns the sender installed before.
prog_pool_sender_t* install_prog_pool_sender() noexcept;

// Single requests to a device that speaks the pool's item form: the request is the item
// {code, length 0}; the answer is the item {code with bit 15 set, data}, or an item with
// id 1 when the device refuses.
class prog_pool_step_t {
public:
    static constexpr std::uint32_t reply_timeout_ms = 4096;
    static constexpr std::uint32_t max_reply_bytes = 4096;

    explicit prog_pool_step_t(programming_helper_t& helper) : helper_(helper) {}

    // Sends the request and waits for the answer. True with `reply` positioned on the
    // answer's data; false when the device refused or did not answer in time;
    // std::runtime_error "Wrong reply" for an answer to another request.
    bool request(std::uint16_t code, packet_istream_t& reply);
    // As request, but a device that does not answer in time is timeout_exception_t ("No
    // reply"): false then means only that the device refused.
    bool request_answered(std::uint16_t code, packet_istream_t& reply);
    // The answer's first 16-bit value (low byte first).
    bool request_u16(std::uint16_t code, std::uint16_t& value);
    // Reads of a list or a text, where silence must not pass for the end of the data: a
    // device that does not answer in time is std::runtime_error "Wrong reply" (read as the
    // reply code 0); false only when it refused (code 1, also the end of a list).
    // The answer's length byte gives the text's bytes, decoded from UTF-8 up to a 0 byte.
    bool request_text(std::uint16_t code, std::wstring& text);
    // The answer's event code (1 byte), value and range (4 bytes each, low byte first); a
    // missing byte reads as 0.
    bool request_event(std::uint16_t code, plant::aux_entry_t& entry);
    // True when the device took the request and answered with no data.
    bool request_no_reply(std::uint16_t code);

private:
    bool exchange(std::uint16_t code, packet_istream_t& reply, bool silence_throws, std::uint8_t* length = nullptr);
    bool request_read(std::uint16_t code, packet_istream_t& reply, std::uint8_t* length = nullptr);

    programming_helper_t& helper_;
};

} // namespace net
