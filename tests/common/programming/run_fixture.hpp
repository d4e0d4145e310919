#pragma once
// A programming run's surroundings for tests: a gateway at the far end of a loopback link,
// a document whose connect() reaches it, devices whose program operation does what the test
// tells, and a host that records what the sessions report.
#include "common/core/doc_fixture.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/protocol.hpp"
#include "link/wire.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/run_types.hpp"
#include "programming/session.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace run_test {

using bytes_t = std::vector<std::uint8_t>;

// The gateway: answers the identification request with its welcome (unless silent), and
// every device request [address, 0xAA] with [address, 0xBB] (a silent device's request gets
// the answer of the device 0x10 above it), on its Tarn relay [0xAA] with [0xBB]. Replies come
// up on the sending thread.
class gateway_t : public net::details::protocol_base_t {
public:
    void send(const net::packet_t& packet) override {
        bytes_t bytes(packet.data(), packet.data() + packet.size());
        std::optional<bytes_t> reply;
        {
            std::lock_guard<std::mutex> lock(mutex);
            sent.push_back(bytes);
            if (bytes == bytes_t{net::wire::selector_service, net::wire::service_identify} && welcome) {
                const std::uint32_t v = *welcome;
                reply =
                    bytes_t{net::wire::selector_service, net::wire::service_answer, std::uint8_t(v),
                            std::uint8_t(v >> 8),        std::uint8_t(v >> 16),     std::uint8_t(v >> 24)};
            } else if (bytes.size() == 4 && bytes[0] == net::wire::selector_program && bytes[3] == 0xAA) {
                // A silent device: what comes is another device's answer, not its own.
                const int from = silent_addresses.count(bytes[1] | bytes[2] << 8) ? bytes[1] + 0x10 : bytes[1];
                reply = bytes_t{bytes[0], std::uint8_t(from), bytes[2], 0xBB};
            } else if (bytes == bytes_t{net::wire::selector_tarn, 0xAA}) {
                reply = bytes_t{net::wire::selector_tarn, 0xBB}; // a device on the Tarn relay
            } else if (bytes.size() == 8 && bytes[0] == net::wire::selector_service &&
                       bytes[1] == net::wire::service_assign && confirm_assignments) {
                reply = bytes;
                (*reply)[1] = net::wire::service_assigned;
            }
        }
        if (reply)
            receive(net::packet_t(reply->data(), static_cast<std::uint32_t>(reply->size())));
    }

    std::vector<bytes_t> sent_copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }

    std::mutex mutex;
    std::optional<std::uint32_t> welcome = 0x00000001;
    std::set<int> silent_addresses;
    bool confirm_assignments = true;
    std::vector<bytes_t> sent;
};

// refuse_*: the device refused item 6 and item 74 (the latter reported by the device's own
// check), then the operation ends as ok_e, warn_e or throw_e.
enum class act_e {
    ok_e,
    warn_e,
    throw_e,
    false_e,
    exchange_e,
    block_e,
    block_then_wait_e,
    refuse_ok_e,
    refuse_warn_e,
    refuse_throw_e,
    left_out_e // ends normally with data this version cannot write
};

// What the programmed devices did, in order (any thread).
struct journal_t {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::wstring> programmed;
    bool released = false;

    void note(const std::wstring& name) {
        std::lock_guard<std::mutex> lock(mutex);
        programmed.push_back(name);
        changed.notify_all();
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    void wait_released() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
    }
    bool wait_programmed(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return programmed.size() >= count; });
    }
    std::vector<std::wstring> copy() {
        std::lock_guard<std::mutex> lock(mutex);
        return programmed;
    }
};

class scripted_node_t : public plant::node_physical_t {
public:
    scripted_node_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier, act_e act,
                    bool can, journal_t* journal)
        : node_physical_t(std::move(name), type, std::move(identifier)), act_(act), can_(can),
          journal_(journal) {}
    vertex_data_t* clone() const override { return new scripted_node_t(*this); }
    bool can_program(const doc::document_t*, plant::vertex_handle_t) const override { return can_; }
    bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override {
        journal_->note(name_);
        if (act_ == act_e::refuse_ok_e || act_ == act_e::refuse_warn_e || act_ == act_e::refuse_throw_e) {
            helper.refusals().note(1, 6);
            helper.refusals().note(45, 74);
            helper.refusals().mark_reported(45, 74);
        }
        switch (act_) {
        case act_e::ok_e:
        case act_e::refuse_ok_e:
            return true;
        case act_e::warn_e:
        case act_e::refuse_warn_e:
            throw net::programming_warning_t(L"check the keypad");
        case act_e::throw_e:
        case act_e::refuse_throw_e:
            throw std::runtime_error("Value mismatch");
        case act_e::false_e:
            return false;
        case act_e::exchange_e: {
            auto out = helper.make_packet_out(0);
            out.append_bytes("\xAA", 1);
            out.flush();
            auto reply = net::receive(helper, 300); // the gateway answers before send returns
            return reply.size() == 1 && reply.data()[0] == 0xBB;
        }
        case act_e::block_e:
            journal_->wait_released();
            return true;
        case act_e::block_then_wait_e: // released, then waits for a reply nobody sends
            journal_->wait_released();
            net::receive(helper, 10000);
            return true;
        case act_e::left_out_e:
            helper.note_left_out(L"The keypad");
            return true;
        }
        return true;
    }

    act_e act_;
    bool can_;
    journal_t* journal_;
};

// A document of the family `Base` whose link is the test's gateway.
template <class Base> class gateway_document_t : public Base {
public:
    std::shared_ptr<net::protocol_t> connect() override {
        ++connects;
        if (before_connect)
            before_connect();
        return gateway;
    }
    // The device each connection was asked for (the connecting thread writes before it reads
    // the link; the test reads once the session has begun).
    std::shared_ptr<net::protocol_t> connect(plant::vertex_handle_t target) override {
        targets.push_back(target);
        return connect();
    }

    std::shared_ptr<gateway_t> gateway = std::make_shared<gateway_t>();
    std::atomic<int> connects{0};
    std::vector<plant::vertex_handle_t> targets;
    // Runs on the connecting thread before the link is handed out (a slow connection).
    std::function<void()> before_connect;
};

class run_document_t : public gateway_document_t<doc::document_t> {
public:
    std::wstring get_system_title() const override { return L"Test plant"; }
    const doc::device_type_ref_t* get_device_types() const override { return nullptr; }
};

using plim_run_document_t = gateway_document_t<doc::document_plim_t>;

// The host of sessions: records the reports; GUI calls wait in a plain queue that the test
// drains.
class host_t : public net::details::programming_callbacks_t {
public:
    void post_to_gui(std::function<void()> function) override {
        std::lock_guard<std::mutex> lock(mutex);
        gui_calls.push_back(std::move(function));
    }
    void set_on_all_done(std::function<void()> function) override {
        std::lock_guard<std::mutex> lock(mutex);
        action = std::move(function);
    }
    void set_status(const std::wstring& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(text);
    }
    void add_detail(const std::wstring& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        details.push_back(text);
    }
    void add_message(const std::wstring& text, net::details::vertex_t vertex) override {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(text);
        failed.push_back(vertex);
    }
    void device_done(const net::details::device_result_t& result) override { device_done_unlocked(result); }
    void device_done_unlocked(const net::details::device_result_t& result) override {
        std::lock_guard<std::mutex> lock(mutex);
        results.push_back(result);
    }
    void session_done(std::shared_ptr<net::details::session_t> session) override {
        std::lock_guard<std::mutex> lock(mutex);
        done.push_back(session);
        changed.notify_all();
    }

    bool wait_done(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return done.size() >= count; });
    }
    std::size_t drain() {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.swap(gui_calls);
        }
        for (auto& call : calls)
            call();
        return calls.size();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> gui_calls;
    std::function<void()> action;
    std::vector<std::wstring> statuses, details, failures;
    std::vector<net::details::vertex_t> failed;
    std::vector<net::details::device_result_t> results;
    std::vector<std::shared_ptr<net::details::session_t>> done;
};

// A document with the devices of a test.
template <class Document = run_document_t> struct plant_t {
    Document document;
    test::test_type_t type{L"dev", 0};
    journal_t journal;

    plant::vertex_handle_t add(const std::wstring& name, act_e act, bool can = true,
                               std::uint32_t address = 0, const std::wstring& identifier = L"") {
        auto data = boost::make_shared<scripted_node_t>(name, &type, identifier, act, can, &journal);
        data->address_ = address;
        data->edited_ = true;
        return document.plant_.add_vertex(data);
    }
    bool edited(plant::vertex_handle_t vertex) {
        return dynamic_cast<plant::node_physical_t&>(document.plant_.data(vertex)).edited_;
    }
};

} // namespace run_test
