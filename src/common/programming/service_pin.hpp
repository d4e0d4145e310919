#pragma once
// Collecting an identifier or a code from a device: "Collect ID" of devices and "Collect code"
// of badge users.
//
// The service-pin dialog connects to the plant through the document's link and waits
// (4096 ms) until the device at the end of the link identifies itself (link/protocol_service.hpp).
// Then, by the target node's system kind, it listens for what the device announces
// (announcements.hpp):
//   - Tarn bus (kind bit 2): the Tarn-bus device protocol of the identified device
//     (make_tarn_device_protocol): Tarn identifiers and badge codes in parts;
//   - Plim bus (kind bit 1 or 7): the identifier-collection layer on selector 0, started with
//     its collection request: Plim announcements, of which only those of the target type's
//     family count;
//   - code carriers (kind bit 6): code records on selector 1, and Tarn announcements on the
//     Tarn-bus device protocol;
//   - any other kind: nothing.
// From then on it waits without a time-out until a value is accepted (the target type's
// identifier check passes: the dialog ends with 1 and plays the acceptance sound) or the user
// cancels (0). A refused value leaves it waiting with "Invalid id detected:" (and the
// refusal sound), so the installer can try another device.
//
// Identifier-collection layer, selector 0 payloads (after the selector byte):
//   request   20 i0 i1 i2 i3          the host asks the identified device i (low byte first)
//                                     to pass on what the devices behind it announce
//   answer    21 <Plim announcement>  one frame per announcement (10 bytes, announcements.hpp)
//
// Codes are kept as cipher text (vfs::encrypt_text) from the moment they are complete; the
// trace lines name identifiers only.
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/protocol.hpp"
#include "programming/announcements.hpp"
#include "core/device_type.hpp"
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
class node_named_t;
class plant_t;
} // namespace plant

namespace net {

namespace details {

// The identifier-collection layer for the identified device (see above). Announcements go
// up without their answer byte; every other packet is dropped.
class protocol_idcollect_t : public protocol_base_t {
public:
    static constexpr std::uint8_t request_kind = 0x20;
    static constexpr std::uint8_t answer_kind = 0x21;

    explicit protocol_idcollect_t(std::uint32_t device) : device_(device) {}

    // Sends the collection request.
    void start();
    void receive(const packet_t& packet) override;

private:
    std::uint32_t device_;
};

struct servicepin_relay_t;

} // namespace details

// The wait for the device at the end of the link, in milliseconds.
inline constexpr int servicepin_connect_timeout_ms = 0x1000;

class dialog_servicepin_t : public gui::dialog_thread_t {
public:
    using vertex_t = plant::vertex_handle_t;

    // The node and its vertex are the device (or badge user) to collect for.
    dialog_servicepin_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_named_t* node,
                        vertex_t vertex);
    ~dialog_servicepin_t() override;

    // Lays out the window and queues the opening of the link on the worker.
    void start(gui::container_t& container, void* parameter) override;

    // Any thread: offers a value. `identifier` is the announced identifier (0 for codes);
    // `text` the identifier text, or a code's cipher text; `kind` its value kind
    // (announcements.hpp). A value the target's type accepts ends the dialog with 1 (the first
    // one only); another shows "Invalid id detected:".
    void accept_value(std::uint32_t identifier, const std::wstring& text, int kind = value_kind_identifier);

    // After the modal run: the accepted value (cipher text for codes) and its kind.
    const std::wstring& value() const { return value_; }
    int value_kind() const { return value_kind_; }

    // GUI thread: what the window shows.
    std::wstring status_text() const;
    std::wstring button_label() const;

private:
    friend struct details::servicepin_relay_t;

    void open();                          // worker
    void on_identified(std::uint32_t id); // reader thread
    void start_collection(std::uint32_t id); // worker
    // GUI thread: the link failed before the identification (or, with `identified`, while
    // the collection was set up); `cause` says why (connect_failure.hpp).
    void connect_failed(bool identified, const std::wstring& cause);
    // GUI thread: the cause of a time-out: the link stayed silent.
    std::wstring silent_cause();
    void on_tarn(const packet_t& packet);   // reader thread
    void on_plim(const packet_t& packet);   // reader thread
    void on_record(const packet_t& packet); // reader thread
    void set_text(const std::wstring& text); // any thread
    void release_link();

    doc::document_t* document_;
    int value_kind_ = value_kind_identifier;
    gui::label_slot_t status_;
    gui::button_slot_t button_;
    std::shared_ptr<protocol_t> service_;
    std::shared_ptr<protocol_t> collection_;
    std::shared_ptr<protocol_t> connection_;
    gui::bitmap_t* animation_ = nullptr;
    std::wstring value_;
    plant::node_named_t* node_;
    vertex_t vertex_;

    // The record branch of a code carrier, besides its Tarn protocol, and the multiplexer
    // over the connection that both take.
    std::shared_ptr<protocol_t> records_;
    std::shared_ptr<protocol_t> carrier_;
    std::mutex link_mutex_;
    std::shared_ptr<details::servicepin_relay_t> relay_;
    details::timed_t timer_;
    code_collector_t codes_; // reader thread
    enum state_e { connecting_e, identified_e, failed_e };
    std::atomic<int> state_{connecting_e};
    bool accepted_ = false; // GUI thread
};

// The duplicate check of a collected value: empty when no other holder has it, otherwise
// "Duplicate value:", a blank and the value. Codes (kinds 0, 1, 2) are decrypted and compared,
// with a-z in capitals, with every badge user's keypad code (0), infrared code (1) or badge
// code (2); any other kind with every node's identifier. The target itself counts: a value it
// holds already is reported. An empty value is never a duplicate.
std::wstring check_collected_value(const plant::plant_t& plant, plant::vertex_handle_t vertex, const std::wstring& value, int kind);

// The confirmation of a stored value: "<name>: identifier <value> collected"; a code is never
// shown: "<name>: keypad code collected" (infrared code, badge code).
std::wstring collected_value_text(const std::wstring& name, int kind, const std::wstring& identifier);

// "Collect ID" / "Collect code" of the node at the vertex: runs the service-pin dialog; with
// a value, checks it (check_collected_value: a duplicate is shown in a message box) and stores
// it as one undo step: a keypad code as the badge user's manual code, an infrared code as its
// IR code, anything else through the node's set_identifier (a badge user's codes always as
// cipher text), then flags the vertex through its type's strategy and puts
// collected_value_text in the status bar (field 1; not in the trace, which names no value
// twice). True when a value was stored.
bool collect_service_pin(doc::document_t& document, plant::node_named_t& node, plant::vertex_handle_t vertex);
// The same for a vertex id (the menus' form); nothing for an id without a named node.
bool collect_service_pin(doc::document_t& document, std::uint32_t node_id);

// A keypad code in its Tarn-bus form: every digit 0 becomes A and the text is read as
// hexadecimal ("1230" -> 0x123A, "0000" -> 0xAAAA).
std::uint32_t encode_tarn_code(const std::wstring& code);

// Binds "Collect ID" and "Collect code" (run_services().collect_service_pin).
void install_service_pin();

} // namespace net
