#pragma once
// The device search: finds the devices the plant's link reaches (detection_exchange.hpp
// gives the bytes) and hands them to the caller as {device type, identifier text}.
//
// net::run_device_detection shows the searching window modally: it connects as the
// single-device services do (the document's link without a target device, selector 0, the
// service layer, 4096 ms for the device at the end of the link to identify itself), then
// asks every device behind it to announce itself and lists each device found as it comes.
// "Stop" ends the search and keeps what was found; "Cancel" (or the close box) drops it.
//
// Identifier texts: a Plim identifier in decimal when the announcement's last byte is 14,
// otherwise in hexadecimal with at least 6 digits; a Tarn identifier as 8 hexadecimal
// digits; a badge code as its hexadecimal digits. The device type is the one registered
// with the family as product code (doc::find_device_type_by_product_code); a family no
// type has gives "unknown" on the Plim bus and "unknown-tarn" on the Tarn bus; a badge code
// gives "badge".
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/packet.hpp"
#include "programming/announcements.hpp"
#include "programming/program_dialog.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {

class protocol_t;

// One device found by a search.
struct detected_device_t {
    std::wstring type;       // device-type key
    std::wstring identifier; // identifier text (a badge: its code in clear)

    friend bool operator==(const detected_device_t& a, const detected_device_t& b)
    {
        return a.type == b.type && a.identifier == b.identifier;
    }
};

using detection_callback_t = std::function<void(const detected_device_t& device)>;

// Shows the searching window for the document (modally, GUI thread). When it ends with
// "Stop" (result 0), hands every device found to the callback, once each, in the order they
// were found, and answers true; otherwise (cancelled, no connection) reports nothing and
// answers false.
bool run_device_detection(doc::document_t& document, const detection_callback_t& callback);

struct trace_record_t;

namespace details {

// Marks as secret the code digits of a badge-code part that a search answer carries
// ([00 31 FF lo hi 7F 21|22|23] and [00 31 FF b0 b1 7D b2]), so the trace never shows them.
void mark_detection_secrets(trace_record_t& record);

// The device type key of a family: the type registered with it as product code, else
// "unknown" (Plim bus) or "unknown-tarn" (Tarn bus).
std::wstring detected_type_key(int family, bool tarn_bus);

// The device at the end of the link, named by its identification address.
detected_device_t describe_link_device(std::uint32_t address);

// Turns the announcements of a search (detection_exchange.hpp, without the answer header)
// into devices. Keeps the parts of a badge code until its last part. Not thread-safe: one
// reader feeds it.
class detection_decoder_t {
public:
    // The device an announcement completes, if any.
    std::optional<detected_device_t> take(const std::uint8_t* data, std::size_t size);

private:
    code_collector_t codes_;
};

// The searching window.
class dialog_discovering_t : public gui::dialog_thread_t {
public:
    // Modal results.
    static constexpr int result_stopped = 0;
    static constexpr int result_cancelled = 1;
    static constexpr std::uint32_t connect_timeout_ms = 4096;

    dialog_discovering_t(doc::document_t& document, gui::widget_factory_t* parent);
    ~dialog_discovering_t() override;

    // Lays out the window and connects.
    void start(gui::container_t& container, void* parameter) override;
    // The close box cancels.
    bool refuse_close() override;

    // The devices found so far, in order (GUI thread).
    const std::vector<detected_device_t>& found() const { return found_; }
    // The status line (GUI thread).
    std::wstring status() const;

    // Link reader thread: the device at the end of the link identified itself.
    void on_device_found(std::shared_ptr<protocol_t> stack, std::uint32_t address);
    // Link reader thread: a frame came up the service stack.
    void on_answer(const packet_t& packet);

private:
    void run(gui::widget_factory_t& factory);
    void on_connect_timeout();
    // GUI thread: lists the device unless it is there already.
    void add_found(const detected_device_t& device);
    // GUI thread: the search cannot go on: the text, the "Close" button (result 1).
    void fail(const std::wstring& text);
    void release_link();

    doc::document_t& document_;
    gui::label_slot_t status_;
    gui::list_t* list_ = nullptr;
    gui::button_slot_t stop_;
    gui::button_slot_t cancel_;
    details::timed_t timer_;
    std::shared_ptr<protocol_t> connection_;
    std::shared_ptr<protocol_t> service_;
    std::mutex decoder_mutex_;
    detection_decoder_t decoder_;
    std::atomic<bool> identified_{false};
    std::vector<detected_device_t> found_;
    std::set<std::pair<std::wstring, std::wstring>> seen_; // type, identifier in upper case
};

} // namespace details
} // namespace net
