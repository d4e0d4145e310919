#include "views/remote_console.hpp"

#include <chrono>
#include <future>

#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "link/ssh_session.hpp"
#include "shell/dialog_password.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "shell/registrations.hpp"
#include "shell/settings.hpp"
#include "views/aspect_ip.hpp"
#include "views/host_key_prompt.hpp"

namespace gui {

namespace {

using stdext::wipe;

// The list entry that changes the device's state and is confirmed first.
bool needs_confirmation(const console_command_t& command)
{
    return std::wstring(command.caption) == L"Restart the machine";
}

std::string configured_user()
{
    return to_utf8(cfg::get_service_user());
}

} // namespace

console_dialog_t::console_dialog_t(const std::shared_ptr<doc::document_t>& document, std::string host)
    : dialog_thread_t(application_t::get_instance().get_main_factory(), modeless, document.get()),
      document_(document), host_(std::move(host)), user_(configured_user()), port_(cfg::get_service_port()),
      registered_(this)
{
    run_.caption = translate(L"Run");
}

console_dialog_t::~console_dialog_t()
{
    const bool window_open = registered_ != nullptr;
    registered_ = nullptr;
    // The worker's commands use the members below: they end before the members go.
    end_worker();
    // The document went while the window was open: no callback may reach this object any
    // more, so the window closes with it.
    if (window_open && is_built())
        factory().end(0);
    std::lock_guard<std::mutex> lock(session_mutex_);
    session_.reset();
}

std::wstring console_dialog_t::get_name() const { return std::wstring(); }

void console_dialog_t::build_content(container_t& c)
{
    widget_factory_t& window = factory();
    output_.widget = window.make_memo(true, true);
    c << push_context << size(640, 480) << output_ << newline << height(26);
    c << push_context << width(524) << commands_ << width(106) << run_ << pop_context << newline;
    if (opt::debug_level.value > 0) {
        command_line_.widget = window.make_memo(true, true);
        c << command_line_ << newline;
        command_line_->set_callback([this] { on_command_line(); });
    }
    const auto& table = remote_console_commands();
    for (std::size_t i = 0; i < table.size(); ++i)
        commands_->append(translate(table[i].caption), static_cast<int>(i));
    run_->set_callback([this] { on_run(); });

    std::string password = to_utf8(cfg::get_device_secret(console_password_setting, console_default_password));
    post_to_worker([this, password]() mutable { connect(std::move(password)); });
    wipe(password);
}

bool console_dialog_t::refuse_close()
{
    if (!registered_)
        return false;
    {
        std::lock_guard<std::mutex> lock(session_mutex_);
        session_.reset();
    }
    // The document's view list owns this object: it is removed later, from the main window's
    // queue, not from inside its own close handler.
    std::weak_ptr<view_t> self = weak_from_this();
    std::weak_ptr<doc::document_t> document = document_;
    post_to_main_window([self, document] {
        const std::shared_ptr<doc::document_t> owner = document.lock();
        if (const std::shared_ptr<view_t> view = self.lock(); owner && view)
            owner->remove_view(view.get());
    });
    registered_ = nullptr;
    return false;
}

void console_dialog_t::status(const std::wstring& text)
{
    post_to_gui([this, text] { factory().set_title(vfs::get_plant_file_description() + L" " + text); });
}

void console_dialog_t::append_output(const std::wstring& text)
{
    post_to_gui([this, text] { output_->append_text(text); });
}

std::shared_ptr<ssh2::session_t> console_dialog_t::current_session()
{
    std::lock_guard<std::mutex> lock(session_mutex_);
    return session_;
}

bool console_dialog_t::ask_host_key(const ssh2::host_key_t& key)
{
    // Asked in this window's queue; a window that closes meanwhile refuses the key.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> future = answer->get_future();
    post_to_gui([answer, key] { answer->set_value(show_host_key_question(key)); });
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (is_closing())
            return false;
    try {
        return future.get();
    } catch (const std::future_error&) {
        return false;
    }
}

void console_dialog_t::connect(std::string password)
{
    status(translate(L"Connecting..."));
    try {
        std::shared_ptr<ssh2::session_t> session = ssh2::session_t::make_scp();
        {
            std::lock_guard<std::mutex> lock(session_mutex_);
            session_ = session;
        }
        host_key_asker_scope_t asker([this](const ssh2::host_key_t& key) { return ask_host_key(key); });
        session->connect(host_, port_, user_, password, ssh2::session_t::default_timeout);
        wipe(password);
        status(std::wstring());
    } catch (const std::exception& e) {
        // Whatever failed (the network, the handshake, the host key or the password), the
        // output names the cause and the password prompt offers a new attempt with a fresh
        // session; a cancelled prompt closes the window.
        wipe(password);
        status(translate(L"Connection failed."));
        append_output(translate_string(L"Connection failed.") + L" " + from_utf8(host_) + L": " + from_utf8(e.what()) +
                      L"\n");
        if (!is_closing())
            post_to_gui([this] { ask_password(); });
    }
}

void console_dialog_t::ask_password()
{
    std::wstring stored;
    if (!gui::ask_password(stored, translate(L"Enter password"), false)) {
        end(0);
        return;
    }
    std::wstring clear = vfs::decrypt_text(stored);
    std::string password = to_utf8(clear);
    wipe(clear);
    post_to_worker([this, password]() mutable { connect(std::move(password)); });
    wipe(password);
}

void console_dialog_t::run_command(const std::wstring& command)
{
    output_->append_text(from_utf8(user_) + L"@" + from_utf8(host_) + L"> " + command + L"\n");
    post_to_worker([this, line = to_utf8(command)] { execute(line); });
}

void console_dialog_t::execute(const std::string& command)
{
    status(translate_string(L"executing...") + from_utf8(command));
    const std::shared_ptr<ssh2::session_t> session = current_session();
    // No session, or the last connection attempt failed: the command is dropped.
    if (!session || !session->is_connected())
        return;
    try {
        append_output(from_utf8(session->execute(command)));
        status(std::wstring());
    } catch (const std::exception&) {
        // The command failed; the title keeps naming it.
    }
}

void console_dialog_t::on_run()
{
    const int index = commands_->get_selected_index();
    const auto& table = remote_console_commands();
    if (index < 0 || index >= static_cast<int>(table.size()))
        return;
    const console_command_t& command = table[static_cast<std::size_t>(index)];
    if (needs_confirmation(command)) {
        msg_box_t box(mb_yes_no_default_no_e | mb_question_e);
        box << format_t(translate(L"Restart the device %1?")) % from_utf8(host_);
        if (box.show() != mb_result_yes_e)
            return;
    }
    run_command(command.command);
}

void console_dialog_t::on_command_line()
{
    std::wstring text = command_line_->get_text();
    if (!text.empty() && text.front() == L'\n')
        text.erase(0, 1);
    run_command(text);
    command_line_->set_text(std::wstring());
}

int open_remote_console(const std::shared_ptr<doc::document_t>& document, std::uint32_t vertex_id)
{
    if (!document)
        return 0;
    const doc::vertex_handle_t vertex = document->plant_.find_vertex(vertex_id);
    if (!vertex)
        return 0;
    const auto data = document->plant_.get_vertex_data(vertex);
    const auto* ip = dynamic_cast<const plant::aspect_ip_t*>(data.get());
    if (!ip)
        return 0;
    std::string host = ip->get_ip_address();
    if (host.empty())
        return 0;
    auto console = std::make_shared<console_dialog_t>(document, std::move(host));
    document->add_view(console);
    return console->show_modal();
}

} // namespace gui
