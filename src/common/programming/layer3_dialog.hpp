#pragma once
// Layer-3 device dialogs: the small modal worker dialogs through which one exchange with one
// device of the open plant runs outside a programming run.
//
// The dialog asks the document for its link, puts a selector-0 service layer on it and waits
// (4096 ms, a GUI timer) until the device at the end of the link has identified itself. Then,
// on the dialog's worker thread, it builds the stack that reaches the target device and runs
// the derived dialog's exchange through a programming helper whose host is the dialog:
//
//   Plim route (a Plim-bus device other than "plate-gsm"): a Plim MAC layer bound to the
//     identified device asks the target's layer-3 address (plim_layers.hpp, 500 ms); the
//     target is then reached through a Plim programming layer on selector 1, under the
//     dialog's make_protocol (by default the application-programming layer, close flag 1);
//     the exchange is run_request.
//   Direct route (every other device): make_tarn_device_protocol over the link; the
//     exchange is run_request_direct.
//
// An exchange that the derived dialog does not override does nothing: the dialog keeps its
// text until the user presses the button. The button reads "Cancel" until the exchange has
// reported its final text (post_status, or the helper's log_line) and "Close" afterwards.
// A press drops the worker's queued commands, wakes a reply wait and ends the dialog, once
// the worker is free, with the result of the moment of the press; a press while the button
// still reads "Cancel" makes that result `cancelled` unless a failure is set already, and
// shows "Operation aborted by user".
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/program_dialog.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace doc {
class document_t;
} // namespace doc

namespace plant {
class node_physical_t;
class plant_t;
} // namespace plant

namespace net {

// The state codes a layer-3 dialog ends with.
namespace layer3_result {
inline constexpr int ok = 0;                   // the exchange succeeded (or nothing failed)
inline constexpr int connect_timeout = 1;      // "Cannot connect to plant", the device, the silent link
inline constexpr int connect_error = 2;        // "Cannot connect to plant", the device, no link or why it did not open
inline constexpr int no_l3_address = 3;        // "Cannot contact device"
inline constexpr int image_too_large = 5;      // "Firmware update image too large"
inline constexpr int too_many_errors = 6;      // "Too many errors in firmware update"
inline constexpr int command_unrecognized = 7; // "Command unrecognized"
inline constexpr int command_error = 8;        // "Command error"
inline constexpr int not_direct = 9;           // "You must be connected directly to the device you want to update."
inline constexpr int cancelled = 10;           // the user pressed "Cancel" before the end
inline constexpr int can_id_set = 11;          // the device took a new CAN identifier
} // namespace layer3_result

// The time limits of a layer-3 dialog, in milliseconds.
inline constexpr int layer3_connect_timeout_ms = 0x1000;
inline constexpr std::uint32_t layer3_address_timeout_ms = 500;

class dialog_layer3_base_t;

// The helper of a layer-3 exchange: its host is the dialog. The helper's status line is the
// dialog's text; its log line is the final text (the dialog's set_status); calls for the
// session are dropped; the options are {0, 1, 1, 1, 0}.
template <>
class programming_helper_imp_t<dialog_layer3_base_t> : public details::programming_helper_link_t {
public:
    programming_helper_imp_t(dialog_layer3_base_t& host, std::shared_ptr<protocol_t> protocol,
                             details::programming_clock_t& clock = details::steady_programming_clock());

    const plant::plant_t& get_plant() const override;
    doc::document_t& get_document() const override;
    void log_line(const std::wstring& text) override;
    void set_status(const std::wstring& text) override;
    void post_to_gui(std::function<void()> call) override;
    void post_to_session(std::function<void()> call) override;
    details::programming_options_t get_link_settings() const override;

    dialog_layer3_base_t& host() const noexcept { return host_; }

private:
    dialog_layer3_base_t& host_;
};

class dialog_layer3_base_t : public gui::dialog_thread_t {
public:
    using helper_t = programming_helper_imp_t<dialog_layer3_base_t>;
    using vertex_t = details::vertex_t;

    // No protocol, no helper, result 0. The node and the vertex are the target device's.
    dialog_layer3_base_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                         vertex_t vertex);
    ~dialog_layer3_base_t() override;

    // ---- slots ----
    // set_text, then on_finished on the GUI thread. Any thread.
    virtual void set_status(const std::wstring& text);
    // The status text shows `text` (posted to the GUI thread). Any thread.
    virtual void set_text(const std::wstring& text) = 0;
    // GUI thread: the exchange has ended (the button becomes "Close"). The base has marked
    // the dialog finished before: a press from now on closes, it no longer cancels.
    virtual void on_finished() = 0;
    // GUI thread: connects and arms the time-out.
    virtual void run(gui::widget_factory_t& factory);
    // Worker: the direct route to the identified device over the link.
    virtual void connect_direct(std::uint32_t device_id, std::shared_ptr<protocol_t> connection);
    // The stack of a Plim-route exchange over the Plim programming layer.
    virtual std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower);
    // Worker: the exchanges of the two routes; nothing here.
    virtual void run_request(helper_t& helper);
    virtual void run_request_direct(helper_t& helper);
    // Worker: the helper over make_protocol (lower), then run_request.
    virtual void make_helper(std::shared_ptr<protocol_t> lower);
    // Wakes the reply wait of the running exchange's helper (when it still lives).
    virtual void cancel();
    // GUI thread: the button's click handler. Drops the worker's queued commands; before the
    // end makes the result `cancelled` (unless a failure is set) and shows "Operation
    // aborted by user"; wakes a reply wait; then the worker, once free, posts the end with
    // the result of this moment.
    virtual void on_closing();

    // As set_status; the exchanges and protocol code call it from the worker for a final text.
    void post_status(const std::wstring& text);

    // ---- host of the helper ----
    const plant::plant_t& get_plant() const;
    doc::document_t& get_document() const { return *document_; }
    void log_line(const std::wstring& text) { set_status(text); }
    using gui::dialog_thread_base_t::post_to_gui;

    // ---- state ----
    int result() const { return result_.load(); }
    void set_result(int result) { result_.store(result); }
    // Sets the result only while it is 0 (a failure or an earlier ending is kept).
    void set_result_if_ok(int result);
    plant::node_physical_t* target_node() const { return node_; }
    // A failure as the dialog shows it: the fixed text, then " - ", the target's name and
    // identifier, ": " and the cause.
    std::wstring target_failure(const std::wstring& text, const std::wstring& cause) const;
    vertex_t target_vertex() const { return vertex_; }
    bool finished() const { return finished_.load(); }
    // The layer-3 address the Plim route found (0 before, or on the direct route).
    std::uint32_t layer3_address() const { return l3_address_.load(); }

    // The clock of the exchange's waits (the helper's replies, the layer-3 address); tests
    // give a virtual one. Set before the dialog is shown.
    void set_clock(details::programming_clock_t& clock) { clock_ = &clock; }
    details::programming_clock_t& clock() const { return *clock_; }

protected:
    // Handler of the service layer (the link's reader thread).
    void on_device_found(std::shared_ptr<protocol_t> stack, std::uint32_t device_id);
    // GUI thread: the device did not identify itself in time.
    void on_connect_timeout();
    // Worker: chooses the route and runs the exchange.
    void route(std::shared_ptr<protocol_t> stack, std::uint32_t device_id);
    // Worker: the Plim route.
    void route_plim(const std::shared_ptr<protocol_t>& stack, std::uint32_t device_id);
    // Worker: keeps the helper weakly, then runs the exchange; the helper goes with it.
    void run_exchange(const std::shared_ptr<helper_t>& helper, bool direct);
    // The one GUI timer.
    details::timed_t& timer() { return timer_; }
    // The button was pressed: texts of the exchange are no longer shown.
    bool pressed() const { return pressed_.load(); }
    // GUI thread: the dialog has its final text: marks it finished, then on_finished.
    void finish();
    // GUI thread, in run(): the service layer is made and has asked the device who it is, and
    // is about to be stored; the device's answer may already be on its way. Nothing here (a
    // test holds run() here to let the answer come first).
    virtual void on_service_layer_made() {}

    doc::document_t* document_;
    std::shared_ptr<protocol_t> connection_;
    std::shared_ptr<protocol_t> service_;

private:
    std::mutex helper_mutex_;
    std::weak_ptr<helper_t> helper_;
    vertex_t vertex_;
    plant::node_physical_t* node_;
    std::atomic<int> result_{layer3_result::ok};
    std::atomic<bool> finished_{false};
    // 0 connecting, 1 the device identified itself, 2 the connection timed out.
    std::atomic<int> connect_state_{0};
    std::atomic<bool> pressed_{false};    // the button was pressed
    std::atomic<bool> exchanging_{false}; // the route is built and the exchange runs
    std::atomic<std::uint32_t> l3_address_{0};
    details::programming_clock_t* clock_ = &details::steady_programming_clock();
    details::timed_t timer_;
    // The selector multiplexer on the connection: selector 0 for the service layer, 1 for
    // the Plim programming layer.
    std::shared_ptr<protocol_t> multiplexer_;

    friend class dialog_layer3_simple_t;
};

// The ready window: a title shown as the first status text, the status text and one button.
class dialog_layer3_simple_t : public dialog_layer3_base_t {
public:
    dialog_layer3_simple_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                           vertex_t vertex, std::wstring title);
    ~dialog_layer3_simple_t() override;

    // Lays out the window (288 x 52 dialog units: the status text, then the button) and
    // connects.
    void start(gui::container_t& container, void* parameter) override;
    void set_text(const std::wstring& text) override;
    void on_finished() override;
    // Nothing here; derived dialogs add their widgets between the text and the button.
    virtual void add_controls(gui::container_t& container, void* parameter);
    // The "Cancel" button, then run.
    virtual void add_buttons(gui::container_t& container, void* parameter);
    // The button reads "Closing", then the base's handler.
    void on_closing() override;

    const std::wstring& title() const { return title_; }
    // GUI thread: what the window shows (tests and derived dialogs read them).
    std::wstring status_text() const;
    std::wstring button_label() const;

protected:
    std::wstring title_;
    gui::label_slot_t status_;
    gui::button_slot_t button_;
};

} // namespace net
