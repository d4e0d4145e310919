#include "customisation/senders.hpp"

#include <sys/stat.h>
#include <zlib.h>

#include <sstream>

#include "base/msg_box.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/safe_file.hpp"
#include "core/plant.hpp"
#include "firmware/scheme_machine.hpp"
#include "link/packet.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "programming/plant_password.hpp"
#include "programming/prog_pool_dialog.hpp"
#include "shell/folders.hpp"
#include "shell/settings.hpp"

namespace gui {

namespace {

net::prog_value_t make_item(std::uint16_t id, const net::packet_t& payload)
{
    return net::prog_value_t(id, payload);
}

// Blocks the item's 8-bit length cannot carry end the script.
void check_block(int block, int largest)
{
    if (block < 1 || block > largest)
        doc::throw_document_exception(format_t(translate(L"Invalid block size %1")) % block);
}

// The longest name a script may save under (the temporary beside it needs room too).
constexpr std::size_t max_save_name_bytes = 200;

// Why a script may not save under `name` in its save folder; empty when it may. Plain
// visible names only: no folder or drive part, no leading dot (".", ".." and hidden files),
// no control characters.
std::wstring save_name_fault(const std::wstring& name)
{
    if (name.empty())
        return translate_string(L"the name is empty");
    if (name.find_first_of(L"/\\:") != std::wstring::npos)
        return translate_string(L"the name holds a folder or drive part");
    if (name.front() == L'.')
        return translate_string(L"the name begins with a dot");
    for (const wchar_t c : name)
        if (c < 0x20 || c == 0x7F)
            return translate_string(L"the name holds a control character");
    if (to_utf8(name).size() > max_save_name_bytes)
        return format_t(translate(L"the name is longer than %1 bytes")) % max_save_name_bytes;
    return {};
}

// The name as a message shows it: control characters as '?', a long name cut.
std::wstring shown_name(const std::wstring& name)
{
    constexpr std::size_t longest = 80;
    std::wstring shown = name.substr(0, longest);
    for (wchar_t& c : shown)
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    return name.size() > longest ? shown + L"..." : shown;
}

void log_line(const std::wstring& text)
{
    debug_line_t line;
    line.put_string(text.c_str());
    line.end_line();
}

} // namespace

parser_prog_pool_t::parser_prog_pool_t(doc::document_t* document, std::uint32_t node_key,
                                       std::unique_ptr<vfs::file_system_t> file_system)
    : parser_sender_t(std::move(file_system)), document_(document), node_key_(node_key)
{
}

int parser_prog_pool_t::cmd_message(const std::wstring& text, int question)
{
    // Cancel answers 0 and the script goes on; the budget bounds a loop of questions.
    return resources::show_script_message(text, question);
}

void parser_prog_pool_t::add_item(net::prog_value_t item)
{
    if (pool_.values_.size() >= max_pool_items || pool_bytes_ + item.length() > max_pool_bytes)
        doc::throw_document_exception(
            format_t(translate(L"The script asks for more than %1 items or %2 MB of data before a send in file %3")) %
            max_pool_items % (max_pool_bytes >> 20) % vfs::get_file_name(current_file_name()));
    // The items of a long command (a font, a file) are built in a loop of their own.
    if (pool_.values_.size() % 1024 == 0)
        resources::check_script_budget();
    pool_bytes_ += item.length();
    pool_.push_back(std::move(item));
}

void parser_prog_pool_t::cmd_erase(int first, int end)
{
    net::packet_t payload;
    payload << net::le32_t(std::uint32_t(first)) << net::le32_t(std::uint32_t(end));
    add_item(make_item(erase_id, payload));
}

void parser_prog_pool_t::write_file(const std::wstring& file, int address, int block, std::uint16_t id)
{
    check_block(block, max_write_block);
    push_frame(file, 0);
    const std::string bytes = read_file(current_file_name());
    pop_frame();
    write_commands(bytes, address, id, block);
}

void parser_prog_pool_t::cmd_flash(const std::wstring& file, int address, int block)
{
    write_file(file, address, block, flash_id);
}

void parser_prog_pool_t::cmd_flush(const std::wstring& file, int address, int block)
{
    write_file(file, address, block, flush_id);
}

void parser_prog_pool_t::cmd_read(int address, int count)
{
    std::uint32_t at = std::uint32_t(address);
    std::uint32_t left = count > 0 ? std::uint32_t(count) : 0;
    while (left > 0) {
        const std::uint32_t n = left < std::uint32_t(max_read_piece) ? left : std::uint32_t(max_read_piece);
        net::packet_t payload;
        payload << net::le32_t(at) << net::u8_t(std::uint8_t(n));
        add_item(make_item(read_id, payload));
        at += n;
        left -= n;
    }
}

void parser_prog_pool_t::cmd_save(const std::wstring& file)
{
    net::packet_t data;
    if (!document_ || !document_->find_cache_data(resources::flash_data_name, data))
        doc::throw_document_exception(translate_string(L"No buffer to save"));
    const auto refuse = [&file](const std::wstring& cause) {
        doc::throw_document_exception(format_t(translate(L"The script cannot save \"%1\": %2")) % shown_name(file) %
                                      cause);
    };
    if (const std::wstring fault = save_name_fault(file); !fault.empty())
        refuse(fault);
    // The script's own folder: nothing of the program's lives there, and what is in the way
    // of a plain file (a link to elsewhere, a folder) is left alone.
    const std::wstring folder = vfs::get_script_save_folder();
    struct stat entry {};
    if (::lstat(to_utf8(folder).c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode))
        refuse(format_t(translate(L"%1 is not a folder that can be written")) % folder);
    const std::string path = to_utf8(folder + L"/" + file);
    if (::lstat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
        refuse(format_t(translate(L"%1 holds a link or folder of that name")) % folder);
    try {
        stdext::replace_file_contents(path, std::string(reinterpret_cast<const char*>(data.data()), data.size()),
                                      stdext::file_replacement_t::mode_e::private_e);
    } catch (const std::exception& error) {
        refuse(from_utf8(error.what()));
    }
    log_line(L"save: " + std::to_wstring(data.size()) + L" bytes read back written to " + from_utf8(path));
}

void parser_prog_pool_t::cmd_update(const std::wstring& file, int address, int block)
{
    check_block(block, max_update_block);
    const std::string image = read_file(file);
    {
        net::packet_t payload;
        payload << net::le32_t(std::uint32_t(image.size()));
        add_item(make_item(update_size_id, payload));
    }
    uLong check = 0; // Adler-32 seeded with 0, as the panels compute it
    std::uint32_t at = std::uint32_t(address);
    for (std::size_t done = 0; done < image.size();) {
        const std::size_t n = std::min(std::size_t(block), image.size() - done);
        const auto* bytes = reinterpret_cast<const Bytef*>(image.data() + done);
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum = std::uint8_t(sum + bytes[i]);
        check = adler32(check, bytes, uInt(n));
        net::packet_t payload;
        payload << net::le32_t(at) << net::u8_t(sum);
        payload.append_bytes(bytes, std::uint32_t(n));
        add_item(make_item(update_block_id, payload));
        at += std::uint32_t(n);
        done += n;
    }
    {
        net::packet_t payload;
        payload << net::le32_t(std::uint32_t(check));
        add_item(make_item(update_check_id, payload));
    }
    add_item(net::prog_value_t(update_end_id));
}

int parser_prog_pool_t::cmd_send(const std::wstring& text)
{
    int result = 0;
    try {
        result = transmit(text);
    } catch (...) {
        pool_.clear();
        pool_bytes_ = 0;
        throw;
    }
    pool_.clear();
    pool_bytes_ = 0;
    return result;
}

int parser_prog_pool_t::transmit(const std::wstring& text)
{
    if (!document_)
        return 0;
    plant::vertex_handle_t vertex = nullptr;
    if (node_key_ != 0) {
        vertex = document_->plant_.find_vertex(node_key_);
        // A key that names no vertex sends nothing (never the serial port of "no node").
        if (!vertex)
            return 0;
    }
    return net::send_prog_pool(*document_, vertex, pool_, text);
}

void parser_prog_pool_t::write_data(int address, const char* data, int length)
{
    const std::uint32_t start = std::uint32_t(current_offset()) + std::uint32_t(address);
    const std::uint32_t total = length > 0 ? std::uint32_t(length) : 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    std::uint32_t done = 0;
    while (done < total) {
        std::uint32_t n = std::min<std::uint32_t>(max_data_piece, total - done);
        // The bus framing escapes 0x1B, 0x82 and 0x83 into two bytes: a piece whose framed
        // size would pass 72 bytes is cut at a multiple of 16.
        std::uint32_t framed = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t b = bytes[done + i];
            framed += (b == 0x1B || b == 0x82 || b == 0x83) ? 2 : 1;
            if (framed > 72) {
                n = i / 16 * 16;
                break;
            }
        }
        net::packet_t payload;
        payload << net::le32_t(start) << net::le32_t(total) << net::le32_t(done) << net::u8_t(std::uint8_t(n));
        payload.append_bytes(bytes + done, n);
        add_item(make_item(data_write_id, payload));
        done += n;
    }
}

void parser_prog_pool_t::write_commands(const std::string& data, int address, int code, int block)
{
    check_block(block, max_write_block);
    std::uint32_t at = std::uint32_t(address);
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t n = std::min(std::size_t(block), data.size() - done);
        net::packet_t payload;
        payload << net::le32_t(at);
        payload.append_bytes(std::string_view(data).substr(done, n));
        add_item(make_item(std::uint16_t(code), payload));
        at += std::uint32_t(n);
        done += n;
    }
}

// ---- SCP ------------------------------------------------------------------------------------

parser_scp_sender_t::parser_scp_sender_t(doc::document_t* document, std::uint32_t node_key,
                                         std::unique_ptr<vfs::file_system_t> file_system,
                                         std::string device_address)
    : parser_prog_pool_t(document, node_key, std::move(file_system)), device_address_(std::move(device_address))
{
}

int parser_scp_sender_t::cmd_send(const std::wstring&)
{
    return 0;
}

void parser_scp_sender_t::write_commands(const std::string& data, int, int, int)
{
    // The address becomes the SSH host: a plain dotted IPv4 address only.
    if (device_address_.empty() || !plant::call_mode_address_fault(from_utf8(device_address_)).empty())
        doc::throw_document_exception(translate_string(L"failed to connect!"));
    std::unique_ptr<ssh2::session_t> session = ssh2::session_t::make_scp();
    {
        stdext::wiped_string_t password{to_utf8(net::details::get_service_password())};
        session->connect(device_address_, cfg::get_service_port(), to_utf8(cfg::get_service_user()), password.text,
                         ssh2::session_t::default_timeout);
    }
    std::istringstream in(data);
    session->send_file(in, remote_file);
}

} // namespace gui
