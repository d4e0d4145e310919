#include "panel_catalogue/server_backup.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "link/ssh_session.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"

namespace net {

namespace {

constexpr const char* backup_extension = ".quor-zefra";
constexpr const wchar_t* unnamed_backup_name = L"unnamed.quor-zefra";
// The characters a backup's name never holds.
constexpr const wchar_t* replaced_name_characters = L":;,/\\\"'?<>*";
// "YYYY-MM-DD_HH-MM" and the "_" before it.
constexpr std::size_t time_part_size = 16;
constexpr std::size_t time_suffix_size = time_part_size + 1;

// The fields of a time part that the pruning compares, fine to coarse.
struct time_field_t {
    std::size_t first;
    std::size_t size;
};
constexpr time_field_t prune_levels[] = {{14, 2}, {11, 2}, {8, 2}, {5, 2}, {0, 4}};

// The address names a local file: a plain dotted IPv4 address, never empty.
void check_backup_address(const std::string& address)
{
    if (address.empty())
        throw std::invalid_argument("the device has no IPv4 address");
    const std::wstring fault = plant::call_mode_address_fault(from_utf8(address));
    if (!fault.empty())
        throw std::invalid_argument("not an IPv4 address: " + address + " (" + to_utf8(fault) + ")");
}

// Removes the upload copy when the save ends, successful or not, unless tracing keeps it.
class upload_copy_t {
public:
    explicit upload_copy_t(std::string path) : path_(std::move(path)) {}
    ~upload_copy_t()
    {
        if (!is_trace_enabled())
            ::unlink(path_.c_str());
    }
    upload_copy_t(const upload_copy_t&) = delete;
    upload_copy_t& operator=(const upload_copy_t&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Creates (or empties) the file readable and writable by its owner only.
void create_private_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("Cannot write " + path + ": " + std::strerror(errno));
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok)
        throw std::runtime_error("Cannot write " + path + ": " + std::strerror(errno));
}

void trace_processing(const std::string& name)
{
    debug_line_t line;
    line.put_ascii("Processing ");
    line.put_string(from_utf8(name).c_str());
    line.end_line();
}

} // namespace

std::string server_backup_path()
{
    return "/home/" + to_utf8(cfg::get_service_user()) + "/backup";
}

std::string server_backup_path(const std::string& name)
{
    return server_backup_path() + "/" + name;
}

std::wstring backup_file_name(const doc::document_t& document)
{
    std::wstring name = document.file_;
    if (const auto slash = name.rfind(L'/'); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    if (name.empty())
        name = unnamed_backup_name;
    std::replace_if(
        name.begin(), name.end(), [](wchar_t c) { return std::wcschr(replaced_name_characters, c) != nullptr && c; },
        L'_');
    return name;
}

std::string backup_stem(const std::wstring& file_name)
{
    std::string stem = to_utf8(file_name);
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos && stem.compare(dot, std::string::npos, backup_extension) == 0)
        stem.erase(dot);
    return stem;
}

std::string backup_time_suffix(const std::tm& now)
{
    // The compact ISO 8601 form, cut into its fields.
    char iso[32];
    if (std::strftime(iso, sizeof iso, "%Y%m%dT%H%M%S", &now) != 15)
        throw std::runtime_error("Cannot format the backup time");
    const std::string t(iso);
    std::string suffix;
    suffix.reserve(time_suffix_size);
    suffix.append(1, '_').append(t, 0, 4).append(1, '-').append(t, 4, 2).append(1, '-').append(t, 6, 2);
    suffix.append(1, '_').append(t, 9, 2).append(1, '-').append(t, 11, 2);
    return suffix;
}

void save_backup_to_server(doc::document_t& document, const std::string& address, ssh2::session_t& session)
{
    const std::time_t clock = std::time(nullptr);
    std::tm now{};
    ::localtime_r(&clock, &now);
    save_backup_to_server(document, address, session, now);
}

void save_backup_to_server(doc::document_t& document, const std::string& address, ssh2::session_t& session,
                           const std::tm& now)
{
    check_backup_address(address);
    const std::wstring name = backup_file_name(document);
    // The copy holds the whole plant: private to the user from its first byte.
    const std::wstring copy = vfs::get_common_config_folder() + L"/" + from_utf8(address) + L"-" + name;
    const upload_copy_t upload_copy(to_utf8(copy));
    const std::string& copy_path = upload_copy.path();
    create_private_file(copy_path);
    doc::save_document_file(document, copy);
    ::chmod(copy_path.c_str(), 0600);

    const std::string stem = backup_stem(name);
    {
        std::ifstream in(copy_path, std::ios::binary);
        if (!in)
            throw std::runtime_error("Cannot read " + copy_path);
        session.send_file(in, server_backup_path(stem + backup_time_suffix(now) + backup_extension));
    }
    prune_server_backups(session, stem);
}

void prune_server_backups(ssh2::session_t& session, const std::string& stem)
{
    std::vector<ssh2::session_t::file_entry_t> entries;
    session.list_files(server_backup_path(), entries);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });

    const bool traced = get_log_level() > 0;
    std::string reference; // the time part of the last backup kept
    bool have_reference = false;
    std::size_t level = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string& name = it->name;
        if (traced)
            trace_processing(name);
        // A name of the folder never holds "/"; one that does is no backup of it.
        if (name.find('/') != std::string::npos || name.compare(0, stem.size(), stem) != 0)
            continue;
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot != stem.size() + time_suffix_size)
            continue;
        const std::string time_part = name.substr(dot - time_part_size, time_part_size);
        if (!have_reference) {
            reference = time_part;
            have_reference = true;
            continue;
        }
        if (time_part.find_first_not_of("0123456789-_") != std::string::npos)
            continue;
        const auto& field = prune_levels[level];
        if (time_part.compare(field.first, field.size, reference, field.first, field.size) == 0) {
            session.remove_file(server_backup_path(name));
            continue;
        }
        if (level + 1 == std::size(prune_levels))
            break;
        ++level;
        reference = time_part;
    }
}

} // namespace net
