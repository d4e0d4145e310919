#include "programming/plate_features.hpp"

#include "base/bounded_string_buf.hpp"
#include "base/secret.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "link/ssh_session.hpp"
#include "programming/plant_password.hpp"
#include "shell/settings.hpp"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace plant {

namespace {

constexpr const char* features_file_name = plate_info_t::features_file_name;
constexpr std::size_t features_max_bytes = plate_info_t::features_max_bytes;
constexpr const wchar_t* features_key_prefix = L"FEATURES-";

// The element of each flag of the full feature set. `basic_` and `master_` have none.
struct features_tag_t {
    const char* element;
    bool plate_info_t::features_t::*flag;
};
using features_ft = plate_info_t::features_t;
constexpr features_tag_t features_tags[] = {
    {"<aux/>", &features_ft::aux_},
    {"<asteriskmd5secret/>", &features_ft::asteriskmd5secret_},
    {"<callcode/>", &features_ft::callcode_},
    {"<l3siplut/>", &features_ft::l3siplut_},
    {"<sqlite3/>", &features_ft::sqlite3_},
    {"<quibip/>", &features_ft::quibip_},
    {"<extcamera/>", &features_ft::extcamera_},
    {"<wrkipac/>", &features_ft::wrkipac_},
    {"<videoconf/>", &features_ft::videoconf_},
    {"<tones-io-rele/>", &features_ft::tones_io_rele_},
    {"<multishortnumber/>", &features_ft::multishortnumber_},
    {"<sn/>", &features_ft::sn_},
    {"<callmode/>", &features_ft::callmode_},
    {"<kestromasterstatic2/>", &features_ft::kestromasterstatic2_},
    {"<appremotecmds/>", &features_ft::appremotecmds_},
};

// The flags cleared when the list cannot be read (`wrkipac_`, `sqlite3_` and `master_` keep
// their values).
constexpr bool features_ft::*features_failure_cleared[] = {
    &features_ft::basic_,        &features_ft::aux_,       &features_ft::asteriskmd5secret_,
    &features_ft::callcode_,     &features_ft::l3siplut_,  &features_ft::quibip_,
    &features_ft::extcamera_,    &features_ft::videoconf_, &features_ft::tones_io_rele_,
    &features_ft::multishortnumber_, &features_ft::sn_,    &features_ft::callmode_,
    &features_ft::kestromasterstatic2_, &features_ft::appremotecmds_,
};

// The element of each flag of the short record. `read_failed` and `master` have none.
struct features_info_tag_t {
    const char* element;
    bool plate_info_t::device_info_t::*flag;
};
using features_it = plate_info_t::device_info_t;
constexpr features_info_tag_t features_info_tags[] = {
    {"<wrkipac/>", &features_it::wrkipac},
    {"<serverless/>", &features_it::serverless},
    {"<tones-io-rele/>", &features_it::tones_io_rele},
    {"<videoconf/>", &features_it::videoconf},
    {"<multishortnumber/>", &features_it::multishortnumber},
    {"<sn/>", &features_it::sn},
    {"<alphanumericcodes/>", &features_it::alphanumericcodes},
    {"<callmode/>", &features_it::callmode},
    {"<kestromasterstatic2/>", &features_it::kestromasterstatic2},
    {"<appremotecmds/>", &features_it::appremotecmds},
};

// The text of the device's list, or none when it cannot be downloaded, is longer than the
// limit or is not well-formed XML. A cancel of the run passes through.
std::optional<std::string> download_features(ssh2::session_t& session)
{
    try {
        stdext::bounded_string_buf_t buffer(features_max_bytes);
        std::ostream out(&buffer);
        out.exceptions(std::ios::badbit | std::ios::failbit);
        session.receive_file(out, features_file_name);
        std::istringstream in(buffer.text());
        boost::property_tree::ptree tree;
        boost::property_tree::read_xml(in, tree);
        return buffer.text();
    } catch (const ssh2::cancelled_error_t&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool features_has(const std::string& text, const char* element)
{
    return text.find(element) != std::string::npos;
}

bool features_plant_has_master(const doc::document_t* document)
{
    if (document == nullptr)
        return false;
    return find_vertex_by_type_name(document->plant_, L"kestro_7_ip_master") != nullptr ||
           find_vertex_by_type_name(document->plant_, L"voskel_ip_wifi_master") != nullptr;
}

std::mutex features_hook_mutex;
plate_info_t::address_hook_t& features_hook_slot()
{
    static plate_info_t::address_hook_t hook;
    return hook;
}

std::string features_device_address(const doc::document_t& document, vertex_handle_t vertex)
{
    plate_info_t::address_hook_t hook;
    {
        std::lock_guard lock(features_hook_mutex);
        hook = features_hook_slot();
    }
    return hook ? hook(document, vertex) : std::string();
}

// Reads the short record of the device over a new session; a record with `read_failed` set
// when the device has no address, cannot be reached or has no readable list.
plate_info_t::device_info_t read_device_info(const doc::document_t& document, vertex_handle_t vertex)
{
    plate_info_t::device_info_t info;
    const std::string host = features_device_address(document, vertex);
    if (host.empty())
        return info;
    auto session = ssh2::session_t::make_sftp();
    try {
        stdext::wiped_string_t password{to_utf8(net::details::get_service_password())};
        session->connect(host, cfg::get_service_port(), to_utf8(cfg::get_service_user()),
                         password.text, ssh2::session_t::default_timeout);
    } catch (const ssh2::session_t::pass_fail_exception_t&) {
        throw;
    } catch (const ssh2::cancelled_error_t&) {
        throw;
    } catch (const ssh2::error_t&) {
        return info;
    }
    const auto text = download_features(*session);
    if (!text)
        return info;
    info.read_failed = false;
    for (const auto& tag : features_info_tags)
        info.*tag.flag = features_has(*text, tag.element);
    return info;
}

} // namespace

void plate_info_t::read_features(features_t& out, ssh2::session_t* session, const doc::document_t* document)
{
    out = features_t();
    out.sqlite3_ = false;
    if (session == nullptr)
        return;
    out.master_ = features_plant_has_master(document);
    if (const auto text = download_features(*session)) {
        for (const auto& tag : features_tags)
            out.*tag.flag = features_has(*text, tag.element);
    } else {
        for (auto flag : features_failure_cleared)
            out.*flag = false;
    }
}

plate_info_t::device_info_t plate_info_t::get_features(doc::document_t& document, vertex_handle_t vertex)
{
    device_info_t info;
    if (vertex != nullptr && document.plant_.contains(vertex)) {
        const std::wstring key = cache_key(document.plant_.get_vertex_id(vertex));
        if (!document.find_cache_data(key, info)) {
            try {
                info = read_device_info(document, vertex);
            } catch (const ssh2::session_t::pass_fail_exception_t&) {
                throw ssh2::session_t::pass_fail_exception_t();
            } catch (const doc::custom_exception& e) {
                throw doc::custom_exception(std::wstring(e.wide_message()));
            }
            if (!info.read_failed)
                document.store_cache_data(key, info, false);
        }
    }
    info.master = features_plant_has_master(&document);
    return info;
}

std::wstring plate_info_t::cache_key(std::uint32_t vertex_id)
{
    return features_key_prefix + format_number(vertex_id, 16);
}

plate_info_t::address_hook_t plate_info_t::set_address_hook(address_hook_t hook)
{
    std::lock_guard lock(features_hook_mutex);
    return std::exchange(features_hook_slot(), std::move(hook));
}

} // namespace plant
