#include "customisation/resource_archive.hpp"

#include <filesystem>
#include <string_view>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/graph_queries.hpp"
#include "core/progress_hook.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "customisation/senders.hpp"
#include "customisation/video_sensor.hpp"
#include "firmware/corvane_sender.hpp"
#include "firmware/firmware_update.hpp"
#include "firmware/osd_text.hpp"
#include "firmware/scheme_machine.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "shell/dialog_general.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

namespace gui {

namespace resource_archive {

namespace {

void show_message(const std::wstring& text)
{
    msg_box_t box(mb_ok_e);
    box << text;
    box.show();
}

std::wstring invalid_package()
{
    return translate_string(L"Invalid Capsa file");
}

// The package's entries within the caps; false for a package that cannot be read as an
// archive, is refused, or passes a cap.
bool read_package(const std::wstring& path, vfs::archive_entries_t& entries)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(to_utf8(path)), ec);
    if (ec || size > max_package_size)
        return false;
    entries.clear();
    std::wstring error;
    if (!vfs::read_archive_entries(path, entries, &error))
        return false;
    if (entries.size() > max_entries)
        return false;
    std::uint64_t total = 0;
    for (const auto& entry : entries) {
        if (entry.second.size() > max_entry_size)
            return false;
        total += entry.second.size();
    }
    return total <= max_package_size;
}

// Whether one of the lines (split at line feeds) of the bytes contains the name.
bool names_sensor(const std::string& bytes, const std::string& sensor)
{
    std::string_view rest(bytes);
    while (true) {
        const std::size_t end = rest.find('\n');
        if (rest.substr(0, end).find(sensor) != std::string_view::npos)
            return true;
        if (end == std::string_view::npos)
            return false;
        rest.remove_prefix(end + 1);
    }
}

bool any_entry_names_sensor(const vfs::archive_entries_t& entries, const std::string& sensor)
{
    for (const auto& entry : entries)
        if (names_sensor(entry.second, sensor))
            return true;
    return false;
}

} // namespace

std::wstring package_filter()
{
    std::wstring filter;
    if (resources::is_capsa_switch_on())
        filter += vfs::make_file_filter(translate(L"Script file"), L".txt", false);
    filter += vfs::make_file_filter(translate(L"Archive files"), L".zip;*.tar;*.quor-capsa", true);
    return filter;
}

std::wstring choose_video_package(const std::wstring& package, const std::wstring& sensor,
                                  const std::wstring& unpack_folder, std::wstring& chosen)
{
    chosen.clear();
    vfs::archive_entries_t entries;
    std::error_code ec;
    // A plain script file lists no entries: nothing can name the sensor.
    if (vfs::get_extension(package) != L"txt" && !read_package(package, entries))
        return invalid_package();

    bool nested = false;
    for (const auto& entry : entries) {
        const std::size_t dot = entry.first.find(L'.');
        if (dot == std::wstring::npos)
            return invalid_package();
        if (entry.first.substr(dot) == L".zip") {
            nested = true;
            break;
        }
    }

    // Every name is checked before anything is written.
    if (!entries.empty() && !vfs::extract_entries(entries, unpack_folder))
        return invalid_package();

    const std::string wanted = to_utf8(sensor);
    if (nested) {
        for (const auto& entry : entries) {
            const std::wstring inner = unpack_folder + L"/" + entry.first;
            vfs::archive_entries_t inner_entries;
            if (!read_package(inner, inner_entries))
                continue;
            if (any_entry_names_sensor(inner_entries, wanted)) {
                chosen = inner;
                return {};
            }
        }
        return invalid_package();
    }
    if (!any_entry_names_sensor(entries, wanted))
        return invalid_package();
    chosen = package;
    return {};
}

sensor_reader_t& sensor_reader()
{
    static sensor_reader_t reader = [](doc::document_t& document, std::uint32_t vertex_id) -> std::wstring {
        plant::vertex_handle_t vertex = document.plant_.find_vertex(vertex_id);
        auto* node = vertex ? dynamic_cast<plant::node_physical_t*>(document.plant_.get_vertex_data(vertex).get())
                            : nullptr;
        if (!node)
            return {};
        net::dialog_read_video_sensor_version_t dialog(document, dialog_parent(), node, vertex);
        dialog.show_modal();
        return dialog.get_sensor_version();
    };
    return reader;
}

} // namespace resource_archive

std::unique_ptr<resources::parser_t> make_resource_sender(doc::document_t& document, std::uint32_t vertex_id,
                                                          const std::wstring& package)
{
    std::wstring key;
    std::string address;
    if (vertex_id != 0) {
        const plant::plant_t& plant = document.plant_;
        if (plant::vertex_handle_t vertex = plant.find_vertex(vertex_id)) {
            key = plant::get_type_key(plant, vertex);
            if (const auto* panel = dynamic_cast<const plant::node_plate_ip_t*>(plant.get_vertex_data(vertex).get())) {
                const std::wstring text = panel->get_panel_text();
                // The address becomes the SSH host: a plain dotted IPv4 address only.
                if (!plant::call_mode_address_fault(text).empty())
                    doc::throw_document_exception(translate_string(L"failed to connect!"));
                address = to_utf8(text);
            }
        }
    }
    if (doc::type_has(key, doc::capability_e::corvane_resources))
        return make_corvane_parser(&document, vfs::open_file_system(package));
    std::unique_ptr<parser_prog_pool_t> sender =
        address.empty()
            ? std::make_unique<parser_prog_pool_t>(&document, vertex_id, vfs::open_file_system(package))
            : std::make_unique<parser_scp_sender_t>(&document, vertex_id, vfs::open_file_system(package), address);
    sender->set_save_package(package);
    return sender;
}

void send_resource_script(doc::document_t& document, std::uint32_t vertex_id, const std::wstring& package)
{
    std::unique_ptr<resources::parser_t> sender;
    try {
        sender = make_resource_sender(document, vertex_id, package);
    } catch (const std::exception& e) {
        resource_archive::show_message(from_utf8(e.what()));
        return;
    }
    // The script runs off the GUI thread, behind a progress dialog whose Cancel stops it; what
    // its commands show (messages, the send dialog, waits) comes back to the GUI thread.
    const auto run_script = [&sender] {
        const resources::script_stop_scope_t stop([]() -> std::string {
            return gui::progress_cancel_requested() ? to_utf8(translate_string(L"Operation canceled")) : std::string();
        });
        sender->cmd_file(L"script.txt", 0);
    };
    try {
        if (on_progress_worker())
            run_script();
        else
            doc::run_with_cancel(format_t(translate(L"Running the package %1...")) % vfs::get_file_name(package),
                                 run_script, doc::progress_function_t());
    } catch (const std::exception& e) {
        // The script's own failures (its errors, budget and caps, a cancelled dialog) name the package.
        resource_archive::show_message(format_t(translate(L"Package %1: %2")) % vfs::get_file_name(package) %
                                       from_utf8(e.what()));
    }
}

void send_resource_archive(doc::document_t& document, std::uint32_t vertex_id)
{
    std::wstring key;
    bool physical = false;
    if (vertex_id != 0) {
        const plant::plant_t& plant = document.plant_;
        if (plant::vertex_handle_t vertex = plant.find_vertex(vertex_id)) {
            key = plant::get_type_key(plant, vertex);
            physical = dynamic_cast<const plant::node_physical_t*>(plant.get_vertex_data(vertex).get()) != nullptr;
        }
    }
    const std::wstring path = vfs::choose_file(true, resource_archive::package_filter(), L"");
    if (path.empty())
        return;
    if (!doc::type_has(key, doc::capability_e::video_sensor_panel)) {
        send_resource_script(document, vertex_id, path);
        return;
    }
    std::wstring sensor;
    if (physical)
        sensor = resource_archive::sensor_reader()(document, vertex_id);
    if (sensor.empty())
        sensor = net::video_sensor::default_sensor;

    net::firmware_package::temp_folder_t folder;
    try {
        folder.make();
    } catch (const std::exception&) {
        resource_archive::show_message(translate_string(L"Cannot create folder ") + vfs::get_user_state_root());
        return;
    }
    std::wstring chosen;
    const std::wstring error =
        resource_archive::choose_video_package(path, sensor, from_utf8(folder.path().string()), chosen);
    if (!error.empty()) {
        resource_archive::show_message(error);
        return;
    }
    // The inner package lives in the folder: sent before the folder goes.
    send_resource_script(document, vertex_id, chosen);
}

void send_resource_archive_no_plant()
{
    document_fake_t document(nullptr);
    send_resource_archive(document, 0);
}

} // namespace gui
