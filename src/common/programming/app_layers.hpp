#pragma once
// Small protocol layers between the single-device services and the bus transports.
//
// Each layer is put on a stack when the chainer gives it its lower channel (make_chainer
// sets the upper layer's lower channel first); layers that greet the device send their
// greeting at that moment. What a layer does not handle passes through as protocol_base_t
// does. Integers are written low byte first unless said otherwise.
//
// Application-programming frames, both ways:
//   c0 c1 l0 l1 l2 l3 payload      c: frame code (13 open, 14 data, 15 close); l: the
//                                  payload's length in bytes
//   open   0D 00 00 00 00 00                 sent when the layer is put on a stack
//   data   0E 00 n0 n1 n2 n3 <n bytes>       every non-empty packet sent
//   close  0F 00 01 00 00 00 00 (close flag 0) or 0F 00 00 00 00 00 (close flag 1), sent
//          once, on the first empty packet sent
//   Only data frames go up, without their 6 header bytes.
//
// Self-test frames: 91 33 then the payload. The service self-test layer greets the device
// with the single byte 03 and passes everything through.
//
// Tarn tunnel through the Plim MAC layer (plim_layers.hpp: each packet goes down with the
// Plim node's 32-bit identifier in front). The tunnel greets the Plim node with the single
// byte 11; a one-byte packet goes as it is, a longer one as a tunnel frame of 7 bytes:
//   h m0 m1 m2 m3 m4 k             h: sequence number in the high 4 bits (counting up per
//                                  frame sent, 0 after 15), the Tarn message's length
//                                  (1 to 5) in the low 4 bits; m: the message, zero after
//                                  its length; k: 0xFF minus the 8-bit sum of h and m
//   A frame received is the MAC packet's 7 bytes from offset 4 (after the sender's
//   identifier). It is dropped when the sender is not the Plim node the tunnel is bound to
//   (the low 24 bits of its address are its identifier), when its check or length is wrong,
//   when it repeats the sequence number and message of the frame taken before it (the Plim
//   node sends a frame again when it missed the host's next one), and when it is the echo
//   of a frame the tunnel sent: a link that echoes what it carries gives each of the host's
//   frames back once, byte for byte, and no device answered it. The tunnel remembers its
//   last 16 frames (one turn of the sequence numbers) for this; an echo is dropped once.
//   Every send through the tunnel is followed by a pause of 60 ms on the sending thread.
//
// Address setting: a Plim MAC layer that greets the device with the single byte 01.
#include "link/protocol.hpp"
#include "link/protocol_selector.hpp"
#include "programming/plim_layers.hpp"
#include "programming/reply_queue.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace plant {
class plant_t;
}

namespace net {
namespace details {

// The application-programming layer.
class protocol_application_programming_t : public protocol_base_t {
public:
    static constexpr std::uint16_t open_code = 13;
    static constexpr std::uint16_t data_code = 14;
    static constexpr std::uint16_t close_code = 15;
    static constexpr std::uint32_t header_size = 6;

    explicit protocol_application_programming_t(std::uint8_t close_flag) : close_flag_(close_flag) {}

    // A non-empty packet goes down as a data frame; the first empty one as the close frame
    // (failures sending it are swallowed), later empty ones as nothing.
    void send(const packet_t& packet) override;
    // Data frames go up as their payload; every other frame is dropped.
    void receive(const packet_t& packet) override;
    // Installs the channel; a (non-null) channel is then greeted with the open frame.
    void set_lower(std::unique_ptr<channel_t> channel) override;
    using protocol_base_t::set_lower;

    // The frame of `code` around `payload`.
    static packet_t frame(std::uint16_t code, const packet_t& payload);

private:
    const std::uint8_t close_flag_;
    std::atomic<std::uint8_t> closing_{0};
};

// The self-test layer: 91 33 in front of every packet sent; only packets that begin with
// 91 33 go up, without those two bytes.
class protocol_autotest_t : public protocol_base_t {
public:
    static constexpr std::uint8_t prefix[2] = {0x91, 0x33};

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
};

// The service self-test layer: greets the device with 03 when put on a stack.
class protocol_srv_autotest_t : public protocol_base_t {
public:
    static constexpr std::uint8_t greeting = 0x03;

    void set_lower(std::unique_ptr<channel_t> channel) override;
    using protocol_base_t::set_lower;
};

// The Tarn frame algorithm of the tunnel (see the top of this file).
class tarn_algo_t {
public:
    static constexpr std::uint32_t frame_size = 7;
    static constexpr std::uint32_t max_message = 5;

    // The tunnel frame of a Tarn message of 1 to 5 bytes; link_error_t for other sizes.
    packet_t encode(const packet_t& message);
    // The message of a received frame (`size` bytes from `bytes`); empty when the frame is
    // short, fails its check or length, or repeats the frame taken before it.
    packet_t decode(const std::uint8_t* bytes, std::uint32_t size);

private:
    std::mutex mutex_;
    std::uint8_t next_sequence_ = 0;
    std::optional<packet_t> last_taken_;
};

// The Tarn tunnel to a Tarn-bus device behind the Plim node of `plim_identifier`.
class protocol_macplim_tarn_tunnel_t : public protocol_macplim_t, public tarn_algo_t {
public:
    static constexpr std::uint8_t greeting = 0x11;
    static constexpr std::uint32_t send_pause_ms = 60;
    // Offset of the tunnel frame in a received MAC packet.
    static constexpr std::uint32_t frame_offset = 4;

    explicit protocol_macplim_tarn_tunnel_t(std::uint32_t plim_identifier,
                                            programming_clock_t& clock = steady_programming_clock())
        : protocol_macplim_t(plim_identifier), clock_(clock)
    {
    }

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;
    void set_lower(std::unique_ptr<channel_t> channel) override;
    using protocol_macplim_t::set_lower;

private:
    // True when `frame` (frame_size bytes) is one the tunnel sent and has not seen again yet;
    // that frame is then forgotten.
    bool take_echo(const std::uint8_t* frame);

    programming_clock_t& clock_;
    std::mutex sent_mutex_;
    std::deque<packet_t> sent_; // the last frames sent, oldest first
};

// The Plim MAC layer of address setting: greets the device with 01 when put on a stack.
class protocol_macplim_set_addresses_t : public protocol_macplim_t {
public:
    static constexpr std::uint8_t greeting = 0x01;

    using protocol_macplim_t::protocol_macplim_t;
    void set_lower(std::unique_ptr<channel_t> channel) override;
    using protocol_macplim_t::set_lower;
};

// The Tarn protocol on a link that reaches the bus directly: Tarn messages travel on the
// Tarn-bus selector (link/wire.hpp), without an address word.
class protocol_tarn_t : public protocol_selector_t {
public:
    protocol_tarn_t();
};

// The identifier of the Plim node through which the Tarn-bus device of `identifier` is
// reached: the node of the plant with that identifier when it is a Plim node, else its
// nearest ancestor that is one. A Plim node is a "block_plim" or a device of the Plim
// family other than the GSM plate ("plate-gsm", its own gateway). None when the plant has
// no such node or the device is not in the plant.
std::optional<std::uint32_t> find_tunnel_node(const plant::plant_t& plant, std::uint32_t identifier);

} // namespace details

// The application-programming layer with that close flag chained on `lower`.
std::shared_ptr<protocol_t> make_application_programming_protocol(std::shared_ptr<protocol_t> lower,
                                                                  std::uint8_t close_flag);

// A protocol that reaches the Tarn-bus device of `identifier` over `connection` (a device
// stack of whole payloads, selector byte first): behind a Plim node of the plant
// (find_tunnel_node), the Tarn tunnel to that node on selector 0; otherwise the Tarn
// protocol directly on the connection.
// The tunnel pauses on `clock`.
std::shared_ptr<protocol_t> make_tarn_device_protocol(const plant::plant_t& plant, std::uint32_t identifier,
                                                      std::shared_ptr<protocol_t> connection,
                                                      details::programming_clock_t& clock = details::steady_programming_clock());

} // namespace net
