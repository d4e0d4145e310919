#include "panel_catalogue/ip_panels.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "panel_catalogue/ip_programming.hpp"
#include "shell/folders.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_plate_ip_t)
LZ_EXPORT_IMPLEMENT(plant::node_plate_kelvane_t)
LZ_EXPORT_IMPLEMENT(plant::node_plate_modular_ip_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_ip_panel_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

// ---- IP panel --------------------------------------------------------------------------------

node_plate_ip_t::node_plate_ip_t() : node_plate_ip_t(std::wstring(), nullptr, std::wstring()) {}

node_plate_ip_t::node_plate_ip_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier)
    : base_t(std::move(name), type, std::move(identifier))
{
}

node_plate_ip_t::node_plate_ip_t(const node_plate_ip_t& other) = default;
node_plate_ip_t::~node_plate_ip_t() = default;

std::wstring node_plate_ip_t::get_icon(const plant_t* plant, vertex_handle_t vertex) const
{
    std::wstring icon = node_named_t::get_icon(plant, vertex);
    if (master_ != 0)
        icon = L"master-" + icon;
    if (identifier_.empty())
        return make_marked_icon_name(icon, L"U");
    if (edited_)
        return make_marked_icon_name(icon, L"E");
    return icon;
}

vertex_data_t* node_plate_ip_t::clone() const { return new node_plate_ip_t(*this); }

void node_plate_ip_t::clear_identifier()
{
    base_t::clear_identifier();
    set_account(std::wstring());
    master_ = 0;
}

void node_plate_ip_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    base_t::on_inserted(document, vertex);
    if (!account_.empty())
        return;
    std::wstring account = format_address();
    if (account.empty())
        return;
    if (const sip_account_reservation_t& reserve = sip_account_reservation())
        account = reserve(document, account, vertex);
    using command_t = doc::command_value_update_t<node_plate_ip_t, std::wstring>;
    document.run_command(std::make_shared<command_t>(
        vertex, [](node_plate_ip_t& node, std::wstring value) { return node.set_account(std::move(value)); },
        std::move(account)));
}

sip_account_reservation_t& sip_account_reservation()
{
    static sip_account_reservation_t reservation;
    return reservation;
}

bool node_plate_ip_t::program(net::programming_helper_t& helper, vertex_handle_t vertex)
{
    return program_ip_panel(*this, helper, vertex);
}

std::wstring node_plate_ip_t::format_address() const
{
    return account_.empty() ? base_t::format_address() : account_;
}

std::wstring node_plate_ip_t::get_panel_text() const { return ip_; }

std::string node_plate_ip_t::get_ip_address() const { return to_utf8(ip_); }

void node_plate_ip_t::write_ip_programming_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                                  net::prog_pool_t& pool, std::uint32_t osd)
{
    if (doc::type_has(get_type_name(), doc::capability_e::modular_ip_panel)) {
        const plant_t& plant = helper.get_plant();
        for (vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
            const std::wstring child_key = doc::vertex_type_key(&plant.data(child));
            if (child_key == L"plate-mod-dy" || child_key == L"plate-mod-bf")
                pool.push_back(net::make_prog_value_u8(ip_module_language_id, static_cast<std::uint8_t>(language_)));
        }
    }
    write_programming_values(helper, vertex, pool, osd);
}

std::uint32_t node_plate_ip_t::get_tone_mode_0() const
{
    const std::uint32_t v = (~tunes_enabled_ & 0x30u) >> 4;
    if (v == 1)
        return 2;
    if (v == 3)
        return 1;
    return v;
}

std::uint32_t node_plate_ip_t::get_tone_mode_1() const { return (~tunes_enabled_ & 4u) >> 2; }
std::uint32_t node_plate_ip_t::get_tone_mode_2() const { return (~tunes_enabled_ & 2u) >> 1; }

std::wstring node_plate_ip_t::get_local_file_path(const std::wstring& file_name) const
{
    return vfs::get_common_config_folder() + L"/" + ip_ + file_name;
}

std::wstring node_plate_ip_t::set_account(std::wstring account)
{
    std::swap(account_, account);
    return account;
}

bool operator==(const node_plate_ip_t& a, const node_plate_ip_t& b)
{
    return static_cast<const node_plate_plim_t&>(a) == static_cast<const node_plate_plim_t&>(b) &&
           a.chain_equal(b) && a.ip_ == b.ip_ && a.ip_mode_ == b.ip_mode_ && a.account_ == b.account_ &&
           a.call_time_ == b.call_time_ && a.ring_time_ == b.ring_time_ && a.color_ == b.color_ &&
           a.intensity_ == b.intensity_ && a.master_ == b.master_ && a.make_backup_ == b.make_backup_ &&
           a.forw_time_ == b.forw_time_ && a.aux_broadcast_ == b.aux_broadcast_ && a.language_ == b.language_;
}

template <class Archive>
void node_plate_ip_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_ip_t", version, node_plate_ip_version);
    ar & make_nvp("node_plate_plim_t", base_object<node_plate_plim_t>(*this));
    ar & make_nvp("ip_", ip_);
    ar & make_nvp("ip_mode_", ip_mode_);
    ar & make_nvp("account_", account_);
    if (version >= 1) {
        ar & make_nvp("call_time_", call_time_);
        ar & make_nvp("ring_time_", ring_time_);
    }
    if (version >= 2)
        ar & make_nvp("master_", master_);
    if (version >= 3)
        serialize_chain(ar, version);
    if (version >= 5) {
        ar & make_nvp("make_backup_", make_backup_);
        ar & make_nvp("forw_time_", forw_time_);
    }
    if (version >= 4) {
        ar & make_nvp("color_", color_);
        ar & make_nvp("intensity_", intensity_);
    }
    if (version >= 5)
        ar & make_nvp("aux_broadcast_", aux_broadcast_);
    if (version >= 6)
        ar & make_nvp("language_", language_);
}

// ---- Kelvane and modular IP panels -----------------------------------------------------------

node_plate_kelvane_t::node_plate_kelvane_t() : node_plate_kelvane_t(std::wstring(), nullptr, std::wstring()) {}

node_plate_kelvane_t::node_plate_kelvane_t(std::wstring name, doc::device_type_info_t* type,
                                           std::wstring identifier)
    : node_plate_ip_t(std::move(name), type, std::move(identifier))
{
}

node_plate_kelvane_t::node_plate_kelvane_t(const node_plate_kelvane_t& other) = default;
node_plate_kelvane_t::~node_plate_kelvane_t() = default;

vertex_data_t* node_plate_kelvane_t::clone() const { return new node_plate_kelvane_t(*this); }

template <class Archive>
void node_plate_kelvane_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_kelvane_t", version, node_plate_ip_variant_version);
    ar & make_nvp("node_plate_ip_t", base_object<node_plate_ip_t>(*this));
}

node_plate_modular_ip_t::node_plate_modular_ip_t() : node_plate_modular_ip_t(std::wstring(), nullptr, std::wstring())
{
}

node_plate_modular_ip_t::node_plate_modular_ip_t(std::wstring name, doc::device_type_info_t* type,
                                                 std::wstring identifier)
    : node_plate_ip_t(std::move(name), type, std::move(identifier))
{
}

node_plate_modular_ip_t::node_plate_modular_ip_t(const node_plate_modular_ip_t& other) = default;
node_plate_modular_ip_t::~node_plate_modular_ip_t() = default;

vertex_data_t* node_plate_modular_ip_t::clone() const { return new node_plate_modular_ip_t(*this); }

template <class Archive>
void node_plate_modular_ip_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_plate_modular_ip_t", version, node_plate_ip_variant_version);
    ar & make_nvp("node_plate_ip_t", base_object<node_plate_ip_t>(*this));
}

} // namespace plant
