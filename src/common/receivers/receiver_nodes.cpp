#include "receivers/receiver_nodes.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "core/archive_errors.hpp"
#include "core/device_type.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_receiver_simple_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_ct_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_callprog_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_intercom_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_interc_labels_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_halvex_fenn_t)
LZ_EXPORT_IMPLEMENT(plant::node_receiver_vosk_wifi_t)
LZ_EXPORT_IMPLEMENT(plant::node_drassa_sb_t)
LZ_EXPORT_IMPLEMENT(plant::node_nuvel_t)
LZ_EXPORT_IMPLEMENT(plant::node_oqf_wze_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_receiver_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

namespace {

std::string first_value(const node_receiver_callprog_t::value_list_t& values, const std::string& key)
{
    for (const auto& [k, v] : values)
        if (k == key)
            return v;
    return std::string();
}

std::uint32_t exchange_value(std::uint32_t& member, std::uint32_t value)
{
    std::swap(member, value);
    return value;
}

bool same_physical(const node_physical_t& a, const node_physical_t& b) { return a == b; }

} // namespace

// ---- simple --------------------------------------------------------------------------------

node_receiver_simple_t::node_receiver_simple_t() : node_receiver_simple_t(std::wstring(), nullptr, std::wstring()) {}
node_receiver_simple_t::node_receiver_simple_t(std::wstring name, doc::device_type_info_t* type,
                                               std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_simple_t::node_receiver_simple_t(const node_receiver_simple_t& other) = default;
node_receiver_simple_t::~node_receiver_simple_t() = default;
vertex_data_t* node_receiver_simple_t::clone() const { return new node_receiver_simple_t(*this); }

template <class Archive>
void node_receiver_simple_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_simple_t", version, 0);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

// ---- ct ------------------------------------------------------------------------------------

node_receiver_ct_t::node_receiver_ct_t() : node_receiver_ct_t(std::wstring(), nullptr, std::wstring()) {}
node_receiver_ct_t::node_receiver_ct_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_receiver_simple_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_ct_t::node_receiver_ct_t(const node_receiver_ct_t& other) = default;
node_receiver_ct_t::~node_receiver_ct_t() = default;
vertex_data_t* node_receiver_ct_t::clone() const { return new node_receiver_ct_t(*this); }

bool node_receiver_ct_t::equals(const node_receiver_ct_t& other) const { return same_physical(*this, other); }

template <class Archive>
void node_receiver_ct_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_ct_t", version, 0);
    // The record holds the physical part directly, never a simple-receiver part.
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

// ---- callprog ------------------------------------------------------------------------------

node_receiver_callprog_t::node_receiver_callprog_t()
    : node_receiver_callprog_t(std::wstring(), nullptr, std::wstring())
{
}
node_receiver_callprog_t::node_receiver_callprog_t(std::wstring name, doc::device_type_info_t* type,
                                                   std::wstring identifier)
    : node_receiver_simple_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_callprog_t::node_receiver_callprog_t(const node_receiver_callprog_t& other) = default;
node_receiver_callprog_t::~node_receiver_callprog_t() = default;
vertex_data_t* node_receiver_callprog_t::clone() const { return new node_receiver_callprog_t(*this); }

void node_receiver_callprog_t::clear_values() {}
void node_receiver_callprog_t::add_value(const std::string&, const std::string&) {}
std::string node_receiver_callprog_t::get_value(const std::string&) const { return std::string(); }
std::wstring node_receiver_callprog_t::get_ip() const { return std::wstring(); }

bool node_receiver_callprog_t::equals(const node_receiver_callprog_t& other) const
{
    return same_physical(*this, other) && latch_enabled_ == other.latch_enabled_ &&
           address_latch_ == other.address_latch_ && party_mode_ == other.party_mode_;
}

template <class Archive>
void node_receiver_callprog_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_callprog_t", version, node_receiver_callprog_version);
    // The record holds the physical part directly, never a simple-receiver part.
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
    if (version >= 2) {
        ar & make_nvp("latch_enabled_", latch_enabled_);
        ar & make_nvp("address_latch_", address_latch_);
    }
    if (version >= 3)
        ar & make_nvp("party_mode_", party_mode_);
}

// ---- intercom ------------------------------------------------------------------------------

node_receiver_intercom_t::node_receiver_intercom_t()
    : node_receiver_intercom_t(std::wstring(), nullptr, std::wstring())
{
}
node_receiver_intercom_t::node_receiver_intercom_t(std::wstring name, doc::device_type_info_t* type,
                                                   std::wstring identifier)
    : node_receiver_callprog_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_intercom_t::node_receiver_intercom_t(const node_receiver_intercom_t& other) = default;
node_receiver_intercom_t::~node_receiver_intercom_t() = default;
vertex_data_t* node_receiver_intercom_t::clone() const { return new node_receiver_intercom_t(*this); }

std::uint32_t node_receiver_intercom_t::set_intercom(std::uint32_t value) { return exchange_value(intercom_, value); }

bool node_receiver_intercom_t::equals(const node_receiver_intercom_t& other) const
{
    return node_receiver_callprog_t::equals(other) && intercom_ == other.intercom_;
}

template <class Archive>
void node_receiver_intercom_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_intercom_t", version, 0);
    ar & make_nvp("node_receiver_callprog_t", base_object<node_receiver_callprog_t>(*this));
    ar & make_nvp("intercom_", intercom_);
}

// ---- interc_labels -------------------------------------------------------------------------

node_receiver_interc_labels_t::node_receiver_interc_labels_t()
    : node_receiver_interc_labels_t(std::wstring(), nullptr, std::wstring())
{
}
node_receiver_interc_labels_t::node_receiver_interc_labels_t(std::wstring name, doc::device_type_info_t* type,
                                                             std::wstring identifier)
    : node_receiver_intercom_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_interc_labels_t::node_receiver_interc_labels_t(const node_receiver_interc_labels_t& other) = default;
node_receiver_interc_labels_t::~node_receiver_interc_labels_t() = default;
vertex_data_t* node_receiver_interc_labels_t::clone() const { return new node_receiver_interc_labels_t(*this); }

bool node_receiver_interc_labels_t::equals(const node_receiver_interc_labels_t& other) const
{
    return node_receiver_intercom_t::equals(other) && send_names_ == other.send_names_;
}

template <class Archive>
void node_receiver_interc_labels_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_interc_labels_t", version, 0);
    ar & make_nvp("node_receiver_intercom_t", base_object<node_receiver_intercom_t>(*this));
    ar & make_nvp("send_names_", send_names_);
}

// ---- Halvex Fenn ---------------------------------------------------------------------------

node_receiver_halvex_fenn_t::node_receiver_halvex_fenn_t()
    : node_receiver_halvex_fenn_t(std::wstring(), nullptr, std::wstring())
{
}
node_receiver_halvex_fenn_t::node_receiver_halvex_fenn_t(std::wstring name, doc::device_type_info_t* type,
                                                         std::wstring identifier)
    : node_receiver_callprog_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_halvex_fenn_t::node_receiver_halvex_fenn_t(const node_receiver_halvex_fenn_t& other) = default;
node_receiver_halvex_fenn_t::~node_receiver_halvex_fenn_t() = default;
vertex_data_t* node_receiver_halvex_fenn_t::clone() const { return new node_receiver_halvex_fenn_t(*this); }

std::wstring node_receiver_halvex_fenn_t::get_icon(const plant_t*, vertex_handle_t) const
{
    const doc::device_type_info_t* type = get_device_type_info();
    std::wstring icon = type ? type->get_icon() : std::wstring();
    if (master_ != 0)
        icon = L"master-" + icon;
    if (identifier_.empty())
        return make_marked_icon_name(icon, L"U");
    if (edited_)
        return make_marked_icon_name(icon, L"E");
    return icon;
}

void node_receiver_halvex_fenn_t::clear_values() { values_.clear(); }
void node_receiver_halvex_fenn_t::add_value(const std::string& key, const std::string& value)
{
    values_.emplace_back(key, value);
}
std::string node_receiver_halvex_fenn_t::get_value(const std::string& key) const { return first_value(values_, key); }
std::wstring node_receiver_halvex_fenn_t::get_ip() const { return ip_; }

std::uint32_t node_receiver_halvex_fenn_t::set_master(std::uint32_t value) { return exchange_value(master_, value); }
std::uint32_t node_receiver_halvex_fenn_t::set_intercom(std::uint32_t value) { return exchange_value(intercom_, value); }

bool node_receiver_halvex_fenn_t::equals(const node_receiver_halvex_fenn_t& other) const
{
    return node_receiver_callprog_t::equals(other) && intercom_ == other.intercom_ && master_ == other.master_;
}

template <class Archive>
void node_receiver_halvex_fenn_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_halvex_fenn_t", version, 0);
    ar & make_nvp("node_receiver_callprog_t", base_object<node_receiver_callprog_t>(*this));
    ar & make_nvp("intercom_", intercom_);
    ar & make_nvp("ip_", ip_);
    ar & make_nvp("master_", master_);
}

// ---- Vosk Wi-Fi ----------------------------------------------------------------------------

node_receiver_vosk_wifi_t::node_receiver_vosk_wifi_t()
    : node_receiver_vosk_wifi_t(std::wstring(), nullptr, std::wstring())
{
}
node_receiver_vosk_wifi_t::node_receiver_vosk_wifi_t(std::wstring name, doc::device_type_info_t* type,
                                                     std::wstring identifier)
    : node_receiver_callprog_t(std::move(name), type, std::move(identifier))
{
}
node_receiver_vosk_wifi_t::node_receiver_vosk_wifi_t(const node_receiver_vosk_wifi_t& other) = default;
node_receiver_vosk_wifi_t::~node_receiver_vosk_wifi_t() = default;
vertex_data_t* node_receiver_vosk_wifi_t::clone() const { return new node_receiver_vosk_wifi_t(*this); }

void node_receiver_vosk_wifi_t::clear_values() { values_.clear(); }
void node_receiver_vosk_wifi_t::add_value(const std::string& key, const std::string& value)
{
    values_.emplace_back(key, value);
}
std::string node_receiver_vosk_wifi_t::get_value(const std::string& key) const { return first_value(values_, key); }
std::wstring node_receiver_vosk_wifi_t::get_ip() const { return ip_; }

std::uint32_t node_receiver_vosk_wifi_t::set_intercom(std::uint32_t value) { return exchange_value(intercom_, value); }

bool node_receiver_vosk_wifi_t::equals(const node_receiver_vosk_wifi_t& other) const
{
    return node_receiver_callprog_t::equals(other) && intercom_ == other.intercom_;
}

template <class Archive>
void node_receiver_vosk_wifi_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_receiver_vosk_wifi_t", version, 0);
    ar & make_nvp("node_receiver_callprog_t", base_object<node_receiver_callprog_t>(*this));
    ar & make_nvp("intercom_", intercom_);
    ar & make_nvp("ip_", ip_);
}

// ---- Drassa switchboard --------------------------------------------------------------------

node_drassa_sb_t::node_drassa_sb_t() : node_drassa_sb_t(std::wstring(), nullptr, std::wstring()) {}
node_drassa_sb_t::node_drassa_sb_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}
node_drassa_sb_t::node_drassa_sb_t(const node_drassa_sb_t& other) = default;
node_drassa_sb_t::~node_drassa_sb_t() = default;
vertex_data_t* node_drassa_sb_t::clone() const { return new node_drassa_sb_t(*this); }

template <class Archive>
void node_drassa_sb_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_drassa_sb_t", version, 0);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

// ---- Nuvel ---------------------------------------------------------------------------------

node_nuvel_t::node_nuvel_t() : node_nuvel_t(std::wstring(), nullptr, std::wstring()) {}
node_nuvel_t::node_nuvel_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}
node_nuvel_t::node_nuvel_t(const node_nuvel_t& other) = default;
node_nuvel_t::~node_nuvel_t() = default;
vertex_data_t* node_nuvel_t::clone() const { return new node_nuvel_t(*this); }

bool node_nuvel_t::equals(const node_nuvel_t& other) const { return same_physical(*this, other); }

template <class Archive>
void node_nuvel_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_nuvel_t", version, 0);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

// ---- oqf-wze -------------------------------------------------------------------------------

node_oqf_wze_t::node_oqf_wze_t() : node_oqf_wze_t(std::wstring(), nullptr, std::wstring()) {}
node_oqf_wze_t::node_oqf_wze_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : node_plate_t(std::move(name), type, std::move(identifier))
{
}
node_oqf_wze_t::node_oqf_wze_t(const node_oqf_wze_t& other) = default;
node_oqf_wze_t::~node_oqf_wze_t() = default;
vertex_data_t* node_oqf_wze_t::clone() const { return new node_oqf_wze_t(*this); }
bool node_oqf_wze_t::lacks_sip_call() const { return true; }

template <class Archive>
void node_oqf_wze_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_oqf_wze_t", version, 0);
    ar & make_nvp("node_plate_t", base_object<node_plate_t>(*this));
}












} // namespace plant
