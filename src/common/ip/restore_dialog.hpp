#pragma once
// Reading a plant back from an installation ("Reload from" of the four IP plant kinds).
//
// The dialog asks for a device address, then, by mode:
//   0  (Kit and LAN plants)   fetches the Ossel gateway's plant backup over HTTP; the result
//                             is the document it holds (take_document);
//   1  (multi-server plants)  logs into the call server over SSH, lists its backup folder
//                             by SFTP and downloads the chosen backup (get_local_file);
//   2  (serverless plants)    the same over SCP ("ls -tr" listing).
//
// States: entering host -> connecting -> (asking password) -> choosing -> downloading; any
// failure leaves only "Close". The network steps run one at a time on the dialog's worker;
// widgets are touched only by calls queued for the GUI thread. The window cannot be closed
// while a step runs; "Cancel" ends the dialog once the running step has finished (a running
// gateway download stops at once).
//
// What a device sends is untrusted: a remote name that is not a plain file name is refused
// ("File recover failed."), the download goes to a temporary file renamed over the local copy
// only once complete (a failed one, a backup over the sessions' cap of received files among
// them, leaves nothing and names its cause after that text), and a backup read over HTTP must
// be an IP plant document.
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace ssh2 {
class session_t;
} // namespace ssh2

namespace gui {

class dialog_osselsrv_backup_t : public dialog_thread_base_t {
public:
    enum mode_e : int { http_gateway_e = 0, sftp_server_e = 1, scp_panel_e = 2 };

    // The dialog under the parent (the main window by default), not shown yet.
    explicit dialog_osselsrv_backup_t(int mode, widget_factory_t* parent = nullptr);
    ~dialog_osselsrv_backup_t() override;

    // True while a worker step is queued or running.
    bool refuse_close() override;
    void build_content(container_t& container) override;

    // After show_modal returned 1: the downloaded file (modes 1 and 2).
    const std::wstring& get_local_file() const { return local_file_; }
    // After show_modal returned 1: the document read from the gateway (mode 0), handed over.
    std::unique_ptr<doc::document_t> take_document();

    int mode() const { return mode_; }
    // The backups listed, oldest first.
    const std::vector<std::wstring>& names() const { return names_; }

    // The local name of a downloaded backup: the remote name without the 17 characters of
    // its time suffix before the last "." ("site_2021-03-04_10-20.quor-zefra" gives
    // "site.quor-zefra"); ".quor-zefra" appended to a name without "."; a name with fewer
    // than 17 characters before its last "." is kept.
    static std::wstring local_backup_name(const std::wstring& remote_name);
    // The remote path and the local path (in `folder`) of the download of a listed backup.
    // A name that is not a plain file name (no "/", "\", "..", control character) is refused
    // with the document error "File recover failed." before any path is made of it.
    static std::pair<std::string, std::string> download_paths(const std::string& remote_name,
                                                              const std::wstring& folder);
    // How the k-th newest of `names` (oldest first) is shown in the backup choice.
    static std::vector<std::wstring> display_names(const std::vector<std::wstring>& names);

private:
    // GUI thread.
    void on_ok();
    void on_cancel();
    void on_backup_selected();
    void show_backups();
    void ask_server_password();
    void show_failure(const std::wstring& message);
    void show_animation(bool visible);
    // Worker thread.
    void list_backups();
    void download_backup(const std::string& remote_name);
    void fetch_backup();

    int mode_;
    std::wstring local_file_;
    std::unique_ptr<doc::document_t> result_;
    std::string password_; // UTF-8, wiped when replaced and with the dialog
    std::string host_;     // UTF-8
    std::unique_ptr<ssh2::session_t> session_;
    std::vector<std::wstring> names_;
    // Set by Cancel; stops a running gateway download.
    std::atomic<bool> cancelled_{false};

    label_slot_t status_;
    combo_slot_t choice_;
    button_slot_t ok_;
    button_slot_t cancel_;
    combo_t* host_field_ = nullptr;
    bitmap_t* animation_ = nullptr;
};

// The plant read from a device in the mode (restore_plant of the IP documents): null when the
// user cancelled; a document the caller owns otherwise. A downloaded file is opened as a plant
// file (its failures are shown there and give null) and must hold an IP plant document, else
// the load-error message is thrown.
doc::document_t* restore_plant_from_device(int mode);

// Installs restore_plant_from_device as the IP documents' restore service.
void install_restore_dialog();

} // namespace gui
