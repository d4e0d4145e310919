#pragma once
// Read-only file systems over folders and archives, the zip reader, and the path and
// file helpers shared by the archive writers and the folder services.
//
// Archives (zip, ".quor-capsa" device packages, tar) are read whole into memory. Every
// entry name is checked before it is accepted: a name that is absolute, carries a
// drive, or climbs out with ".." (with "/" or "\" between its parts) makes the whole
// archive refused, so no caller can be led to write outside its target folder. Entry
// sizes are capped (see archive_limits_t).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vfs {

// ---- document errors -----------------------------------------------------------
// The error the file systems raise for a file they cannot give. Its what() is the
// message in UTF-8.
class file_error_t : public std::runtime_error {
public:
    explicit file_error_t(const std::wstring& message);
    const std::wstring& message() const noexcept { return message_; }

private:
    std::wstring message_;
};

// The document layer installs a hook that throws its own document error with the
// message; the hook must not return. Without a hook file_error_t is thrown.
using document_error_hook_t = std::function<void(const std::wstring& message)>;
document_error_hook_t set_document_error_hook(document_error_hook_t hook);
[[noreturn]] void raise_document_error(const std::wstring& message);

// ---- file systems --------------------------------------------------------------
class file_system_t {
public:
    virtual ~file_system_t() = default;
    // The whole content of the named file; raises the document error when it cannot.
    virtual std::string read_file(const std::wstring& name) = 0;
    virtual bool exists(const std::wstring& name) = 0;
    // Number of files the file system can list (a folder lists none) and their names.
    virtual int get_count() = 0;
    virtual std::wstring get_name(int index) = 0;
};

// One archive entry: its name as the archive stores it and its bytes. Folder entries
// are kept too, with empty content.
using archive_entry_t = std::pair<std::wstring, std::string>;
using archive_entries_t = std::vector<archive_entry_t>;

// An archive held in memory. Names are looked up ignoring the case of a-z only, in
// archive order; "/" and "\" are compared as they stand.
class file_system_imp_t : public file_system_t {
public:
    // `refusal`: when the archive was refused, the reason; the file system then holds
    // no entries and every read_file raises that reason.
    explicit file_system_imp_t(archive_entries_t entries, std::wstring refusal = std::wstring());
    std::string read_file(const std::wstring& name) override;
    bool exists(const std::wstring& name) override;
    int get_count() override;
    std::wstring get_name(int index) override;
    const std::wstring& refusal() const { return refusal_; }

private:
    const archive_entry_t* find(const std::wstring& name) const;

    archive_entries_t entries_;
    std::wstring refusal_;
};

// A folder on disk. Names are relative to the root ("\" counts as "/"); absolute
// names, names with a drive, ".." parts and names that resolve outside the root
// (through symbolic links too) are refused. An empty root stands for the current folder.
// A file name that does not exist as written is looked for ignoring the case of a-z in its
// folder (scripts upper-case the names they read, as archives compare them).
class file_system_std_t : public file_system_t {
public:
    explicit file_system_std_t(std::wstring root);
    std::string read_file(const std::wstring& name) override;
    bool exists(const std::wstring& name) override;
    int get_count() override { return 0; }
    std::wstring get_name(int) override { return std::wstring(); }
    const std::wstring& root() const { return root_; }

private:
    std::wstring root_;
};

std::unique_ptr<file_system_t> make_file_system_std(const std::wstring& root);

// The archive at `path` as a file system; a path that is not read as an archive (a
// ".txt" script, a missing file, a file of another kind) gives the folder file system
// over get_folder(path). A refused archive (hostile entry names, entries too large, too
// many or damaged) gives an empty file_system_imp_t that carries the reason.
std::unique_ptr<file_system_t> open_file_system(const std::wstring& path);

// ---- archive readers -----------------------------------------------------------
// Caps on what an archive may make the program hold. Every reader checks an entry's
// stated size before it reads the entry, reads in chunks of 64 KiB, and stops before
// the content would grow past a cap; compressed data (deflate, bzip2) is inflated in
// the same chunks. The archives this program reads and writes (device packages,
// resource archives, log bundles, label projects) stay far below the defaults.
struct archive_limits_t {
    // The largest entry accepted, stated or actual.
    std::uint64_t max_entry_size = std::uint64_t(100) << 20;
    // The largest content taken from one archive: all its entries together (and, for a
    // compressed tar, the decompressed stream read so far); for zip_reader_t the sum of
    // the entries it extracted since it was opened.
    std::uint64_t max_total_size = std::uint64_t(100) << 20;
    // The most entries one archive may hold (folders, links and the like included): each
    // costs memory and work even when empty. An archive with more is refused whole.
    std::uint64_t max_entry_count = 65536;
};
// Sets the process-wide limits; returns the previous ones.
archive_limits_t set_archive_limits(const archive_limits_t& limits);
archive_limits_t get_archive_limits();

// Reads the archive at `path` into `out` (the kind chosen by the ending: ".tar" tar,
// ".txt" none, any other zip). False when the path is not read as an archive; when the
// archive was refused `error` (if given) receives the reason, otherwise it is emptied.
bool read_archive_entries(const std::wstring& path, archive_entries_t& out, std::wstring* error = nullptr);
// A tar archive compressed with bzip2, from a file or from bytes in memory. Tar is read
// through libarchive (ustar, pax and GNU forms); the name, link and size checks above apply.
bool read_tar_bz2_entries(const std::wstring& path, archive_entries_t& out, std::wstring* error = nullptr);
bool read_tar_bz2_bytes(const std::string& bytes, archive_entries_t& out, std::wstring* error = nullptr);

// True when an entry name stays inside the folder it is unpacked into: not empty,
// no NUL, not absolute ("/" or "\" first), no drive ("C:"), no ".." part.
bool is_safe_entry_name(const std::wstring& name);

// Writes the entries below `target_folder` (created when missing), folder entries as
// folders. Refuses, before anything is written, any entry whose name is not safe, and
// refuses to write through a link that leads out of the target. False with `error`.
bool extract_entries(const archive_entries_t& entries, const std::wstring& target_folder,
                     std::wstring* error = nullptr);
// read_archive_entries, then extract_entries.
bool extract_archive(const std::wstring& archive_path, const std::wstring& target_folder,
                     std::wstring* error = nullptr);

// Size of a seekable stream (seek to the end, tell, back to the start); -1 on failure.
std::int64_t get_stream_size(std::istream& stream);

// ---- zip reader ----------------------------------------------------------------
// A zip archive opened through minizip: lists its entries, extracts one at a time.
class zip_reader_t {
public:
    zip_reader_t() = default;
    ~zip_reader_t();
    zip_reader_t(const zip_reader_t&) = delete;
    zip_reader_t& operator=(const zip_reader_t&) = delete;

    // Opens the archive (UTF-8 path) and lists its entries. False when it is not a zip
    // archive, or when an entry name is not safe or the archive holds more entries than
    // the cap (then error() tells which).
    bool open(const std::string& path);
    void close();
    bool is_open() const { return handle_ != nullptr; }
    // File entries and folder entries (names ending with "/" or "\"), archive order,
    // with the bytes the archive stores.
    const std::vector<std::string>& entries() const { return entries_; }
    const std::vector<std::string>& folders() const { return folders_; }
    // Opens the named entry for reading (a-z compared ignoring case); false when the
    // archive is not open, the name is 256 bytes or longer, or the entry is missing.
    bool select(const std::string& name);
    void close_current();
    // Uncompressed size of the open entry; 0 when none is open.
    std::uint64_t current_size() const;
    // Writes the open entry's content to the stream and flushes it. Only bytes read are
    // written; an entry above the entry cap, an entry that would take the entries
    // extracted since open() past the total cap, or a read error gives false (error()
    // says), with nothing written for a refused size.
    bool extract(std::ostream& out);
    const std::wstring& error() const { return error_; }

private:
    void* handle_ = nullptr;
    bool current_open_ = false;
    std::vector<std::string> entries_;
    std::vector<std::string> folders_;
    std::uint64_t extracted_ = 0; // bytes extracted since open()
    std::wstring error_;
};

// ---- paths and files -------------------------------------------------------------
// Text before the last "\", "/" or ":" (empty when there is none).
std::wstring get_folder(const std::wstring& path);
// Text after the last "\", "/" or ":" (the whole path when there is none).
std::wstring get_file_name(const std::wstring& path);
// Text after the last ".", lower-cased (a-z only); empty when there is no ".".
std::wstring get_extension(const std::wstring& path);
bool file_exists(const std::wstring& path);
bool folder_exists(const std::wstring& path);
bool file_exists(const wchar_t* path);
bool folder_exists(const wchar_t* path);
// Creates one folder (the process umask applies to `mode`). True when it was created.
bool make_folder(const std::wstring& path, unsigned mode = 0777);
// Deletes a file; a failure goes to the debug trace. True when it was deleted.
bool remove_file(const std::wstring& path);
// Copies `existing_name` onto `new_name`, replacing a file there. True on success.
bool copy_file(const std::wstring& new_name, const std::wstring& existing_name);

} // namespace vfs
