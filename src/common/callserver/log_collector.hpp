#pragma once
// The log collector: gathers the diagnostic logs of an IP plant's Ossel gateways and call
// servers over HTTP into one folder, with a narrow report "report.log" (lines end in CR LF).
//
// The dialog (devices view "Collect logs", and the unattended "collect-logs" run) asks for the
// folder ("log_dir" of the configuration), then its worker visits the devices one at a time:
//   gateway      GET "/ramdisk/" + log name + generation for the seven log names and the
//                generations "", ".1", ".2"; the first refused generation of a name moves on
//                to the next name. Stored as <address>-<log name><generation>.
//   call server  form POST "log_type=<KIND>_LOG" to the archive servlet for SYSTEM, ASTERISK
//                and TOMCAT (the server answers when it has built the archive); stored as
//                <kind in lower case>-<name>.<address>.zip. The first failing kind ends the
//                server's job.
// Report lines: "Downloading from " + name, "\tDownloaded file " + file, "\tRequesting " +
// kind, "Exception occourred: " + error text. Devices are counted 1 to N in the progress text
// "%1 (device %2 of %3)"; the closing text shows N of N.
//
// Local file names come from plant text (names and addresses, possibly from a restored
// backup): every character but letters, digits, space, "-", "_" and "." becomes "_", a name
// never starts with ".", and the joined path must lie in the chosen folder.
//
// Cancel (also the window's close box, and Close at the end) drops the jobs still queued,
// stops a running download (deleting the partial file or archive; a gateway's remaining files
// are skipped) and closes the dialog once the running job has ended.
//
// What a device sends is bounded: a gateway's log file may hold max_log_file_bytes and must
// come within gateway_file_deadline, a call server's archive may hold max_archive_bytes. A
// file refused for a bound or a time-out is deleted and named in the report
// ("\tFile <name> refused: " + the reason).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gui/container.hpp"
#include "gui/dialog_thread.hpp"
#include "link/http_client.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace net {

namespace log_collector {

inline constexpr const char* gateway_logs[] = {"ca_module.log",  "ossel.log",    "mongoose.log", "net_module.log",
                                               "sys_wd.log",     "vc_module.log", "plim.log"};
inline constexpr const char* generations[] = {"", ".1", ".2"};
inline constexpr const char* server_log_kinds[] = {"SYSTEM", "ASTERISK", "TOMCAT"};
inline constexpr const char* archive_servlet = "/Zefra-server/logDownload/LogDownloadServlet";
inline constexpr const char* gateway_log_folder = "/ramdisk/";

// The largest gateway log file taken (the gateway keeps its logs in a small RAM disk), the
// largest call-server archive taken, and how long one gateway file may take in all.
inline constexpr std::uint64_t max_log_file_bytes = std::uint64_t(64) << 20;
inline constexpr std::uint64_t max_archive_bytes = std::uint64_t(512) << 20;
inline constexpr std::chrono::minutes gateway_file_deadline{10};

// The bounds the collector applies: the ones above unless changed (tests lower them).
struct limits_t {
    std::uint64_t file_bytes = max_log_file_bytes;
    std::uint64_t archive_bytes = max_archive_bytes;
    std::chrono::milliseconds file_deadline = gateway_file_deadline;
};
limits_t& limits();

// A local file name made of plant text (see above).
std::wstring safe_file_name(const std::wstring& name);
// folder + "/" + safe_file_name(name); throws the document error "Invalid file name" when
// the result would not lie directly in the folder.
std::wstring file_in_folder(const std::wstring& folder, const std::wstring& name);

} // namespace log_collector

namespace details {

// The visits of the devices, shared by the dialog and the unattended run. The listener is told
// what the jobs do; every member runs on the thread that calls it.
class log_jobs_t {
public:
    class listener_t {
    public:
        virtual ~listener_t() = default;
        // The progress text ("Connecting to %1 (device %2 of %3)").
        virtual void progress(const std::wstring& text) = 0;
        // The gauge of a call server's archives, shown while a server is visited.
        virtual void show_gauge(bool shown) = 0;
        // The feedback of one archive download (the gauge and the cancel flag).
        virtual std::unique_ptr<feedback_t> archive_feedback() = 0;
        // True drops the kinds of a server not requested yet.
        virtual bool cancelled() = 0;
    };

    struct job_t {
        std::wstring folder;
        std::shared_ptr<std::ofstream> report;
        std::uint32_t vertex_id = 0;
        int index = 0;
    };

    log_jobs_t(doc::document_t& document, listener_t& listener) : document_(&document), listener_(&listener) {}

    // The Ossel gateways and the call servers of the plant, in plant order.
    static std::vector<std::uint32_t> gateways(const doc::document_t& document);
    static std::vector<std::uint32_t> servers(const doc::document_t& document);

    void set_device_count(int count) { device_count_ = count; }
    int device_count() const { return device_count_; }

    // One device's visit; the error that ended it (empty when none did; a gateway that sent none
    // of its log files counts as ended by an error). A device no longer
    // in the plant is skipped.
    std::wstring collect_gateway_logs(const job_t& job);
    std::wstring collect_server_logs(const job_t& job);
    // The progress text with the device's place.
    void report_progress(const std::wstring& text, int index);
    static void write_line(const job_t& job, const std::string& line);

private:
    bool download_zip(const job_t& job, const std::string& address, const std::string& file);
    void request_log(const job_t& job, const std::wstring& name, const std::string& address, const std::string& kind);

    doc::document_t* document_;
    listener_t* listener_;
    int device_count_ = 0;
};

class dialog_log_collector_t : public gui::dialog_thread_t, private log_jobs_t::listener_t {
public:
    // The download feedback of a call-server archive: progress goes to the gauge, and the
    // dialog's cancel flag stops the transfer.
    class feedback_imp_t : public feedback_t {
    public:
        explicit feedback_imp_t(dialog_log_collector_t& dialog);
        void progress(int remaining) override;
        bool is_cancelled() override;

    private:
        dialog_log_collector_t* dialog_;
    };

    dialog_log_collector_t(doc::document_t& document, gui::widget_factory_t* parent);
    ~dialog_log_collector_t() override;

    void start(gui::container_t& container, void* parameter) override;
    // The close box cancels; the window goes only through the end that cancelling queues.
    bool refuse_close() override;

    // Start: checks the folder, opens the report, queues the jobs.
    void collect_all();
    // Cancel / Close.
    void cancel();
    // Change: the folder chooser.
    void choose_folder();

    // The closing step ran: every device was visited.
    bool finished() const { return finished_; }

private:
    using job_t = log_jobs_t::job_t;

    void progress(const std::wstring& text) override;
    void show_gauge(bool shown) override;
    std::unique_ptr<feedback_t> archive_feedback() override;
    bool cancelled() override { return cancelled_.load() != 0; }
    void finish_collection(std::shared_ptr<std::ofstream> report);

    doc::document_t* document_;
    log_jobs_t jobs_;
    gui::widget_slot_t<gui::progress_t> progress_;
    gui::button_slot_t start_;
    gui::button_slot_t cancel_;
    gui::label_slot_t destination_;
    gui::label_slot_t description_;
    gui::edit_slot_t folder_;
    gui::button_slot_t change_;
    std::atomic<int> cancelled_{0};
    bool finished_ = false;
    bool ending_ = false;
};

} // namespace details

// Shows the log collector for the document, modally. True when the collection finished (every
// device visited) before the dialog closed; false after a cancel or without a Start.
bool run_log_collector(doc::document_t& document);

// The unattended "collect-logs" run: no dialog and no question. The logs go to the folder of
// the configuration ("log_dir", created when missing), with the report; progress goes to the
// standard output, and every device whose visit failed to the error output, named with its
// address and the error. 0 when every device was visited without an error; 1 when the plant
// has no Ossel gateway or call server (said on the error output), when the folder cannot be
// used, or when a device failed.
int collect_logs_unattended(doc::document_t& document);

// Installs the collector as the devices view's "Collect logs" and the "collect-logs" run (the
// dialog in the window, collect_logs_unattended in an unattended run).
void install_log_collector();

} // namespace net
