#pragma once
// The sessions of a programming run: one per gateway, each with its own worker thread (its
// command list), the protocol stack to its gateway and the programming helpers that the
// nodes' program operations use. A session waits for its gateway's welcome, then queues the
// programming of its devices; every such command holds the session's end token, and when
// the last of them lets it go the host learns that the session's work is complete.
#include "gui/command_list.hpp"
#include "programming/reply_queue.hpp"
#include "programming/run_types.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class protocol_t;

namespace details {

class protocol_multiplexer_t;
struct signature_t;

// An object that a session's cancel stops (a reply wait, a protocol).
class cancellable_t {
public:
    virtual ~cancellable_t() = default;
    virtual void cancel() = 0;
};

// Milliseconds since the start, rounded to the nearest.
class stopwatch_t {
public:
    stopwatch_t() : start_(std::chrono::steady_clock::now()) {}
    int elapsed_ms() const;

private:
    std::chrono::steady_clock::time_point start_;
};

// The session interface, and a session that does nothing (the welcome time-out's stand-in).
class session_t : public thrd::command_list_t, public std::enable_shared_from_this<session_t> {
public:
    class post_done_t;
    class session_command_t;
    using token_ptr_t = std::shared_ptr<post_done_t>;

    session_t() = default;
    virtual ~session_t();

    virtual std::uint32_t get_welcome_value() const { return 0; }
    virtual doc::document_t* get_document() const { return nullptr; }
    virtual std::wstring get_name() const { return {}; }
    virtual bool is_welcome_done() const { return true; }
    // True when no connection was started yet or it started more than 500 ms ago.
    virtual bool is_settled() const { return true; }
    // The holders of the end token (0 when it is gone); 1 here.
    virtual int pending_count() const { return 1; }
    virtual bool is_welcome_timeout() const { return false; }
    virtual void set_status(const std::wstring& text) { (void)text; }
    virtual void add_message(const std::wstring& text, vertex_t vertex) {
        (void)text;
        (void)vertex;
    }
    virtual void post_to_gui(std::function<void()> function) { (void)function; }
    virtual void cancel() {}
    virtual void set_on_all_done(std::function<void()> function) { (void)function; }
    virtual bool start(vertex_t gateway, const std::vector<vertex_t>& nodes, vertex_t start) {
        (void)gateway;
        (void)nodes;
        (void)start;
        return true;
    }

    // Queues the function as a command holding the end token.
    void post(std::function<void()> function, token_ptr_t token);
    // The session in trace lines: 8 hexadecimal digits.
    std::wstring address_text() const;
    // True for the first caller only: the host hears of the session's end once.
    bool claim_done() { return !done_reported_.exchange(true); }
    bool is_done_reported() const { return done_reported_.load(); }

private:
    std::atomic<bool> done_reported_{false};
};

// The end token: the last holder's release writes "Closing session <address>" to the debug
// trace and tells the host that the session's work is done.
class session_t::post_done_t {
public:
    post_done_t(programming_callbacks_t& host, std::shared_ptr<session_t> session)
        : host_(host), session_(std::move(session)) {}
    ~post_done_t();
    post_done_t(const post_done_t&) = delete;
    post_done_t& operator=(const post_done_t&) = delete;

private:
    programming_callbacks_t& host_;
    std::shared_ptr<session_t> session_;
};

// A command of a session's queue: a function and the end token. The token is let go as
// soon as the function returns (the worker keeps its last command), or when the command is
// dropped unrun.
class session_t::session_command_t : public thrd::command_t {
public:
    session_command_t(std::function<void()> function, token_ptr_t token)
        : function_(std::move(function)), token_(std::move(token)) {}
    void execute() override;

private:
    std::function<void()> function_;
    token_ptr_t token_;
};

// Stands in the host's session list while the welcome time-out runs.
class session_welcome_timeout_t : public session_t {
public:
    bool is_welcome_timeout() const override { return true; }
};

// A real session to one gateway.
class session_imp_t : public session_t {
public:
    // Builds the protocol stack to a gateway: the document's connect(gateway) unless replaced.
    using connector_t =
        std::function<std::shared_ptr<protocol_t>(doc::document_t& document, vertex_t gateway)>;
    // Stores a device's new signature after its programming. The session posts it to the
    // GUI thread through its host, with the signature its recorder took of the device's
    // traffic.
    using signature_hook_t =
        std::function<void(doc::document_t& document, vertex_t vertex, const signature_t& signature)>;

    session_imp_t(programming_callbacks_t& host, doc::document_t& document, const programming_info_t& mode,
                  programming_clock_t& clock = steady_programming_clock());
    ~session_imp_t() override;

    std::uint32_t get_welcome_value() const override { return welcome_value_.load(); }
    doc::document_t* get_document() const override { return document_; }
    std::wstring get_name() const override;
    bool is_welcome_done() const override;
    bool is_settled() const override;
    int pending_count() const override;
    bool is_welcome_timeout() const override { return false; }
    void set_status(const std::wstring& text) override { host_->set_status(text); }
    // Failures and warnings also go to the trace, so a saved device trace tells what went wrong.
    void add_message(const std::wstring& text, vertex_t vertex) override
    {
        trace_note(text);
        host_->add_message(text, vertex);
    }
    void add_detail(const std::wstring& text)
    {
        trace_note(text);
        host_->add_detail(text);
    }
    static void trace_note(const std::wstring& text);
    void post_to_gui(std::function<void()> function) override { host_->post_to_gui(std::move(function)); }
    // Drops the queued commands, cancels the registered cancellables and, when the end token
    // is gone (or never came), tells the host that the session is done.
    void cancel() override;
    void set_on_all_done(std::function<void()> function) override {
        host_->set_on_all_done(std::move(function));
    }
    // Connects to the gateway, sends the identification request and waits for the welcome.
    // The devices are `nodes`, or when empty every physical device from `start` down. False
    // when the link could not be made (the failure is listed).
    bool start(vertex_t gateway, const std::vector<vertex_t>& nodes, vertex_t start) override;

    void register_cancellable(std::weak_ptr<cancellable_t> cancellable);
    // The welcome handler, as a command of the session's queue. `answered` tells that the
    // value came as the answer to the identification request (the device's identifier), not
    // as an announcement.
    void on_welcome(std::uint32_t value, bool answered = true);
    // The failure of a session that waited for the welcome in vain: the gateway, "Cannot
    // establish a connection." and why: the time-out with the gateway's identifier, then what
    // the link saw (frames with bad checksums, unreadable bytes, frames that were no
    // identification, a reply of another kind, a broken link).
    std::wstring welcome_failure() const;
    // The identifier the gateway must answer the identification with: that of the gateway's
    // node when it is the device at the end of the link (not a Tarn-bus device, nor a gateway
    // of a Plim plant, where the bus interface answers) and has a bus identifier.
    std::optional<std::uint32_t> expected_identifier() const;
    // The first step after the welcome: the address of every device behind a Plim gateway,
    // then one programming command per device. A device there without identifier (no
    // address to reach it by) is a failure "not programmed: no identifier ...", not sent to.
    void assign_addresses(std::uint32_t value, const token_ptr_t& token);
    // The detection of the gateway's plates (no exchange yet).
    void detect_plates(std::uint32_t value, const token_ptr_t& token);

    // The plant password of the session (empty: none).
    void set_password(std::wstring password) { password_ = std::move(password); }
    void set_plate_detection(bool on) { plate_detection_ = on; }
    void set_connector(connector_t connector) { connector_ = std::move(connector); }
    // Without a hook no signature is stored (the recorder still sits in every device stack).
    void set_signature_hook(signature_hook_t hook) { signature_hook_ = std::move(hook); }
    const std::vector<vertex_t>& devices() const { return devices_; }
    // The job the session was opened for (to open it again).
    void set_job(gateway_job_t job) { job_ = std::move(job); }
    const gateway_job_t& job() const { return job_; }
    programming_callbacks_t& host() const { return *host_; }
    const programming_info_t& mode() const { return *mode_; }
    programming_clock_t& clock() const { return *clock_; }

    // The helper's host operations.
    doc::document_t& document() const { return *document_; }
    void log_line(const std::wstring& text);

private:
    class service_channel_t;
    void on_service(const std::vector<std::uint8_t>& message);
    void program_device(vertex_t vertex);
    // Lists the devices after `stopped_at` that the run would have programmed, when a failure
    // stops the session ("Ignore programming errors" off).
    void list_devices_not_reached(vertex_t stopped_at);
    // The 16-bit bus address of a device on the programming selector.
    std::uint16_t bus_address(vertex_t vertex) const;
    bool needs_address_assignment(vertex_t vertex) const;
    // A device behind a Plim gateway without the identifier its address assignment needs.
    bool lacks_identifier(vertex_t vertex) const;
    void assign_address(vertex_t vertex);
    // The stack under a device's helper: a Tarn-bus device behind a Plim node of the plant
    // through that node's Tarn tunnel (app_layers.hpp) on the service selector, other Tarn-bus
    // devices on the gateway's Tarn relay, every other device on the programming selector
    // behind its bus address.
    std::shared_ptr<protocol_t> device_stack(vertex_t vertex);
    // A layer that speaks on the service selector beside the session's own service messages:
    // it sends down through the multiplexer as it is (selector byte first) and gets every
    // service message that comes up, selector byte included, until the next one replaces it.
    std::shared_ptr<protocol_t> make_service_tap();
    void deliver_to_tap(const packet_t& message);
    // Posts the store of the device's signature to the GUI thread.
    void post_signature(vertex_t vertex, const signature_t& signature);
    std::wstring device_text(vertex_t vertex, const std::wstring& message) const;

    programming_callbacks_t* host_;
    doc::document_t* document_;
    const programming_info_t* mode_;
    programming_clock_t* clock_;
    connector_t connector_;
    signature_hook_t signature_hook_;

    mutable std::mutex mutex_; // welcome flag, cancellables
    std::list<std::weak_ptr<cancellable_t>> cancellables_;
    bool welcome_done_ = false;
    bool welcome_seen_ = false;
    std::unique_ptr<stopwatch_t> stopwatch_;
    bool plate_detection_ = false;
    std::wstring password_;
    std::wstring name_;
    std::atomic<std::uint32_t> welcome_value_{0};
    std::weak_ptr<post_done_t> token_;
    std::atomic<bool> cancelled_{false};

    gateway_job_t job_;
    vertex_t gateway_ = nullptr;
    vertex_t start_ = nullptr;
    std::vector<vertex_t> devices_;
    std::shared_ptr<protocol_t> link_; // the document's stack, under the session's layers
    std::shared_ptr<protocol_t> stack_;
    std::shared_ptr<protocol_multiplexer_t> multiplexer_;
    std::string odd_reply_; // guarded by mutex_: the first service reply that was no welcome (hex)
    std::shared_ptr<protocol_t> service_;
    std::mutex tap_mutex_;
    std::weak_ptr<protocol_t> service_tap_; // guarded by tap_mutex_
    reply_queue_t assigned_;

    friend class post_done_t;
    friend class session_t;
};

// The identifier of a bus device as a number (its text is hexadecimal, at most 8 digits);
// false when the text is no identifier.
bool parse_identifier(const std::wstring& text, std::uint32_t& value);

// The physical devices from `start` down the plant's containment tree, `start` first.
std::vector<vertex_t> collect_devices(const doc::document_t& document, vertex_t start);

} // namespace details
} // namespace net
