#pragma once
// "Modular FW version": asks whatever device answers on the configured serial port for its
// firmware version and shows the answer.
//
//   request  02 01 05           sent once, no module or address named
//   reply    02 xx 06 text...   at least 4 bytes; the text (UTF-8, up to the first zero byte)
//                               shows as "Firmware version is <text>", the button turns into
//                               "Close"; every other packet is ignored
//
// There is no time-out: without an answer the dialog waits for the user. A port that cannot
// be opened shows the error, the button stays "Cancel". Several answers replace each other.
//
// Threads: the worker opens the port and sends; replies come up on the stack's reader
// thread; both reach the widgets only through the GUI-call queue, which drops calls once the
// dialog is closing. Before the dialog's members go, the receiver is unhooked (waiting for a
// delivery in flight), the stack's reader is joined and the stack released.
#include <memory>
#include <mutex>
#include <string>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/packet.hpp"

namespace net {

class protocol_t;

namespace modular_version {
// The request packet.
packet_t make_request();
// The version text of a reply, or nothing when the packet is not a version reply.
bool parse_reply(const packet_t& reply, std::wstring& version);
} // namespace modular_version

class dialog_modular_version_t : public gui::dialog_thread_base_t {
public:
    explicit dialog_modular_version_t(gui::widget_factory_t* parent);
    ~dialog_modular_version_t() override;

    // The label and the button, then the worker job (GUI thread).
    void build_content(gui::container_t& container) override;

    // Any thread: the label's text; the text and "Close" on the button.
    void set_status_text(const std::wstring& text);
    void show_result(const std::wstring& text);

private:
    // Worker thread.
    void connect_and_ask();
    // Reader thread.
    void on_reply(const packet_t& packet);
    // GUI thread.
    void on_cancel();
    // Unhooks the receiver, joins the reader and lets the stack go (not on the reader).
    void release_stack();

    gui::label_slot_t status_;
    gui::button_slot_t button_;
    std::mutex mutex_;
    std::shared_ptr<protocol_t> stack_; // guarded by mutex_
};

// The menu entry's action: the dialog over the main window, modally.
void show_modular_version();

// Installs the "Modular FW version" entry of the main window's "Advanced" menu.
void install_modular_version();

} // namespace net
