#include "customisation/senders.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <utility>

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

// The characters no saved name may hold: controls, line and paragraph separators, and the
// marks that change the direction of the text around them (a name that shows itself as
// another one). First and last of each range.
constexpr std::pair<wchar_t, wchar_t> refused_name_characters[] = {
    {0x0000, 0x001F}, // C0 controls (line feed, carriage return, tab, ...)
    {0x007F, 0x009F}, // delete and the C1 controls (next line U+0085 among them)
    {0x061C, 0x061C}, // Arabic letter mark
    {0x200E, 0x200F}, // left-to-right and right-to-left marks
    {0x2028, 0x2029}, // line and paragraph separators
    {0x202A, 0x202E}, // embeddings, pop, overrides
    {0x2066, 0x2069}, // isolates
};

bool is_refused_name_character(wchar_t c)
{
    for (const auto& [first, last] : refused_name_characters)
        if (c >= first && c <= last)
            return true;
    return false;
}

// Why a script may not save under `name` in its save folder; empty when it may. Plain
// visible names only: no folder or drive part, no leading dot (".", ".." and hidden files),
// no control, separator or direction characters.
std::wstring save_name_fault(const std::wstring& name)
{
    if (name.empty())
        return translate_string(L"the name is empty");
    if (name.find_first_of(L"/\\:") != std::wstring::npos)
        return translate_string(L"the name holds a folder or drive part");
    if (name.front() == L'.')
        return translate_string(L"the name begins with a dot");
    for (const wchar_t c : name)
        if (is_refused_name_character(c))
            return translate_string(L"the name holds a control character, a line separator or a text direction mark");
    if (to_utf8(name).size() > max_save_name_bytes)
        return format_t(translate(L"the name is longer than %1 bytes")) % max_save_name_bytes;
    return {};
}

// The name as a message shows it: refused characters as '?', a long name cut.
std::wstring shown_name(const std::wstring& name)
{
    constexpr std::size_t longest = 80;
    std::wstring shown = name.substr(0, longest);
    for (wchar_t& c : shown)
        if (is_refused_name_character(c))
            c = L'?';
    return name.size() > longest ? shown + L"..." : shown;
}

// The folder of a package's saved files: the package's file name when a saved file could
// have it, else "package".
std::wstring package_folder_name(const std::wstring& package)
{
    const std::wstring name = vfs::get_file_name(package);
    return save_name_fault(name).empty() ? name : std::wstring(L"package");
}

class descriptor_t {
public:
    explicit descriptor_t(int fd = -1) : fd_(fd) {}
    ~descriptor_t()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    descriptor_t(const descriptor_t&) = delete;
    descriptor_t& operator=(const descriptor_t&) = delete;
    descriptor_t& operator=(descriptor_t&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The folder `name` inside the folder `at`, never through a link.
int open_folder_at(int at, const std::string& name)
{
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::wstring system_reason(int error)
{
    return from_utf8(std::strerror(error));
}

// What a package's save folder holds: every entry (temporaries left by a crash too) and the
// bytes of its files; the entry of one name looked at on the way.
struct folder_use_t {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
    bool has_name = false;
    bool name_is_file = false;
    std::uint64_t name_bytes = 0;
};

bool measure_folder(int folder, const std::string& name, folder_use_t& use)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..")
            continue;
        ++use.entries;
        struct stat info {};
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool file = S_ISREG(info.st_mode);
        if (file)
            use.bytes += std::uint64_t(info.st_size);
        if (entry_name == name) {
            use.has_name = true;
            use.name_is_file = file;
            use.name_bytes = file ? std::uint64_t(info.st_size) : 0;
        }
    }
    ::closedir(dir);
    return true;
}

std::function<void()>& save_window_hook()
{
    static std::function<void()> hook;
    return hook;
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

std::function<void()> parser_prog_pool_t::set_save_window_hook(std::function<void()> hook)
{
    return std::exchange(save_window_hook(), std::move(hook));
}

void parser_prog_pool_t::set_save_package(const std::wstring& package)
{
    save_package_ = package_folder_name(package);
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
    // The scripts' own folder, and in it the package's: nothing of the program's lives there.
    // Each step below the program's state folder is opened from the one before without
    // following a link, and the file is written through those descriptors, so a link put in
    // the place of a folder or of the file, before or after the checks, is never followed.
    const std::wstring saved_folder = vfs::get_script_save_folder();
    const std::wstring folder = save_package_.empty() ? saved_folder : saved_folder + L"/" + save_package_;
    const descriptor_t parent(
        ::open(to_utf8(vfs::get_folder(saved_folder)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        refuse(format_t(translate(L"%1 cannot be opened: %2")) % vfs::get_folder(saved_folder) % system_reason(errno));
    descriptor_t target(open_folder_at(parent.get(), to_utf8(vfs::get_file_name(saved_folder))));
    if (target.get() < 0)
        refuse(format_t(translate(L"%1 is a link or not a folder that can be written")) % saved_folder);
    if (!save_package_.empty()) {
        const std::string name = to_utf8(save_package_);
        if (::mkdirat(target.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
            refuse(format_t(translate(L"%1 cannot be made: %2")) % folder % system_reason(errno));
        descriptor_t inner(open_folder_at(target.get(), name));
        if (inner.get() < 0)
            refuse(format_t(translate(L"%1 is a link or not a folder that can be written")) % folder);
        target = descriptor_t(inner.release());
    }

    // What the package keeps is capped, the file replaced counted once.
    const std::string name = to_utf8(file);
    folder_use_t use;
    if (!measure_folder(target.get(), name, use))
        refuse(format_t(translate(L"%1 cannot be read: %2")) % folder % system_reason(errno));
    if (use.has_name && !use.name_is_file)
        refuse(format_t(translate(L"%1 holds a link or folder of that name")) % folder);
    const std::size_t entries = use.entries + (use.has_name ? 0 : 1);
    if (entries > max_saved_files)
        refuse(format_t(translate(L"the package's save folder %1 would hold more than %2 files; remove the saved "
                                  L"files that are no longer needed from it")) %
               folder % max_saved_files);
    const std::uint64_t bytes = use.bytes - use.name_bytes + data.size();
    if (bytes > max_saved_bytes)
        refuse(format_t(translate(L"the package's save folder %1 would hold more than %2 MiB; remove the saved "
                                  L"files that are no longer needed from it")) %
               folder % (max_saved_bytes >> 20));

    if (const auto& hook = save_window_hook())
        hook();

    // A temporary beside the file (its dotted name no script can save under), then renamed
    // over the name: the rename replaces whatever entry is there and follows no link.
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    descriptor_t out;
    for (int attempt = 0; attempt < 100 && out.get() < 0; ++attempt) {
        temporary.assign(".save-").append(std::to_string(::getpid())).append("-").append(std::to_string(serial++));
        out = descriptor_t(::openat(target.get(), temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() < 0 && errno != EEXIST)
            break;
    }
    if (out.get() < 0)
        refuse(format_t(translate(L"a file cannot be made in %1: %2")) % folder % system_reason(errno));
    const auto fail = [&](int error) {
        ::unlinkat(target.get(), temporary.c_str(), 0);
        refuse(format_t(translate(L"%1 cannot be written: %2")) % folder % system_reason(error));
    };
    ::fchmod(out.get(), 0600);
    const auto* at = data.data();
    for (std::size_t left = data.size(); left > 0;) {
        const ssize_t n = ::write(out.get(), at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        at += n;
        left -= std::size_t(n);
    }
    if (::fsync(out.get()) != 0)
        fail(errno);
    if (::close(out.release()) != 0)
        fail(errno);
    if (::renameat(target.get(), temporary.c_str(), target.get(), name.c_str()) != 0)
        fail(errno);
    ::fsync(target.get());
    log_line(L"save: " + std::to_wstring(data.size()) + L" bytes read back written to " + folder + L"/" + file);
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
