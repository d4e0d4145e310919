// Per-user and program folders, file-dialog filter texts, the modal file and folder
// dialogs, and the folder listings.
#include "shell/folders.hpp"

#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/msg_box.hpp"
#include "base/text.hpp"

namespace fs = std::filesystem;

namespace vfs {

namespace {

const wchar_t* const brand_folder_name = L"/.quor";
const wchar_t* const version_prefix = L"lumozefra-";
const wchar_t* const config_file_name = L"config.cfg";

fs::path to_path(const std::wstring& text) { return fs::path(to_utf8(text)); }
std::wstring from_path(const fs::path& path) { return from_utf8(path.string()); }

bool is_directory(const std::wstring& folder)
{
    std::error_code ec;
    return fs::is_directory(to_path(folder), ec);
}

bool exists(const std::wstring& path)
{
    std::error_code ec;
    return fs::exists(to_path(path), ec);
}

// The environment variable as wide text when it names an absolute path.
std::wstring absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return from_utf8(value);
    return std::wstring();
}

// The text before the last '\', '/' or ':' (empty when there is none).
std::wstring folder_of(const std::wstring& path)
{
    const std::size_t at = path.find_last_of(L"\\/:");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring compute_program_folder()
{
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    std::wstring folder;
    if (n > 0) {
        exe.resize(static_cast<std::size_t>(n));
        folder = folder_of(from_utf8(exe));
    }
    if (folder.empty()) {
        std::error_code ec;
        folder = from_path(fs::current_path(ec));
    }
    return folder;
}

std::wstring config_brand_folder() { return get_user_config_root() + brand_folder_name; }
std::wstring state_brand_folder() { return get_user_state_root() + brand_folder_name; }

std::mutex dialogs_mutex;
std::shared_ptr<file_dialogs_t>& dialogs_slot()
{
    static std::shared_ptr<file_dialogs_t> dialogs;
    return dialogs;
}
std::shared_ptr<file_dialogs_t> current_dialogs()
{
    std::lock_guard<std::mutex> lock(dialogs_mutex);
    return dialogs_slot();
}

} // namespace

// ---- folders ---------------------------------------------------------------------------

std::wstring get_home_folder()
{
    if (std::wstring home = absolute_env("HOME"); !home.empty())
        return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return from_utf8(found->pw_dir);
    return folder_of(get_program_file_path(L""));
}

std::wstring get_user_config_root()
{
    if (std::wstring root = absolute_env("XDG_CONFIG_HOME"); !root.empty())
        return root;
    return get_home_folder() + L"/.config";
}

std::wstring get_user_state_root()
{
    if (std::wstring root = absolute_env("XDG_STATE_HOME"); !root.empty())
        return root;
    return get_home_folder() + L"/.local/state";
}

bool create_private_folder(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    if (is_directory(folder))
        return true;
    // Create every missing level from the top down, each private to the user.
    const std::string narrow = to_utf8(folder);
    for (std::size_t at = 1; at <= narrow.size(); ++at) {
        if (at != narrow.size() && narrow[at] != '/')
            continue;
        const std::string level = narrow.substr(0, at);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return is_directory(folder);
}

std::wstring get_config_file_path(bool migrate)
{
    const std::wstring brand = config_brand_folder();
    const std::wstring version_folder = brand + L"/" + version_prefix + program_version();
    create_private_folder(version_folder);
    std::wstring candidate = version_folder + L"/" + config_file_name;
    if (!migrate || exists(candidate))
        return candidate;

    // Take the most recently modified configuration of any sibling version folder.
    std::error_code ec;
    fs::directory_iterator it(to_path(brand), ec);
    if (ec)
        return candidate;
    bool found = false;
    fs::file_time_type best{};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code entry_ec;
        if (!it->is_directory(entry_ec))
            continue;
        const std::wstring name = from_path(it->path().filename());
        if (name.compare(0, std::wcslen(version_prefix), version_prefix) != 0)
            continue;
        const fs::path file = it->path() / to_utf8(config_file_name);
        if (!fs::is_regular_file(file, entry_ec))
            continue;
        const fs::file_time_type time = fs::last_write_time(file, entry_ec);
        if (entry_ec)
            continue; // an unreadable time leaves the folder out
        if (!found || time > best) {
            best = time;
            candidate = from_path(file);
            found = true;
        }
    }
    return candidate;
}

std::wstring get_common_config_folder()
{
    const std::wstring folder = state_brand_folder() + L"/" + version_prefix + L"common";
    create_private_folder(folder);
    return folder;
}

std::wstring get_script_save_folder()
{
    const std::wstring folder = state_brand_folder() + L"/" + version_prefix + L"saved";
    create_private_folder(folder);
    return folder;
}

std::wstring get_log_folder() { return state_brand_folder() + L"/logs"; }

std::wstring get_program_file_path(const std::wstring& relative)
{
    // Kept for the whole process, static destructors included.
    static const std::wstring* const folder = new std::wstring(compute_program_folder());
    return *folder + L"/" + relative;
}

std::wstring get_plant_file_description() { return translate(L"Lumo/Zefra"); }

// ---- filter texts ------------------------------------------------------------------------

void append_filter_pattern(std::wstring& filter, const std::wstring& extension)
{
    filter += L" (*";
    filter += extension;
    filter += L")|*";
    filter += extension;
}

std::wstring make_file_filter(const std::wstring& description, const std::wstring& extension, bool last)
{
    // A description that already says "files" ("Text files") does not get the word twice.
    const std::wstring files = L" " + std::wstring(translate(L"files"));
    std::wstring filter = description;
    if (!description.ends_with(files))
        filter += files;
    append_filter_pattern(filter, extension);
    if (!last)
        filter += L"|";
    return filter;
}

std::wstring add_filter_extension(const std::wstring& path, const std::wstring& filter, int index)
{
    const std::size_t name_start = path.find_last_of(L'/') == std::wstring::npos ? 0 : path.find_last_of(L'/') + 1;
    const std::wstring name = path.substr(name_start);
    // A name with an extension of its own keeps it ("g1.bak"); a leading dot is no extension.
    if (name.empty() || name.find(L'.', 1) != std::wstring::npos || index < 0)
        return path;
    // The filter alternates descriptions and patterns: entry `index` has its pattern at field
    // 2 * index + 1; of several patterns ("*.a;*.b") the first counts.
    std::size_t begin = 0;
    for (int field = 0; field < 2 * index + 1; ++field) {
        begin = filter.find(L'|', begin);
        if (begin == std::wstring::npos)
            return path;
        ++begin;
    }
    std::wstring pattern = filter.substr(begin, filter.find(L'|', begin) - begin);
    pattern = pattern.substr(0, pattern.find(L';'));
    // Only a plain "*.ext": "*", "*.*" or "a*.txt" say nothing the name could take.
    if (pattern.size() < 3 || pattern.compare(0, 2, L"*.") != 0 ||
        pattern.find_first_of(L"*?[", 2) != std::wstring::npos)
        return path;
    return path + pattern.substr(1);
}

std::wstring make_all_files_filter(const std::wstring& filter)
{
    int pairs = 0;
    std::wstring list;
    std::size_t at = filter.find(L")|");
    while (at != std::wstring::npos) {
        ++pairs;
        const std::size_t begin = at + 2;
        const std::size_t end = filter.find(L'|', begin);
        const std::wstring pattern = filter.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
        if (list.find(pattern) == std::wstring::npos && pattern.find(L"txt") == std::wstring::npos &&
            pattern.find(L"xml") == std::wstring::npos) {
            if (!list.empty())
                list += L";";
            list += pattern;
        }
        if (end == std::wstring::npos)
            break;
        at = filter.find(L")|", end + 1);
    }
    if (pairs <= 1)
        return std::wstring();
    std::wstring result = std::wstring(translate(L"All files")) + L" ";
    if (list.size() < 48)
        result += L"(" + list + L")";
    result += L"|" + list + L"|";
    return result;
}

// ---- dialogs -------------------------------------------------------------------------------

std::shared_ptr<file_dialogs_t> set_file_dialogs(std::shared_ptr<file_dialogs_t> dialogs)
{
    std::lock_guard<std::mutex> lock(dialogs_mutex);
    std::swap(dialogs, dialogs_slot());
    return dialogs;
}

std::wstring choose_file(bool open, const std::wstring& filter, const std::wstring& default_path)
{
    const std::shared_ptr<file_dialogs_t> dialogs = current_dialogs();
    if (!dialogs)
        return std::wstring();
    const std::wstring title = translate(open ? L"Open file" : L"Save file");
    const std::wstring shown_filter = open ? make_all_files_filter(filter) + filter : filter;
    std::wstring chosen;
    if (!dialogs->show_file_dialog(open, title, folder_of(default_path), default_path, shown_filter, chosen))
        return std::wstring();
    if (!open && exists(chosen)) {
        msg_box_t box(mb_yes_no_e | mb_yes_no_default_no_e | mb_question_e);
        box << translate(L"The file already exists. Do you want to overwrite it?");
        if (box.show() != mb_result_yes_e)
            return std::wstring();
    }
    return chosen;
}

std::wstring choose_folder(const std::wstring& title, const std::wstring& start_folder)
{
    const std::shared_ptr<file_dialogs_t> dialogs = current_dialogs();
    std::wstring chosen;
    if (!dialogs || !dialogs->show_folder_dialog(title, start_folder, chosen))
        return std::wstring();
    return chosen;
}

// ---- listings --------------------------------------------------------------------------------

void list_locale_folders(const std::wstring& root, const std::wstring& file_name,
                         std::vector<std::pair<std::wstring, std::wstring>>& out)
{
    std::error_code ec;
    fs::directory_iterator it(to_path(root), ec);
    if (ec)
        return;
    const bool list_files = file_name == L"logo_quor.bmp";
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code entry_ec;
        const std::wstring name = from_path(it->path().filename());
        if (it->is_directory(entry_ec)) {
            if (name == L"CVS")
                continue;
            if (exists(from_path(it->path()) + L"/" + file_name))
                out.emplace_back(name, get_language_description(name));
        } else if (list_files) {
            out.emplace_back(name, name);
        }
    }
}

bool list_folder(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& out)
{
    if (!is_directory(folder))
        return false;
    std::error_code ec;
    fs::directory_iterator it(to_path(folder), ec);
    if (ec)
        return false;
    const std::string narrow_pattern = to_utf8(pattern);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        if (narrow_pattern.empty() || ::fnmatch(narrow_pattern.c_str(), name.c_str(), 0) == 0)
            out.push_back(from_utf8(name));
    }
    return true;
}

} // namespace vfs
