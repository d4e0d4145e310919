#pragma once
// Sending a programming pool to one device, item by item, in a small worker dialog with a
// gauge (net::send_prog_pool).
//
// Each item travels alone in the pool's item form (prog_pool_t::append_item). Its id says
// what follows it:
//   68   nothing awaited: the next item follows at once, after a pause of "send-delay" ms
//   50   the sending thread waits 2000 ms, then the transfer awaits the reply
//   23   the transfer ends ("Process completed."); later items are never sent
//   any other id (19 among them) awaits the reply
// A reply is {code (16 bits, low byte first), one unused byte, payload}:
//   empty  the item is acknowledged (the error count stays)
//   1      {command id}: naming 68 ignored, any other id stops with 7 "Command unrecognized"
//   22     {status}: nonzero acknowledges and clears the error count; zero is a negative
//          acknowledgement: of item 19, 5 "Firmware update image too large"; else the item is
//          sent again, and the 7th in a row stops with 6 "Too many errors in firmware update"
//   45     stops with 8 "Command error"
//   46     the bytes from offset 7 are kept as read-back data; the next item follows
//   other codes are ignored.
// A 2000 ms tick counts the silence: after ten silent ticks the item is sent again (at most
// three such resends, which count as errors too); then the status shows "No reply" with the
// link's pending error detail and the transfer waits for a late reply or the user.
// On success the read-back data lands in the document's cache under "flash-data".
//
// Threads: the send loop runs on the dialog's worker when it starts, on the link's reader
// thread when a reply moves it on and on the GUI thread when a tick resends. One mutex
// guards the current item and the whole send loop; the two counters are atomic.
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"
#include "link/protocol.hpp"
#include "link/reply_codes.hpp"
#include "programming/layer3_dialog.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace doc {
class document_t;
} // namespace doc

namespace resources {
// The document-cache key of the data a device returned during a pool transfer.
inline constexpr wchar_t flash_data_name[] = L"flash-data";
} // namespace resources

namespace net {

namespace details {

// The transfer of a pool without its window: items, replies, ticks and stops.
class pool_transfer_t {
public:
    // Item ids with a meaning for the transfer.
    static constexpr std::uint16_t streamed_id = 68;
    static constexpr std::uint16_t waiting_id = 50;
    static constexpr std::uint16_t final_id = 23;
    static constexpr std::uint16_t image_size_id = 19;
    // The reply code of read-back data (the shared reply codes: link/reply_codes.hpp).
    static constexpr std::uint16_t data_code = 46;
    // Offset of the data in a data reply.
    static constexpr std::uint32_t data_offset = 7;
    // Timings and limits.
    static constexpr int tick_ms = 2000;
    static constexpr unsigned waiting_item_pause_ms = 2000;
    static constexpr int silent_ticks = 10;   // ticks before a resend
    static constexpr int max_resends = 3;     // resends of the ticks
    static constexpr int max_naks = 6;        // negative acknowledgements resent

    // Failure results the transfer sets.
    static constexpr int image_too_large_result = 5;
    static constexpr int too_many_errors_result = 6;
    static constexpr int unrecognized_result = 7;
    static constexpr int command_error_result = 8;
    // A link failure while sending: the link's text is shown.
    static constexpr int link_failure_result = 2;

    // What the transfer tells its owner (any of the three threads).
    class host_t {
    public:
        virtual ~host_t() = default;
        // The number of items from the one just sent to the end of the pool.
        virtual void show_progress(std::size_t items_left) = 0;
        // The transfer stopped with a failure: the result and its (untranslated) text.
        virtual void transfer_failed(int result, const std::wstring& text) = 0;
        // The last item went (or an id-23 item): "Process completed." is due.
        virtual void transfer_completed() = 0;
        // The resends are used up (true), or a late reply came after that (false).
        virtual void transfer_stalled(bool stalled) = 0;
    };

    // The pool is not owned and stays unchanged. `send_delay_ms` is the pause after a
    // streamed item (none when 0 or less); `sleep` the pause itself (tests may shorten it).
    pool_transfer_t(host_t& host, const prog_pool_t& pool, int send_delay_ms,
                    std::function<void(unsigned ms)> sleep = {});
    ~pool_transfer_t();
    pool_transfer_t(const pool_transfer_t&) = delete;
    pool_transfer_t& operator=(const pool_transfer_t&) = delete;

    // Registers the reply handler on the protocol's top, makes the first item current,
    // clears the error count. The send loop is the caller's next step.
    void attach(std::shared_ptr<protocol_t> protocol);
    // Gives the protocol's top back (no reply is handled afterwards).
    void detach();
    // Sends from the current item on as long as the items' ids allow (see above).
    void send_loop();
    // A reply from the device (the reader thread).
    void on_reply(const packet_t& reply);
    // One 2000 ms tick (the GUI thread).
    void on_tick();
    // Makes the end of the pool current: nothing more is sent, replies are ignored. A send
    // loop at work stops after the item it is sending.
    void stop();

    bool finished() const;
    // The data of the data replies so far.
    packet_t read_back() const;
    int error_count() const { return errors_.load(); }
    int timeout_count() const { return timeouts_.load(); }
    const std::shared_ptr<protocol_t>& protocol() const { return protocol_; }

private:
    void send_loop_locked();
    void advance_locked();
    void fail_locked(int result, const std::wstring& text);

    host_t& host_;
    const prog_pool_t& pool_;
    const int send_delay_ms_;
    std::function<void(unsigned)> sleep_;
    std::shared_ptr<protocol_t> protocol_;
    const channel_t* channel_ = nullptr;

    mutable std::mutex mutex_;   // the current item, the send loop and the read-back data
    std::size_t current_ = 0;    // index into the pool's values; their count at the end
    packet_t read_back_;
    bool stalled_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<int> errors_{0};
    std::atomic<int> timeouts_{0};
};

} // namespace details

// The pool dialog: a layer-3 simple dialog with a gauge of the items left.
//   Without a target vertex the pool goes out on the serial port of the configuration, with
//   no identification and no connection time-out.
//   Plim route: the items travel in the dialog's make_protocol over the Plim layer (the
//   application-programming layer); no programming helper is made.
//   Direct route: the identified device must be the target (its identifier read as
//   hexadecimal), else result 9 and nothing is sent; the service self-test layer greets the
//   device through the service layer, and the items travel through a self-test layer on
//   selector 5.
// On success (result 0) the read-back data, when there is any, is stored in the document's
// cache under "flash-data" (expiring at the next change) and the dialog ends itself. A press
// of "Cancel" stops the transfer: later items are not sent, the result is 10 and nothing is
// stored.
class dialog_send_prog_pool_t : public dialog_layer3_simple_t,
                                public prog_feedback_t,
                                private details::pool_transfer_t::host_t {
public:
    // The selector of the self-test frames on the direct route.
    static constexpr std::uint8_t self_test_selector = 5;

    // The pool is not owned and must outlive the dialog; it is not changed.
    dialog_send_prog_pool_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                            vertex_t vertex, prog_pool_t& pool, std::wstring title);
    ~dialog_send_prog_pool_t() override;

    void on_finished() override;
    void run(gui::widget_factory_t& factory) override;
    void connect_direct(std::uint32_t device_id, std::shared_ptr<protocol_t> connection) override;
    void make_helper(std::shared_ptr<protocol_t> lower) override;
    void cancel() override;
    void add_controls(gui::container_t& container, void* parameter) override;
    // The gauge shows the items left (posted to the GUI thread). Any thread.
    void show_progress(std::size_t items_left) override;
    // The run's progress goes to the gauge through show_progress: nothing here.
    void progress(std::size_t values_left) override {}

    const details::pool_transfer_t& transfer() const { return transfer_; }
    gui::progress_t* gauge() const { return gauge_; }

private:
    // Worker: takes the protocol's replies, starts the tick and the send loop.
    void start_sender(std::shared_ptr<protocol_t> protocol);
    void join_transfer_threads();
    void transfer_failed(int result, const std::wstring& text) override;
    void transfer_completed() override;
    void transfer_stalled(bool stalled) override;

    prog_pool_t* pool_;
    gui::progress_t* gauge_ = nullptr;
    std::shared_ptr<protocol_t> self_test_;
    details::pool_transfer_t transfer_;
};

// Sends the pool to a device in the pool dialog, shown modally over the main window, and
// returns the dialog's result: 0 when the transfer completed, 10 when the user aborted it,
// or the failure code (1, 2, 3, 5 to 9). With a vertex the device is the vertex's physical
// node or else its parent in the plant tree; when neither is physical nothing is shown and
// the result is 0. Without a vertex (null) the pool goes out on the serial port of the
// configuration, with no identification.
int send_prog_pool(doc::document_t& document, plant::vertex_handle_t vertex, prog_pool_t& pool,
                   const std::wstring& title);

} // namespace net
