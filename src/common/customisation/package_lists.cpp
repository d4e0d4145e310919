#include "customisation/package_lists.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "customisation/package_parsers.hpp"
#include "panels/resource_packages.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

namespace resources {

void install_package_lists()
{
    gui::language_name_reader() = read_language_name;
    gui::language_names_preparer() = read_language_names;
}

} // namespace resources

namespace gui {

namespace {

std::wstring system_reason(const std::error_code& error) { return from_utf8(error.message()); }

// The archive's entries, or false when it is no zip archive, is refused by the reader or
// passes one of the import's caps; `cause` then says which, when it is known.
bool read_import_archive(const std::wstring& archive, vfs::archive_entries_t& entries, std::wstring& cause)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(to_utf8(archive)), error);
    if (error) {
        cause = system_reason(error);
        return false;
    }
    const std::wstring too_large = translate(L"Archive content too large");
    if (size > resources::max_import_archive_size) {
        cause = too_large;
        return false;
    }
    if (!vfs::read_archive_entries(archive, entries, &cause))
        return false;
    if (entries.size() > resources::max_import_entry_count) {
        cause = translate(L"Archive holds too many entries");
        return false;
    }
    unsigned long long total = 0;
    for (const auto& [name, bytes] : entries) {
        if (bytes.size() > resources::max_import_entry_size) {
            cause = format_t(translate(L"Archive entry too large: %1")) % name;
            return false;
        }
        total += bytes.size();
    }
    if (total > resources::max_import_archive_size) {
        cause = too_large;
        return false;
    }
    return true;
}

namespace fs = std::filesystem;

// A private folder beside the user resources folder, on the same file system, in which an
// import is built; it goes with everything in it when the import ends, so a failed import
// leaves the resources folder as it was.
class staging_folder_t {
public:
    explicit staging_folder_t(const fs::path& parent)
    {
        std::string pattern = (parent / ".import-XXXXXX").string();
        errno = 0;
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        else
            error_ = std::error_code(errno ? errno : EIO, std::generic_category());
    }
    ~staging_folder_t()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    staging_folder_t(const staging_folder_t&) = delete;
    staging_folder_t& operator=(const staging_folder_t&) = delete;

    const fs::path& path() const { return path_; }
    const std::error_code& error() const { return error_; }

private:
    fs::path path_;
    std::error_code error_;
};

// Moves the package folder built at `built` to `target`: a rename of the folder when the
// target is new; into an existing package folder file by file, each file it replaces first
// moved aside into `aside`, so that a failed move puts every file back. False (with the
// reason) when nothing was moved.
bool move_package_in(const fs::path& built, const fs::path& target, const fs::path& aside, std::error_code& error)
{
    const fs::file_status target_status = fs::symlink_status(target, error);
    if (target_status.type() == fs::file_type::none)
        return false;
    error.clear();
    if (!fs::exists(target_status)) {
        fs::rename(built, target, error);
        return !error;
    }
    // A package folder that is a link to a folder is filled through the link, as before.
    if (!fs::is_directory(fs::status(target, error))) {
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(built, error))
        files.push_back(entry.path().filename());
    if (error)
        return false;
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::error_code ignored;
        if (fs::is_directory(fs::symlink_status(target / file, ignored))) {
            error = std::make_error_code(std::errc::is_a_directory);
            return false;
        }
    }
    if (!fs::create_directory(aside, error))
        return false;

    std::vector<fs::path> set_aside;
    std::vector<fs::path> moved;
    for (const fs::path& file : files) {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(target / file, ignored))) {
            fs::rename(target / file, aside / file, error);
            if (error)
                break;
            set_aside.push_back(file);
        }
        fs::rename(built / file, target / file, error);
        if (error)
            break;
        moved.push_back(file);
    }
    if (!error)
        return true;
    // Back as it was: the new files out, the replaced ones in.
    std::error_code ignored;
    for (auto file = moved.rbegin(); file != moved.rend(); ++file)
        fs::rename(target / *file, built / *file, ignored);
    for (auto file = set_aside.rbegin(); file != set_aside.rend(); ++file)
        fs::rename(aside / *file, target / *file, ignored);
    return false;
}

details::package_move_t installed_move = nullptr;

// `Package "Greek" (Greek.v2.zip)`: how the messages of an import name the package.
std::wstring package_label(const std::wstring& base_name, const std::wstring& archive)
{
    return format_t(translate(L"Package \"%1\" (%2)")) % base_name % vfs::get_file_name(archive);
}

std::wstring skipped_lines(const std::vector<resources::parser_import_t::skipped_t>& skipped)
{
    std::wstring lines;
    for (const auto& file : skipped)
        lines += L"\n   " + file.name + L": " + file.reason;
    return lines;
}

std::wstring not_imported(const std::wstring& label, const std::wstring& cause)
{
    return format_t(translate(L"%1 has not been imported: %2")) % label % cause;
}

} // namespace

std::wstring import_package_archive(const std::wstring& archive)
{
    std::wstring base_name = vfs::get_file_name(archive);
    base_name = base_name.substr(0, base_name.find(L'.'));
    vfs::archive_entries_t entries;
    std::wstring cause;
    if (base_name.empty() || vfs::get_extension(archive) != L"zip" || !read_import_archive(archive, entries, cause)) {
        msg_box_t(mb_ok_e) << std::wstring(translate(L"Cannot open zip file")) + L"\n" + archive +
                                  (cause.empty() ? std::wstring() : L"\n" + cause);
        return std::wstring();
    }
    const std::wstring label = package_label(base_name, archive);
    auto file_system = std::make_unique<vfs::file_system_imp_t>(std::move(entries));
    const bool has_summary = file_system->exists(L"summary.txt");
    const bool has_text = file_system->exists(L"default.txt");
    const bool has_vocal = file_system->exists(L"vocal.skin");

    // The package is built in a private folder and moved in whole once every step worked.
    const std::wstring user_folder = resources::user_resources_folder();
    const fs::path resources_path(to_utf8(user_folder));
    const staging_folder_t staging(resources_path.parent_path());
    if (staging.path().empty()) {
        msg_box_t(mb_ok_e | mb_error_e)
            << not_imported(label, format_t(translate(L"no folder for the import can be made beside %1 (%2)")) %
                                       user_folder % system_reason(staging.error()));
        return std::wstring();
    }
    const fs::path built = staging.path() / to_utf8(base_name);
    std::vector<resources::parser_import_t::skipped_t> skipped;
    try {
        resources::parser_import_t importer(std::move(file_system), from_utf8(built.string()));
        if (has_summary) {
            importer.cmd_file(L"summary.txt", 0);
        } else {
            if (has_text)
                importer.cmd_file(L"default.txt", 0);
            if (has_vocal)
                importer.cmd_file(L"vocal.skin", 0);
        }
        if (importer.nothing_imported()) {
            std::wstring cause;
            if (!has_summary && !has_text && !has_vocal)
                cause = translate(L"it holds none of summary.txt, default.txt and vocal.skin.");
            else if (importer.skipped().empty())
                cause = translate(L"its scripts name no file to import.");
            else
                cause = translate(L"every file its scripts name was skipped:") + skipped_lines(importer.skipped());
            msg_box_t(mb_ok_e) << std::wstring(translate(L"Nothing has been imported from this file.")) + L"\n" +
                                      label + L": " + cause;
            return std::wstring();
        }
        skipped = importer.skipped();
    } catch (const std::exception& error) {
        msg_box_t(mb_ok_e | mb_error_e)
            << from_utf8(error.what()) + L"\n\n" + (format_t(translate(L"%1 has not been imported.")) % label).str();
        return std::wstring();
    }

    std::error_code error;
    const bool made_resources = !vfs::folder_exists(user_folder);
    if (made_resources && !vfs::make_folder(user_folder, 0777))
        error = std::error_code(errno ? errno : EIO, std::generic_category());
    const details::package_move_t move = installed_move ? installed_move : &move_package_in;
    if (!error && !move(built, resources_path / to_utf8(base_name), staging.path() / ".replaced", error)) {
        if (made_resources) {
            std::error_code ignored;
            fs::remove(resources_path, ignored);
        }
    }
    if (error) {
        msg_box_t(mb_ok_e | mb_error_e)
            << not_imported(label, format_t(translate(L"its files cannot be moved into %1 (%2).")) %
                                       from_utf8((resources_path / to_utf8(base_name)).string()) % system_reason(error));
        return std::wstring();
    }
    if (!skipped.empty())
        msg_box_t(mb_ok_e | mb_info_e)
            << (format_t(translate(L"%1 has been imported without these files:")) % label).str() + skipped_lines(skipped);
    return base_name;
}

details::package_move_t details::set_package_move(package_move_t move) noexcept
{
    return std::exchange(installed_move, move);
}

std::wstring import_package()
{
    const std::wstring archive =
        vfs::choose_file(true, vfs::make_file_filter(translate(L"Zip files"), L".zip", true), std::wstring());
    if (archive.empty())
        return std::wstring();
    return import_package_archive(archive);
}

} // namespace gui
