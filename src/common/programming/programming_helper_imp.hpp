#pragma once
// The programming helper over a device's protocol stack: packets go down the stack, replies
// come up through the helper's channel on the stack's reader thread into its reply queue,
// and the programming thread takes them with a time-out.
#include "devtypes/programming_helper.hpp"
#include "link/packet_istream.hpp"
#include "link/protocol.hpp"
#include "programming/reply_queue.hpp"

#include <memory>
#include <string>

namespace net {

namespace details {

// A helper that answers the receiving operations itself instead of through wait_reply (the
// programming emulator, whose receives never wait and never fail). try_receive and receive
// below go to it when the helper is one.
class reply_source_t {
public:
    virtual ~reply_source_t() = default;
    virtual bool try_receive(packet_istream_t& reply, std::uint32_t timeout_ms) = 0;
    virtual packet_istream_t receive(std::uint32_t timeout_ms) = 0;
    virtual packet_istream_t receive_first(std::uint32_t timeout_ms, std::uint32_t repeat_ms) = 0;
};

} // namespace details

// Takes the next reply of the helper into `reply`, read from its first byte; false when
// none came within `timeout_ms`.
bool try_receive(programming_helper_t& helper, packet_istream_t& reply, std::uint32_t timeout_ms);
// The next reply; timeout_exception_t ("No reply") when none came within `timeout_ms`.
packet_istream_t receive(programming_helper_t& helper, std::uint32_t timeout_ms);
// As receive; a helper over a protocol stack (or one that answers itself) then swallows up
// to 4 repeats of that reply, each awaited at most `repeat_ms`, for devices that send their
// answer more than once. Other helpers take the reply alone.
packet_istream_t receive_first(programming_helper_t& helper, std::uint32_t timeout_ms, std::uint32_t repeat_ms);

namespace details {

// The part of the helper that does not depend on its host. It keeps the stack alive until
// it goes, and unhooks its channel from the stack's top first, so that no reply is delivered
// into a helper that is gone.
class programming_helper_link_t : public programming_helper_t {
public:
    programming_helper_link_t(std::shared_ptr<protocol_t> protocol, programming_clock_t& clock);
    ~programming_helper_link_t() override;

    void send(const packet_t& packet) override;
    bool wait_reply(packet_t& reply, std::uint32_t timeout_ms) override;
    void cancel_replies() override;
    void wait(std::uint32_t ms) override;
    void visit_protocol(visitor_t& visitor) override { protocol_->accept(visitor); }

    bool try_receive(packet_istream_t& reply, std::uint32_t timeout_ms) { return net::try_receive(*this, reply, timeout_ms); }
    packet_istream_t receive(std::uint32_t timeout_ms) { return net::receive(*this, timeout_ms); }
    // As receive; then takes up to 4 repeats of that reply (same bytes), each awaited at
    // most `repeat_ms`, for devices that send their answer more than once. A different
    // reply is left for the next receive.
    packet_istream_t receive_first(std::uint32_t timeout_ms, std::uint32_t repeat_ms);

    const std::shared_ptr<protocol_t>& protocol() const noexcept { return protocol_; }
    reply_queue_t& replies() noexcept { return replies_; }

private:
    void on_reply(const packet_t& packet);

    std::shared_ptr<protocol_t> protocol_;
    reply_queue_t replies_;
    const channel_t* channel_ = nullptr;
};

} // namespace details

// The helper of a host (a program dialog, a session, a single-device service). The host
// gives the plant, the document, the log and the status line:
//   const plant::plant_t& get_plant() const; doc::document_t& get_document() const;
//   void log_line(const std::wstring&); void set_status(const std::wstring&);
template <class Host>
class programming_helper_imp_t : public details::programming_helper_link_t {
public:
    programming_helper_imp_t(Host& host, std::shared_ptr<protocol_t> protocol,
                             details::programming_clock_t& clock = details::steady_programming_clock())
        : programming_helper_link_t(std::move(protocol), clock), host_(host)
    {
    }

    const plant::plant_t& get_plant() const override { return host_.get_plant(); }
    doc::document_t& get_document() const override { return host_.get_document(); }
    void log_line(const std::wstring& text) override { host_.log_line(text); }
    void set_status(const std::wstring& text) override { host_.set_status(text); }

private:
    Host& host_;
};

} // namespace net
