#pragma once
// The diagnostic log bundle: one archive that lets a support engineer see what a failed
// programming run did. A zip archive (a tar.bz2 when the chosen name ends in ".bz2") with
//
//   "readme.txt"   the message given (UTF-8), e.g. the failure text of the run;
//   the plant file the document's own file name, or "plant.quor-zefra" for an unsaved one;
//   "<device>.log" per failed device: that device's trace records in the trace text-log form
//                  (the device name with every character outside A-Z a-z 0-9 blank - _ .
//                  turned into "_", numbered when two names meet);
//   "trace.log"    every record of the trace log.
//
// The records are masked as the trace log masks them, so no secret programming value is in a
// ".log" file. The bundle is written 0600 through a safe replacement of the target: it holds
// the plant, which may carry the installer's settings.
//
// Reading one back refuses any archive whose entry names are absolute or climb out with
// "..", caps the sizes (the archive readers' limits), unpacks only the plant file into a
// private temporary folder (removed again once the plant is read) and loads the ".log" files
// into the trace log.
#include <memory>
#include <string>
#include <vector>

namespace doc {
class document_t;
}

namespace net {

// The archive's entry names.
extern const wchar_t* const bundle_readme_name;
extern const wchar_t* const bundle_all_log_name;

// Writes the bundle of `document` to `target`. `failed` are the vertices of the devices whose
// logs are added. Throws std::runtime_error with the reason; the previous file at `target`
// then stays as it was.
void write_log_bundle(doc::document_t& document, const std::vector<void*>& failed, const std::wstring& message,
                      const std::wstring& target);

// True when the file at `path` is a zip archive (plant files never are): the open road hands
// it to open_log_bundle.
bool is_log_bundle(const std::wstring& path);

// Opens a bundle: the plant inside it (through doc::open_document_file, so the user sees its
// questions and errors), its logs appended to the trace log, the trace window opened. Null
// when the plant could not be opened. Throws std::runtime_error for a refused archive (hostile
// names, sizes above the caps, no "readme.txt", no plant file, more than one).
std::unique_ptr<doc::document_t> open_log_bundle(const std::wstring& path);

// Lets the plant-file open road recognise bundles (doc::document_file_services). Called at
// start-up by the program; tests call it and restore the previous hook.
void install_log_bundle_services();

namespace details {
// Asks the user for a file name (the programming-report type's filter) and writes the
// bundle there; nothing when the user cancels. Failures are shown to the user. True when a
// bundle was written.
bool save_log_bundle(doc::document_t& document, const std::vector<void*>& failed, const std::wstring& message);
} // namespace details

} // namespace net
