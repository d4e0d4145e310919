#pragma once
// Plant backups kept on a call server or a serverless IP panel: after programming, the
// current plant file is copied into the service account's backup folder under the plant's
// name and the date and time ("<stem>_YYYY-MM-DD_HH-MM.quor-zefra"), and older backups of the
// same plant are thinned out.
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

// Saves the document's current plant as a backup on the device at `address` over the open
// session, then prunes the older backups of the same plant. Failures are thrown.
void save_backup_to_server(doc::document_t& document, const std::string& address, ssh2::session_t& session);

// Removes the backups of `stem` in the backup folder that the keeping rule drops.
void prune_server_backups(ssh2::session_t& session, const std::string& stem);

} // namespace net
