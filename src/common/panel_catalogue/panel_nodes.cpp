#include "panel_catalogue/panel_nodes.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/device_type.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"
#include "devtypes/prog_value.hpp"
#include "link/protocol.hpp"
#include "panel_catalogue/plim_programming.hpp"
#include "panel_catalogue/refused_values.hpp"
#include "panel_catalogue/tarn_programming.hpp"
#include "shell/config.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_plate_plim_t)
LZ_EXPORT_IMPLEMENT(plant::node_plate_tarn_t)
LZ_EXPORT_IMPLEMENT(plant::node_plate_vrel_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_panel_node_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

namespace {

// A short-code size change that leaves short codes that are off, off.
std::uint32_t panel_nodes_update_size(std::uint32_t& held, std::uint32_t size)
{
    const std::uint32_t previous = held;
    if (previous != 0)
        held = size;
    return previous;
}

// Whether the resource package folder `language` holds the file in the program's skin
// folder or the user's resources folder.
bool panel_nodes_package_has(const std::wstring& language, const std::wstring& resource_file)
{
    if (language.empty())
        return false;
    const std::wstring package = L"/" + language + resource_file;
    return vfs::file_exists(vfs::get_program_file_path(L"vrel_skins") + package) ||
           vfs::file_exists(vfs::get_common_config_folder() + L"/resources" + package);
}

// The settings the Plim and Tarn panels share, in their stored order: from version 1 the
// alarm and the on-screen display, from version 2 the short codes and the tones.
template <class Archive, class Panel>
void panel_nodes_serialize_settings(Archive& ar, unsigned version, Panel& panel)
{
    if (version >= 1) {
        ar & make_nvp("alarm_time_", panel.alarm_time_);
        ar & make_nvp("alarm_type_", panel.alarm_type_);
        ar & make_nvp("osd_enabled_", panel.osd_enabled_);
    }
    if (version >= 2) {
        ar & make_nvp("shortcode_size_", panel.shortcode_size_);
        ar & make_nvp("tunes_enabled_", panel.tunes_enabled_);
    }
}

// The same settings equal.
template <class Panel>
bool panel_nodes_settings_equal(const Panel& a, const Panel& b)
{
    return a.alarm_time_ == b.alarm_time_ && a.alarm_type_ == b.alarm_type_ && a.osd_enabled_ == b.osd_enabled_ &&
           a.shortcode_size_ == b.shortcode_size_ && a.tunes_enabled_ == b.tunes_enabled_;
}

} // namespace

panel_language_services_t& panel_language_services()
{
    static panel_language_services_t services;
    return services;
}

std::wstring default_panel_language(const std::wstring& resource_file)
{
    const panel_language_services_t& services = panel_language_services();
    std::wstring language;
    if (services.configured_language) {
        language = services.configured_language();
    } else {
        language = cfg::get_config()->language;
        if (language.empty())
            language = get_system_language();
    }
    const bool offered = services.offers ? services.offers(language, resource_file)
                                         : panel_nodes_package_has(language, resource_file);
    return offered && !language.empty() ? language : std::wstring(L"en");
}

bool is_special_code_model(const node_named_t& node)
{
    const doc::device_type_info_t* type = node.get_device_type_info();
    if (!type)
        return false;
    const int code = type->get_product_code();
    return code == 1 || code == 5 || code == 10 || code == 20;
}

bool is_corvane_panel(const node_named_t& node)
{
    const std::wstring key = node.get_type_name();
    return key == L"corvane-2" || key == L"corvane-4" || key == L"corvane-a2" || key == L"corvane-a4";
}

bool is_tarn_av_panel(const node_named_t& node) { return node.get_type_name() == L"plate_tarn_av"; }

// ---- Plim panel ------------------------------------------------------------------------------

node_plate_plim_t::node_plate_plim_t() : node_plate_plim_t(std::wstring(), nullptr, std::wstring()) {}

node_plate_plim_t::node_plate_plim_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_plate_t(std::move(name), type, std::move(identifier))
{
}

node_plate_plim_t::node_plate_plim_t(const node_plate_plim_t& other) = default;
node_plate_plim_t::~node_plate_plim_t() = default;

vertex_data_t* node_plate_plim_t::clone() const { return new node_plate_plim_t(*this); }

int node_plate_plim_t::video_input_count(const plant_t& plant, vertex_handle_t vertex) const
{
    if (is_special_code_model(*this))
        return 1;
    if (!vertex)
        return 0;
    category_mask_t cameras;
    cameras.set(plimcamera_in_e);
    return static_cast<int>(get_child_nodes(plant, vertex, cameras).size());
}

std::shared_ptr<net::protocol_t> node_plate_plim_t::get_programming_protocol(const plant_t& plant,
                                                                             vertex_handle_t vertex) const
{
    // The panel is reached through the bus stack of the programming session; the layer
    // returned here only marks that the panel takes a programming protocol.
    if (video_input_count(plant, vertex) == 0)
        return nullptr;
    return std::make_shared<net::details::protocol_base_t>();
}

std::uint8_t node_plate_plim_t::get_panel_value() const { return static_cast<std::uint8_t>(aux_); }

void node_plate_plim_t::write_programming_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                                 net::prog_pool_t& pool, std::uint32_t osd)
{
    add_common_values(*this, helper, vertex, pool, osd);
}

void node_plate_plim_t::check_unsupported_settings(net::programming_helper_t& helper, vertex_handle_t,
                                                   net::prog_pool_t&)
{
    check_refused_plim_values(*this, helper.refusals());
}

bool node_plate_plim_t::write_module_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                            net::prog_pool_t& pool)
{
    return add_plim_call_values(*this, helper, vertex, pool);
}

std::uint32_t node_plate_plim_t::update_shortcode_size(std::uint32_t size)
{
    return panel_nodes_update_size(shortcode_size_, size);
}

bool operator==(const node_plate_plim_t& a, const node_plate_plim_t& b)
{
    return static_cast<const node_plate_t&>(a) == static_cast<const node_plate_t&>(b) &&
           panel_nodes_settings_equal(a, b) && a.aux_ == b.aux_ && a.notify_ == b.notify_;
}

template <class Archive>
void node_plate_plim_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_plim_t", version, node_plate_plim_version);
    ar & make_nvp("node_plate_t", base_object<node_plate_t>(*this));
    ar & make_nvp("door_open_time_", door_open_time_);
    panel_nodes_serialize_settings(ar, version, *this);
    if (version >= 3)
        ar & make_nvp("aux_", aux_);
    if (version >= 4)
        ar & make_nvp("notify_", notify_);
}

// ---- Tarn panel ------------------------------------------------------------------------------

node_plate_tarn_t::node_plate_tarn_t() : node_plate_tarn_t(std::wstring(), nullptr, std::wstring()) {}

node_plate_tarn_t::node_plate_tarn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_plate_t(std::move(name), type, std::move(identifier))
{
}

node_plate_tarn_t::node_plate_tarn_t(const node_plate_tarn_t& other) = default;
node_plate_tarn_t::~node_plate_tarn_t() = default;

vertex_data_t* node_plate_tarn_t::clone() const { return new node_plate_tarn_t(*this); }
bool node_plate_tarn_t::lacks_sip_call() const { return true; }

bool node_plate_tarn_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_tarn_panel(*this, helper, vertex);
}

std::uint32_t node_plate_tarn_t::update_shortcode_size(std::uint32_t size)
{
    return panel_nodes_update_size(shortcode_size_, size);
}

bool operator==(const node_plate_tarn_t& a, const node_plate_tarn_t& b)
{
    return static_cast<const node_plate_t&>(a) == static_cast<const node_plate_t&>(b) &&
           a.call_time_ == b.call_time_ && a.ring_time_ == b.ring_time_ && panel_nodes_settings_equal(a, b);
}

template <class Archive>
void node_plate_tarn_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_tarn_t", version, node_plate_tarn_version);
    ar & make_nvp("node_plate_t", base_object<node_plate_t>(*this));
    ar & make_nvp("call_time_", call_time_);
    ar & make_nvp("ring_time_", ring_time_);
    ar & make_nvp("door_open_time_", door_open_time_);
    panel_nodes_serialize_settings(ar, version, *this);
}

// ---- Vrel panel ------------------------------------------------------------------------------

template <class Archive>
void node_plate_vrel_t::legacy_tradesman_t::serialize(Archive& ar, const unsigned int)
{
    ar & make_nvp("enabled", enabled);
    ar & make_nvp("start_time", start_time);
    ar & make_nvp("end_time", end_time);
}

node_plate_vrel_t::node_plate_vrel_t() : node_plate_vrel_t(std::wstring(), nullptr, std::wstring()) {}

node_plate_vrel_t::node_plate_vrel_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_plate_plim_t(std::move(name), type, std::move(identifier))
{
    if (type) {
        text_lang_ = default_panel_language(L"/default.txt");
        vocal_lang_ = default_panel_language(L"/vocal.skin");
    }
}

node_plate_vrel_t::node_plate_vrel_t(const node_plate_vrel_t& other) = default;
node_plate_vrel_t::~node_plate_vrel_t() = default;

vertex_data_t* node_plate_vrel_t::clone() const { return new node_plate_vrel_t(*this); }

bool node_plate_vrel_t::write_module_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                            net::prog_pool_t& pool)
{
    return add_vrel_call_values(*this, helper, vertex, pool);
}

void node_plate_vrel_t::check_unsupported_settings(net::programming_helper_t& helper, vertex_handle_t,
                                                   net::prog_pool_t&)
{
    check_refused_vrel_values(*this, helper.refusals());
}

bool operator==(const node_plate_vrel_t& a, const node_plate_vrel_t& b)
{
    return static_cast<const node_plate_plim_t&>(a) == static_cast<const node_plate_plim_t&>(b) &&
           a.date_enabled_ == b.date_enabled_ && a.text_lang_ == b.text_lang_ && a.vocal_lang_ == b.vocal_lang_ &&
           a.hide_users_ == b.hide_users_;
}

template <class Archive>
void node_plate_vrel_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_vrel_t", version, node_plate_vrel_read_version);
    ar & make_nvp("node_plate_plim_t", base_object<node_plate_plim_t>(*this));
    if (version >= 1) {
        ar & make_nvp("text_lang_", text_lang_);
        ar & make_nvp("vocal_lang_", vocal_lang_);
    }
    if (version >= 2) {
        ar & make_nvp("date_enabled_", date_enabled_);
        ar & make_nvp("hide_users_", hide_users_);
    }
    if (version >= 3) {
        // Only old files carry it (this build writes version 2): read and dropped.
        legacy_tradesman_t trade;
        ar & make_nvp("trade_", trade);
    }
}

} // namespace plant
