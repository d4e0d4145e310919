#pragma once
// What a node's programming operation needs of the programming run that calls it: the
// plant and document being programmed, the run's log and status, and the packet exchange
// with the device. The programming engine implements it; tests implement their own.
//
// Only the plant, the document and the log line must be given; the other operations have
// defaults for helpers that do not talk to a device (a send through such a helper is refused
// with std::logic_error, so nothing is silently lost). Time-outs and pauses are in
// milliseconds.
#include "devtypes/programming_options.hpp"
#include "link/packet.hpp"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace doc {
class document_t;
} // namespace doc

namespace plant {
class plant_t;
} // namespace plant

namespace net {

class visitor_t; // walks the layers of a protocol stack
class prog_value_t;

// What a device refused of the items it was sent while it was programmed: every reply item of
// a refusal (net::reply_code::unrecognized or net::reply_code::error, its first two bytes, low
// byte first, naming the item), in the order they came. The pool sender notes each one; a
// device's own check that reports a refusal in words of its own (a warning, an error, or a
// refusal it does not mind) marks it reported. The programming engine fails the device for
// every refusal left unreported, naming the item (programming/refusals.hpp).
class refusals_t {
public:
    struct entry_t {
        std::uint16_t code = 0; // the reply code: 1 or 45
        std::uint16_t item = 0; // the refused item's id (or the device's reason, for code 45)
        bool reported = false;
    };

    // Notes the reply item when it is a refusal (code 1 or 45 with at least two bytes).
    void note(const prog_value_t& reply);
    void note(std::uint16_t code, std::uint16_t item) { entries_.push_back(entry_t{code, item, false}); }
    // Marks every refusal of that item with that code as reported by the device's own check.
    void mark_reported(std::uint16_t code, std::uint16_t item);
    // The ids of the items refused and not reported, each once, in the order refused.
    std::vector<std::uint16_t> unreported() const;
    const std::vector<entry_t>& entries() const noexcept { return entries_; }

private:
    std::vector<entry_t> entries_;
};

// Thrown by a node's programming when the device took its data but something needs the
// user's attention: the run reports it as a warning naming the device, not as a failure.
class programming_warning_t : public std::runtime_error {
public:
    explicit programming_warning_t(std::wstring message) : std::runtime_error("warning"), message_(std::move(message)) {}
    std::wstring message() const { return message_; }

private:
    std::wstring message_;
};

class programming_helper_t {
public:
    class packet_out_proxy_t;

    programming_helper_t() = default;
    programming_helper_t(const programming_helper_t&) = delete;
    programming_helper_t& operator=(const programming_helper_t&) = delete;
    virtual ~programming_helper_t() = default;

    // Sends a packet down the helper's protocol stack. Failures of the link throw.
    virtual void send(const packet_t& packet)
    {
        (void)packet;
        throw std::logic_error("this programming helper has no device link");
    }
    // Hands the visitor to the top layer of the helper's protocol stack; nothing without one.
    virtual void visit_protocol(visitor_t& visitor) { (void)visitor; }
    // True when the helper talks to a real device.
    virtual bool is_physical() const { return true; }
    // Takes the next reply of the device, waiting at most `timeout_ms`; false when none
    // came in that time (or the replies were cancelled).
    virtual bool wait_reply(packet_t& reply, std::uint32_t timeout_ms)
    {
        (void)reply;
        (void)timeout_ms;
        return false;
    }
    // The status line of the run.
    virtual void set_status(const std::wstring& text) { (void)text; }
    // Makes a waiting wait_reply fail at once.
    virtual void cancel_replies() {}
    // Pauses the programming thread.
    virtual void wait(std::uint32_t ms) { (void)ms; }
    // Runs the call on the GUI thread, or on the programming session's thread. A helper
    // without a GUI (or a session) drops the call.
    virtual void post_to_gui(std::function<void()> call) { (void)call; }
    virtual void post_to_session(std::function<void()> call) { (void)call; }
    // The options of the run (what to do: program, verify; how to go on after a failure).
    virtual details::programming_options_t get_link_settings() const { return {}; }

    // The plant being programmed (the document's plant).
    virtual const plant::plant_t& get_plant() const = 0;
    // The document being programmed.
    virtual doc::document_t& get_document() const = 0;
    // Appends one line to the programming log shown to the user.
    virtual void log_line(const std::wstring& text) = 0;
    // The device's programming leaves `what` ("Access codes") out: the program has no writer
    // for it in this version. A run lists left_out_text(what) for the device and does not
    // count the device as programmed; a helper without a run logs the line.
    virtual void note_left_out(const std::wstring& what) { log_line(left_out_text(what)); }
    // "<what> not programmed: not available in this version" (translated).
    static std::wstring left_out_text(const std::wstring& what);

    // An output packet bound to this helper: flush() sends it and then waits `pause_ms`.
    packet_out_proxy_t make_packet_out(std::uint32_t pause_ms);

    // The refusals of the device this helper programs (one helper per device and run).
    refusals_t& refusals() noexcept { return refusals_; }
    const refusals_t& refusals() const noexcept { return refusals_; }

private:
    refusals_t refusals_;
};

// An output packet of a programming helper. The caller writes a request into it and sends
// it with flush(), which lets a send failure through. A proxy that still holds data when it
// goes sends it then, but a failure there is dropped (a destructor never throws): callers
// that must see send failures flush explicitly. An empty proxy sends nothing.
class programming_helper_t::packet_out_proxy_t : public packet_ostream_t {
public:
    packet_out_proxy_t(programming_helper_t& helper, std::uint32_t pause_ms) : helper_(&helper), pause_ms_(pause_ms) {}
    packet_out_proxy_t(packet_out_proxy_t&& other) noexcept
        : packet_ostream_t(std::move(other)), helper_(other.helper_), pause_ms_(other.pause_ms_)
    {
        other.helper_ = nullptr;
    }
    packet_out_proxy_t(const packet_out_proxy_t&) = delete;
    packet_out_proxy_t& operator=(const packet_out_proxy_t&) = delete;
    packet_out_proxy_t& operator=(packet_out_proxy_t&&) = delete;
    ~packet_out_proxy_t() override
    {
        try {
            flush();
        } catch (...) {
            // A failed link shows in the next wait for a reply.
        }
    }

    // Sends the bytes written so far (nothing when empty), then waits the pause. The
    // proxy is empty afterwards, with a new serial, ready for the next request.
    void flush()
    {
        if (helper_ == nullptr || size() == 0)
            return;
        packet_t out(*this);
        renew();
        helper_->send(out);
        helper_->wait(pause_ms_);
    }

    std::uint32_t pause_ms() const noexcept { return pause_ms_; }

private:
    programming_helper_t* helper_;
    std::uint32_t pause_ms_;
};

inline programming_helper_t::packet_out_proxy_t programming_helper_t::make_packet_out(std::uint32_t pause_ms)
{
    return packet_out_proxy_t(*this, pause_ms);
}

} // namespace net
