#include "customisation/package_parsers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/progress_hook.hpp"
#include "shell/folders.hpp"
#include "firmware/font_hinter.hpp"
#include "panels/resource_packages.hpp"
#include "shell/file_system.hpp"

namespace resources {

namespace {

// A file system over the script's own folder and the name to run in it.
struct folder_script_t {
    std::unique_ptr<vfs::file_system_t> file_system;
    std::wstring name;
};

folder_script_t open_folder_script(const std::wstring& path)
{
    return folder_script_t{vfs::make_file_system_std(vfs::get_folder(path)), vfs::get_file_name(path)};
}

void trace_refused_name(const char* what, const std::wstring& name)
{
    debug_line_t line;
    line.put_ascii(what);
    line.put_ascii(": file name leaves its folder, skipped: ");
    line.put_string(name.c_str());
}

} // namespace

// ---- language name ------------------------------------------------------------------------

parser_langname_t::parser_langname_t(std::unique_ptr<vfs::file_system_t> file_system, std::wstring default_name)
    : parser_t(std::move(file_system)), name_(std::move(default_name))
{
}

void parser_langname_t::cmd_text(const std::wstring& text, int address)
{
    if (address == 0)
        name_ = text;
}

namespace {

// Never cleared: a package is read at most once per run of the program.
std::mutex names_mutex;
std::map<std::wstring, std::wstring>& names_cache()
{
    static auto* const cache = new std::map<std::wstring, std::wstring>;
    return *cache;
}

// The text files whose script failed at a listing, kept for later runs of the program so
// that they are not run at every start: one line per file, "size TAB modification time (ns)
// TAB path TAB the name read before the failure" (UTF-8). A file that changed is read again.
constexpr std::size_t max_remembered_failures = 256;

std::string failed_list_path()
{
    return to_utf8(vfs::get_common_config_folder()) + "/skipped_packages.txt";
}

// "size TAB time TAB path" of the file; empty when it cannot be examined or its path cannot
// be kept on one line.
std::string file_key(const std::wstring& path)
{
    const std::string bytes = to_utf8(path);
    if (bytes.find_first_of("\t\n\r") != std::string::npos)
        return {};
    std::error_code error;
    const auto size = std::filesystem::file_size(bytes, error);
    if (error)
        return {};
    const auto time = std::filesystem::last_write_time(bytes, error);
    if (error)
        return {};
    return std::to_string(size) + "\t" + std::to_string(time.time_since_epoch().count()) + "\t" + bytes;
}

std::vector<std::string> read_failed_list()
{
    std::vector<std::string> lines;
    std::ifstream in(failed_list_path(), std::ios::binary);
    std::string line;
    while (lines.size() < max_remembered_failures && std::getline(in, line))
        if (std::count(line.begin(), line.end(), '\t') == 3)
            lines.push_back(line);
    return lines;
}

// The name remembered for the file's failed script, if it is remembered as it is now.
std::optional<std::wstring> remembered_failure(const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    for (const std::string& line : read_failed_list())
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == '\t')
            return from_utf8(line.substr(key.size() + 1));
    return std::nullopt;
}

void remember_failure(const std::string& key, const std::wstring& name)
{
    const std::string kept_name = to_utf8(name);
    if (key.empty() || kept_name.find_first_of("\t\n\r") != std::string::npos)
        return;
    const std::string path = key.substr(key.find('\t', key.find('\t') + 1) + 1);
    std::vector<std::string> lines;
    lines.push_back(key + "\t" + kept_name);
    // The file's older entries go; the list keeps the newest entries.
    for (std::string& line : read_failed_list()) {
        const std::size_t at = line.find('\t', line.find('\t') + 1) + 1;
        if (line.compare(at, path.size() + 1, path + "\t") != 0 && lines.size() < max_remembered_failures)
            lines.push_back(std::move(line));
    }
    const std::string target = failed_list_path();
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        if (!out.flush())
            return;
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, target, ignored);
}

// read_language_name; `failure` receives the cause when the script runs and fails.
std::wstring read_name(const std::wstring& path, const std::wstring& default_name, std::wstring* failure)
{
    const std::wstring key = vfs::get_folder(path);
    {
        const std::lock_guard<std::mutex> lock(names_mutex);
        if (const auto found = names_cache().find(key); found != names_cache().end())
            return found->second;
    }
    if (vfs::get_extension(path) != L"txt")
        return default_name;

    const std::string file = file_key(path);
    std::wstring name;
    if (const auto remembered = remembered_failure(file)) {
        name = *remembered;
    } else {
        folder_script_t script = open_folder_script(path);
        parser_langname_t parser(std::move(script.file_system), default_name);
        // Read off the GUI thread: a "wait" opens nothing.
        parser.set_interactive(false);
        try {
            parser.cmd_file(script.name, 0);
        } catch (const std::exception& error) {
            // The name read before the failure stands, and the script is not run again.
            remember_failure(file, parser.get_name());
            if (failure)
                *failure = from_utf8(error.what());
        }
        name = parser.get_name();
    }
    const std::lock_guard<std::mutex> lock(names_mutex);
    return names_cache().emplace(key, name).first->second;
}

} // namespace

std::wstring read_language_name(const std::wstring& path, const std::wstring& default_name)
{
    return read_name(path, default_name, nullptr);
}

void read_language_names(const std::vector<std::pair<std::wstring, std::wstring>>& files)
{
    std::vector<std::pair<std::wstring, std::wstring>> unread;
    {
        const std::lock_guard<std::mutex> lock(names_mutex);
        for (const auto& file : files)
            if (vfs::get_extension(file.first) == L"txt" && !names_cache().count(vfs::get_folder(file.first)))
                unread.push_back(file);
    }
    if (unread.empty())
        return;
    const auto count = static_cast<long long>(unread.size());
    std::vector<std::pair<std::wstring, std::wstring>> failures;
    doc::run_with_progress(
        translate_string(L"Reading the resource packages..."),
        [&unread, &failures] {
            for (std::size_t i = 0; i < unread.size(); ++i) {
                doc::report_progress(static_cast<int>(i));
                std::wstring failure;
                read_name(unread[i].first, unread[i].second, &failure);
                if (!failure.empty())
                    failures.emplace_back(unread[i].first, failure);
            }
        },
        [count](int step) { return count - step; });
    if (failures.empty())
        return;
    std::wstring text = translate(L"The scripts of these resource packages failed; they are listed by the name read "
                                  L"before the failure and are not read again until they change:");
    for (const auto& [path, cause] : failures)
        text += L"\n   " + vfs::get_folder(path) + L": " + cause;
    msg_box_t(mb_ok_e | mb_error_e) << text;
}

// ---- vocal copy ---------------------------------------------------------------------------

parser_vocal_copy_t::parser_vocal_copy_t(std::unique_ptr<vfs::file_system_t> file_system, std::wstring source_folder,
                                         std::wstring destination_folder)
    : parser_t(std::move(file_system)), source_folder_(std::move(source_folder)),
      destination_folder_(std::move(destination_folder))
{
}

void parser_vocal_copy_t::cmd_sound(const std::wstring& file, int, int)
{
    if (!vfs::is_safe_entry_name(file)) {
        trace_refused_name("vocal copy", file);
        return;
    }
    vfs::copy_file(destination_folder_ + L"/" + file, source_folder_ + L"/" + file);
}

bool copy_vocal_files(const std::wstring& vocal_skin, const std::wstring& destination_folder)
{
    folder_script_t script = open_folder_script(vocal_skin);
    parser_vocal_copy_t parser(std::move(script.file_system), vfs::get_folder(vocal_skin), destination_folder);
    try {
        parser.cmd_file(script.name, 0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- package summary ----------------------------------------------------------------------

parser_summary_t::parser_summary_t(std::unique_ptr<vfs::file_system_t> file_system, font_hinter_t* hinter)
    : parser_t(std::move(file_system)), hinter_(hinter)
{
}

parser_summary_t::slot_t& parser_summary_t::slot_at(std::int32_t address)
{
    // Slots lie 1000 bytes apart from 199950; an address below wraps to a large slot number.
    const std::uint32_t slot = (static_cast<std::uint32_t>(address) - 199950u) / 1000u;
    const auto [it, added] = slots_.try_emplace(slot);
    if (added)
        it->second.name = translate(L"Unknown");
    return it->second;
}

void parser_summary_t::cmd_font(const std::wstring& name, int first, int end, int, int, int, int, int)
{
    font_hinter_t& hinter = hinter_ ? *hinter_ : font_hinter_t::instance();
    const std::wstring chosen =
        hinter.choose_font(name, static_cast<char32_t>(first), static_cast<char32_t>(end));
    if (chosen == name || !report_.empty())
        return;
    std::wstring message = format_t(translate(L"Font %1 not present.\n%2 will be used instead.")) % name % chosen;
    message += L"\n";
    message += translate(L"Alternatives are:");
    message += L" ";
    message += hinter.list_alternatives(name, static_cast<char32_t>(first), static_cast<char32_t>(end), 10);
    report_ = L"\n" + message;
}

void parser_summary_t::cmd_text(const std::wstring& text, int address)
{
    if (address == 0)
        slot_at(current_offset()).name = text;
}

void parser_summary_t::cmd_sound(const std::wstring&, int offset, int)
{
    const auto address =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(current_offset()) + static_cast<std::uint32_t>(offset));
    slot_at(address).has_vocal = true;
}

std::wstring parser_summary_t::summary_text() const
{
    std::wstring text = translate(L"Languages present in this package:");
    bool without_vocal = false;
    for (const auto& [number, slot] : slots_) {
        text += L"\n   " + slot.name;
        if (!slot.has_vocal) {
            text += L"(*)";
            without_vocal = true;
        }
    }
    if (without_vocal) {
        text += L"\n\n (*)  ";
        text += translate(L"without vocal messages");
    }
    if (!report_.empty())
        text += L"\n" + report_;
    return text;
}

std::wstring skin_path(const std::wstring& skin_name)
{
    if (skin_name.find(L':') != std::wstring::npos || (!skin_name.empty() && skin_name.front() == L'/'))
        return skin_name;
    return skin_folder() + L"/" + skin_name;
}

std::wstring skin_summary_text(const std::wstring& skin_name, font_hinter_t* hinter)
{
    const std::wstring path = skin_path(skin_name);
    folder_script_t script = open_folder_script(path);
    try {
        parser_summary_t parser(std::move(script.file_system), hinter);
        parser.cmd_file(script.name, 0);
        return parser.summary_text();
    } catch (const std::exception&) {
        return std::wstring();
    }
}

// ---- import -------------------------------------------------------------------------------

parser_import_t::parser_import_t(std::unique_ptr<vfs::file_system_t> file_system, std::wstring destination_folder)
    : parser_t(std::move(file_system)), destination_(std::move(destination_folder))
{
    if (!vfs::folder_exists(destination_))
        vfs::make_folder(destination_, 0777);
}

void parser_import_t::cmd_file(const std::wstring& name, int offset)
{
    if (name == L"summary.txt") {
        parser_t::cmd_file(name, offset);
    } else if (name == L"default.txt") {
        copy(name);
    } else if (name == L"vocal.skin") {
        copy(name);
        parser_t::cmd_file(name, offset);
    }
}

void parser_import_t::cmd_sound(const std::wstring& file, int, int)
{
    copy(file);
}

void parser_import_t::copy(const std::wstring& name)
{
    if (!vfs::is_safe_entry_name(name)) {
        trace_refused_name("package import", name);
        skip(name, translate(L"the name leaves the package folder"));
        return;
    }
    // A package is one flat folder: the lists, the vocal copy and the manifests name its
    // files beside its scripts. A leading "./" names the folder itself.
    std::wstring file = name;
    while (file.size() > 2 && file[0] == L'.' && (file[1] == L'/' || file[1] == L'\\'))
        file.erase(0, 2);
    if (file.find_first_of(L"/\\") != std::wstring::npos) {
        skip(name, translate(L"the file lies in a sub-folder"));
        return;
    }
    if (file == L".") {
        skip(name, translate(L"the name is no file name"));
        return;
    }
    const std::string bytes = read_file(file);
    const std::string path = to_utf8(destination_ + L"/" + file);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const int open_error = errno;
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out)
        out.close();
    if (!out) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        written_.erase(std::remove(written_.begin(), written_.end(), file), written_.end());
        skip(name, format_t(translate(L"the file cannot be written (%1)")) %
                       from_utf8(std::strerror(open_error ? open_error : EIO)));
        return;
    }
    if (std::find(written_.begin(), written_.end(), file) == written_.end())
        written_.push_back(file);
}

void parser_import_t::skip(const std::wstring& name, std::wstring reason)
{
    for (const skipped_t& earlier : skipped_)
        if (earlier.name == name)
            return;
    skipped_.push_back(skipped_t{name, std::move(reason)});
}

} // namespace resources
