#include "diagnostics/log_bundle.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/input_file.hpp"
#include "core/pad_value.hpp"
#include "core/plant_archive.hpp"
#include "core/plant_types.hpp"
#include "core/safe_file.hpp"
#include "diagnostics/trace_view_model.hpp"
#include "link/trace_text.hpp"
#include "shell/archive_writers.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace net {

const wchar_t* const bundle_readme_name = L"readme.txt";
const wchar_t* const bundle_all_log_name = L"trace.log";

namespace {

const wchar_t* const unsaved_plant_name = L"plant.quor-zefra";

// A folder only this user can enter, removed with everything in it when the object goes.
class private_temp_folder_t {
public:
    private_temp_folder_t()
    {
        const std::string base = to_utf8(vfs::get_common_config_folder());
        std::string pattern = base + "/bundle-XXXXXX";
        if (!vfs::create_private_folder(from_utf8(base)) || !mkdtemp(pattern.data()))
            throw std::runtime_error("Cannot create a temporary folder in " + base);
        path_ = pattern;
    }
    ~private_temp_folder_t()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    private_temp_folder_t(const private_temp_folder_t&) = delete;
    private_temp_folder_t& operator=(const private_temp_folder_t&) = delete;

    std::wstring file(const std::wstring& name) const { return from_utf8(path_) + L"/" + name; }

private:
    std::string path_;
};

bool ends_with_ci(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && to_lower_ascii(text.substr(text.size() - end.size())) == end;
}

bool is_log_name(const std::wstring& name)
{
    return ends_with_ci(name, L".log");
}

bool is_readme_name(const std::wstring& name)
{
    return to_lower_ascii(name) == bundle_readme_name;
}

std::wstring safe_log_name(const std::wstring& device, std::vector<std::wstring>& taken)
{
    std::wstring base;
    for (const wchar_t c : device.substr(0, 64)) {
        const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                           c == L' ' || c == L'-' || c == L'_' || c == L'.';
        base += plain ? c : L'_';
    }
    // No hidden names, no "." or ".." parts.
    if (base.empty() || base.front() == L'.')
        base.insert(0, L"device");
    std::wstring name = base + L".log";
    for (int n = 2; std::find_if(taken.begin(), taken.end(), [&](const std::wstring& t) {
                        return to_lower_ascii(t) == to_lower_ascii(name);
                    }) != taken.end();
         ++n)
        name = base + L" (" + std::to_wstring(n) + L").log";
    taken.push_back(name);
    return name;
}

void write_text_file(const std::wstring& path, const std::string& text)
{
    std::ofstream out(to_utf8(path), std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out)
        throw std::runtime_error("Cannot write " + to_utf8(path));
}

std::string read_whole_file(const std::wstring& path)
{
    std::ifstream in(to_utf8(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("Cannot read " + to_utf8(path));
    return bytes;
}

// The exchange lists of the device signatures hold every answered request in hex, device
// passwords and badge codes among them. While an object of this class lives, each signature pad
// of the plant that has a list is replaced by a copy that keeps the digest and drops the list;
// the plant's own pads go back when it goes. The plant's graph is not changed, only the data
// its vertices point to, so nothing else sees the copies but what reads the plant meanwhile.
class signature_exchanges_hidden_t {
public:
    explicit signature_exchanges_hidden_t(plant::plant_t& plant) : plant_(plant)
    {
        plant::for_each_vertex(plant, [this](plant::vertex_handle_t vertex) {
            boost::shared_ptr<plant::vertex_data_t> data = plant_.get_vertex_data(vertex);
            const auto* pad = dynamic_cast<const plant::pad_value_signature_t*>(data.get());
            if (!pad || pad->get_value().packets.empty())
                return;
            boost::shared_ptr<plant::pad_value_signature_t> copy(
                static_cast<plant::pad_value_signature_t*>(pad->clone()));
            copy->value_.packets.clear();
            kept_.emplace_back(vertex, plant_.replace_vertex_data(vertex, copy));
        });
    }
    ~signature_exchanges_hidden_t()
    {
        for (auto& [vertex, data] : kept_)
            plant_.replace_vertex_data(vertex, data);
    }
    signature_exchanges_hidden_t(const signature_exchanges_hidden_t&) = delete;
    signature_exchanges_hidden_t& operator=(const signature_exchanges_hidden_t&) = delete;

private:
    plant::plant_t& plant_;
    std::vector<std::pair<plant::vertex_handle_t, boost::shared_ptr<plant::vertex_data_t>>> kept_;
};

// Set while the plant inside a bundle is opened: a bundle inside a bundle is not unpacked.
thread_local bool opening_bundle_plant = false;

} // namespace

void write_log_bundle(doc::document_t& document, const std::vector<void*>& failed, const std::wstring& message,
                      const std::wstring& target)
{
    private_temp_folder_t temp;
    std::vector<std::wstring> names;

    names.push_back(bundle_readme_name);
    write_text_file(temp.file(names.back()), to_utf8(message));

    std::wstring plant_name = vfs::get_file_name(document.file_);
    if (plant_name.empty() || is_readme_name(plant_name) || is_log_name(plant_name))
        plant_name = unsaved_plant_name;
    names.push_back(plant_name);
    {
        signature_exchanges_hidden_t hidden(document.plant_);
        doc::save_document_file(document, temp.file(plant_name));
    }

    const auto records = trace_log().snapshot();
    for (void* vertex : failed) {
        if (!vertex)
            continue;
        const auto addresses = device_trace_addresses(document, vertex);
        std::vector<trace_record_t> own;
        for (const auto& r : records)
            if (std::find(addresses.begin(), addresses.end(), r.address) != addresses.end())
                own.push_back(r);
        const std::wstring name = safe_log_name(document.plant_.data(vertex).get_name(), names);
        write_text_file(temp.file(name), format_trace_text(own));
    }
    names.push_back(bundle_all_log_name);
    write_text_file(temp.file(names.back()), format_trace_text(records));

    // The archive is built in the temporary folder and then put in place in one step.
    const std::wstring archive = temp.file(L"bundle." + (vfs::get_extension(target).empty()
                                                             ? std::wstring(L"zip")
                                                             : vfs::get_extension(target)));
    {
        auto writer = vfs::make_archive_writer(archive);
        for (const auto& name : names)
            if (!writer->add_file(name, temp.file(name)))
                throw std::runtime_error("Cannot add " + to_utf8(name) + " to the bundle");
        if (!writer->finish())
            throw std::runtime_error("Cannot write the bundle");
    }
    const std::string bytes = read_whole_file(archive);
    stdext::replace_file_contents(to_utf8(target), bytes, stdext::file_replacement_t::mode_e::private_e);
}

bool is_log_bundle(const std::wstring& path)
{
    // Any plant file the user opens passes here first: a FIFO or device is no bundle.
    stdext::input_file_t file(to_utf8(path), plant::max_plant_file_bytes);
    char magic[4] = {};
    return file.read_at(0, magic, 4) == 4 && std::string(magic, 4) == std::string("PK\x03\x04", 4);
}

std::unique_ptr<doc::document_t> open_log_bundle(const std::wstring& path)
{
    vfs::archive_entries_t entries;
    std::wstring error;
    if (!vfs::read_archive_entries(path, entries, &error) || !error.empty())
        throw std::runtime_error(to_utf8(error.empty() ? L"Not a diagnostic bundle" : error));

    const vfs::archive_entry_t* plant = nullptr;
    std::wstring readme;
    std::vector<const vfs::archive_entry_t*> logs;
    for (const auto& entry : entries) {
        const std::wstring name = vfs::get_file_name(entry.first);
        if (name.empty())
            continue; // a folder
        if (is_readme_name(name)) {
            readme = from_utf8(entry.second);
        } else if (is_log_name(name)) {
            logs.push_back(&entry);
        } else {
            if (plant)
                throw std::runtime_error("The bundle holds more than one plant file");
            plant = &entry;
        }
    }
    if (readme.empty() && std::none_of(entries.begin(), entries.end(), [](const vfs::archive_entry_t& e) {
            return is_readme_name(vfs::get_file_name(e.first));
        }))
        throw std::runtime_error("Not a diagnostic bundle: it holds no readme.txt");
    if (!plant)
        throw std::runtime_error("The bundle holds no plant file");

    private_temp_folder_t temp;
    const std::wstring plant_path = temp.file(vfs::get_file_name(plant->first));
    if (!vfs::extract_entries({{vfs::get_file_name(plant->first), plant->second}}, temp.file(L""), &error))
        throw std::runtime_error(to_utf8(error));

    std::unique_ptr<doc::document_t> document;
    {
        opening_bundle_plant = true;
        struct reset_t {
            ~reset_t() { opening_bundle_plant = false; }
        } reset;
        document = doc::open_document_file(plant_path);
    }
    if (!document)
        return nullptr;
    // The temporary copy goes away: the plant has no file until the user saves it.
    document->file_.clear();

    auto& log = trace_log();
    log.append(make_trace_note(to_utf8(L"Diagnostic bundle " + vfs::get_file_name(path) + L": " + readme)));
    for (const auto* entry : logs) {
        log.append(make_trace_note(to_utf8(L"Log " + vfs::get_file_name(entry->first))));
        for (auto& record : parse_trace_text(entry->second))
            log.append(std::move(record));
    }
    details::open_trace_window(nullptr);
    return document;
}

void install_log_bundle_services()
{
    doc::document_file_services().open_log_bundle = [](const std::wstring& path,
                                                       std::unique_ptr<doc::document_t>& out) {
        if (opening_bundle_plant || !is_log_bundle(path))
            return false;
        out = open_log_bundle(path);
        return true;
    };
}

namespace details {

bool save_log_bundle(doc::document_t& document, const std::vector<void*>& failed, const std::wstring& message)
{
    const auto& type = doc::report_bundle_descriptor();
    const std::wstring filter = vfs::make_file_filter(type.title, type.extension, true);
    const std::wstring target = vfs::choose_file(false, filter, std::wstring(L"diagnostic") + type.extension);
    if (target.empty())
        return false;
    try {
        write_log_bundle(document, failed, message, target);
        return true;
    } catch (const std::exception& e) {
        msg_box_t(mb_ok_e) << translate(L"Cannot save file") << L" " << target << L".\n" << from_utf8(e.what());
        return false;
    }
}

} // namespace details

} // namespace net
