#pragma once
// The plant backup an Ossel gateway keeps ("plant.bak"), and its transfers over HTTP.
//
// The backup text is the plant in its stream form (a wide text archive) as UTF-16LE bytes,
// compressed as one bzip2 stream (block size 2, work factor 30) and encoded in base64 with a
// line break (CR LF) after every 64 characters of complete groups. Uploads travel in one fixed
// two-part body to the gateway's "/upload_lumoplant.cgi":
//   "--abc--\r\n" name "\r\n" content "\r\n" "--abc--\r\n"
//
// A backup read from a device is untrusted: it is read through the checked plant loader and
// must be a document of a class the backup filter accepts (the IP plant documents install
// it); anything else is refused as a corrupted backup. Device addresses must be plain dotted
// IPv4 addresses (they come from plant files) before anything connects.
#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include "base/hook.hpp"
#include <string>

namespace doc {
class document_t;
}

namespace net {

// ---- base64 ------------------------------------------------------------------------------------

// Standard alphabet with "=" padding; "\r\n" after every sixteenth complete group of four.
std::string base64_encode(const unsigned char* bytes, std::size_t count);
// Reads the stream to its end (CR and LF dropped) and decodes up to the first "=" or the
// first character outside the alphabet. Throws "Not enough space" (before writing anything)
// when `capacity` is below three quarters of the character count. Returns the bytes written.
std::size_t base64_decode_into(std::istream& in, unsigned char* out, std::size_t capacity);
// 0 to 63 for the alphabet ("\0" gives 0); throws "Invalid base64 data" for anything else.
int base64_char_value(char c);

// ---- the backup text ----------------------------------------------------------------------------

// The backup text of a document. Throws on failure (a std::runtime_error when bzip2 refuses).
std::string make_plant_backup_text(doc::document_t& document);
// The document a backup text holds, read through the checked loader and the backup filter.
// Throws the document error "Backup file corrupted." for a text that does not decode and
// decompress (four full buffers, or more than max_backup_output_bytes, included) or whose
// document the filter refuses; the loader's own error otherwise.
std::unique_ptr<doc::document_t> read_plant_backup_text(const std::string& text);

// Which loaded documents a backup may hold (set by the IP plant documents at start-up). While
// empty, every backup is refused.
using backup_document_filter_t = lz::hook_t<bool(const doc::document_t&)>;
backup_document_filter_t& plant_backup_document_filter();

// ---- transfers ----------------------------------------------------------------------------------

// The largest backup body a fetch takes (the backup of a very large plant is a few MiB), and
// the most its decompression may produce; beyond them a backup counts as corrupted.
constexpr std::size_t max_backup_body_bytes = 32u << 20;
constexpr std::size_t max_backup_output_bytes = 256u << 20;

// How long one backup download may take in all, from connecting to the end of the body (a
// backup of a few MiB takes seconds on a gateway's network).
constexpr std::chrono::seconds backup_fetch_deadline{120};

// Downloads `path` from the device at `host` and reads it as a plant backup. Throws: the
// address check's message (or "Connection failed." for an empty host), the HTTP client's
// errors (a download still running at the deadline ends with the time-out naming the host
// and the bound), "Backup file corrupted." for a body over max_backup_body_bytes, and those
// of read_plant_backup_text. Once `cancel` turns true the download stops within a fraction
// of a second and the result is null.
std::unique_ptr<doc::document_t> fetch_plant_backup(const std::string& host, const std::string& path,
                                                    const std::atomic<bool>* cancel = nullptr,
                                                    std::chrono::milliseconds deadline = backup_fetch_deadline);

// Posts the backup of the document as "plant.bak" to the device at `host`; with an empty host
// writes "plant.bak" (0600) into the current folder instead, replacing it only once complete.
// Never throws: a failure is written to the debug trace as "Exception in test " and its text.
// Returns whether the backup was delivered (a local file that cannot be written, or a
// compression failure, gives false without a trace line).
bool upload_plant_backup(doc::document_t& document, const std::wstring& host);
// upload_plant_backup telling why the backup was not delivered: the failure's text (for a post,
// naming the file and the host), empty when it was delivered.
std::wstring plant_backup_upload_failure(doc::document_t& document, const std::wstring& host);

// Posts the bytes of the file under its file name (what follows the last "\", "/" or ":").
// Never throws; failures are traced as upload_plant_backup's. Returns whether it was posted.
bool upload_plant_backup_file(const std::wstring& path, const std::wstring& host);

// Posts the two-part body with the name and content to "/upload_lumoplant.cgi" on `host`;
// the answer must have status 200. Throws on failure.
void post_plant_backup(const std::string& name, const std::string& content, const std::wstring& host);
// The two-part upload body.
std::string plant_backup_body(const std::string& name, const std::string& content);

// ---- local copies -------------------------------------------------------------------------------

// The device address as a host name: non-empty and a plain dotted IPv4 address, else the
// document error ("Connection failed." for an empty one, else the check's message).
std::string checked_device_host(const std::wstring& address);

// Whether a device's name for one of its files may name a local file: non-empty, no "/",
// "\", ".." or control character, and not "." itself.
bool is_plain_remote_file_name(const std::wstring& name);
// The local path of a device's file `remote_name` in `folder`: refuses a name that is not
// plain with the document error "File recover failed."; creates the folder (0700) when
// missing. The caller writes the file through stdext::file_replacement_t in its private mode,
// so a failed download leaves an earlier copy as it was.
std::string local_backup_path(const std::wstring& folder, const std::wstring& remote_name);

} // namespace net
