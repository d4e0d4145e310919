#include "customisation/package_parsers.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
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

std::wstring read_language_name(const std::wstring& path, const std::wstring& default_name)
{
    // Never cleared: a package is read at most once per run of the program.
    static std::mutex mutex;
    static std::map<std::wstring, std::wstring>* const cache = new std::map<std::wstring, std::wstring>;

    const std::wstring key = vfs::get_folder(path);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (const auto found = cache->find(key); found != cache->end())
            return found->second;
    }
    if (vfs::get_extension(path) != L"txt")
        return default_name;

    folder_script_t script = open_folder_script(path);
    parser_langname_t parser(std::move(script.file_system), default_name);
    try {
        parser.cmd_file(script.name, 0);
    } catch (const std::exception&) {
        // The name read before the failure stands.
    }
    const std::lock_guard<std::mutex> lock(mutex);
    return cache->emplace(key, parser.get_name()).first->second;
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
