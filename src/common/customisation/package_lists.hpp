#pragma once
// The resource packages of the Vrel panels as the customisation sees them: the language
// names of the package lists (installed into the panels layer's lists) and the import of a
// package from a zip archive into the user resources folder.
#include <filesystem>
#include <string>
#include <system_error>

namespace resources {

// Installs read_language_name as the package lists' language-name reader. Called once at
// start-up by the customisation layer's installer.
void install_package_lists();

// The largest archive an import reads, the largest entry and the most entries it may hold;
// a larger archive counts as unreadable.
inline constexpr unsigned long long max_import_archive_size = 64ull << 20;
inline constexpr unsigned long long max_import_entry_size = 16ull << 20;
inline constexpr unsigned long long max_import_entry_count = 256;

} // namespace resources

namespace gui {

// Imports the package of the zip archive at `archive` into user resources folder + "/" +
// the archive's name before its first '.' ("Greek.v2.zip" gives "Greek"): with a
// "summary.txt" what that script names ("file" and "sound" commands), else its
// "default.txt" and its "vocal.skin" with the sounds that names. The package is built in a
// private folder beside the resources folder and moved in only when the whole import worked
// (into an existing package folder file by file, replacing files of the same names); a
// failed import leaves the resources folder as it was. Returns the package's folder name,
// or empty when nothing was imported; every failure is shown in a message box naming the
// package and the cause: "Cannot open zip file" (no readable zip archive, or one beyond the
// caps), "Nothing has been imported from this file." (no package file, or every file named
// was skipped), or the text of the script error. Names that were skipped (leaving the
// package folder, in a sub-folder, not writable) are listed, each with its reason, in a box
// after an import that wrote other files.
std::wstring import_package_archive(const std::wstring& archive);
// Asks for the archive ("Zip files", "*.zip") and imports it as above; empty when the
// choice was cancelled. The customisation window remembers the returned name as the
// selection of the list that asked, refills its lists and runs that list's handler again.
std::wstring import_package();

namespace details {

// Moves the package folder built at `built` to `target`, setting aside in `aside` the files
// it replaces; false with the reason when nothing was moved. The import's own unless a test
// replaced it (to see an import whose move fails).
using package_move_t = bool (*)(const std::filesystem::path& built, const std::filesystem::path& target,
                                const std::filesystem::path& aside, std::error_code& error);
// Installs the move (null: the import's own) and returns the one installed before.
package_move_t set_package_move(package_move_t move) noexcept;

} // namespace details

} // namespace gui
