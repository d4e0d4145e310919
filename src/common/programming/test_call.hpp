#pragma once
// The test call: the installer rings one receiver from the computer and follows the call.
//
// The dialog connects to the plant through the document's link, waits until the device at
// the end of the link has identified itself (4096 ms at most), then reaches the Tarn bus
// through the Tarn device protocol of that device and calls the receiver's bus address.
//
// Call command (5 bytes, the 16-bit field high byte first):
//   FF ah al cc 00      a: the low 16 bits of a bus address, c: the command
//     1 (2 with the call mode flag)   the call, once the plant has answered
//     1                               the call to the target of a call forward
//     5                               "Test call progress" (the receiver's address)
//     7                               "Close" (the receiver's address)
//     5 to address 0                  500 ms after command 7: the end of the test
// Receiver report (on the Tarn device protocol): one byte not used, a 16-bit value W high
// byte first, a report code: 6 "Handset on hook", 7 "Handset off hook", 14 "Call forward"
// and W as a bus address, after which the call goes on to W and the progress button is
// enabled again; other codes change nothing.
//
// Nothing is sent before the plant has answered. Closing the dialog, by its button or its
// close box, always sends the closing commands once the plant has answered (so a receiver
// is never left ringing) and ends the dialog with 0 after the 500 ms pause.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/packet.hpp"
#include "programming/program_dialog.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {
using vertex_handle_t = void*;
class node_addressable_t;
} // namespace plant

namespace net {

class protocol_t;

namespace test_call {
inline constexpr std::uint8_t command_call = 1;
inline constexpr std::uint8_t command_call_mode = 2;
inline constexpr std::uint8_t command_progress = 5;
inline constexpr std::uint8_t command_close = 7;
inline constexpr std::uint8_t report_on_hook = 6;
inline constexpr std::uint8_t report_off_hook = 7;
inline constexpr std::uint8_t report_forward = 14;
inline constexpr std::uint32_t closing_pause_ms = 500;
inline constexpr int connect_timeout_ms = 4096;

// The call command for a bus address (its low 16 bits).
packet_t make_call_command(std::uint32_t address, std::uint8_t command);
} // namespace test_call

class dialog_emulate_call_t : public gui::dialog_thread_t {
public:
    dialog_emulate_call_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_addressable_t& node,
                          plant::vertex_handle_t vertex, int call_mode);
    ~dialog_emulate_call_t() override;

    // Lays out the window, connects and arms the time-out (GUI thread).
    void start(gui::container_t& container, void* parameter) override;
    // The close box closes the call as "Close" does, then the dialog ends by itself.
    bool refuse_close() override;

private:
    // Any thread: the status text shows the text.
    void set_text(const std::wstring& text);
    // Reader thread: the device at the end of the link identified itself.
    void on_identified(std::uint32_t identifier);
    // Reader thread: a report of the receiver.
    void on_report(const packet_t& packet);
    void on_timeout();
    void on_progress();
    void on_close();
    // Raises `reason` (gone_ or timed_out_, under the lock) and lets the call protocol go:
    // no command is sent and no report delivered afterwards.
    void release_call(bool& reason);
    // Sends the command when the call protocol exists; false when it does not.
    bool send_command(std::uint32_t address, std::uint8_t command);

    doc::document_t* document_;
    gui::label_slot_t status_;
    gui::button_slot_t close_;
    gui::button_slot_t progress_;
    std::shared_ptr<protocol_t> service_;
    std::shared_ptr<protocol_t> call_;       // guarded by mutex_
    std::shared_ptr<protocol_t> connection_;
    int call_mode_;
    plant::node_addressable_t* node_;
    plant::vertex_handle_t vertex_;
    details::timed_t timer_;
    std::mutex mutex_;      // call_ and its sending
    bool gone_ = false;      // guarded by mutex_: the dialog is going, the link is released
    bool timed_out_ = false; // guarded by mutex_: the plant did not answer in time
    bool closing_ = false;   // GUI thread: the closing commands are under way
    bool finished_ = false;  // GUI thread: the dialog is ending
};

// The handler of "Tarn Call...": notifies the document's views (code 0) and shows the test
// call for the receiver modally over the main window. The menus pass call mode 0.
void emulate_call(doc::document_t& document, plant::node_addressable_t& node, plant::vertex_handle_t vertex,
                  int call_mode);

} // namespace net
