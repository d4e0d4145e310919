#pragma once
// Resource packages of the Vrel panels: a folder named by a language code that holds a
// panel text file ("default.txt") or a voice skin ("vocal.skin"). The program's packages
// lie in the skin folder beside the executable; packages the installer imported lie in the
// user resources folder (common folder + "/resources"), which also keeps the stored front
// logos. A page lists the packages holding one of the files and binds the chosen package's
// folder name to a text field of the node.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/hook.hpp"

namespace gui {
class combo_t;
} // namespace gui

namespace resources {

// The file names, each with its leading "/" (appended to a package folder as it is).
inline constexpr wchar_t default_text_path[] = L"/default.txt";
inline constexpr wchar_t vocal_skin_path[] = L"/vocal.skin";
inline constexpr wchar_t logo_path[] = L"/logo_quor.bmp";
// The user resources folder below the common folder.
inline constexpr wchar_t resources_folder_path[] = L"/resources";

// The folder of the program's packages: program folder + "/vrel_skins", or the folder
// installed by set_skin_folder.
std::wstring skin_folder();
// Makes `folder` the skin folder (empty: the program's own again) and returns the folder
// installed before (empty when it was the program's own).
std::wstring set_skin_folder(std::wstring folder);
// vfs::get_common_config_folder() + resources_folder_path (not created here).
std::wstring user_resources_folder();

} // namespace resources

namespace gui {

// One package of a list: its folder name (the value a node stores) and the text shown.
struct resource_package_t {
    std::wstring folder;
    std::wstring name;
};
using resource_package_list_t = std::vector<resource_package_t>;

// The last rows of the customisation lists: translated "<Load new>" and "<Default>".
std::wstring load_new_entry_text();
std::wstring default_entry_text();

// Reads the language name a package's text file declares (path of the file, name to give
// when it declares none). The resource-script layer installs it at start-up; without it
// every package keeps the name of its folder's language code.
using language_name_reader_t = lz::hook_t<std::wstring(const std::wstring& path, const std::wstring& default_name)>;
language_name_reader_t& language_name_reader();
// Reads the names of a listing's text files (path, name to give when it declares none) in
// one go and returns each file's name in order: the resource-script layer installs it, so
// the scripts run off the GUI thread behind a progress display with a Cancel. When it is
// installed the listing never asks the reader (a file it did not read keeps its folder's
// name); without it the reader reads each file when asked.
using language_names_preparer_t =
    lz::hook_t<std::vector<std::wstring>(const std::vector<std::pair<std::wstring, std::wstring>>& files)>;
language_names_preparer_t& language_names_preparer();

// Replaces the list with the packages that hold `file` (resources::default_text_path or
// resources::vocal_skin_path): those of the skin folder, then, when `customising`, those of
// the user resources folder (created when missing), each group in natural, case-insensitive
// order of the shown names. A package is shown by the language name its text file declares
// (a ".txt" file, read through language_name_reader()) or else by the description of its
// folder name taken as a language code ("Unknown" for a code the language table lacks). A
// package present in both folders appears twice. A "CVS" folder is never a package. The
// last row is {"<Load new>", "<Load new>"} when customising, else the built-in messages
// {"", translated "Vadiv"}.
void scan_resource_packages(resource_package_list_t& list, const std::wstring& file, bool customising);
// scan_resource_packages(list, file, false): the lists of the Vrel property page.
void list_resource_packages(resource_package_list_t& list, const std::wstring& file);
// Replaces the list with the stored logos: every plain file directly in the user resources
// folder (and every sub-folder holding a "logo_quor.bmp"), shown by its name, then
// {"<Default>", "<Default>"} and {"<Load new>", "<Load new>"}. Creates no folder.
void list_logo_files(resource_package_list_t& list);
// The path of a package's file (`file` with its leading "/"): the user resources folder's
// copy when it exists, else the skin folder's (existing or not).
std::wstring resolve_package_file(const std::wstring& folder, const std::wstring& file);

// A combo box bound to a list of packages and a text field holding a package's folder name.
struct combo_choice_binding_t {
    // Lists every package's shown name (the combo's entries replaced) and selects the package whose folder equals
    // `bound` (none when no package has it).
    void load(const std::wstring& bound) const;
    // The selected package's folder into `bound`; without a selection `bound` is kept.
    void store(std::wstring& bound) const;

    const resource_package_list_t* pairs_ = nullptr;
    combo_t* combo_ = nullptr;
};

} // namespace gui
