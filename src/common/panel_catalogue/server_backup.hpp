#pragma once
// Plant backups kept on a call server or a serverless IP panel: after programming, the
// current plant file is copied into the service account's backup folder under the plant's
// name and the date and time ("<stem>_YYYY-MM-DD_HH-MM.quor-zefra"), and older backups of the
// same plant are thinned out.
//
// Thinning: walking back from the newest backup of the stem, a backup is removed while it
// agrees with the last one kept in the field under comparison (minute first); every backup
// kept moves the comparison one field coarser (hour, day, month, year), and a backup of
// another year once the year is compared ends the walk. Names read from the device reach the
// session's remove_file only as one path argument (which the sessions never paste unquoted
// into a remote command).
#include <ctime>
#include <string>

namespace doc {
class document_t;
} // namespace doc

namespace ssh2 {
class session_t;
} // namespace ssh2

namespace net {

// The backup folder on the device: the service user's home + "/backup"
// ("/home/lumozefra/backup" with the default user).
std::string server_backup_path();
// A backup's path on the device: the folder, "/" and the name.
std::string server_backup_path(const std::string& name);

// Saves the document's current plant as a backup on the device at `address` over the open
// session, then prunes the older backups of the same plant. The plant is first written to
// the upload copy in the common folder (address, "-", the name; private to the user), which
// is deleted afterwards, after a failure as well, unless tracing is on. Failures are thrown;
// the address must be a plain dotted IPv4 address, never empty (otherwise
// std::invalid_argument, before anything is written).
void save_backup_to_server(doc::document_t& document, const std::string& address, ssh2::session_t& session);
// The same with the local time of the save given.
void save_backup_to_server(doc::document_t& document, const std::string& address, ssh2::session_t& session,
                           const std::tm& now);

// Removes the backups of `stem` in the backup folder that the keeping rule drops. With
// "log-level" above 0 every name listed is traced ("Processing " and the name).
void prune_server_backups(ssh2::session_t& session, const std::string& stem);

// ---- the parts of a backup's name ----
// The plant file's name without folders ("unnamed.quor-zefra" for a document never saved)
// with each of : ; , / \ " ' ? < > * replaced by "_".
std::wstring backup_file_name(const doc::document_t& document);
// The UTF-8 name without a final ".quor-zefra" (any other extension stays).
std::string backup_stem(const std::wstring& file_name);
// "_YYYY-MM-DD_HH-MM" (17 characters).
std::string backup_time_suffix(const std::tm& now);

} // namespace net
