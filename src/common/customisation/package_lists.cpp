#include "customisation/package_lists.hpp"

#include <exception>
#include <filesystem>
#include <system_error>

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
}

} // namespace resources

namespace gui {

namespace {

// The archive's entries, or false when it is no zip archive, is refused by the reader or
// passes one of the import's caps.
bool read_import_archive(const std::wstring& archive, vfs::archive_entries_t& entries)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(to_utf8(archive)), error);
    if (error || size > resources::max_import_archive_size)
        return false;
    if (!vfs::read_archive_entries(archive, entries))
        return false;
    if (entries.size() > resources::max_import_entry_count)
        return false;
    unsigned long long total = 0;
    for (const auto& [name, bytes] : entries) {
        if (bytes.size() > resources::max_import_entry_size)
            return false;
        total += bytes.size();
    }
    return total <= resources::max_import_archive_size;
}

} // namespace

std::wstring import_package_archive(const std::wstring& archive)
{
    std::wstring base_name = vfs::get_file_name(archive);
    base_name = base_name.substr(0, base_name.find(L'.'));
    vfs::archive_entries_t entries;
    if (base_name.empty() || vfs::get_extension(archive) != L"zip" || !read_import_archive(archive, entries)) {
        msg_box_t(mb_ok_e) << translate(L"Cannot open zip file");
        return std::wstring();
    }
    auto file_system = std::make_unique<vfs::file_system_imp_t>(std::move(entries));
    const bool has_summary = file_system->exists(L"summary.txt");
    const bool has_text = file_system->exists(L"default.txt");
    const bool has_vocal = file_system->exists(L"vocal.skin");

    const std::wstring user_folder = resources::user_resources_folder();
    if (!vfs::folder_exists(user_folder))
        vfs::make_folder(user_folder, 0777);
    try {
        resources::parser_import_t importer(std::move(file_system), user_folder + L"/" + base_name);
        if (has_summary) {
            importer.cmd_file(L"summary.txt", 0);
        } else {
            if (has_text)
                importer.cmd_file(L"default.txt", 0);
            if (has_vocal)
                importer.cmd_file(L"vocal.skin", 0);
        }
        if (importer.nothing_imported()) {
            msg_box_t(mb_ok_e) << translate(L"Nothing has been imported from this file.");
            return std::wstring();
        }
    } catch (const std::exception& error) {
        msg_box_t(mb_ok_e | mb_error_e) << from_utf8(error.what());
        return std::wstring();
    }
    return base_name;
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
