#pragma once
// Plant files: reading and writing a plant document as one archive item "doc-gw" (the
// wide text archive for paths ending exactly in ".txt", the wide XML archive otherwise),
// behind the progress display; the open road with its version questions and messages;
// save and save-as; the stream form (item "document") that carries plant copies in
// device backups.
//
// Writing never truncates the target: the archive goes to a temporary file in the same
// folder, which is flushed to disk and then renamed over the target, so a failed or
// cancelled save leaves the previous file as it was.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "base/hook.hpp"
#include "core/plant_archive.hpp"

namespace doc {

class document_t;

// ---- services of later layers ---------------------------------------------------------------

struct document_file_services_t {
    // Opens a diagnostic log bundle: when the path is one, unpacks it, opens the plant file
    // inside with open_document_file, puts the result in `out` and returns true; false
    // when the path is no bundle (device link layer). Fall-back: no path is a bundle.
    lz::hook_t<bool(const std::wstring& path, std::unique_ptr<document_t>& out)> open_log_bundle;
    // The root node's upgrade that runs after every load (entrance panel layer).
    // Fall-back: nothing.
    lz::hook_t<void(document_t& document)> upgrade_root;
    // Runs on the load's worker thread with each document a plant file was read into, before
    // the document is handed over (views layer: the background update's plant copy, made
    // while no other thread uses the plant). An exception only skips it. Fall-back: nothing.
    lz::hook_t<void(document_t& document)> prepare_loaded;
    // The file dialog (mode 0: save; otherwise open) with a filter and a default path;
    // empty when cancelled (application shell). Fall-back: cancelled.
    lz::hook_t<std::wstring(int mode, const std::wstring& filter, const std::wstring& default_path)> choose_file;
};

document_file_services_t& document_file_services();

// ---- reading and writing one path -------------------------------------------------------------

// Reads or writes a plant document for one path; made for one operation.
class serialization_helper_t {
public:
    serialization_helper_t() = default;
    serialization_helper_t(const serialization_helper_t&) = delete;
    serialization_helper_t& operator=(const serialization_helper_t&) = delete;
    virtual ~serialization_helper_t();

    // Reads the document behind the progress display "Loading plant..."; throws
    // std::runtime_error with the error text when reading failed.
    virtual std::unique_ptr<document_t> load(const std::wstring& path) = 0;
    // Writes the document behind the progress display "Saving plant..."; throws
    // std::runtime_error with the error text when writing failed.
    virtual void save(const std::wstring& path, document_t& document) = 0;
    // Writes on the calling thread; false on failure, with the error text set.
    virtual bool write(const std::wstring& path, document_t& document) = 0;

    // Empty until an operation fails; UTF-8.
    const std::string& error_text() const { return error_text_; }

protected:
    std::string error_text_;
};

// The text archive for a path ending in ".txt", the XML archive otherwise.
std::unique_ptr<serialization_helper_t> make_serialization_helper(const std::wstring& path);

// ---- progress functions -------------------------------------------------------------------

// The save progress: what is left of num_edges + 16 * num_vertices; a step 0 (a vertex)
// takes 16, any other step 1.
class save_progress_t {
public:
    save_progress_t(std::size_t vertices, std::size_t edges);
    long long operator()(int step);
    long long remaining() const { return work_; }

private:
    long long work_;
};

// The load progress: the bytes still to read, asked of the position function (costly on a
// converting stream) on the first report of a load and on every 33rd one after it; in
// between the last value is given again.
class load_progress_t {
public:
    load_progress_t(std::uint64_t size, std::function<std::uint64_t()> position);
    long long operator()(int step);

private:
    std::uint64_t size_;
    std::function<std::uint64_t()> position_;
    int countdown_ = 0;
    long long last_value_ = 0;
};

// ---- the user's roads -------------------------------------------------------------------------

// The open road: reads the file, asks the version questions, runs the document's after-load
// step and the root upgrade, records the path. Every failure is shown to the user and gives
// null; No to a version question gives null without a message.
std::unique_ptr<document_t> open_document_file(const std::wstring& path);
// Writes the document to the path and records it as saved (document slot 28). On failure
// "Cannot save file" is shown, the document keeps its previous path and saved state, and
// the result is false.
bool save_document_as(document_t& document, const std::wstring& path);
// Asks a path when the document has none, then save_document_as (document slot 29).
bool save_document(document_t& document);
// Writes the document without a dialog (diagnostic bundles, backups). Throws
// std::runtime_error with the reason on failure; the previous file is then intact.
void save_document_file(document_t& document, const std::wstring& path);

// What the user is told after opening a plant file, empty when all is plain: the named
// nodes not connected to the plant's root (no view shows them) and, when the program
// knows its device types, the nodes whose (non-empty) type key it does not know. Both are kept as
// read and saved unchanged. The main window shows it after opening a file.
std::wstring loaded_plant_notice(const plant::plant_t& plant);

// Installs save_document_as and save_document as the document's save operations (done at
// start-up by this file; callable again after a test replaced them).
void install_document_file_services();

// ---- the stream form ----------------------------------------------------------------------------

// A text archive with the item "document". Reading runs the after-load step and the root
// upgrade; the document keeps no file path from the stream. Failures throw.
std::unique_ptr<document_t> load_document_from_stream(std::wistream& in);
void save_document_to_stream(std::wostream& out, document_t& document);
// The stream form as bytes: the text archive's characters as UTF-16LE code units.
std::string save_document_to_bytes(document_t& document);
std::unique_ptr<document_t> load_document_from_bytes(const std::string& bytes);

// ---- messages ----------------------------------------------------------------------------------

// The reason shown when a file cannot be read: the translated "The content is either
// invalid or made with a more recent version of the application", UTF-8.
std::string invalid_content_text();

} // namespace doc
