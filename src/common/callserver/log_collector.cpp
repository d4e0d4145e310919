#include "callserver/log_collector.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "gui/aspects.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_plant_backup.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"
#include "views/devices_view.hpp"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace net {

namespace log_collector {

limits_t& limits()
{
    static limits_t bounds;
    return bounds;
}

std::wstring safe_file_name(const std::wstring& name)
{
    std::wstring out;
    out.reserve(name.size());
    for (const wchar_t c : name) {
        const bool ascii_kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                                c == L' ' || c == L'-' || c == L'_' || c == L'.';
        // Letters of other scripts stay (a server may carry a name in its own language);
        // control characters of the upper range do not.
        const bool other_letter = c >= 0xA0 && c != 0xFEFF && !(c >= 0xD800 && c <= 0xDFFF);
        out += ascii_kept || other_letter ? c : L'_';
    }
    if (!out.empty() && out[0] == L'.')
        out[0] = L'_';
    if (out.empty())
        out = L"_";
    return out;
}

std::wstring file_in_folder(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring path = folder + L"/" + safe_file_name(name);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(to_utf8(folder)), ec);
    const fs::path joined = fs::weakly_canonical(fs::path(to_utf8(path)), ec);
    if (ec || joined.parent_path() != base)
        doc::throw_document_exception(translate_string(L"Invalid file name") + L" " + name);
    return path;
}

} // namespace log_collector

namespace details {

namespace {

std::string lower_ascii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The vertex ids of the nodes of the device type, in plant order.
std::vector<std::uint32_t> vertices_of_type(const plant::plant_t& plant, const std::wstring& key)
{
    std::vector<std::uint32_t> ids;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) {
        const doc::device_type_info_t* type = plant.data(v).get_device_type_info();
        if (type && type->get_type_key() == key)
            ids.push_back(plant.get_vertex_id(v));
    });
    return ids;
}

// The node of the class at the vertex, when it is still in the plant and linked to its root.
template <class Node>
boost::shared_ptr<Node> linked_node(const doc::document_t& document, std::uint32_t vertex_id)
{
    const plant::plant_t& plant = document.plant_;
    const plant::vertex_handle_t vertex = plant.find_vertex(vertex_id);
    if (!vertex)
        return nullptr;
    boost::shared_ptr<plant::vertex_data_t> data = plant.get_vertex_data(vertex);
    if (!data || !doc::is_linked_to_root(plant, vertex, data.get()))
        return nullptr;
    return boost::dynamic_pointer_cast<Node>(data);
}

} // namespace

dialog_log_collector_t::feedback_imp_t::feedback_imp_t(dialog_log_collector_t& dialog)
    : dialog_(&dialog)
{
    dialog_->post_to_gui([d = dialog_] {
        if (d->progress_.widget)
            d->progress_.widget->start();
        if (d->destination_.widget)
            d->destination_->set_text(translate(L"Building file to download, please wait some minutes..."));
    });
}

void dialog_log_collector_t::feedback_imp_t::progress(int remaining)
{
    dialog_->post_to_gui([d = dialog_, remaining] {
        if (d->progress_.widget)
            d->progress_.widget->set_value(remaining, translate(L"Downloading..."), d->destination_.widget);
    });
}

bool dialog_log_collector_t::feedback_imp_t::is_cancelled()
{
    return dialog_->cancelled_.load() != 0;
}

dialog_log_collector_t::dialog_log_collector_t(doc::document_t& document, gui::widget_factory_t* parent)
    : gui::dialog_thread_t(parent, &document), document_(&document), jobs_(document, *this), start_(translate(L"Start")),
      cancel_(translate(L"Cancel")), destination_(translate(L"Destination folder:")),
      description_(translate(L"This command will collect all the logs from the Ossel of the system.")),
      change_(translate(L"Change"))
{
}

dialog_log_collector_t::~dialog_log_collector_t()
{
    // The jobs use the members: no job may still run when they go.
    cancelled_.exchange(1);
    end_worker();
}

void dialog_log_collector_t::start(gui::container_t& c, void* parameter)
{
    (void)parameter;
    progress_.widget = factory().make_progress();
    c << gui::size(360, 78) << description_ << gui::newline;
    c << gui::height(26) << gui::push_context << gui::width(144) << destination_ << gui::mode(2) << gui::size(78, 28)
      << change_ << gui::newline << gui::pop_context;
    c << folder_ << gui::newline;
    c << progress_.widget << gui::newline;
    c << gui::size(78, 28) << start_ << gui::mode(2) << cancel_ << gui::newline;
    start_->set_callback([this] { collect_all(); });
    cancel_->set_callback([this] { cancel(); });
    change_->set_callback([this] { choose_folder(); });
    folder_->set_text(cfg::get_config()->log_dir);
    if (progress_.widget)
        progress_.widget->show(false);
}

bool dialog_log_collector_t::refuse_close()
{
    if (ending_)
        return false;
    cancel();
    return true;
}

void dialog_log_collector_t::choose_folder()
{
    const std::wstring chosen = vfs::choose_folder(translate(L"Select a directory for log files"), folder_->get_text());
    if (!chosen.empty())
        folder_->set_text(chosen);
}

void dialog_log_collector_t::collect_all()
{
    const std::wstring folder = folder_->get_text();
    if (folder.empty() || !vfs::folder_exists(folder)) {
        msg_box_t(mb_ok_e) << translate(L"Selected directory is not a valid path");
        return;
    }
    std::shared_ptr<std::ofstream> report;
    try {
        report = std::make_shared<std::ofstream>(std::filesystem::path(to_utf8(folder + L"/report.log")),
                                                 std::ios::binary | std::ios::trunc);
        if (!report->is_open())
            doc::throw_document_exception(translate(L"Cannot open report file"));
    } catch (const std::exception&) {
        msg_box_t(mb_ok_e) << translate(L"Cannot use selected directory (missing permissions?).\nSelect another one.");
        return;
    }
    {
        auto config = cfg::get_config();
        if (config->log_dir != folder)
            config->log_dir = folder;
    }

    start_->show(false);
    folder_->enable(false);
    change_->show(false);
    const geo::rect_t<int> field = folder_->get_rect();
    if (progress_.widget)
        progress_.widget->set_rect(field);
    const geo::rect_t<int> label = destination_->get_rect();
    destination_->set_rect(geo::rect_t<int>(label.x, label.y, field.width, field.height));

    const std::vector<std::uint32_t> gateways = log_jobs_t::gateways(*document_);
    const std::vector<std::uint32_t> servers = log_jobs_t::servers(*document_);
    jobs_.set_device_count(static_cast<int>(gateways.size() + servers.size()));
    int index = 0;
    for (const std::uint32_t id : gateways) {
        job_t job{folder, report, id, ++index};
        post_to_worker([this, job] { jobs_.collect_gateway_logs(job); });
    }
    for (const std::uint32_t id : servers) {
        job_t job{folder, report, id, ++index};
        post_to_worker([this, job] { jobs_.collect_server_logs(job); });
    }
    post_to_worker([this, report]() mutable { finish_collection(std::move(report)); });
}

void dialog_log_collector_t::progress(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (description_.widget)
            description_->set_text(text);
    });
}

void dialog_log_collector_t::show_gauge(bool shown)
{
    post_to_gui([this, shown] {
        if (progress_.widget)
            progress_.widget->show(shown);
    });
}

std::unique_ptr<feedback_t> dialog_log_collector_t::archive_feedback()
{
    return std::make_unique<feedback_imp_t>(*this);
}

// ---- log_jobs_t ---------------------------------------------------------------------------------

std::vector<std::uint32_t> log_jobs_t::gateways(const doc::document_t& document)
{
    return vertices_of_type(document.plant_, L"block_ossel");
}

std::vector<std::uint32_t> log_jobs_t::servers(const doc::document_t& document)
{
    return vertices_of_type(document.plant_, L"server_sip");
}

void log_jobs_t::write_line(const job_t& job, const std::string& line)
{
    *job.report << line << "\r\n";
    job.report->flush();
}

void log_jobs_t::report_progress(const std::wstring& text, int index)
{
    listener_->progress(format_t(translate(L"%1 (device %2 of %3)")) % text % index % device_count_);
}

std::wstring log_jobs_t::collect_gateway_logs(const job_t& job)
{
    const auto gateway = linked_node<plant::node_ossel_t>(*document_, job.vertex_id);
    if (!gateway)
        return std::wstring();
    const std::wstring name = gateway->get_name();
    write_line(job, "Downloading from " + to_utf8(name));
    report_progress(format_t(translate(L"Connecting to %1")) % name, job.index);
    try {
        // Plant text: only a plain dotted address is connected to.
        const std::string address = checked_device_host(from_utf8(gateway->get_ip_address()));
        int requests = 0;
        int downloaded = 0;
        for (const char* log : log_collector::gateway_logs) {
            for (const char* generation : log_collector::generations) {
                ++requests;
                if (!download_zip(job, address, std::string(log) + generation))
                    break;
                ++downloaded;
            }
            // Cancel skips the gateway's remaining files.
            if (listener_->cancelled())
                return std::wstring();
        }
        // A gateway that gave none of its files gave no logs (the report lists each refusal).
        if (downloaded == 0)
            return format_t(translate(L"the gateway sent none of its log files (%1 requests, every one refused)")) %
                   requests;
    } catch (const std::exception& e) {
        write_line(job, std::string("Exception occourred: ") + e.what());
        return from_utf8(e.what());
    }
    return std::wstring();
}

bool log_jobs_t::download_zip(const job_t& job, const std::string& address, const std::string& file)
{
    if (listener_->cancelled())
        return false;
    const std::wstring local = log_collector::file_in_folder(job.folder, from_utf8(address + "-" + file));
    http_client_t client;
    client.set_deadline(log_collector::limits().file_deadline);
    client.set_body_limit(log_collector::limits().file_bytes);
    // A device that cannot be reached ends the gateway's job.
    client.connect(address.c_str());
    // No progress for a gateway's files; Cancel stops the transfer.
    struct cancel_only_t : feedback_t {
        explicit cancel_only_t(listener_t& listener) : listener_(&listener) {}
        bool is_cancelled() override { return listener_->cancelled(); }
        listener_t* listener_;
    } feedback(*listener_);
    try {
        client.write_get_request(log_collector::gateway_log_folder + file);
        client.download_to_file(local, feedback);
        if (listener_->cancelled()) {
            vfs::remove_file(local);
            return false;
        }
        write_line(job, "\tDownloaded file " + file);
        return true;
    } catch (const std::exception& e) {
        // A refused or cut transfer leaves no file that could pass for the log.
        vfs::remove_file(local);
        // A file the gateway has not (a refusal by status) is no news; one it sends beyond a
        // bound, or too slowly, is named.
        const auto* system = dynamic_cast<const boost::system::system_error*>(&e);
        if (dynamic_cast<const http_refused_error_t*>(&e) ||
            (system && system->code() == boost::asio::error::timed_out))
            write_line(job, "\tFile " + file + " refused: " + e.what());
        return false;
    }
}

std::wstring log_jobs_t::collect_server_logs(const job_t& job)
{
    const auto server = linked_node<plant::node_server_t>(*document_, job.vertex_id);
    if (!server)
        return std::wstring();
    const std::wstring name = server->get_name();
    write_line(job, "Downloading from " + to_utf8(name));
    listener_->show_gauge(true);
    std::wstring failure;
    try {
        const std::string address = checked_device_host(from_utf8(server->get_ip_address()));
        for (const char* kind : log_collector::server_log_kinds)
            request_log(job, name, address, kind);
    } catch (const std::exception& e) {
        write_line(job, std::string("Exception occourred: ") + e.what());
        failure = from_utf8(e.what());
    }
    listener_->show_gauge(false);
    return failure;
}

void log_jobs_t::request_log(const job_t& job, const std::wstring& name, const std::string& address,
                             const std::string& kind)
{
    if (listener_->cancelled())
        return;
    write_line(job, "\tRequesting " + kind);
    const std::wstring lower = from_utf8(lower_ascii(kind));
    const std::wstring local =
        log_collector::file_in_folder(job.folder, lower + L"-" + name + L"." + from_utf8(address) + L".zip");
    report_progress(format_t(translate(L"Donwloading %1 from %2")) % lower % name, job.index);
    const std::unique_ptr<feedback_t> feedback = listener_->archive_feedback();
    http_client_t client;
    client.set_body_limit(log_collector::limits().archive_bytes);
    client.connect(address.c_str());
    try {
        client.write_post_form_request(log_collector::archive_servlet, "log_type=" + kind + "_LOG", local, *feedback);
    } catch (...) {
        // A failed transfer leaves no partial archive either.
        vfs::remove_file(local);
        throw;
    }
    if (listener_->cancelled())
        vfs::remove_file(local);
}

void dialog_log_collector_t::finish_collection(std::shared_ptr<std::ofstream> report)
{
    // A cancel that came while this step was being taken from the queue: no closing texts.
    if (cancelled_.load())
        return;
    jobs_.report_progress(translate(L"Data collection terminated"), jobs_.device_count());
    post_to_gui([this, report]() mutable {
        finished_ = true;
        if (cancel_.widget)
            cancel_->set_text(translate(L"Close"));
        if (description_.widget)
            description_->set_text(translate(L"Log collection terminated."));
        if (destination_.widget)
            destination_->set_text(translate(L"Logs have been stored in:"));
        // The report closes once no job holds it.
        report.reset();
    });
}

void dialog_log_collector_t::cancel()
{
    cancelled_.exchange(1);
    worker().clear();
    post_to_worker([this] {
        post_to_gui([this] {
            ending_ = true;
            stop_worker();
            end(0);
        });
    });
    if (destination_.widget)
        destination_->set_text(translate(L"Please wait while closing current operation..."));
    if (cancel_.widget)
        cancel_->enable(false);
}

} // namespace details

bool run_log_collector(doc::document_t& document)
{
    details::dialog_log_collector_t dialog(document, gui::dialog_parent());
    dialog.show_modal();
    return dialog.finished();
}

namespace {

void print_line(std::FILE* stream, const std::wstring& text)
{
    std::fprintf(stream, "%s\n", to_utf8(text).c_str());
    std::fflush(stream);
}

// The unattended run's listener: progress lines on the standard output, nothing to cancel.
class console_listener_t : public details::log_jobs_t::listener_t {
public:
    void progress(const std::wstring& text) override { print_line(stdout, text); }
    void show_gauge(bool) override {}
    std::unique_ptr<details::feedback_t> archive_feedback() override { return std::make_unique<details::feedback_t>(); }
    bool cancelled() override { return false; }
};

} // namespace

int collect_logs_unattended(doc::document_t& document)
{
    using details::log_jobs_t;
    const std::vector<std::uint32_t> gateways = log_jobs_t::gateways(document);
    const std::vector<std::uint32_t> servers = log_jobs_t::servers(document);
    if (gateways.empty() && servers.empty()) {
        print_line(stderr, format_t(translate(L"collect-logs: the plant (%1) has no Ossel gateway and no call server: "
                                              L"there are no logs to collect.")) %
                               document.get_system_title());
        return 1;
    }
    std::wstring folder = cfg::get_config()->log_dir;
    if (folder.empty())
        folder = vfs::get_log_folder();
    std::shared_ptr<std::ofstream> report;
    if (vfs::create_private_folder(folder))
        report = std::make_shared<std::ofstream>(std::filesystem::path(to_utf8(folder + L"/report.log")),
                                                 std::ios::binary | std::ios::trunc);
    if (!report || !report->is_open()) {
        print_line(stderr, format_t(translate(L"collect-logs: cannot write the logs to the folder %1 (the folder of "
                                              L"collected logs in the configuration): missing, or no permission.")) %
                               folder);
        return 1;
    }

    console_listener_t listener;
    log_jobs_t jobs(document, listener);
    jobs.set_device_count(static_cast<int>(gateways.size() + servers.size()));
    int index = 0;
    int failed = 0;
    const auto visit = [&](std::uint32_t id, bool server) {
        const log_jobs_t::job_t job{folder, report, id, ++index};
        const std::wstring failure = server ? jobs.collect_server_logs(job) : jobs.collect_gateway_logs(job);
        if (failure.empty())
            return;
        ++failed;
        const plant::vertex_handle_t vertex = document.plant_.find_vertex(id);
        const auto* node = vertex ? dynamic_cast<const plant::aspect_ip_t*>(&document.plant_.data(vertex)) : nullptr;
        const std::wstring name = vertex ? document.plant_.data(vertex).get_name() : std::wstring();
        const std::wstring address = node ? from_utf8(node->get_ip_address()) : std::wstring();
        print_line(stderr, format_t(translate(L"%1 (IP address \"%2\") - no logs collected: %3")) % name % address %
                               failure);
    };
    for (const std::uint32_t id : gateways)
        visit(id, false);
    for (const std::uint32_t id : servers)
        visit(id, true);
    report.reset();
    print_line(stdout, format_t(translate(L"Logs have been stored in: %1")) % folder);
    if (failed != 0) {
        print_line(stderr, format_t(translate(L"collect-logs: %1 of %2 devices gave no logs.")) % failed %
                               jobs.device_count());
        return 1;
    }
    return 0;
}

void install_log_collector()
{
    doc::devices_view_services().collect_logs = [](doc::document_t& document) { run_log_collector(document); };
    // In the window the dialog; an unattended run has no one to press Start.
    gui::main_window_services().run_log_collection = [](gui::document_ptr_t document) {
        if (is_unattended_run())
            return document ? collect_logs_unattended(*document) : 1;
        return document && run_log_collector(*document) ? 0 : 1;
    };
}

} // namespace net
