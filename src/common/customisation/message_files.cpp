#include "customisation/message_files.hpp"

#include "customisation/transfer_dialogs.hpp"

#include <fstream>

#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/prog_value.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "programming/plant_password.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"

namespace gui::message_file {

namespace {

void trace(const char* text)
{
    debug_line_t line;
    line.put_ascii(text);
    line.end_line();
}

} // namespace

std::string remote_folder()
{
    std::string folder = to_utf8(cfg::get_device_setting(L"panel-message-folder", L"/home/lumozefra"));
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string text_of(const net::prog_pool_t& queue)
{
    std::string text = "{";
    std::size_t position = 0;
    for (const net::prog_value_t& record : queue.values_) {
        text += position == 0 ? "\n" : ",\n";
        text += '"' + std::to_string(record.id()) + '.' + std::to_string(position) + "\":[";
        for (const std::uint8_t* byte = record.begin(); byte != record.end(); ++byte) {
            if (byte != record.begin())
                text += ',';
            text += std::to_string(unsigned(*byte));
        }
        text += ']';
        ++position;
    }
    text += "}\n";
    return text;
}

std::wstring local_path(const std::wstring& panel_address, const std::wstring& local_name)
{
    return vfs::get_common_config_folder() + L"/" + panel_address + local_name;
}

void deliver(const net::prog_pool_t& queue, const std::wstring& panel_address, const std::wstring& local_name,
             const std::string& remote_name)
{
    // The address is the SSH host and a part of the local file name.
    if (panel_address.empty() || !plant::call_mode_address_fault(panel_address).empty())
        doc::throw_document_exception(translate_string(L"failed to connect!"));
    const std::wstring path = local_path(panel_address, local_name);
    {
        std::ofstream out(to_utf8(path), std::ios::binary | std::ios::trunc);
        out << text_of(queue);
        out.close();
        if (!out)
            doc::throw_document_exception((format_t(translate(L"Cannot write file %1")) % path).str());
    }
    std::unique_ptr<ssh2::session_t> session = ssh2::session_t::make_scp();
    trace("Initializing sftp session");
    {
        stdext::wiped_string_t password{to_utf8(net::details::get_service_password())};
        session->connect(to_utf8(panel_address), cfg::get_service_port(), to_utf8(cfg::get_service_user()),
                         password.text, ssh2::session_t::default_timeout);
    }
    trace("Starting data delivery");
    std::ifstream in(to_utf8(path), std::ios::binary);
    if (!in)
        doc::throw_document_exception(translate_string(L"Cannot open file") + L" " + path);
    session->send_file(in, remote_folder() + "/" + remote_name);
    trace("Data delivery done.");
}

} // namespace gui::message_file

namespace gui {

// ---- the dialogs' delivery (the thread of build_ip_transfer) --------------------------------

void transfer_dialog_base_t::deliver_message_file(const std::wstring& text)
{
    net::prog_pool_t queue;
    std::wstring address;
    {
        std::lock_guard lock(mutex);
        queue = record_queue;
        address = panel_address;
    }
    // The panel's file name; its folder is the setting of message_file::remote_folder.
    const std::string remote_path = traits().remote_path;
    message_file::deliver(queue, address, traits().local_file_name, remote_path.substr(remote_path.rfind('/') + 1));
    finish_transfer(text);
}

std::wstring transfer_dialog_base_t::message_file_path(const std::wstring& file_name) const
{
    std::lock_guard lock(mutex);
    return message_file::local_path(panel_address, file_name);
}

} // namespace gui
