#pragma once
// The remote console: a modeless window with an SSH session to one IP device of the plant
// (an IP entrance panel, a call server), logged in with the devices' service account, in
// which the installer runs the built-in commands (and, with a debug level above 0, commands
// typed on a command line). Output and prompt lines accumulate in a memo; the title tells
// what the console is doing.
//
// The console is a worker dialog: connecting and running commands happen on its worker,
// every change of the window through its GUI-call queue. It is also a view of its document,
// which owns it, so it lives on after the code that opened it has returned.
//
// The service account and its password are device settings (shell/settings.hpp) whose
// defaults are the devices' own: "console-user" ("lumozefra"), "console-password"
// ("947580") and "console-port" (22). The configured password is tried first; after any
// failed attempt the output names the cause and the user is asked for the password, each
// accepted one a new attempt (a cancelled prompt closes the window). The password is never shown, logged or traced. The device's host
// key is checked against the known-hosts file (an unknown key is asked about in this window).
// A command picked from the list runs only when the user presses "Run"; restarting the
// device asks for a confirmation first.
#include <memory>
#include <mutex>
#include <string>

#include "core/view.hpp"
#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace ssh2 {
class session_t;
struct host_key_t;
} // namespace ssh2

namespace gui {

// The device settings of the service account and their defaults.
inline constexpr const wchar_t* console_user_setting = L"console-user";
inline constexpr const wchar_t* console_password_setting = L"console-password";
// The SSH port of the devices (22 unless set; devices behind a port forward differ).
inline constexpr const wchar_t* console_port_setting = L"console-port";
inline constexpr const wchar_t* console_default_user = L"lumozefra";
inline constexpr const wchar_t* console_default_password = L"947580";

class console_dialog_t : public dialog_thread_t, public doc::view_t {
public:
    // A console for the device at `host` (dotted IPv4) of the document, with the main window
    // as parent. The document's view list is to own it (open_remote_console does that).
    console_dialog_t(const std::shared_ptr<doc::document_t>& document, std::string host);
    // Ends the worker (a running command finishes first) and, when the window is still open
    // (the document went first), closes it.
    ~console_dialog_t() override;

    // Empty: the console never becomes the document's active view.
    std::wstring get_name() const override;

    int port() const { return port_; }
    const std::string& host() const { return host_; }
    // True while the console is one of its document's views and its window open.
    bool is_registered() const { return registered_ != nullptr; }

    void build_content(container_t& container) override;
    // Closes the session and queues the removal of the console from its document's views on
    // the main window. The window always closes.
    bool refuse_close() override;

    // GUI thread: appends the prompt line and queues the command for the worker.
    void run_command(const std::wstring& command);

private:
    void connect(std::string password);
    void execute(const std::string& command);
    void ask_password();
    void status(const std::wstring& text);
    void append_output(const std::wstring& text);
    bool ask_host_key(const ssh2::host_key_t& key);
    void on_run();
    void on_command_line();
    std::shared_ptr<ssh2::session_t> current_session();

    std::weak_ptr<doc::document_t> document_;
    const std::string host_;
    const std::string user_;
    const int port_;
    edit_slot_t output_;
    edit_slot_t command_line_;
    combo_slot_t commands_;
    button_slot_t run_;
    // Created and used by the worker, released by the GUI thread when the window closes; a
    // command that runs keeps its own reference until it returns.
    std::mutex session_mutex_;
    std::shared_ptr<ssh2::session_t> session_;
    console_dialog_t* registered_;
};

// The node-menu action: opens a console on the node with that vertex id when the node has the
// IP capability with an address; returns what showing the window returns (1), or 0 when no
// console opens.
int open_remote_console(const std::shared_ptr<doc::document_t>& document, std::uint32_t vertex_id);

} // namespace gui
