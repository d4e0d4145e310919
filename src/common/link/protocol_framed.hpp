#pragma once
// The bottom layer of a device stack: the escaped framing over a byte transport, with the
// reader thread that takes the transport's bytes as they come (read_some), decodes the
// frames and pushes each payload up the stack as soon as its last byte is in: a serial
// line's quiet after a reply then runs while the reply is handled, the next send waiting
// for it in the port.
#include "link/framing.hpp"
#include "link/protocol.hpp"
#include "link/transport.hpp"

#include <memory>
#include <string>

namespace net::details {

class protocol_framed_t final : public protocol_base_t, public threaded_layer_t {
public:
    // Takes an open transport and starts reading it.
    static std::shared_ptr<protocol_framed_t> create(std::unique_ptr<transport_t> transport);
    ~protocol_framed_t() override;

    // Frames the payload and writes it. When the reader has found the link broken, throws
    // that failure; a write failure throws and becomes the pending error detail.
    void send(const packet_t& packet) override;
    // Stops the reader thread (cancelling the transport) and waits for it to end.
    void join_threads() override;

    // The transport's name (port or address).
    std::string link_name() const;
    frame_decoder_t::stats_t stats() const;
    // The failure that ended the reader thread, empty while it runs or after a plain stop.
    std::string failure() const;

    // How long one read of the reader thread waits before it looks at the stop flag again
    // (a cancel ends it at once).
    static constexpr std::chrono::milliseconds read_slice{1000};

private:
    struct reader_t;
    explicit protocol_framed_t(std::unique_ptr<transport_t> transport);
    static void run(const std::shared_ptr<reader_t>& reader);

    std::shared_ptr<reader_t> reader_;
};

} // namespace net::details
