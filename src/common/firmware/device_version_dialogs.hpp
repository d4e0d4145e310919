#pragma once
// "Firmware version" of a device of the plant, or of one module of a modular entrance panel:
// a small layer-3 dialog ("Getting firmware version...") that asks once and shows
// "Firmware version of <name> is <text>".
//
// Layer-3 road (the modular dialog always; the device dialog for Plim-bus devices): over the
// application-programming layer with close flag 0 the payload
//     device   03 80 00                 (request 0x8003, low byte first, then 0)
//     module   52 80 01 <module code>   (request 0x8052, then 1, then the module's code)
// and one reply within 3000 ms: {status (16 bits, low byte first), length, text}. Status 1
// "Device does not expose firmware version"; status 45 of a module request "Cannot request
// firmware version for this device"; any other status carries the text (one character per
// byte). No reply: "Cannot contact node <name>".
//
// Service road (the device dialog for devices outside the Plim bus): the service layer
// straight on the document's link identifies the device at its end (4096 ms, then "Cannot
// connect to plant" naming the node and the silent link). A device other than the node's
// identifier (read as hexadecimal): "You are not directly connected to <name>". Otherwise
// the single byte 05 goes down and the reply xx 06 <text> 00 gives the version; other packets
// are ignored. A device that identified itself but leaves the request unanswered until the
// 4096 ms are out: "Cannot contact node <name>", the wait and the ID it answered with.
#include "link/protocol.hpp"
#include "programming/layer3_dialog.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace doc {
class document_t;
} // namespace doc

namespace net {

namespace firmware_version {
inline constexpr std::uint16_t device_request = 0x8003;
inline constexpr std::uint16_t module_request = 0x8052;
inline constexpr std::uint32_t reply_wait_ms = 3000;
inline constexpr std::uint8_t service_request = 5;
inline constexpr std::uint8_t service_reply = 6;

packet_t make_device_request();
packet_t make_module_request(int module_code);
// "Firmware version of <name> is <version>".
std::wstring version_text(const std::wstring& name, const std::wstring& version);
// The status text of a reply to either request (`modular`: status 45 is the module refusal).
std::wstring reply_text(const packet_t& reply, const std::wstring& name, bool modular);
} // namespace firmware_version

class dialog_read_device_version_t : public dialog_layer3_simple_t {
public:
    dialog_read_device_version_t(doc::document_t& document, gui::widget_factory_t* parent,
                                 plant::node_physical_t* node, vertex_t vertex);
    ~dialog_read_device_version_t() override;

    // The layer-3 road as the base runs it, or the service road.
    void run(gui::widget_factory_t& factory) override;
    std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower) override;
    void run_request(helper_t& helper) override;
    // A Plim-bus device reached directly (the GSM panel): the same exchange.
    void run_request_direct(helper_t& helper) override;

    bool service_road() const { return !layer3_road_; }

private:
    // Reader thread: the device at the end of the link identified itself.
    void on_service_address(std::shared_ptr<protocol_t> stack, std::uint32_t address);
    void on_service_reply(const packet_t& packet);
    // GUI thread: the 4096 ms ran out. A device that identified itself and was asked did not
    // answer the request: that is said of the node; otherwise the link stayed silent.
    void on_service_timeout();
    // Any thread: the final text of the service road, unless the time-out or the user's
    // press has ended the dialog already; the timer stops.
    void end_service_road(const std::wstring& text);
    // Unhooks the service road's receiver (no reply reaches the dialog afterwards).
    void release_service();

    const bool layer3_road_;
    std::mutex service_mutex_;
    std::shared_ptr<protocol_t> service_protocol_; // guarded by service_mutex_
    std::shared_ptr<protocol_t> service_stack_;    // guarded by service_mutex_: replies come up here
    bool answered_ = false;                        // guarded by service_mutex_
    bool asked_ = false;                           // guarded by service_mutex_: the request went down
    std::uint32_t found_ = 0;                      // guarded by service_mutex_: who identified itself
};

class dialog_read_modular_device_version_t : public dialog_layer3_simple_t {
public:
    // `panel` is the modular panel's node; `module_vertex` the selected module (or the panel).
    dialog_read_modular_device_version_t(doc::document_t& document, gui::widget_factory_t* parent,
                                         plant::node_physical_t* panel, vertex_t panel_vertex,
                                         vertex_t module_vertex);
    ~dialog_read_modular_device_version_t() override;

    std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower) override;
    void run_request(helper_t& helper) override;
    void run_request_direct(helper_t& helper) override;

    int module_code() const { return module_code_; }
    const std::wstring& module_name() const { return module_name_; }

private:
    int module_code_ = 0;
    std::wstring module_name_;
};

// "Firmware version" of a physical device (its vertex id): the device dialog, modal over the
// main window; nothing for any other vertex.
void show_device_version(doc::document_t& document, std::uint32_t vertex_id);
// "Firmware version" of a module (or a modular panel itself): the modular dialog for the
// nearest physical node up the tree from the vertex; nothing when there is none.
void show_modular_device_version(doc::document_t& document, std::uint32_t vertex_id);

} // namespace net
