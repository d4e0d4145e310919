#include "views/host_key_prompt.hpp"

#include <cstdio>
#include <mutex>
#include <thread>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "shell/gui_question.hpp"
#include "shell/options.hpp"

namespace gui {

namespace {

std::mutex gui_thread_mutex;
std::thread::id gui_thread;
thread_local host_key_asker_t* thread_asker = nullptr;

bool is_gui_thread()
{
    std::lock_guard<std::mutex> lock(gui_thread_mutex);
    return gui_thread == std::this_thread::get_id();
}

} // namespace

ssh2::host_key_prompt_t install_host_key_prompt()
{
    {
        std::lock_guard<std::mutex> lock(gui_thread_mutex);
        gui_thread = std::this_thread::get_id();
    }
    return ssh2::set_host_key_prompt(&ask_host_key);
}

bool show_host_key_question(const ssh2::host_key_t& key)
{
    msg_box_t box(mb_yes_no_default_no_e | mb_question_e);
    box << format_t(translate(L"The device %1 is not known yet. Its %2 key has the fingerprint\n%3\n"
                              L"Do you trust this device and want to connect?"))
               % from_utf8(key.host) % from_utf8(key.type) % from_utf8(key.fingerprint);
    return box.show() == mb_result_yes_e;
}

std::wstring unattended_host_key_refusal(const ssh2::host_key_t& key)
{
    return format_t(translate(L"The device %1 is not known yet: its %2 key has the fingerprint %3. An unattended run "
                              L"accepts no new key, so the connection is refused. To accept the key, program the "
                              L"device once from the program's window and answer Yes to the question about its key."))
           % from_utf8(key.host) % from_utf8(key.type) % from_utf8(key.fingerprint);
}

bool ask_host_key(const ssh2::host_key_t& key)
{
    // No one is there to answer: the safe answer is No, and the output says how to say Yes.
    if (is_unattended_run()) {
        std::fprintf(stderr, "%s\n", to_utf8(unattended_host_key_refusal(key)).c_str());
        std::fflush(stderr);
        return false;
    }
    if (thread_asker)
        return (*thread_asker)(key);
    if (is_gui_thread())
        return show_host_key_question(key);
    // Without a main window, or when the window goes first, the key is refused.
    return ask_on_gui_thread([key] { return show_host_key_question(key); });
}

host_key_asker_scope_t::host_key_asker_scope_t(host_key_asker_t asker)
    : previous_(thread_asker), asker_(std::move(asker))
{
    thread_asker = &asker_;
}

host_key_asker_scope_t::~host_key_asker_scope_t() { thread_asker = previous_; }

} // namespace gui
