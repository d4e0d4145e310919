// The configuration record, its file "config.cfg" (a wide XML archive) and the store.
#include "shell/config.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include "base/text.hpp"
#include "core/input_file.hpp"
#include "core/plant_iarchive.hpp"
#include "core/safe_file.hpp"
#include "shell/folders.hpp"

// ---- stored forms --------------------------------------------------------------------------

BOOST_CLASS_VERSION(cfg::config_data_t, cfg::config_class_version)
BOOST_CLASS_TRACKING(cfg::config_data_t, boost::serialization::track_never)
BOOST_CLASS_TRACKING(geo::point_t<int>, boost::serialization::track_never)
BOOST_CLASS_TRACKING(geo::rect_t<int>, boost::serialization::track_never)

namespace boost::serialization {

template <class Archive>
void serialize(Archive& ar, geo::point_t<int>& p, const unsigned int /*version*/)
{
    ar& make_nvp("x", p.x);
    ar& make_nvp("y", p.y);
}

// A rectangle is stored as its top-left corner "pos" and its size "size" (x the width,
// y the height), both points.
template <class Archive>
void save(Archive& ar, const geo::rect_t<int>& r, const unsigned int /*version*/)
{
    const geo::point_t<int> pos(r.x, r.y);
    const geo::point_t<int> size(r.width, r.height);
    ar << make_nvp("pos", pos);
    ar << make_nvp("size", size);
}

template <class Archive>
void load(Archive& ar, geo::rect_t<int>& r, const unsigned int /*version*/)
{
    geo::point_t<int> pos;
    geo::point_t<int> size;
    ar >> make_nvp("pos", pos);
    ar >> make_nvp("size", size);
    r = geo::rect_t<int>(pos.x, pos.y, size.x, size.y);
}

template <class Archive>
void serialize(Archive& ar, geo::rect_t<int>& r, const unsigned int version)
{
    split_free(ar, r, version);
}

// Fields added by later versions follow the six fields of version 0, newest first.
template <class Archive>
void serialize(Archive& ar, cfg::config_data_t& d, const unsigned int version)
{
    if (version > cfg::config_class_version)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version);
    ar& make_nvp("position", d.position);
    ar& make_nvp("port", d.port);
    ar& make_nvp("size", d.size);
    ar& make_nvp("language", d.language);
    ar& make_nvp("recent_files", d.recent_files);
    ar& make_nvp("diagnostic", d.diagnostic);
    if (version >= 7)
        ar& make_nvp("recent_ips", d.recent_ips);
    if (version >= 6)
        ar& make_nvp("log_dir", d.log_dir);
    if (version >= 5)
        ar& make_nvp("smart_update", d.smart_update);
    if (version >= 4)
        ar& make_nvp("legacy_dusko", d.legacy_dusko);
    if (version >= 3)
        ar& make_nvp("plate_skin", d.plate_skin);
    if (version >= 2)
        ar& make_nvp("disabled_msgs", d.disabled_msgs);
    if (version >= 1) {
        ar& make_nvp("password", d.password);
        ar& make_nvp("font-size", d.font_size);
    }
}

} // namespace boost::serialization

namespace cfg {

config_data_t::config_data_t() : log_dir(vfs::get_log_folder()) {}

bool config_data_t::is_valid() const
{
    return position.x > 0 && position.y > 0 && diagnostic.x > 0 && diagnostic.y > 0;
}

namespace {

// The archive header names the library version the writer was built with; readers of
// version 11 open our files, so that is the version declared.
void declare_library_version(std::wstring& xml)
{
    const std::wstring tag = L"signature=\"serialization::archive\" version=\"";
    const std::size_t at = xml.find(tag);
    if (at == std::wstring::npos)
        return;
    const std::size_t begin = at + tag.size();
    const std::size_t end = xml.find(L'"', begin);
    if (end != std::wstring::npos)
        xml.replace(begin, end - begin, L"11");
}

std::mutex hook_mutex;
details::write_hook_t& write_hook_slot()
{
    static details::write_hook_t hook;
    return hook;
}

// The bytes of a regular file of at most `limit` bytes; false for anything else (missing,
// a folder, a FIFO or device, also behind a link, or larger). Never waits for a writer.
bool read_small_regular_file(const std::string& path, std::size_t limit, std::string& bytes)
{
    return stdext::read_input_file(path, limit, bytes);
}

} // namespace

bool read_config_file(const std::wstring& path, config_data_t& data)
{
    try {
        std::string bytes;
        if (!read_small_regular_file(to_utf8(path), config_file_limit, bytes))
            return false;
        std::wistringstream text(from_utf8(bytes));
        bytes.clear();
        config_data_t read;
        {
            // The checked archive: no count or length larger than the input can hold.
            plant::plant_xml_iarchive_t archive(text, boost::archive::no_codecvt, plant::remaining_input_bound(text));
            archive >> boost::serialization::make_nvp("configuration", read);
        }
        data = read;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void write_config_file(const std::wstring& path, const config_data_t& data)
{
    std::wostringstream text;
    {
        boost::archive::xml_woarchive archive(text, boost::archive::no_codecvt);
        archive << boost::serialization::make_nvp("configuration", data);
    }
    std::wstring xml = text.str();
    declare_library_version(xml);
    const std::string bytes = to_utf8(xml);

    stdext::file_replacement_t file(to_utf8(path), stdext::file_replacement_t::mode_e::private_e);
    details::write_hook_t hook;
    {
        std::lock_guard<std::mutex> lock(hook_mutex);
        hook = write_hook_slot();
    }
    const std::size_t first = bytes.size() / 2;
    file.write(bytes.data(), first);
    if (hook)
        hook(first);
    file.write(bytes.data() + first, bytes.size() - first);
    file.commit();
}

namespace details {
write_hook_t set_write_hook(write_hook_t hook)
{
    std::lock_guard<std::mutex> lock(hook_mutex);
    std::swap(hook, write_hook_slot());
    return hook;
}
} // namespace details

// ---- the store ------------------------------------------------------------------------------------

config_store_t::config_store_t()
{
    load();
    written_ = current_;
}

config_store_t::~config_store_t()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    try {
        save_if_changed_locked(true);
    } catch (...) {
        // Nothing may leave the destructor at exit; a failed write was traced already.
    }
}

void config_store_t::load()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    current_ = config_data_t();
    try {
        config_data_t read;
        if (read_config_file(vfs::get_config_file_path(true), read))
            current_ = read;
    } catch (const std::exception&) {
        current_ = config_data_t();
    }
}

void config_store_t::reload()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    failed_.reset();
    load();
    written_ = current_;
}

void config_store_t::save_if_changed()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    save_if_changed_locked(false);
}

void config_store_t::save_if_changed_locked(bool final_pass)
{
    if (current_ == written_)
        return;
    if (!final_pass && failed_ && *failed_ == current_)
        return;
    std::wstring path;
    std::string reason;
    try {
        path = vfs::get_config_file_path(false);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                write_config_file(path, current_);
                written_ = current_;
                failed_.reset();
                return;
            } catch (const std::exception& e) {
                reason = e.what();
            }
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // The reason names paths and system errors only, never a field's value.
    const std::wstring line = L"Can't save configuration: " + from_utf8(reason) + L" to " + path + L"\n";
    debug_trace(line.c_str(), line.size());
    try {
        failed_ = std::make_unique<config_data_t>(current_);
    } catch (const std::exception&) {
    }
}

config_handle_t::config_handle_t(config_store_t& store) : store_(&store) { store_->mutex().lock(); }

config_handle_t::config_handle_t(config_handle_t&& other) noexcept : store_(other.store_) { other.store_ = nullptr; }

config_handle_t::~config_handle_t()
{
    if (!store_)
        return;
    try {
        store_->save_if_changed();
    } catch (...) {
    }
    store_->mutex().unlock();
}

config_store_t& get_config_store()
{
    static config_store_t store;
    return store;
}

config_handle_t get_config() { return config_handle_t(get_config_store()); }

void add_recent_entry(recent_list_e which, const std::wstring& text)
{
    const auto field = [which](config_data_t& d) -> std::vector<std::wstring>& {
        return which == recent_files_e ? d.recent_files : d.recent_ips;
    };
    std::vector<std::wstring> list = field(*get_config());
    if (text.empty() || (!list.empty() && list.front() == text))
        return;
    if (const auto found = std::find(list.begin(), list.end(), text); found != list.end())
        list.erase(found);
    else if (list.size() > 4)
        list.pop_back();
    list.insert(list.begin(), text);
    field(*get_config()) = std::move(list);
}

} // namespace cfg
