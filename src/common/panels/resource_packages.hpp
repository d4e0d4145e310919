#pragma once
// Resource packages of the Vrel panels: a folder named by a language code that holds a
// panel text file ("default.txt") or a voice skin ("vocal.skin"). The program's packages
// lie in the skin folder beside the executable. A page lists the packages holding one of
// the files and binds the chosen package's folder name to a text field of the node.
#include <string>
#include <vector>

namespace gui {
class combo_t;
} // namespace gui

namespace resources {

// The file names, each with its leading "/" (appended to a package folder as it is).
inline constexpr wchar_t default_text_path[] = L"/default.txt";
inline constexpr wchar_t vocal_skin_path[] = L"/vocal.skin";

// The folder of the program's packages: program folder + "/vrel_skins", or the folder
// installed by set_skin_folder.
std::wstring skin_folder();
// Makes `folder` the skin folder (empty: the program's own again) and returns the folder
// installed before (empty when it was the program's own).
std::wstring set_skin_folder(std::wstring folder);

} // namespace resources

namespace gui {

// One package of a list: its folder name (the value a node stores) and the text shown.
struct resource_package_t {
    std::wstring folder;
    std::wstring name;
};
using resource_package_list_t = std::vector<resource_package_t>;

// Replaces the list with the skin folder's packages that hold `file` (default_text_path or
// vocal_skin_path), each shown by the description of its folder name taken as a language
// code ("Unknown" for a code the language table lacks), in natural, case-insensitive
// order of the shown names; then the built-in messages, {"", translated "Vadiv"}. A
// "CVS" folder is never a package.
void list_resource_packages(resource_package_list_t& list, const std::wstring& file);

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
