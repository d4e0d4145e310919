#include "customisation/package_parsers.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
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
#include "firmware/scheme_machine.hpp"
#include "shell/dialog_general.hpp"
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
// TAB path TAB the name read before the failure" (UTF-8, the path and the name with '%', TAB,
// CR and LF written as %25, %09, %0D and %0A). A file that changed is read again.
std::string failed_list_path()
{
    return to_utf8(vfs::get_common_config_folder()) + "/skipped_packages.txt";
}

std::string escape_field(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '%': out += "%25"; break;
        case '\t': out += "%09"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape_field(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            const char c = code == "25" ? '%' : code == "09" ? '\t'
                                            : code == "0D"   ? '\r'
                                            : code == "0A"   ? '\n'
                                                             : 0;
            if (c != 0) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// "size TAB time TAB path" of the file (the path escaped); empty when it cannot be examined.
std::string file_key(const std::wstring& path)
{
    const std::string bytes = to_utf8(path);
    std::error_code error;
    const auto size = std::filesystem::file_size(bytes, error);
    if (error)
        return {};
    const auto time = std::filesystem::last_write_time(bytes, error);
    if (error)
        return {};
    return std::to_string(size) + "\t" + std::to_string(time.time_since_epoch().count()) + "\t" + escape_field(bytes);
}

// The lines of the list: at most max_remembered_failures, each of at most
// max_remembered_line_bytes (a longer line is passed over without being kept).
std::vector<std::string> read_failed_list()
{
    std::vector<std::string> lines;
    std::ifstream in(failed_list_path(), std::ios::binary);
    std::string line(max_remembered_line_bytes + 1, '\0');
    while (lines.size() < max_remembered_failures && in) {
        in.getline(line.data(), std::streamsize(line.size()));
        if (in.fail() && !in.eof() && in.gcount() == std::streamsize(line.size()) - 1) {
            // Longer than a kept line: the rest of it goes unread.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
            continue;
        }
        if (in.gcount() == 0 && !in)
            break;
        const std::string kept(line.data(), std::strlen(line.data()));
        if (std::count(kept.begin(), kept.end(), '\t') == 3)
            lines.push_back(kept);
    }
    return lines;
}

// The name remembered for the file's failed script, if it is remembered as it is now.
std::optional<std::wstring> remembered_failure(const std::vector<std::string>& list, const std::string& key)
{
    if (key.empty())
        return std::nullopt;
    for (const std::string& line : list)
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == '\t')
            return from_utf8(unescape_field(line.substr(key.size() + 1)));
    return std::nullopt;
}

void remember_failure(std::vector<std::string>& list, const std::string& key, const std::wstring& name)
{
    if (key.empty())
        return;
    const std::string line = key + "\t" + escape_field(to_utf8(name));
    // A line the list could not read back is not written (a path of thousands of bytes).
    if (line.size() > max_remembered_line_bytes)
        return;
    const std::string path = key.substr(key.find('\t', key.find('\t') + 1) + 1);
    std::vector<std::string> lines;
    lines.push_back(line);
    // The file's older entries go; the list keeps the newest entries.
    for (std::string& old : list) {
        const std::size_t at = old.find('\t', old.find('\t') + 1) + 1;
        if (old.compare(at, path.size() + 1, path + "\t") != 0 && lines.size() < max_remembered_failures)
            lines.push_back(std::move(old));
    }
    list = std::move(lines);
    const std::string target = failed_list_path();
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& kept : list)
            out << kept << '\n';
        if (!out.flush())
            return;
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, target, ignored);
}

// The name a package gives, cut to max_language_name_length characters.
std::wstring kept_name(std::wstring name)
{
    if (name.size() > max_language_name_length)
        name.resize(max_language_name_length);
    return name;
}

// Why the runs of a listing stop early, set by its stop check.
struct listing_stop_t {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> out_of_time{false};
};

// read_language_name. `failure` receives the cause when the script runs and fails; `list`:
// the remembered failures, read by the caller (null: read here). Nullopt when the read was
// stopped by the listing (`stop`): nothing is cached or remembered then, except a package that
// alone used at least half the listing's time (it is remembered as failed).
std::optional<std::wstring> read_name(const std::wstring& path, const std::wstring& default_name,
                                      std::wstring* failure, std::vector<std::string>* list,
                                      const listing_stop_t* stop = nullptr)
{
    const std::wstring key = vfs::get_folder(path);
    {
        const std::lock_guard<std::mutex> lock(names_mutex);
        if (const auto found = names_cache().find(key); found != names_cache().end())
            return found->second;
    }
    if (vfs::get_extension(path) != L"txt")
        return default_name;

    std::vector<std::string> own_list;
    if (!list) {
        own_list = read_failed_list();
        list = &own_list;
    }
    const std::string file = file_key(path);
    std::wstring name;
    if (const auto remembered = remembered_failure(*list, file)) {
        name = kept_name(*remembered);
    } else {
        folder_script_t script = open_folder_script(path);
        parser_langname_t parser(std::move(script.file_system), default_name);
        // Read off the GUI thread: a "wait" opens nothing.
        parser.set_interactive(false);
        const auto started = std::chrono::steady_clock::now();
        try {
            parser.cmd_file(script.name, 0);
        } catch (const std::exception& error) {
            if (stop && (stop->cancelled.load() ||
                         (stop->out_of_time.load() && std::chrono::steady_clock::now() - started < max_listing_time / 2)))
                return std::nullopt;
            // The name read before the failure stands, and the script is not run again.
            remember_failure(*list, file, kept_name(parser.get_name()));
            if (failure)
                *failure = from_utf8(error.what());
        }
        name = kept_name(parser.get_name());
    }
    const std::lock_guard<std::mutex> lock(names_mutex);
    return names_cache().emplace(key, name).first->second;
}

} // namespace

std::wstring read_language_name(const std::wstring& path, const std::wstring& default_name)
{
    return read_name(path, default_name, nullptr, nullptr).value_or(default_name);
}

std::vector<std::wstring> read_language_names(const std::vector<std::pair<std::wstring, std::wstring>>& files)
{
    std::vector<std::wstring> names;
    std::vector<std::size_t> unread;
    {
        const std::lock_guard<std::mutex> lock(names_mutex);
        for (std::size_t i = 0; i < files.size(); ++i) {
            const auto& [path, default_name] = files[i];
            const auto found = names_cache().find(vfs::get_folder(path));
            names.push_back(found != names_cache().end() ? found->second : default_name);
            if (vfs::get_extension(path) == L"txt" && found == names_cache().end())
                unread.push_back(i);
        }
    }
    if (unread.empty())
        return names;
    const auto count = static_cast<long long>(unread.size());
    std::vector<std::pair<std::wstring, std::wstring>> failures;
    std::vector<std::wstring> not_read;
    listing_stop_t stop;
    const auto run_listing = [&] {
        // The remembered failures are read once for the whole listing.
        std::vector<std::string> list = read_failed_list();
        const auto deadline = std::chrono::steady_clock::now() + max_listing_time;
        const resources::script_stop_scope_t stop_scope([&stop, deadline]() -> std::string {
            if (gui::progress_cancel_requested()) {
                stop.cancelled.store(true);
                return to_utf8(translate_string(L"Operation canceled"));
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                stop.out_of_time.store(true);
                return to_utf8(format_t(translate(L"The listing of the resource packages used up its %1 s")) %
                               std::chrono::duration_cast<std::chrono::seconds>(max_listing_time).count());
            }
            return {};
        });
        for (std::size_t i = 0; i < unread.size(); ++i) {
            const auto& [path, default_name] = files[unread[i]];
            if (gui::progress_cancel_requested())
                stop.cancelled.store(true);
            if (std::chrono::steady_clock::now() >= deadline)
                stop.out_of_time.store(true);
            if (stop.cancelled.load() || stop.out_of_time.load()) {
                not_read.push_back(path);
                continue;
            }
            try {
                doc::report_progress(static_cast<int>(i));
            } catch (const std::exception&) {
                stop.cancelled.store(true);
                not_read.push_back(path);
                continue;
            }
            std::wstring failure;
            const auto name = read_name(path, default_name, &failure, &list, &stop);
            if (!name) {
                not_read.push_back(path);
                continue;
            }
            names[unread[i]] = *name;
            if (!failure.empty())
                failures.emplace_back(path, failure);
        }
    };
    try {
        doc::run_with_cancel(translate_string(L"Reading the resource packages..."), run_listing,
                             [count](int step) { return count - step; });
    } catch (const std::exception&) {
        // Closed before it started: nothing was read.
        if (failures.empty() && not_read.empty())
            for (const std::size_t i : unread)
                not_read.push_back(files[i].first);
    }
    if (failures.empty() && not_read.empty())
        return names;
    std::wstring text;
    if (!failures.empty()) {
        text = translate(L"The scripts of these resource packages failed; they are listed by the name read "
                         L"before the failure and are not read again until they change:");
        for (const auto& [path, cause] : failures)
            text += L"\n   " + vfs::get_folder(path) + L": " + cause;
    }
    if (!not_read.empty()) {
        if (!text.empty())
            text += L"\n\n";
        text += stop.cancelled.load()
                    ? std::wstring(translate(L"The listing was canceled; these resource packages were not read and "
                                             L"are listed by their folder's name:"))
                    : std::wstring(format_t(translate(L"The listing of the resource packages used up its %1 s; these "
                                                      L"were not read and are listed by their folder's name:")) %
                                   std::chrono::duration_cast<std::chrono::seconds>(max_listing_time).count());
        for (const std::wstring& path : not_read)
            text += L"\n   " + vfs::get_folder(path);
    }
    msg_box_t(mb_ok_e | mb_error_e) << text;
    return names;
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
