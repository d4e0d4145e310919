// The package lists of the Vrel page: what a skin folder offers for each file, in which
// order and under which names, and the binding of a list to a node's text field.
#include "panels/resource_packages.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/headless_factory.hpp"
#include "tarn_vrel_page_fixture.hpp"

namespace packages_test {

using packages_skin_t = tvf_test::tvf_skin_folder_t;

std::vector<std::wstring> packages_shown(const gui::resource_package_list_t& list)
{
    std::vector<std::wstring> out;
    for (const auto& package : list)
        out.push_back(package.folder + L"=" + package.name);
    return out;
}

TEST(resource_packages, lists_the_folders_holding_the_file_by_language_then_the_built_in_messages)
{
    packages_skin_t skin;
    for (const char* f : {"it/default.txt", "de/default.txt", "de/vocal.skin", "fr/vocal.skin", "CVS/default.txt",
                          "zz-none/default.txt", "en/readme.txt", "default.txt"})
        skin.file(f);

    gui::resource_package_list_t list{{L"stale", L"Stale"}};
    gui::list_resource_packages(list, resources::default_text_path);
    EXPECT_EQ(packages_shown(list),
              (std::vector<std::wstring>{L"de=German", L"it=Italian", L"zz-none=Unknown", L"=Vadiv"}));

    gui::list_resource_packages(list, resources::vocal_skin_path);
    EXPECT_EQ(packages_shown(list), (std::vector<std::wstring>{L"fr=French", L"de=German", L"=Vadiv"}));
}

TEST(resource_packages, without_a_skin_folder_only_the_built_in_messages_are_offered)
{
    packages_skin_t skin;
    std::filesystem::remove_all(skin.root_);
    gui::resource_package_list_t list;
    gui::list_resource_packages(list, resources::default_text_path);
    EXPECT_EQ(packages_shown(list), std::vector<std::wstring>{L"=Vadiv"});
}

struct binding_case_t {
    const char* name;
    std::wstring stored;
    const wchar_t* shown;  // selected at load ("" for none)
    int pick;              // -1: left alone
    std::wstring after;
};

class combo_choice_binding : public ::testing::TestWithParam<binding_case_t> {};

TEST_P(combo_choice_binding, selects_the_stored_folder_and_stores_the_chosen_one)
{
    const binding_case_t& c = GetParam();
    const gui::resource_package_list_t pairs{{L"de", L"German"}, {L"it", L"Italian"}, {L"", L"Vadiv"}};
    gui::headless::window_t window{gui::headless::window_kind_e::panel_e};
    auto& combo = gui::headless::fake_of(window.make_combo(true));
    combo.append(L"left over", 7);
    const gui::combo_choice_binding_t binding{&pairs, &combo};

    binding.load(c.stored);
    EXPECT_EQ(combo.entry_texts(), (std::vector<std::wstring>{L"German", L"Italian", L"Vadiv"}));
    EXPECT_EQ(combo.get_text(), c.shown);
    if (c.pick >= 0) {
        ASSERT_TRUE(combo.pick(c.pick));
    }
    std::wstring field = c.stored;
    binding.store(field);
    EXPECT_EQ(field, c.after);
}

const binding_case_t binding_cases[] = {
    {"a_stored_package_is_kept", L"it", L"Italian", -1, L"it"},
    {"another_package_is_stored", L"it", L"Italian", 0, L"de"},
    {"the_built_in_messages_store_an_empty_folder", L"de", L"German", 2, L""},
    {"an_empty_field_selects_the_built_in_messages", L"", L"Vadiv", -1, L""},
    {"an_absent_package_shows_nothing_and_is_kept", L"pt", L"", -1, L"pt"},
};

INSTANTIATE_TEST_SUITE_P(cases, combo_choice_binding, ::testing::ValuesIn(binding_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace packages_test
