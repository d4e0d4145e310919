#pragma once
// The trace log: every packet exchanged with a device, and the notes the link writes beside
// them, kept in memory for the trace window, trace files and diagnostic bundles.
//
// The log is process-wide (`net::trace_log()`) and thread-safe. Transport reader threads and
// the programming code append to it; `append` only copies the record into a bounded ring under
// a short lock and calls the listeners, so it stays cheap. When the ring is full the oldest
// record is dropped and counted.
//
// Secrets. A record carries byte ranges marked secret (programming values of passwords, access
// codes, card keys). The layer that builds a packet and knows what its bytes are marks them
// (`trace_record_t::mark_secret`); layers that only see raw frames rely on the secret finders
// installed on the log, which look at each record before it is stored. On `append` the bytes of
// every marked range are overwritten with zero in the stored copy, so a secret never reaches
// the ring, a listener, a text, a file or a bundle: every text form shows those bytes as "**".
// A note text is never searched for secrets: whoever writes a note leaves secrets out of it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

class packet_t;

enum class trace_direction_t : std::uint8_t {
    sent,     // host to device
    received, // device to host
    note,     // a line of the link's own (connection opened, time-out, transfer done)
};

// A byte range [offset, offset + length) of a record's bytes that holds a secret.
struct trace_secret_t {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    friend bool operator==(const trace_secret_t&, const trace_secret_t&) = default;
};

struct trace_record_t {
    std::chrono::system_clock::time_point time{};
    trace_direction_t direction = trace_direction_t::note;
    // The device's 32-bit address or identifier; 0 when unknown.
    std::uint32_t address = 0;
    // The selector the packet travels on, when the link has selectors; it is then also
    // byte 0 of `bytes`. None for links without selectors (bus commands).
    std::optional<std::uint8_t> selector;
    // The packet's bytes as they travel at the tracing layer (for framed links: the unescaped
    // payload, selector byte included).
    std::vector<std::uint8_t> bytes;
    // UTF-8 free text: the note of a note record, or a remark beside a packet.
    std::string note;
    // Secret byte ranges, sorted and merged by `append`.
    std::vector<trace_secret_t> secrets;
    // Set by `append`: 1 for the first record the log ever took, then one more each time.
    std::uint64_t sequence = 0;

    // Marks bytes [offset, offset + length) as secret; a range past the end is cut at the
    // end when the record is appended.
    void mark_secret(std::uint32_t offset, std::uint32_t length);
    // True when byte `index` lies in a secret range.
    bool is_secret(std::size_t index) const noexcept;
};

// Records with the time now.
trace_record_t make_trace_packet(trace_direction_t direction, std::uint32_t address, const packet_t& packet,
                                 std::optional<std::uint8_t> selector = std::nullopt);
trace_record_t make_trace_packet(trace_direction_t direction, std::uint32_t address, const std::uint8_t* bytes,
                                 std::size_t count, std::optional<std::uint8_t> selector = std::nullopt);
trace_record_t make_trace_note(std::string note_utf8, std::uint32_t address = 0);

// Ends a listener's or secret finder's registration when destroyed or reset.
class trace_registration_t {
public:
    trace_registration_t() = default;
    trace_registration_t(trace_registration_t&&) noexcept = default;
    trace_registration_t& operator=(trace_registration_t&& other) noexcept;
    trace_registration_t(const trace_registration_t&) = delete;
    trace_registration_t& operator=(const trace_registration_t&) = delete;
    ~trace_registration_t();

    void reset();
    explicit operator bool() const noexcept { return static_cast<bool>(remove_); }

private:
    friend class trace_log_t;
    explicit trace_registration_t(std::function<void()> remove) : remove_(std::move(remove)) {}
    std::function<void()> remove_;
};

class trace_log_t {
public:
    // The ring holds at most this many records and this many bytes of packet data.
    static constexpr std::size_t default_max_records = 100000;
    static constexpr std::size_t default_max_bytes = 32u * 1024u * 1024u;

    enum class change_t : std::uint8_t { appended, cleared };
    // Called after each append (with the stored record) and after each clear (with none), on
    // the thread that appended or cleared, outside the ring's lock. A listener must be quick
    // and must not add or remove listeners; a viewer posts the work to its own thread.
    using listener_t = std::function<void(change_t change, const trace_record_t* record)>;
    // Marks the secret ranges of a record before it is stored (it may also rewrite the note).
    using secret_finder_t = std::function<void(trace_record_t& record)>;

    explicit trace_log_t(std::size_t max_records = default_max_records, std::size_t max_bytes = default_max_bytes);
    trace_log_t(const trace_log_t&) = delete;
    trace_log_t& operator=(const trace_log_t&) = delete;
    ~trace_log_t();

    // Masks the record's secrets, stores it and tells the listeners. A record with no time
    // gets the time now. Returns the record's sequence number. A record larger than the byte
    // limit keeps only its first bytes (the note says so).
    std::uint64_t append(trace_record_t record);

    // Copies of the records held, oldest first.
    std::vector<trace_record_t> snapshot() const;
    // Copies of the records held whose sequence is above `after`, oldest first.
    std::vector<trace_record_t> records_after(std::uint64_t after) const;
    // Calls `visit` for each record held, oldest first, under the ring's lock: it must not
    // call back into the log.
    void for_each(const std::function<void(const trace_record_t&)>& visit) const;

    std::size_t size() const;
    // Records dropped to keep the ring within its limits since construction (clear does not count).
    std::uint64_t dropped() const;
    // The sequence number of the last record appended; 0 before the first.
    std::uint64_t last_sequence() const;
    // The sequence number of the oldest record held; last_sequence() + 1 when none is held.
    std::uint64_t first_sequence() const;
    // How many times the log was cleared since construction (a viewer tells a clear by it).
    std::uint64_t clear_count() const;

    // Empties the ring and tells the listeners.
    void clear();
    void set_limits(std::size_t max_records, std::size_t max_bytes);

    [[nodiscard]] trace_registration_t subscribe(listener_t listener);
    [[nodiscard]] trace_registration_t add_secret_finder(secret_finder_t finder);

private:
    struct impl_t;
    std::shared_ptr<impl_t> impl_;
};

// The process-wide trace log.
trace_log_t& trace_log();

// Masks a record's bytes as `append` does: sorts and merges the ranges, cuts them at the end
// of the bytes and overwrites the bytes they cover with zero.
void mask_trace_secrets(trace_record_t& record);

} // namespace net
