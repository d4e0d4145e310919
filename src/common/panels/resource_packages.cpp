#include "panels/resource_packages.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/text.hpp"
#include "gui/aspects.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

namespace resources {

namespace {

std::wstring& installed_skin_folder()
{
    static std::wstring folder;
    return folder;
}

} // namespace

std::wstring skin_folder()
{
    const std::wstring& installed = installed_skin_folder();
    return installed.empty() ? vfs::get_program_file_path(L"vrel_skins") : installed;
}

std::wstring set_skin_folder(std::wstring folder)
{
    return std::exchange(installed_skin_folder(), std::move(folder));
}

std::wstring user_resources_folder()
{
    return vfs::get_common_config_folder() + resources_folder_path;
}

} // namespace resources

namespace gui {

std::wstring load_new_entry_text()
{
    return translate(L"<Load new>");
}

std::wstring default_entry_text()
{
    return translate(L"<Default>");
}

language_name_reader_t& language_name_reader()
{
    static language_name_reader_t reader;
    return reader;
}

language_names_preparer_t& language_names_preparer()
{
    static language_names_preparer_t preparer;
    return preparer;
}

namespace {

// The packages of one folder holding `file`, named, in natural order of their names.
void append_packages(resource_package_list_t& list, const std::wstring& root, const std::wstring& file)
{
    std::vector<std::pair<std::wstring, std::wstring>> found;
    vfs::list_locale_folders(root, file, found);
    const language_name_reader_t& reader = language_name_reader();
    const bool read_names = vfs::get_extension(file) == L"txt";
    std::vector<std::wstring> names;
    if (read_names && language_names_preparer()) {
        std::vector<std::pair<std::wstring, std::wstring>> files;
        for (const auto& [folder, name] : found)
            files.emplace_back(resolve_package_file(folder, file), name);
        try {
            names = language_names_preparer()(files);
        } catch (const std::exception&) {
            // Nothing read: every package keeps its folder's name (no script on this thread).
        }
        if (names.size() != found.size())
            names.clear();
    }
    std::vector<resource_package_t> packages;
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto& [folder, name] = found[i];
        std::wstring shown = std::move(name);
        if (!names.empty()) {
            shown = std::move(names[i]);
        } else if (read_names && reader && !language_names_preparer()) {
            try {
                shown = reader(resolve_package_file(folder, file), shown);
            } catch (const std::exception&) {
                // A package whose text file cannot be read keeps its folder's name.
            }
        }
        packages.push_back(resource_package_t{folder, std::move(shown)});
    }
    // The folder listing has no useful order of its own.
    std::stable_sort(packages.begin(), packages.end(), [](const auto& a, const auto& b) {
        const int by_name = compare_natural_nocase(a.name, b.name);
        return by_name != 0 ? by_name < 0 : a.folder < b.folder;
    });
    for (auto& package : packages)
        list.push_back(std::move(package));
}

} // namespace

void scan_resource_packages(resource_package_list_t& list, const std::wstring& file, bool customising)
{
    list.clear();
    append_packages(list, resources::skin_folder(), file);
    if (customising) {
        const std::wstring user_folder = resources::user_resources_folder();
        if (!vfs::folder_exists(user_folder))
            vfs::make_folder(user_folder, 0777);
        append_packages(list, user_folder, file);
        list.push_back(resource_package_t{load_new_entry_text(), load_new_entry_text()});
    } else {
        list.push_back(resource_package_t{std::wstring(), translate(L"Vadiv")});
    }
}

void list_resource_packages(resource_package_list_t& list, const std::wstring& file)
{
    scan_resource_packages(list, file, false);
}

void list_logo_files(resource_package_list_t& list)
{
    list.clear();
    std::vector<std::pair<std::wstring, std::wstring>> found;
    vfs::list_locale_folders(resources::user_resources_folder(), vfs::get_file_name(resources::logo_path), found);
    for (auto& [value, name] : found)
        list.push_back(resource_package_t{std::move(value), std::move(name)});
    list.push_back(resource_package_t{default_entry_text(), default_entry_text()});
    list.push_back(resource_package_t{load_new_entry_text(), load_new_entry_text()});
}

std::wstring resolve_package_file(const std::wstring& folder, const std::wstring& file)
{
    const std::wstring user_copy = resources::user_resources_folder() + L"/" + folder + file;
    if (vfs::file_exists(user_copy))
        return user_copy;
    return resources::skin_folder() + L"/" + folder + file;
}

void combo_choice_binding_t::load(const std::wstring& bound) const
{
    if (!combo_ || !pairs_)
        return;
    combo_->clear();
    for (std::size_t i = 0; i < pairs_->size(); ++i) {
        combo_->append((*pairs_)[i].name, static_cast<int>(i));
        if ((*pairs_)[i].folder == bound)
            combo_->select(static_cast<int>(i));
    }
}

void combo_choice_binding_t::store(std::wstring& bound) const
{
    if (!combo_ || !pairs_)
        return;
    const int index = combo_->get_selected_index();
    if (index >= 0 && static_cast<std::size_t>(index) < pairs_->size())
        bound = (*pairs_)[static_cast<std::size_t>(index)].folder;
}

} // namespace gui
