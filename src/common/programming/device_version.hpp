#pragma once
// Reading from one device: its Tarn firmware version, and its settings back into its node.
//
// Tarn firmware version (dialog_request_tarn_version_t, a worker dialog of its own). The
// dialog connects through the document's link and waits for the device at the end of the
// link to identify itself; one 2000 ms time-out covers the identification and the reply.
//   - A device whose identifier's top byte is neither 0xCC nor 0xCB is the way onto the bus:
//     the request goes over the Tarn device protocol of that device:
//       request  FF vh vl 7F 50   v: module code << 13 plus the node's identifier (read as
//                                 hexadecimal) modulo 8191; for a module code above 1 the
//                                 code << 12 plus the identifier modulo 4095 (16 bits)
//       reply    xx wh wl 7F 51   "Firmware version: a.b.c": for the QMB selector ("qmb01")
//                                 a = W >> 13, b = bits 8-12, c = the low byte; for any
//                                 other device a = W >> 15, b = bits 8-14, c = the low byte
//   - 0xCC or 0xCB: a module of a modular panel connected directly. When the node has an
//     identifier and the module is another one, "You are connected to the wrong device (ID
//     <found> instead of <expected>)" and nothing is sent; otherwise, on the link itself:
//       request  05 mm            m: the module code
//       reply    xx 06 text 00    "Firmware version: <text>"
//   Any reply stops the time-out and turns the button into "Close"; one that is not a
//   version reply leaves the text as it was. At the time-out: "No reply" with the pending
//   error detail when the request went over the bus, "Cannot connect to plant" otherwise,
//   naming the node and the cause (no identification on the link, a wrong module, or no
//   answer from the module) with the detail (connect_failure.hpp). The dialog ends with 0.
//
// Reading a device (dialog_read_device_t, a layer-3 dialog): on the Plim route, the node's
// read-back (after_programming) over the application-programming layer with close flag 0;
// "Reading done.", "Reading refused by the device." when the read-back answers false, or the
// text of the exception it ended with. A device on the direct route
// is not read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/packet.hpp"
#include "programming/layer3_dialog.hpp"
#include "programming/program_dialog.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {
using vertex_handle_t = void*;
class node_physical_t;
} // namespace plant

namespace net {

class protocol_t;

namespace tarn_version {
inline constexpr int timeout_ms = 2000;
inline constexpr std::uint8_t device_subaddr = 127;
inline constexpr std::uint8_t request_code = 80;
inline constexpr std::uint8_t reply_code = 81;
inline constexpr std::uint8_t module_request = 5;
inline constexpr std::uint8_t module_reply = 6;
// Top bytes of the identifier of a module connected directly.
inline constexpr std::uint8_t direct_module_cc = 0xCC;
inline constexpr std::uint8_t direct_module_cb = 0xCB;

// The module code of a device-type key (0 for a key that is not a module's).
int module_code(const std::wstring& type_key);
// The 16-bit field of the Tarn version request.
std::uint16_t request_word(int module_code, std::uint32_t identifier);
packet_t make_request(int module_code, std::uint32_t identifier);
packet_t make_module_request(int module_code);
// Whether an identified device is a module connected directly.
bool is_direct_module(std::uint32_t identifier);
// The status text of a reply; empty when it is not a version reply.
std::wstring format_reply(const packet_t& reply, const std::wstring& type_key);
std::wstring format_module_reply(const packet_t& reply);
} // namespace tarn_version

class dialog_request_tarn_version_t : public gui::dialog_thread_t {
public:
    // `vertex` started the service (its type key chooses the module code and the version
    // format); `identifier` and `physical_vertex` are those of the nearest physical node.
    dialog_request_tarn_version_t(doc::document_t& document, gui::widget_factory_t* parent,
                                  plant::vertex_handle_t vertex, std::wstring identifier,
                                  plant::vertex_handle_t physical_vertex);
    ~dialog_request_tarn_version_t() override;

    // Lays out the window, connects and arms the time-out (GUI thread).
    void start(gui::container_t& container, void* parameter) override;

private:
    void set_text(const std::wstring& text);
    // The node's name and identifier, as the failure texts name it.
    std::wstring device_text() const;
    // Reader thread.
    void on_identified(std::shared_ptr<protocol_t> stack, std::uint32_t identifier);
    void on_tarn_reply(const packet_t& packet);
    void on_module_reply(const packet_t& packet);
    // Reader thread: any reply ends the wait.
    void reply_arrived();
    void on_timeout();
    void on_button();
    // Unhooks and releases the Tarn protocol (and the module's stack) the replies come from.
    void release_protocols(bool module_too);

    doc::document_t* document_;
    gui::label_slot_t status_;
    gui::button_slot_t button_;
    std::shared_ptr<protocol_t> service_;
    std::shared_ptr<protocol_t> tarn_;       // guarded by mutex_
    std::shared_ptr<protocol_t> module_;     // guarded by mutex_: the service stack replies come up on
    std::shared_ptr<protocol_t> connection_; // guarded by mutex_
    plant::vertex_handle_t vertex_;
    std::wstring identifier_;
    int module_code_;
    plant::vertex_handle_t physical_vertex_;
    std::wstring type_key_;
    details::timed_t timer_;
    std::mutex mutex_;
    bool gone_ = false;      // guarded by mutex_
    bool timed_out_ = false; // guarded by mutex_
    // What the time-out names as the cause (guarded by mutex_): the device that identified
    // itself (0: none), and whether it was the wrong one.
    std::uint32_t found_ = 0;
    bool wrong_device_ = false;
};

// "Firmware version" of a Tarn device, a panel module, a QMB selector or an RFID reader:
// notifies the document's views (code 0), finds the nearest physical node from the vertex
// up the containment tree and shows the version dialog for it modally; nothing when there
// is none.
void show_tarn_version(doc::document_t& document, plant::vertex_handle_t vertex);

// "Reading device configuration...": the node's read-back on the Plim route.
class dialog_read_device_t : public dialog_layer3_simple_t {
public:
    dialog_read_device_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                         vertex_t vertex);
    ~dialog_read_device_t() override;

    // The application-programming layer with close flag 0.
    std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower) override;
    // Worker: the node's after_programming, then "Reading done." or the exception's text.
    void run_request(helper_t& helper) override;
};

// Reads the device of a physical node back into the node (the modal reading dialog over the
// main window); nothing for any other vertex.
void read_device(doc::document_t& document, plant::vertex_handle_t vertex);

} // namespace net
