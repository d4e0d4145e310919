#pragma once
// Rebuilding a GSM plant from the devices on its bus.
//
// net::rebuild_gsm_plant runs a device search on the document's link, places what it found
// (the "block_plim" under the plant root, every other device under the block), then shows
// the rebuild window: it connects as the single-device services do (the document's link
// without a target device, selector 0, the service layer, 4096 ms for the device at the end
// of the link to identify itself) and walks every physical node of the plant in vertex order
// on its worker, two steps per node:
//
//   address  the node's identifier (hexadecimal; empty or not a number: 0) is asked for its
//            layer-3 address through a Plim MAC layer bound to the identified device; an
//            answer within 500 ms becomes the node's address (an undoable change), without
//            one the node keeps its address;
//   read     a Plim programming layer for the node's address on selector 1 with the
//            application-programming layer (close flag 0) on top; a copy of the node reads
//            the device's settings through a helper over that stack (after_programming) and
//            replaces the node (an undoable change). A read that throws leaves the node as
//            it was and names it in the list of devices not read.
//
// The window closes by itself after the last node, or at once with "Cancel" (a reply wait
// ends, the steps still queued are dropped). Afterwards the document's pending changes
// (placement and reads) are committed as one undo step, also when the placement failed
// part-way or the window failed to connect; a status message then names the devices whose
// reading threw.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/protocol_selector.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_helper_imp.hpp"

namespace doc {
class document_t;
class document_gsm_t;
} // namespace doc

namespace plant {
class node_physical_t;
class plant_t;
} // namespace plant

namespace net {

class protocol_t;
class dialog_rebuild_t;

namespace rebuild {
inline constexpr int connect_timeout_ms = 4096;
inline constexpr std::uint32_t address_timeout_ms = 500;
} // namespace rebuild

// The helper of one device read: its host is the rebuild window. Status and log lines become
// the window's status text; calls for the session are dropped; the options are
// {0, 1, 1, 1, 0}.
template <>
class programming_helper_imp_t<dialog_rebuild_t> : public details::programming_helper_link_t {
public:
    programming_helper_imp_t(dialog_rebuild_t& host, std::shared_ptr<protocol_t> protocol,
                             details::programming_clock_t& clock = details::steady_programming_clock());

    const plant::plant_t& get_plant() const override;
    doc::document_t& get_document() const override;
    void log_line(const std::wstring& text) override;
    void set_status(const std::wstring& text) override;
    void post_to_gui(std::function<void()> call) override;
    void post_to_session(std::function<void()> call) override;
    details::programming_options_t get_link_settings() const override;

private:
    dialog_rebuild_t& host_;
};

class dialog_rebuild_t : public gui::dialog_thread_t {
public:
    using helper_t = programming_helper_imp_t<dialog_rebuild_t>;
    using vertex_t = details::vertex_t;

    // No protocols; the status reads "Start reading devices...".
    dialog_rebuild_t(doc::document_t& document, gui::widget_factory_t* parent);
    ~dialog_rebuild_t() override;

    // Lays out the window (status, gauge, button) and connects (GUI thread).
    void start(gui::container_t& container, void* parameter) override;
    // The close box ends the window as "Cancel" does (a reply wait ends at once).
    bool refuse_close() override;

    // Any thread: the status text shows `text` (posted to the GUI thread).
    virtual void set_status(const std::wstring& text);

    // ---- host of the helper ----
    const plant::plant_t& get_plant() const;
    doc::document_t& get_document() const { return *document_; }
    using gui::dialog_thread_base_t::post_to_gui;

    // The clock of the address waits and of the helpers' reply waits; tests give their own.
    // Set before the dialog is shown.
    void set_clock(details::programming_clock_t& clock) { clock_ = &clock; }
    details::programming_clock_t& clock() const { return *clock_; }

    // After the window closed: drops the steps still queued, ends a reply wait and waits for
    // the running step, so that the document is no longer changed (GUI thread; again: nothing).
    void stop_reading();
    // The names of the nodes whose reading threw, in reading order (any thread).
    std::vector<std::wstring> unread_devices() const;

protected:
    // GUI thread: the connection, the service layer and the time-out.
    void connect(gui::widget_factory_t& factory);
    void on_connect_timeout();
    // GUI thread: the failure text stays, the button reads "Close".
    void show_close();
    // Link reader thread: the device at the end of the link identified itself.
    void on_device_found(std::shared_ptr<protocol_t> stack, std::uint32_t device_id);
    // The two worker steps of a physical node.
    void queue_device(plant::node_physical_t* node, vertex_t vertex);
    // Worker steps.
    void resolve_address(plant::node_physical_t* node, vertex_t vertex);
    void read_device(plant::node_physical_t* node, vertex_t vertex);
    void finish();
    // Any thread: the gauge shows `count` steps still to go.
    void show_progress(int count);
    // Wakes the reply wait of the running read's helper (when it still lives).
    void cancel();
    // GUI thread: the button's click handler.
    void on_button();

private:
    // Pending worker steps, less the one that called.
    int remaining_steps();

    doc::document_t* document_;
    std::shared_ptr<protocol_t> connection_;
    std::shared_ptr<details::protocol_multiplexer_t> multiplexer_;
    std::shared_ptr<protocol_t> link_; // the multiplexer over the connection
    std::shared_ptr<protocol_t> service_;
    std::mutex mac_mutex_;
    std::shared_ptr<protocol_t> mac_; // guarded by mac_mutex_
    std::mutex helper_mutex_;
    std::weak_ptr<helper_t> helper_;
    gui::label_slot_t status_;
    gui::button_slot_t button_;
    gui::progress_t* gauge_ = nullptr;
    details::timed_t timer_;
    details::programming_clock_t* clock_ = &details::steady_programming_clock();
    // 0 connecting, 1 the device identified itself, 2 the connection failed.
    std::atomic<int> connect_state_{0};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex unread_mutex_;
    std::vector<std::wstring> unread_;
};

// Fills a new GSM document's plant from the devices on its bus (GUI thread): detection,
// placement, the rebuild window, then one committed undo step. A failure is shown as a status
// message; the names of the devices not read follow the window as one. The clock times the
// window's waits (tests give their own).
void rebuild_gsm_plant(doc::document_gsm_t& document,
                       details::programming_clock_t& clock = details::steady_programming_clock());

} // namespace net
