#include "panels/resource_packages.hpp"

#include <algorithm>
#include <utility>

#include "base/text.hpp"
#include "gui/aspects.hpp"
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

} // namespace resources

namespace gui {

void list_resource_packages(resource_package_list_t& list, const std::wstring& file)
{
    list.clear();
    std::vector<std::pair<std::wstring, std::wstring>> found;
    vfs::list_locale_folders(resources::skin_folder(), file, found);
    // The folder listing has no useful order of its own.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const int by_name = compare_natural_nocase(a.second, b.second);
        return by_name != 0 ? by_name < 0 : a.first < b.first;
    });
    for (auto& [folder, name] : found)
        list.push_back(resource_package_t{std::move(folder), std::move(name)});
    list.push_back(resource_package_t{std::wstring(), translate(L"Vadiv")});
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
