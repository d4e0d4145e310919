#pragma once
// The program's answer to an SSH host key seen for the first time: the user is shown the
// device's address, the key type and its fingerprint and decides whether to trust it (No is
// the default).
//
// Sessions connect on worker threads. A worker dialog that connects puts an asker in place
// for its thread (host_key_asker_scope_t), which puts the question to its own window and
// gives up when the dialog closes. Any other thread's question goes to the GUI thread
// through the main window's queue while the thread waits; without a main window the key is
// refused.
#include <functional>
#include <string>

#include "link/ssh_session.hpp"

namespace gui {

// Installs the prompt for every SSH session; called once at start-up on the GUI thread,
// which the prompt remembers as the thread that may ask directly. Returns the previous one.
ssh2::host_key_prompt_t install_host_key_prompt();

// The prompt. In an unattended run (is_unattended_run) nothing is asked: the key is refused
// and unattended_host_key_refusal goes to the error output. Otherwise the asker of this thread, else the question box (directly on the thread that
// installed the prompt, through the main window's queue from any other); true when the
// user trusts the key.
bool ask_host_key(const ssh2::host_key_t& key);
// Why an unattended run refused the key: the device, the key's type and fingerprint, and how
// to accept it from the window.
std::wstring unattended_host_key_refusal(const ssh2::host_key_t& key);
// The question box (GUI thread).
bool show_host_key_question(const ssh2::host_key_t& key);

using host_key_asker_t = std::function<bool(const ssh2::host_key_t&)>;

// While it lives, ask_host_key on this thread calls `asker`.
class host_key_asker_scope_t {
public:
    explicit host_key_asker_scope_t(host_key_asker_t asker);
    ~host_key_asker_scope_t();
    host_key_asker_scope_t(const host_key_asker_scope_t&) = delete;
    host_key_asker_scope_t& operator=(const host_key_asker_scope_t&) = delete;

private:
    host_key_asker_t* previous_;
    host_key_asker_t asker_;
};

} // namespace gui
