#pragma once
// The programming emulator: the programming helper that the background checks hand a
// device's program operation in place of a real run's helper. It holds a snapshot of the
// plant, a document proxy in place of the real document and the options of a default run;
// every packet the operation sends goes to the reply handler of the device under
// examination, which digests it and may answer it from the device's recorded exchanges.
// Status lines, log lines and posted calls do nothing, waits return at once, and no receive
// ever waits or fails.
//
// One emulator serves every check of one commit: it is shared by the command that walks the
// candidates and by each check it posts, and goes with the last of them. Used by one command
// at a time on the checks' worker thread; it has no lock of its own. Its plant is either a
// copy made at its construction or a copy kept elsewhere that it shares (the background
// update's, which only the same worker changes, between batches).
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/packet_istream.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/reply_handlers.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net::details {

// The high-resolution counter the checks are timed with: a count and its frequency (counts
// per second). The program uses the steady clock; tests give their own.
class stopwatch_clock_t {
public:
    virtual ~stopwatch_clock_t() = default;
    virtual std::uint64_t count() = 0;
    virtual std::uint64_t frequency() = 0;
};

// The machine's steady clock, counting nanoseconds.
stopwatch_clock_t& steady_stopwatch_clock();

// Seconds since construction: both the elapsed count and the frequency are shifted right by
// 10 bits before the division.
class update_stopwatch_t {
public:
    explicit update_stopwatch_t(stopwatch_clock_t& clock = steady_stopwatch_clock());
    double elapsed_seconds() const;

private:
    stopwatch_clock_t* clock_;
    double frequency_;
    std::uint64_t start_;
};

// The document a program operation sees during a check: a fresh document of its own (empty
// plant, no file, no undo) that answers the real document's table of device types and
// offers no connection. The real document cannot be reached through it.
class document_proxy_t : public doc::document_t {
public:
    explicit document_proxy_t(const doc::device_type_ref_t* device_types);
    ~document_proxy_t() override;

    const doc::device_type_ref_t* get_device_types() const override;
    // No protocol stack: an empty pointer.
    std::shared_ptr<net::protocol_t> connect() override;

private:
    const doc::device_type_ref_t* device_types_;
};

class programming_helper_emulator_t : public programming_helper_t, public reply_source_t {
public:
    // On the GUI thread: copies the document's plant and the candidate list, reads the
    // document's device-type table into the proxy and starts the stopwatch.
    programming_helper_emulator_t(doc::document_t& document, std::vector<std::uint32_t> candidates,
                                  stopwatch_clock_t& clock = steady_stopwatch_clock());
    // The same from a copy of the plant kept elsewhere and the document's device-type table.
    programming_helper_emulator_t(const plant::plant_t& plant, const doc::device_type_ref_t* device_types,
                                  std::vector<std::uint32_t> candidates,
                                  stopwatch_clock_t& clock = steady_stopwatch_clock());
    // Over a copy of the plant that the caller keeps and shares, not copied again (the
    // background update's worker, which never sees the document): it must hold data objects of
    // its own and stay unchanged while the emulator's checks run.
    programming_helper_emulator_t(std::shared_ptr<plant::plant_t> shared_plant,
                                  const doc::device_type_ref_t* device_types, std::vector<std::uint32_t> candidates,
                                  stopwatch_clock_t& clock = steady_stopwatch_clock());
    // A copy of the plant with data objects of its own (clones), sharing nothing with it.
    static void copy_plant(const plant::plant_t& from, plant::plant_t& to);
    // Compares the batch's time (stopwatch plus collection time) with the process-wide
    // highest update time; a longer batch writes "Highest update time: <ms>" to the debug
    // trace and becomes the highest.
    ~programming_helper_emulator_t() override;

    // -- the helper's operations --
    // Asks the current reply handler; an answered packet's reply becomes the pending reply
    // (read from its start). Unanswered, nothing changes. Without a handler nothing happens.
    void send(const packet_t& packet) override;
    // The packet a recording visitor carries goes to the reply handler like a sent one (its
    // bytes count in the digest, a recorded exchange equal to it is taken); the reply is
    // dropped. Other visitors find nothing to visit.
    void visit_protocol(visitor_t& visitor) override;
    bool is_physical() const override;
    // False without a pending reply; otherwise `reply` gets the reply's bytes (with a new
    // serial), the reply is no longer pending and the answer is true.
    bool wait_reply(packet_t& reply, std::uint32_t timeout_ms) override;
    void set_status(const std::wstring& text) override;
    void log_line(const std::wstring& text) override;
    // Dropped unrun.
    void post_to_gui(std::function<void()> call) override;
    void post_to_session(std::function<void()> call) override;
    void cancel_replies() override;
    void wait(std::uint32_t ms) override;
    // {verify 0, program 1, ignore errors 1, skip programmed 1, UI template 0}.
    programming_options_t get_link_settings() const override;
    const plant::plant_t& get_plant() const override;
    // The proxy.
    doc::document_t& get_document() const override;
    // The last reply, read from its start; the pending flag stays and the answer is always
    // true (an empty packet before the first reply).
    bool try_receive(packet_istream_t& reply, std::uint32_t timeout_ms) override;
    // The emulator's reply reader after the pending flag is cleared; never fails.
    packet_istream_t receive(std::uint32_t timeout_ms) override;
    packet_istream_t receive_first(std::uint32_t timeout_ms, std::uint32_t repeat_ms) override;

    // -- the checks' controls --
    // Before each device's check: its reply handler (not owned) and no pending reply. The
    // last reply stays in the reader until an answered packet replaces it.
    void begin_check(reply_handler_t* handler);
    reply_handler_t* reply_handler() const noexcept { return handler_; }
    bool reply_pending() const noexcept { return reply_pending_ != 0; }
    // Seconds the candidate collection took, counted into the batch's time.
    void set_collection_time(double seconds) noexcept { collection_time_ = seconds; }
    double collection_time() const noexcept { return collection_time_; }
    double elapsed_seconds() const { return stopwatch_.elapsed_seconds(); }
    const std::vector<std::uint32_t>& candidates() const noexcept { return candidates_; }

    // A device's check runs on a clone of its node, standing in the plant in place of the node
    // while the scope lives: what a program operation keeps in its node during a run (values
    // read back, tables it builds) goes with the clone, and the plant keeps the node as the
    // document has it, as a fresh copy would, for the checks of later batches. Null when the
    // vertex is not in the plant or has no data; a node that cannot be cloned runs as it is.
    class device_scope_t {
    public:
        device_scope_t(programming_helper_emulator_t& emulator, plant::vertex_handle_t vertex);
        ~device_scope_t();
        device_scope_t(const device_scope_t&) = delete;
        device_scope_t& operator=(const device_scope_t&) = delete;
        plant::vertex_data_t* data() const noexcept { return own_.get(); }

    private:
        plant::plant_t* plant_ = nullptr;
        plant::vertex_handle_t vertex_ = nullptr;
        boost::shared_ptr<plant::vertex_data_t> own_;
        boost::shared_ptr<plant::vertex_data_t> original_;
    };

private:
    std::shared_ptr<plant::plant_t> snapshot_;
    std::unique_ptr<document_proxy_t> proxy_;
    programming_options_t options_;
    packet_istream_t reply_;
    std::uint8_t reply_pending_ = 0;
    reply_handler_t* handler_ = nullptr;
    update_stopwatch_t stopwatch_;
    double collection_time_ = 0.0;
    std::vector<std::uint32_t> candidates_;
};

// The longest batch so far in this process, in milliseconds (0 at start-up).
std::int32_t highest_update_time_ms();
// Sets it and returns the previous value (tests put it back).
std::int32_t exchange_highest_update_time_ms(std::int32_t ms);

} // namespace net::details
