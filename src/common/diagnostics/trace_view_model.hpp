#pragma once
// The trace window's model, without toolkit types: the rows it shows (the records of the
// trace log in their decoded form), the search, the save; and the link's trace services that
// other subsystems call (open and close the window, the count of open programming dialogs,
// the saving of one device's trace).
#include "base/hook.hpp"
#include "link/trace_decode.hpp"
#include "link/trace_log.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doc {
class document_t;
}

namespace net {

class trace_view_model_t {
public:
    enum column_e : int { time_e, direction_e, address_e, decoded_e, hex_e, column_count_e };

    explicit trace_view_model_t(trace_log_t& log = trace_log());

    // Takes over what changed in the log since the last refresh: new records are added at the
    // end, records the log dropped are dropped from the front, a clear of the log empties the
    // rows. True when the rows changed. Called on the viewer's thread.
    bool refresh();

    std::size_t size() const { return rows_.size(); }
    const trace_record_t& record(std::size_t row) const { return rows_.at(row).record; }
    // The text of a cell: time as local "HH:MM:SS.mmm", direction, address in 8 hex digits
    // (empty when unknown), decoded text, hex bytes.
    std::wstring cell(std::size_t row, int column) const;
    static const wchar_t* column_title(int column);

    // The next row after `from` (or before it, backwards) whose time, direction, address,
    // decoded text or hex holds `term`, ignoring the case of a-z; the search goes round the
    // end. With no current row (`from` none) it starts at the first (or last) row. None when
    // no row holds the term or the term is empty.
    std::optional<std::size_t> find(const std::wstring& term, std::optional<std::size_t> from, bool forward) const;

    // Only the records of these addresses are shown (none: every record; an empty list: no
    // record). Takes effect at once.
    void set_address_filter(std::optional<std::vector<std::uint32_t>> addresses);
    void set_decode_options(const trace_decode_options_t& options);
    const trace_decode_options_t& decode_options() const { return options_; }

    // The records shown, in the trace text-log form, to `path` (safe replacement; throws
    // std::runtime_error with the reason).
    void save(const std::wstring& path) const;
    // Empties the log (and so, at the next refresh, the rows).
    void clear_log();

private:
    struct row_t {
        trace_record_t record;
        std::wstring decoded;
        std::wstring hex;
        std::wstring search_text; // lower-cased cells, for find
    };
    bool shown(const trace_record_t& record) const;
    static std::wstring cell_text_of(const trace_record_t& record, int column);
    row_t make_row(trace_record_t record) const;
    void rebuild();

    trace_log_t& log_;
    trace_decode_options_t options_;
    std::optional<std::vector<std::uint32_t>> filter_;
    std::deque<row_t> rows_;
    std::uint64_t last_sequence_ = 0;
    std::uint64_t clears_ = 0;
};

// The addresses under which the device of a vertex appears in traces: its bus address and
// its identifier read as a hexadecimal number (when it is one), and the address of its call
// entry when the node has one. Empty for a vertex that is no addressable device.
std::vector<std::uint32_t> device_trace_addresses(const doc::document_t& document, void* vertex);

namespace details {

// The trace window's entry points, installed by the toolkit port. Empty: nothing happens.
struct trace_window_hooks_t {
    lz::hook_t<void(std::shared_ptr<doc::document_t> document)> open;
    lz::hook_t<void()> close;
    // When the window is open: shows only the device at the vertex (null: every record).
    // False when no window is open.
    lz::hook_t<bool(const doc::document_t& document, void* vertex)> show_device;
};
trace_window_hooks_t& trace_window_hooks();

// Opens the trace window for the document (may be empty), parented on the main window.
void open_trace_window(std::shared_ptr<doc::document_t> document);
// Asks the trace window to close when it is open (a request, not forced).
void close_trace_window();

// The count of open programming dialogs: a dialog calls it with true when it is created and
// with false when it is destroyed. Returns the count after the change (never below 0).
int trace_run_count(bool created);
int open_programming_dialogs();

// The wait before a trace is saved, so the last replies of a run reach the log first.
constexpr std::chrono::milliseconds trace_save_delay{1010};
// How the wait is done; tests replace it. Returns the previous one.
using trace_wait_t = std::function<void(std::chrono::milliseconds)>;
trace_wait_t set_trace_wait(trace_wait_t wait);

// Waits `trace_save_delay`, then writes the records of the device at `vertex`, and the records
// that name no device, in the trace text-log form to `file` (safe replacement). Throws std::runtime_error on a write failure.
void save_device_trace(const doc::document_t& document, void* vertex, const std::wstring& file);

} // namespace details

namespace noname {

// Saves the trace of one node of a plant at the end of an unattended programming run: picks
// the node by name (the open trace window shows it too), then waits `trace_save_delay` and
// writes that device's records ("diagnostic.txt").
class session_facade_t {
public:
    explicit session_facade_t(const doc::document_t& document) : document_(document) {}

    // Picks the node whose name is `name`; false when the plant has none.
    bool select_node(const std::wstring& name);
    // Saves the picked node's trace; false when none was picked. Throws std::runtime_error
    // on a write failure.
    bool save(const std::wstring& file);

private:
    const doc::document_t& document_;
    void* vertex_ = nullptr;
};

} // namespace noname

} // namespace net
