#pragma once
// Clearing a device's password. A device programmed with a plant password refuses programming
// without it; the installer can clear it on the device itself, under the device's access lock:
// the computer is connected directly to that device, and the installer types the device's
// unlock code (clear_password_frames.hpp).
//
// The dialog connects as the layer-3 dialogs do, but puts the service layer directly on the
// document's link (whole payloads). When the device at the end of the link identifies itself
// (within 4096 ms, else "Cannot connect to plant" with the pending error detail):
//   1. its identifier in hexadecimal must contain the target node's identifier ("4C12" passes
//      for 004C1234), else "To clear the password you need\nto be directly connected to the
//      device";
//   2. the typed unlock code must be the identified device's, else "Wrong unlock code";
//   3. "<name> contacted, clearing password"; on the worker the service self-test layer greets
//      the device (03), 50 ms later the clear-password frame of the node's family goes down
//      the link, 50 ms later the link is released and the text is "Password cleared, wait a
//      minute until device terminates reboot".
// Nothing is sent to a device that fails a check. The button reads "Close" after every end.
//
// The unlock code stays in its stored (encrypted) form; it is decrypted only for the
// comparison and the clear text is wiped at once. The frames that carry it are marked secret
// for the trace (install_clear_password_masking).
#include "link/trace_log.hpp"
#include "programming/layer3_dialog.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace net {

class dialog_clear_pass_t : public dialog_layer3_simple_t {
public:
    static constexpr std::uint32_t pause_ms = 50;

    // `unlock_code` in the stored form the password prompt gives (vfs::encrypt_text).
    dialog_clear_pass_t(doc::document_t& document, gui::widget_factory_t* parent, std::wstring unlock_code,
                        plant::node_physical_t* node, vertex_t vertex);
    ~dialog_clear_pass_t() override;

    // GUI thread: the link, the service layer on it, the 4096 ms time-out.
    void run(gui::widget_factory_t& factory) override;
    // Worker: the service self-test, the frame between two pauses, the release, the final text.
    void clear_password(std::shared_ptr<protocol_t> service);

    // Whether the typed code (stored form) is the unlock code of `identifier`.
    static bool unlock_code_matches(const std::wstring& stored_code, std::uint32_t identifier);

private:
    // The link's reader thread: the device identified itself.
    void on_identified(std::shared_ptr<protocol_t> service, std::uint32_t identifier);
    void on_time_out();

    std::wstring unlock_code_;
    // 0 connecting, 1 the device identified itself, 2 timed out.
    std::atomic<int> state_{0};
    std::atomic<std::uint32_t> identified_{0};
};

// Asks "Enter unlock code" and shows the clearing dialog for the vertex's physical node.
// Nothing happens for a vertex without a physical node or when the prompt is cancelled.
void clear_device_password(doc::document_t& document, details::vertex_t vertex);

namespace details {

// Marks the unlock code of a clear-password frame in a trace record as secret.
void mark_clear_password_secret(trace_record_t& record);

} // namespace details

// Installs mark_clear_password_secret on the process-wide trace log (once; again: nothing).
void install_clear_password_masking();

} // namespace net
