#pragma once
// Where the program keeps and finds its files, file-dialog filter texts, and the modal
// Open, Save and folder dialogs (shown through an interface the toolkit port installs).
//
// Per-user folders follow the XDG base directories:
//   configuration:  $XDG_CONFIG_HOME (default ~/.config) + "/.quor/lumozefra-7.1.0"
//   work and logs:  $XDG_STATE_HOME (default ~/.local/state) + "/.quor/lumozefra-common"
//   script saves:   $XDG_STATE_HOME + "/.quor/lumozefra-saved"
// Folders the program creates are private to the user (mode 0700).
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vfs {

// ---- folders -----------------------------------------------------------------------

// The user's home folder: $HOME, otherwise the password database's entry, otherwise the
// program's folder.
std::wstring get_home_folder();
// $XDG_CONFIG_HOME when it is an absolute path, otherwise home + "/.config".
std::wstring get_user_config_root();
// $XDG_STATE_HOME when it is an absolute path, otherwise home + "/.local/state".
std::wstring get_user_state_root();

// The per-version folder's configuration file. Creates the brand and version folders
// (0700) when missing. With `migrate` true and no "config.cfg" in this version's folder,
// the most recently modified "config.cfg" of a sibling folder whose name begins with
// "lumozefra-" is returned instead (it is only read; nothing is copied).
std::wstring get_config_file_path(bool migrate);
// The per-user folder shared by all versions (work and temporary files); created (0700)
// when missing.
std::wstring get_common_config_folder();
// The folder that package scripts' "save" writes into, beside the common folder and holding
// nothing of the program's own; created (0700) when missing.
std::wstring get_script_save_folder();
// The default folder for collected logs (not created here).
std::wstring get_log_folder();

// Program folder (folder of the running executable, computed once) + "/" + relative.
std::wstring get_program_file_path(const std::wstring& relative);

// The translated product name "Lumo/Zefra": the caption of message boxes without one
// and the start of dialog titles.
std::wstring get_plant_file_description();

// Creates `folder` and its missing parents with mode 0700. Existing folders are left as
// they are. Returns false when the folder does not exist afterwards.
bool create_private_folder(const std::wstring& folder);

// ---- filter texts ----------------------------------------------------------------------

// description + " " + translate("files") + " (*" + extension + ")|*" + extension, followed
// by "|" unless `last`; the word "files" is left out when the description ends with it.
std::wstring make_file_filter(const std::wstring& description, const std::wstring& extension, bool last);
// Appends " (*" + extension + ")|*" + extension.
void append_filter_pattern(std::wstring& filter, const std::wstring& extension);
// The path a save dialog returns, given the extension of the filter entry `index` that the
// user chose when its file name has none ("g1" with "Plant files (*.quor-zefra)|*.quor-zefra"
// gives "g1.quor-zefra"); unchanged when the name has an extension or the entry's pattern is
// not a plain "*.ext".
std::wstring add_filter_extension(const std::wstring& path, const std::wstring& filter, int index);
// The combined "All files" pair put in front of an Open dialog's filter, or empty when the
// filter holds fewer than two pairs. Patterns holding "txt" or "xml" are left out.
std::wstring make_all_files_filter(const std::wstring& filter);

// ---- dialogs -----------------------------------------------------------------------------

// The toolkit side of the file and folder dialogs; the toolkit port installs one at
// start-up, tests install a recording fake. Every call is modal and on the GUI thread.
class file_dialogs_t {
public:
    virtual ~file_dialogs_t() = default;
    // Shows an Open (`open` true) or Save dialog. Returns false when cancelled; otherwise
    // stores the chosen path in `chosen`.
    virtual bool show_file_dialog(bool open, const std::wstring& title, const std::wstring& start_folder,
                                  const std::wstring& default_file, const std::wstring& filter,
                                  std::wstring& chosen) = 0;
    // Shows a folder dialog with `message` as its text. Returns false when cancelled.
    virtual bool show_folder_dialog(const std::wstring& message, const std::wstring& start_folder,
                                    std::wstring& chosen) = 0;
};

// Installs the dialogs; returns the previous ones. Without dialogs every choice is
// cancelled.
std::shared_ptr<file_dialogs_t> set_file_dialogs(std::shared_ptr<file_dialogs_t> dialogs);

// The chosen path, or empty when cancelled. Saving over an existing file asks
// "The file already exists. Do you want to overwrite it?" (Yes/No, No the default); any
// answer but Yes gives an empty text.
std::wstring choose_file(bool open, const std::wstring& filter, const std::wstring& default_path);
// The chosen folder, or empty when cancelled.
std::wstring choose_folder(const std::wstring& title, const std::wstring& start_folder);

// ---- listings ------------------------------------------------------------------------------

// One {name, description} per folder directly under `root` that holds `file_name`
// ("CVS" skipped); with the file name "logo_quor.bmp" every file met is listed as well.
void list_locale_folders(const std::wstring& root, const std::wstring& file_name,
                         std::vector<std::pair<std::wstring, std::wstring>>& out);
// Appends the name of every entry of `folder` matching the wildcard `pattern` ('*' and
// '?'; empty matches everything). Returns false when the folder does not exist.
bool list_folder(const std::wstring& folder, const std::wstring& pattern, std::vector<std::wstring>& out);

} // namespace vfs
