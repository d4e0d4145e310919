#pragma once
// Resource-script parsers that read a package without sending anything: the language name a
// text-message package declares, the copy of the WAV files a vocal skin names, the summary of
// a skin package shown before it is used, and the import of a package from a zip archive into
// the user resources folder.
//
// Folder scripts run on a folder file system rooted at the script's own folder, so their
// includes resolve beside them and nothing outside that folder is readable.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "firmware/resource_parser.hpp"

namespace resources {

class font_hinter_t;

// ---- language name ------------------------------------------------------------------------

// Takes the text written at address 0 (the last one) as the package's language name.
class parser_langname_t : public parser_t {
public:
    parser_langname_t(std::unique_ptr<vfs::file_system_t> file_system, std::wstring default_name);
    void cmd_text(const std::wstring& text, int address) override;
    std::wstring get_name() const { return name_; }

private:
    std::wstring name_;
};

// The language name of the text-message script at `path` ("...default.txt"): read once per
// folder for the life of the program (a process-wide cache keyed by the folder); a path whose
// extension is not ".txt" gives `default_name` uncached. A script that cannot be read or run
// gives what was named before the failure, or `default_name`, and that is cached too. A name
// longer than max_language_name_length characters is cut there.
// A script that fails (an error, its budget or a cap) is remembered by the file's path, size
// and modification time in the common folder's "skipped_packages.txt" (any path: TAB, CR, LF
// and '%' are written escaped): later runs of the program give the name it read before the
// failure without running it, until the file changes. The list keeps at most
// max_remembered_failures lines of at most max_remembered_line_bytes; it reads no more.
std::wstring read_language_name(const std::wstring& path, const std::wstring& default_name);
// Reads the language names of the text files (path, name to give when it declares none) that
// are not cached yet, one after the other on the worker of a progress dialog with a Cancel
// (never on the calling thread), and returns the name of every file, in order (cached, read,
// or the given name for a file not read). The whole listing takes at most max_listing_time:
// then, or at Cancel, the running script is stopped and the rest is not read. A package
// stopped so is read at the next listing, unless it alone used half that time or more (then
// it is remembered as failed). The packages whose script failed in this listing, and those
// not read, are then named in one message, each failure with its cause.
std::vector<std::wstring> read_language_names(const std::vector<std::pair<std::wstring, std::wstring>>& files);

inline constexpr std::size_t max_language_name_length = 128;
inline constexpr std::size_t max_remembered_failures = 256;
inline constexpr std::size_t max_remembered_line_bytes = 16384;
inline constexpr std::chrono::milliseconds max_listing_time{4000};

// ---- vocal copy ---------------------------------------------------------------------------

// Copies every sound a script names (includes too) from the source folder to the destination
// folder, replacing earlier copies. A name that would leave either folder, or a file that
// cannot be copied, is skipped (names leaving the folders with a line in the debug trace).
class parser_vocal_copy_t : public parser_t {
public:
    parser_vocal_copy_t(std::unique_ptr<vfs::file_system_t> file_system, std::wstring source_folder,
                        std::wstring destination_folder);
    void cmd_sound(const std::wstring& file, int offset, int volume) override;

private:
    std::wstring source_folder_;
    std::wstring destination_folder_;
};

// Runs the vocal skin at `vocal_skin` through parser_vocal_copy_t with its own folder as the
// source. False when the script could not be read or run (the copies made before stay).
bool copy_vocal_files(const std::wstring& vocal_skin, const std::wstring& destination_folder);

// ---- package summary ----------------------------------------------------------------------

// Records the language slots a skin package fills (1000 bytes apart from 199950), which of
// them have vocal messages, and the first font it asks for that this computer lacks.
class parser_summary_t : public parser_t {
public:
    struct slot_t {
        std::wstring name;
        bool has_vocal = false;
    };

    // `hinter`: the font hinter asked about the fonts (the program's own when null).
    explicit parser_summary_t(std::unique_ptr<vfs::file_system_t> file_system, font_hinter_t* hinter = nullptr);

    void cmd_font(const std::wstring& name, int first, int end, int height, int width, int bits, int bold,
                  int italic) override;
    void cmd_text(const std::wstring& text, int address) override;
    void cmd_sound(const std::wstring& file, int offset, int volume) override;

    // "Languages present in this package:", one line per slot (a "(*)" after a slot without
    // vocal messages, and a closing note when there is one), then the font report.
    std::wstring summary_text() const;
    const std::map<std::uint32_t, slot_t>& slots() const { return slots_; }
    const std::wstring& report() const { return report_; }

private:
    slot_t& slot_at(std::int32_t address);

    font_hinter_t* hinter_;
    std::wstring report_;
    std::map<std::uint32_t, slot_t> slots_;
};

// A skin's path from its chosen name: a name holding ':' or beginning with '/' is a full
// path, any other is relative to the skin folder.
std::wstring skin_path(const std::wstring& skin_name);
// The summary text of the skin package `skin_name` names; empty when it cannot be read or
// run (the caller shows nothing then).
std::wstring skin_summary_text(const std::wstring& skin_name, font_hinter_t* hinter = nullptr);

// ---- import -------------------------------------------------------------------------------

// Decides which files of an archive are copied into a package folder: "summary.txt" is run,
// "default.txt" copied, "vocal.skin" copied and run, every sound named copied; nothing else.
// The constructor creates the destination folder (one level) when missing. The files written
// and the names skipped (with the reason) are recorded for the caller's report.
class parser_import_t : public parser_t {
public:
    struct skipped_t {
        std::wstring name;
        std::wstring reason;
    };

    parser_import_t(std::unique_ptr<vfs::file_system_t> file_system, std::wstring destination_folder);
    void cmd_file(const std::wstring& name, int offset) override;
    void cmd_sound(const std::wstring& file, int offset, int volume) override;
    // True until a file has been written to the destination folder.
    bool nothing_imported() const { return written_.empty(); }
    // The names that were not copied, in the order named, each once.
    const std::vector<skipped_t>& skipped() const { return skipped_; }

private:
    // Writes the archive's file to destination + "/" + name. A name that would leave the
    // folder (with a line in the debug trace) or lies in a sub-folder, or a file that cannot
    // be written, is skipped and recorded; a file the archive lacks raises the file
    // system's error.
    void copy(const std::wstring& name);
    void skip(const std::wstring& name, std::wstring reason);

    std::wstring destination_;
    std::vector<std::wstring> written_; // the names in the destination folder
    std::vector<skipped_t> skipped_;
};

} // namespace resources
