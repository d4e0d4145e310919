#pragma once
// The per-user configuration: one record in one process-wide store, filled from
// "config.cfg" on first use and written back whenever a handle on it is released after a
// field changed. Handles are taken for one statement or one short block, never kept:
//
//     const std::wstring port = cfg::get_config()->port;
//     cfg::get_config()->size = 2;          // saved when the temporary handle goes
//
// A handle holds the store's (recursive) lock for its life, so handles on other threads
// wait; a thread may take a second handle while it holds one.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/geo.hpp"

namespace cfg {

struct config_data_t {
    config_data_t();

    geo::rect_t<int> position{10, 10, 640, 480};     // "position": main-window placement
    std::wstring port;                              // "port": serial port of the bus adapter
    std::wstring language;                          // "language": locale folder name, empty = system
    int size = 0;                                   // "size": icon size 0, 1, 2
    int font_size = 0;                              // "font-size": text size 0, 1, 2
    std::vector<std::wstring> recent_files;         // "recent_files": newest first
    std::vector<std::wstring> disabled_msgs;        // "disabled_msgs": suppressed message keys
    std::vector<std::wstring> recent_ips;           // "recent_ips": newest first
    geo::rect_t<int> diagnostic{200, 10, 640, 480}; // "diagnostic": trace-window placement
    bool legacy_dusko = false;                      // "legacy_dusko": plant has old Dusko units
    std::wstring password;                          // "password": start-up password, stored encrypted
    std::wstring plate_skin;                        // "plate_skin"
    bool smart_update = true;                       // "smart_update": smart handling of '!'
    std::wstring log_dir;                           // "log_dir": destination of collected logs

    // True when both stored windows have their top-left corner at x > 0 and y > 0.
    bool is_valid() const;

    friend bool operator==(const config_data_t&, const config_data_t&) = default;
};

// The class version written to "config.cfg".
constexpr unsigned config_class_version = 7;

// The largest "config.cfg" that is read (a real one holds a few kilobytes).
constexpr std::size_t config_file_limit = 1024 * 1024;

// Reads a record from `path`; false (and `data` untouched) when the file is missing,
// unreadable, not a regular file (a FIFO or device, also behind a link), larger than
// config_file_limit, malformed, of a newer class version, or when it states a count or
// length larger than the file can hold.
bool read_config_file(const std::wstring& path, config_data_t& data);
// Writes the record to `path` through a temporary file in the same folder that is flushed
// and renamed over the target, so an interrupted write leaves the old file as it was
// (core/safe_file.hpp: a link's target is written, a read-only file is refused).
// The file is private to the user (0600). Throws std::runtime_error on failure.
void write_config_file(const std::wstring& path, const config_data_t& data);

class config_store_t {
public:
    // Defaults, then the file (with the pick-up of an older version's file).
    config_store_t();
    // Writes a pending change once more.
    ~config_store_t();
    config_store_t(const config_store_t&) = delete;
    config_store_t& operator=(const config_store_t&) = delete;

    // Fills the current record from the file; never fails (defaults when unreadable).
    void load();
    // Drops both records and loads again; the record read becomes the last-written one.
    void reload();
    // Writes the file when the current record differs from the last-written one. A failed
    // write is tried once more at once; when that fails too the change stays pending and
    // is written with the next change or when the store goes.
    void save_if_changed();

    config_data_t& current() { return current_; }
    const config_data_t& last_written() const { return written_; }
    std::recursive_mutex& mutex() { return mutex_; }

private:
    void save_if_changed_locked(bool final_pass);

    std::recursive_mutex mutex_;
    config_data_t current_;
    config_data_t written_;
    // The record whose write failed twice; not tried again until it changes.
    std::unique_ptr<config_data_t> failed_;
};

class config_handle_t {
public:
    explicit config_handle_t(config_store_t& store);
    ~config_handle_t();
    config_handle_t(config_handle_t&& other) noexcept;
    config_handle_t(const config_handle_t&) = delete;
    config_handle_t& operator=(const config_handle_t&) = delete;
    config_handle_t& operator=(config_handle_t&&) = delete;

    config_data_t* operator->() const { return &store_->current(); }
    config_data_t& operator*() const { return store_->current(); }

private:
    config_store_t* store_;
};

// The process-wide store, created on first use.
config_store_t& get_config_store();
config_handle_t get_config();

// The recent lists that cfg::add_recent_entry keeps.
enum recent_list_e { recent_files_e, recent_ips_e };
// Puts `text` at the head of the list (at most 5 entries kept by each addition).
void add_recent_entry(recent_list_e list, const std::wstring& text);

namespace details {
// Test hook: called while the temporary file is written, after the first `bytes_written`
// bytes are on disk and before the rest (a test ends the process there).
using write_hook_t = std::function<void(std::size_t bytes_written)>;
write_hook_t set_write_hook(write_hook_t hook);
} // namespace details

} // namespace cfg
