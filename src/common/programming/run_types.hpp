#pragma once
// The values and interfaces that a programming run's commands, its dialog, its sessions and
// its modes share: the options of a run, the work of one gateway session, a device's
// result, the programming mode and the host interface through which sessions report.
#include "devtypes/programming_options.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace doc {
class document_t;
} // namespace doc

namespace net {

class programming_helper_t;

namespace details {

using vertex_t = void*; // a plant vertex (plant::vertex_handle_t)

// The work of one session: the gateway through which it reaches the plant (null: the
// plant has no top device and no session is opened), the devices to program (empty: every
// device below start_) and the node from which it programs.
struct gateway_job_t {
    vertex_t gateway_ = nullptr;
    std::vector<vertex_t> nodes_;
    vertex_t start_ = nullptr;
};

// One device finished by a session; ok clears its edited flag at the end of the run.
struct device_result_t {
    vertex_t vertex = nullptr;
    std::uint8_t ok = 0;
};

// The mode of a run: its name, options, password node and per-device step. Read-only during
// a run, read from the worker and the session threads.
class programming_info_t {
public:
    explicit programming_info_t(const programming_options_t& options) : options_(options) {}
    programming_info_t(const programming_info_t&) = delete;
    programming_info_t& operator=(const programming_info_t&) = delete;
    virtual ~programming_info_t() = default;

    // The name shown in the run's final status ("Programming", "Setting password").
    virtual std::wstring get_name() const = 0;
    // Whether a welcomed session may queue the detection of its gateway's plates.
    virtual bool wants_plate_detection() const = 0;
    virtual const programming_options_t* get_options() const { return &options_; }
    // The node whose plant password is checked before the run; null: no check.
    virtual vertex_t get_password_node(doc::document_t& document, vertex_t node) const = 0;
    // Asked for every device the run reaches (see the session's per-device rule).
    virtual bool can_program(doc::document_t& document, vertex_t node, vertex_t vertex) const = 0;
    // The per-device step, on the session's worker thread.
    virtual bool program(programming_helper_t& helper, vertex_t node, vertex_t vertex) const = 0;

protected:
    programming_options_t options_;
};

class session_t;

// How the sessions of a run reach their host (the program dialog). Any thread.
class programming_callbacks_t {
public:
    virtual ~programming_callbacks_t() = default;

    // Runs the function on the GUI thread.
    virtual void post_to_gui(std::function<void()> function) = 0;
    // Replaces the run's end-of-run action (run once by the end of the run).
    virtual void set_on_all_done(std::function<void()> function) = 0;
    virtual void set_status(const std::wstring& text) = 0;
    // A warning line.
    virtual void add_detail(const std::wstring& text) = 0;
    // A failure line; the vertex (may be null) joins the failed devices.
    virtual void add_message(const std::wstring& text, vertex_t vertex) = 0;
    // A line naming data the device's programming left out (no writer in this version): the
    // run is not a full success. Here a warning line.
    virtual void add_left_out(const std::wstring& text) { add_detail(text); }
    // A device finished: takes the host's lock, then device_done_unlocked.
    virtual void device_done(const device_result_t& result) = 0;
    // The same with the host's lock already held by the caller.
    virtual void device_done_unlocked(const device_result_t& result) = 0;
    // The session's work is complete (its end token went away).
    virtual void session_done(std::shared_ptr<session_t> session) = 0;
};

} // namespace details
} // namespace net
