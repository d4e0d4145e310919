#include "ip/restore_dialog.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <ostream>
#include <streambuf>
#include <utility>

#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/plant_archive.hpp"
#include "core/safe_file.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_operations.hpp"
#include "ip/ip_plant_backup.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/server_backup.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"
#include "programming/plant_password.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/dialog_password.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"

namespace gui {

namespace {

constexpr const wchar_t* backup_extension = L".quor-zefra";
constexpr const char* gateway_backup_path = "/lumofile/plant.bak";
// "_YYYY-MM-DD_HH-MM" before the extension of a saved backup.
constexpr std::size_t time_suffix_size = 17;
// The display form keeps this many leading characters of a long name.
constexpr std::size_t shown_head = 15;

// Writes what a transfer delivers into a file replacement, up to the largest plant file.
class replacement_buf_t : public std::streambuf {
public:
    explicit replacement_buf_t(stdext::file_replacement_t& file) : file_(file) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return put(&ch, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        return put(s, static_cast<std::size_t>(n)) ? n : 0;
    }

private:
    bool put(const char* s, std::size_t n)
    {
        if (written_ + n > plant::max_plant_file_bytes) {
            file_.note_failure(EFBIG);
            return false;
        }
        written_ += n;
        return file_.write(s, n);
    }

    stdext::file_replacement_t& file_;
    std::uint64_t written_ = 0;
};

} // namespace

// ---- names ----------------------------------------------------------------------------------

std::wstring dialog_osselsrv_backup_t::local_backup_name(const std::wstring& remote_name)
{
    std::wstring name = remote_name.substr(remote_name.rfind(L'/') == std::wstring::npos ? 0
                                                                                          : remote_name.rfind(L'/') + 1);
    const auto dot = name.rfind(L'.');
    if (dot == std::wstring::npos)
        return name + backup_extension;
    if (dot < time_suffix_size)
        return name;
    return name.substr(0, dot - time_suffix_size) + name.substr(dot);
}

std::pair<std::string, std::string> dialog_osselsrv_backup_t::download_paths(const std::string& remote_name,
                                                                          const std::wstring& folder)
{
    // A device's name reaches the remote path and the local folder only as a plain name.
    const std::wstring wide = from_utf8(remote_name);
    if (!net::is_plain_remote_file_name(wide))
        doc::throw_document_exception(translate(L"File recover failed."));
    return {net::server_backup_path(remote_name), net::local_backup_path(folder, local_backup_name(wide))};
}

std::vector<std::wstring> dialog_osselsrv_backup_t::display_names(const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> shown;
    shown.reserve(names.size());
    // Newest first; the newest is compared with the oldest, every later one with the name
    // shown just before it.
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::wstring& name = names[names.size() - 1 - k];
        const std::wstring& reference = k == 0 ? names.front() : names[names.size() - k];
        shown.push_back(plant::shorten_path_text(name, reference, shown_head));
    }
    return shown;
}

// ---- the dialog -------------------------------------------------------------------------------

dialog_osselsrv_backup_t::dialog_osselsrv_backup_t(int mode, widget_factory_t* parent)
    : dialog_thread_base_t(parent ? parent : dialog_parent()), mode_(mode),
      password_(to_utf8(net::details::get_service_password())), status_(translate(L"Enter host:")),
      ok_(translate(L"Ok")), cancel_(translate(L"Cancel"))
{
}

dialog_osselsrv_backup_t::~dialog_osselsrv_backup_t()
{
    // The running step uses the session and the members: it ends before they go.
    end_worker();
    session_.reset();
    stdext::wipe(password_);
}

std::unique_ptr<doc::document_t> dialog_osselsrv_backup_t::take_document() { return std::move(result_); }

bool dialog_osselsrv_backup_t::refuse_close() { return worker().count_pending() > 0; }

void dialog_osselsrv_backup_t::build_content(container_t& c)
{
    widget_factory_t& window = c.factory();
    animation_ = window.make_bitmap(vfs::get_program_file_path(L"Graphics/status_anim.gif"), true);
    host_field_ = window.make_combo(false);

    c << width(216) << status_ << newline << push_context;
    c << host_field_;
    c << size(504, 26) << choice_ << newline << pop_context;
    c << gui::mode(1) << animation_ << newline;
    c << gui::mode(0) << size(78, 28) << ok_ << gui::mode(2) << cancel_ << newline;

    ok_->set_callback([this] { on_ok(); });
    cancel_->set_callback([this] { on_cancel(); });
    for (const std::wstring& address : cfg::get_config()->recent_ips)
        host_field_->append(address, 0);
    choice_->show(false);

    post_to_gui([this] { show_animation(false); });
    choice_->set_callback([this] { on_backup_selected(); });
    post_to_gui([this] { host_field_->set_focus(); });
}

void dialog_osselsrv_backup_t::show_animation(bool visible)
{
    if (animation_)
        animation_->show(visible);
}

void dialog_osselsrv_backup_t::on_ok()
{
    if (host_field_->is_visible()) {
        const std::wstring text = host_field_->get_text();
        const std::wstring fault = doc::validate_ip_address(text);
        if (!fault.empty()) {
            msg_box_t(mb_ok_e) << fault;
            return;
        }
        cfg::add_recent_entry(cfg::recent_ips_e, text);
        host_ = to_utf8(text);
        if (mode_ == http_gateway_e) {
            post_to_worker([this] { fetch_backup(); });
        } else {
            // A new login replaces the session of an earlier one (no step is running).
            session_ = mode_ == sftp_server_e ? ssh2::session_t::make_sftp() : ssh2::session_t::make_scp();
            session_->set_cancel([this] { return cancelled_.load(); });
            post_to_worker([this] { list_backups(); });
        }
        status_->set_text(translate(L"Connecting to host..."));
        choice_->set_rect(host_field_->get_rect());
        host_field_->show(false);
        ok_->show(false);
        show_animation(true);
        return;
    }

    const std::size_t count = names_.size();
    int index = choice_->get_selected_index();
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
        const std::vector<std::wstring> shown = display_names(names_);
        const auto found = std::find(shown.begin(), shown.end(), choice_->get_text());
        index = found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }
    if (index < 0)
        return;
    const std::string name = to_utf8(names_[count - 1 - static_cast<std::size_t>(index)]);
    post_to_worker([this, name] { download_backup(name); });
    ok_->show(false);
    show_animation(true);
}

void dialog_osselsrv_backup_t::on_cancel()
{
    cancelled_ = true;
    cancel_->show(false);
    status_->set_text(translate(L"Closing connection..."));
    // Behind the running step: the dialog ends once it has finished.
    post_to_worker([this] { post_to_gui([this] { end(0); }); });
}

void dialog_osselsrv_backup_t::on_backup_selected()
{
    const int index = choice_->get_selected_index();
    if (index >= 0 && static_cast<std::size_t>(index) < names_.size())
        choice_->set_tooltip(names_[names_.size() - 1 - static_cast<std::size_t>(index)]);
}

void dialog_osselsrv_backup_t::list_backups()
{
    try {
        // The address becomes a host name: a plain dotted IPv4 address only.
        if (host_.empty() || !plant::call_mode_address_fault(from_utf8(host_)).empty())
            throw std::invalid_argument("not a device address");
        session_->connect(host_, cfg::get_service_port(), to_utf8(cfg::get_service_user()), password_,
                          ssh2::session_t::default_timeout);
        std::vector<ssh2::session_t::file_entry_t> entries;
        session_->list_files(net::server_backup_path(), entries);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.modified < b.modified; });
        std::vector<std::wstring> names;
        names.reserve(entries.size());
        for (const auto& entry : entries)
            names.push_back(from_utf8(entry.name));
        names_ = std::move(names);
        post_to_gui([this] { show_backups(); });
    } catch (const ssh2::session_t::pass_fail_exception_t&) {
        post_to_gui([this] { ask_server_password(); });
    } catch (const ssh2::cancelled_error_t&) {
        // The step Cancel queued ends the dialog.
    } catch (const std::exception&) {
        post_to_gui([this] { show_failure(translate(L"Connection failed.")); });
    }
}

void dialog_osselsrv_backup_t::show_backups()
{
    show_animation(false);
    choice_->show(true);
    host_field_->show(false);
    relayout_container(&container_);
    status_->set_text(translate(L"Select a file"));
    ok_->show(true);
    choice_->clear();
    for (const std::wstring& shown : display_names(names_))
        choice_->append(shown, 0);
    if (!names_.empty()) {
        choice_->select(0);
        choice_->set_tooltip(names_.back());
    }
}

void dialog_osselsrv_backup_t::download_backup(const std::string& remote_name)
{
    try {
        const auto [remote_path, path] = download_paths(remote_name, vfs::get_common_config_folder());
        // An earlier download of the same plant stays until this one is complete.
        stdext::file_replacement_t file(path, stdext::file_replacement_t::mode_e::private_e);
        replacement_buf_t buffer(file);
        std::ostream out(&buffer);
        session_->receive_file(out, remote_path);
        out.flush();
        if (!out)
            file.throw_if_failed();
        file.commit();
        local_file_ = from_utf8(path);
        post_to_gui([this] { end(1); });
    } catch (const ssh2::cancelled_error_t&) {
        // The step Cancel queued ends the dialog.
    } catch (const std::exception& e) {
        // The cause follows (a file over the cap of received files, a refused read), unless it
        // is that text itself (a refused name).
        std::wstring text = translate_string(L"File recover failed.");
        if (const std::wstring cause = from_utf8(e.what()); cause != text)
            text += L" (" + cause + L")";
        post_to_gui([this, text] { show_failure(text); });
    }
}

void dialog_osselsrv_backup_t::fetch_backup()
{
    try {
        result_ = net::fetch_plant_backup(host_, gateway_backup_path, &cancelled_);
        // Cancelled: the step Cancel queued ends the dialog.
        if (!result_)
            return;
        post_to_gui([this] { end(1); });
    } catch (const std::exception& e) {
        const std::wstring reason = from_utf8(e.what());
        {
            debug_line_t line;
            line.put_ascii("Exception: cannot get OSSEL backup. ");
            line.put_string(reason.c_str());
            line.end_line();
        }
        post_to_gui(
            [this, reason] { show_failure(translate_string(L"Download failed") + L" (" + reason + L")."); });
    }
}

void dialog_osselsrv_backup_t::ask_server_password()
{
    show_animation(false);
    std::wstring stored;
    const bool confirmed = ask_password(stored, translate(L"Enter server password"), false);
    show_animation(true);
    if (!confirmed) {
        end(0);
        return;
    }
    std::wstring clear = vfs::decrypt_text(stored);
    vfs::wipe_text(stored);
    stdext::wipe(password_);
    password_ = to_utf8(clear);
    vfs::wipe_text(clear);
    // The same session logs in again with the new password.
    post_to_worker([this] { list_backups(); });
}

void dialog_osselsrv_backup_t::show_failure(const std::wstring& message)
{
    status_->set_text(message);
    show_animation(false);
    cancel_->set_text(translate(L"Close"));
}

// ---- the restore service ------------------------------------------------------------------------

doc::document_t* restore_plant_from_device(int mode)
{
    dialog_osselsrv_backup_t dialog(mode);
    if (dialog.show_modal() != 1)
        return nullptr;
    if (mode == dialog_osselsrv_backup_t::http_gateway_e)
        return dialog.take_document().release();
    std::unique_ptr<doc::document_t> document = doc::open_document_file(dialog.get_local_file());
    if (!document)
        return nullptr;
    // A file from a device is a plant of one of the IP kinds, or nothing.
    if (!doc::is_ip_document(*document))
        doc::throw_document_exception(from_utf8(doc::invalid_content_text()));
    return document.release();
}

void install_restore_dialog() { doc::ip_document_services().restore_plant = restore_plant_from_device; }

} // namespace gui
