#pragma once
// A programming helper for tests of node programming and of the engine: replies come from a
// script, every send, wait and reply wait is logged with the time of a virtual clock, and
// time-outs take exactly their time on that clock (no real waiting).
#include "packet_bytes.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/reply_queue.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A clock whose waits return at once and move its time on.
class virtual_clock_t : public net::details::programming_clock_t {
public:
    std::uint64_t now_ms() override { return now_; }
    void sleep_ms(std::uint32_t ms) override { now_ += ms; }
    bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& condition, std::uint64_t deadline_ms,
                    const std::function<bool()>& ready) override;

private:
    std::uint64_t now_ = 0;
};

using bytes_t = std::vector<std::uint8_t>;

class fake_helper_t : public net::programming_helper_t {
public:
    // Without a document, get_plant and get_document throw std::logic_error.
    explicit fake_helper_t(doc::document_t* document = nullptr);

    // What the device does on the next send not yet scripted: answer these bytes, or
    // stay silent. Sends past the end of the script get `otherwise`.
    void reply_next(bytes_t reply) { script_.emplace_back(std::move(reply)); }
    void silence_next() { script_.emplace_back(std::nullopt); }
    // The answer to sends past the end of the script (none: silence).
    std::optional<bytes_t> otherwise;
    // Puts a reply in the queue now, as an unasked message of the device.
    void push_reply(const bytes_t& reply);

    void send(const net::packet_t& packet) override;
    bool wait_reply(net::packet_t& reply, std::uint32_t timeout_ms) override;
    void wait(std::uint32_t ms) override;
    void cancel_replies() override { replies_.cancel(); }
    void set_status(const std::wstring& text) override { statuses.push_back(text); }
    bool is_physical() const override { return false; }
    const plant::plant_t& get_plant() const override;
    doc::document_t& get_document() const override;
    void log_line(const std::wstring& text) override { lines.push_back(text); }
    void note_left_out(const std::wstring& what) override { left_out.push_back(what); }

    virtual_clock_t& clock() noexcept { return clock_; }

    // The log, one entry per event, each "<time> <event>": "send 01 02 ff", "wait 180",
    // "reply 2000 got" / "reply 2000 none" (a reply wait with its time-out).
    std::vector<std::string> log;
    // The bytes of every packet sent, in order.
    std::vector<bytes_t> sent;
    std::vector<std::wstring> lines;
    std::vector<std::wstring> statuses;
    // What the programming left out for want of a writer, in order.
    std::vector<std::wstring> left_out;

private:
    void note(const std::string& event);

    doc::document_t* document_;
    virtual_clock_t clock_;
    net::details::reply_queue_t replies_{clock_};
    std::deque<std::optional<bytes_t>> script_;
};

// "01 02 ff": the bytes in hexadecimal.
std::string hex_of(const bytes_t& bytes);

} // namespace test
