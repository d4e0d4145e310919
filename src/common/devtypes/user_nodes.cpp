#include "core/export_implement.hpp"

#include "devtypes/user_nodes.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "core/archive_errors.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_alias_t)
LZ_EXPORT_IMPLEMENT(plant::node_badge_user_t)
LZ_EXPORT_IMPLEMENT(plant::node_gsm_code_user_t)
LZ_EXPORT_IMPLEMENT(plant::node_gsm_phone_user_t)
LZ_EXPORT_IMPLEMENT(plant::node_ip_camera_t)
LZ_EXPORT_IMPLEMENT(plant::node_pilka_multi_user_t)
LZ_EXPORT_IMPLEMENT(plant::node_camera_t)
LZ_EXPORT_IMPLEMENT(plant::node_user_marlo_t)
LZ_EXPORT_IMPLEMENT(plant::node_camera_selector_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_user_node_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

// ---- alias ---------------------------------------------------------------------------------

node_alias_t::node_alias_t(std::wstring name, doc::device_type_info_t* type, std::uint32_t vertex_id)
    : node_named_t(std::move(name), type), vertex_(vertex_id)
{
}

node_alias_t::~node_alias_t() = default;
vertex_data_t* node_alias_t::clone() const { return new node_alias_t(*this); }

template <class Archive>
void node_alias_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_alias_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("vertex_", vertex_);
}

// ---- codes ---------------------------------------------------------------------------------

std::wstring& decrypt_code(std::wstring& out, const std::wstring& stored)
{
    out = stored.empty() ? std::wstring() : vfs::decrypt_text(stored);
    return out;
}

std::wstring decrypt_code(const std::wstring& stored)
{
    std::wstring clear;
    return decrypt_code(clear, stored);
}

std::wstring encrypt_code(const std::wstring& clear)
{
    return clear.empty() ? std::wstring() : vfs::encrypt_text(clear);
}

// ---- badge user ----------------------------------------------------------------------------

node_badge_user_t::node_badge_user_t(std::wstring name, doc::device_type_info_t* type, const std::wstring& initial_text)
    : node_named_t(std::move(name), type)
{
    if (initial_text.empty())
        return;
    const std::size_t tab = initial_text.find(L'\t');
    if (tab == std::wstring::npos) {
        manual_ = rfid_ = encrypt_code(initial_text);
    } else {
        manual_ = encrypt_code(initial_text.substr(0, tab));
        rfid_ = encrypt_code(initial_text.substr(tab + 1));
    }
}

node_badge_user_t::~node_badge_user_t() = default;

std::wstring node_badge_user_t::get_icon(const plant_t* plant, vertex_handle_t vertex) const
{
    std::wstring icon = node_named_t::get_icon(plant, vertex);
    if (rfid_.empty() && manual_.empty() && ircode_.empty())
        return make_marked_icon_name(icon, L"U");
    return icon;
}

std::wstring node_badge_user_t::get_identifier() const
{
    const std::wstring rfid = get_rfid();
    const std::wstring manual = get_manual_code();
    const std::wstring ircode = get_ircode();
    if (rfid.empty() && manual.empty() && ircode.empty())
        return std::wstring();
    return rfid + L" " + manual + L" " + ircode;
}

vertex_data_t* node_badge_user_t::clone() const { return new node_badge_user_t(*this); }

void node_badge_user_t::clear_identifier()
{
    set_identifier(std::wstring());
    manual_.clear();
    ircode_.clear();
}

std::wstring node_badge_user_t::set_identifier(std::wstring identifier)
{
    std::swap(rfid_, identifier);
    return identifier;
}

std::wstring node_badge_user_t::get_rfid() const { return decrypt_code(rfid_); }
std::wstring node_badge_user_t::get_manual_code() const { return decrypt_code(manual_); }
std::wstring node_badge_user_t::get_ircode() const { return decrypt_code(ircode_); }

std::wstring node_badge_user_t::exchange_manual_code(std::wstring code)
{
    std::swap(manual_, code);
    return code;
}

std::wstring node_badge_user_t::exchange_ircode(std::wstring code)
{
    std::swap(ircode_, code);
    return code;
}

bool operator==(const node_badge_user_t& a, const node_badge_user_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.rfid_ == b.rfid_ &&
           a.manual_ == b.manual_ && a.ircode_ == b.ircode_;
}

template <class Archive>
void node_badge_user_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_badge_user_t", version, 2);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("rfid_", rfid_);
    ar & make_nvp("manual_", manual_);
    if (version >= 1)
        ar & make_nvp("id_", id_);
    if (version >= 2)
        ar & make_nvp("ircode_", ircode_);
}

// ---- GSM users -----------------------------------------------------------------------------

node_gsm_code_user_t::node_gsm_code_user_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}

node_gsm_code_user_t::~node_gsm_code_user_t() = default;
vertex_data_t* node_gsm_code_user_t::clone() const { return new node_gsm_code_user_t(*this); }

bool operator==(const node_gsm_code_user_t& a, const node_gsm_code_user_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.code_ == b.code_ &&
           a.group_ == b.group_ && a.open_door_ == b.open_door_ && a.aux_ == b.aux_;
}

template <class Archive>
void node_gsm_code_user_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_gsm_code_user_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("code_", code_);
    ar & make_nvp("group_", group_);
    ar & make_nvp("open_door_", open_door_);
    ar & make_nvp("aux_", aux_);
}

node_gsm_phone_user_t::node_gsm_phone_user_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}

node_gsm_phone_user_t::~node_gsm_phone_user_t() = default;
vertex_data_t* node_gsm_phone_user_t::clone() const { return new node_gsm_phone_user_t(*this); }

bool operator==(const node_gsm_phone_user_t& a, const node_gsm_phone_user_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.phone_ == b.phone_ &&
           a.order_ == b.order_ && a.open_door_ == b.open_door_ && a.aux_ == b.aux_;
}

template <class Archive>
void node_gsm_phone_user_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_gsm_phone_user_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("phone_", phone_);
    ar & make_nvp("order_", order_);
    ar & make_nvp("open_door_", open_door_);
    ar & make_nvp("aux_", aux_);
}

// ---- IP camera -----------------------------------------------------------------------------

node_ip_camera_t::node_ip_camera_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}

node_ip_camera_t::~node_ip_camera_t() = default;
vertex_data_t* node_ip_camera_t::clone() const { return new node_ip_camera_t(*this); }

std::wstring node_ip_camera_t::get_url() const
{
    if (url_camera_secondary_.empty())
        return url_camera_;
    return url_camera_ + L" " + url_camera_secondary_;
}

bool operator==(const node_ip_camera_t& a, const node_ip_camera_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) &&
           a.url_camera_ == b.url_camera_ && a.url_camera_secondary_ == b.url_camera_secondary_;
}

template <class Archive>
void node_ip_camera_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_ip_camera_t", version, 1);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("url_camera_", url_camera_);
    if (version >= 1)
        ar & make_nvp("url_camera_secondary_", url_camera_secondary_);
}

// ---- Pilka name ----------------------------------------------------------------------------

node_pilka_multi_user_t::node_pilka_multi_user_t(std::wstring name, doc::device_type_info_t* type,
                                                 const std::wstring&)
    : node_named_t(std::move(name), type)
{
}

node_pilka_multi_user_t::~node_pilka_multi_user_t() = default;
vertex_data_t* node_pilka_multi_user_t::clone() const { return new node_pilka_multi_user_t(*this); }

template <class Archive>
void node_pilka_multi_user_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_pilka_multi_user_t", version, 1);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    if (version >= 1)
        ar & make_nvp("id_", id_);
}

// ---- camera --------------------------------------------------------------------------------

node_camera_t::node_camera_t(std::wstring name, doc::device_type_info_t* type)
    : node_addressable_t(std::move(name), type)
{
}

node_camera_t::~node_camera_t() = default;
vertex_data_t* node_camera_t::clone() const { return new node_camera_t(*this); }

bool node_camera_t::can_choose_plate(const plant_t& plant, vertex_handle_t vertex) const
{
    const vertex_handle_t parent = find_parent_node(plant, vertex, make_mask({plimcamera_in_e}));
    if (!parent)
        return true;
    if (auto* named = dynamic_cast<const node_named_t*>(&plant.data(parent)); named && named->get_type_name() == L"qmb01")
        return false;
    return plant.find_pad(parent, user_group_e) == nullptr;
}

bool node_camera_t::has_address_info(const plant_t& plant, vertex_handle_t vertex) const
{
    return can_choose_plate(plant, vertex) && plant.find_pad(vertex, plimplate_camera_e) == nullptr;
}

node_value_text_t node_camera_t::get_address_info(const plant_t&, vertex_handle_t) const
{
    node_value_text_t info;
    info.address = get_address();
    info.flags = 16;
    info.name = get_name();
    info.value = static_cast<std::uint8_t>(aux_);
    return info;
}

void node_camera_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    const plant_t& plant = document.plant_;
    const auto [edge, end] = find_parent_edge(plant, vertex, make_mask({plimcamera_in_e}));
    if (edge == end)
        return;
    const vertex_handle_t input = plant.far_end(*edge);
    const vertex_handle_t owner = plant.get_pad_owner(input);
    if (!owner)
        return;
    std::uint32_t address = 0;
    if (auto* selector = dynamic_cast<const node_camera_selector_t*>(&plant.data(owner))) {
        // The cameras attached to the input before this one, in the input's edge order.
        std::uint32_t earlier = 0;
        for (auto [it, last] = plant.incident_edges(input); it != last; ++it) {
            const vertex_handle_t far = plant.far_end(*it);
            if (far == vertex)
                break;
            if (plant.edge_color(*it) == attach_color_e)
                ++earlier;
        }
        address = selector->get_address() + earlier;
    } else if (auto* panel = dynamic_cast<const node_plate_t*>(&plant.data(owner))) {
        address = panel->get_address();
    } else {
        return;
    }
    if (address == get_address())
        return;
    document.run_command(std::make_shared<doc::command_value_update_t<node_addressable_t, std::uint32_t>>(
        vertex,
        [](node_addressable_t& node, std::uint32_t value) {
            const std::uint32_t previous = node.get_address();
            node.set_address(value);
            return previous;
        },
        address));
}

bool operator==(const node_camera_t& a, const node_camera_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.address_ == b.address_ &&
           a.aux_ == b.aux_;
}

template <class Archive>
void node_camera_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_camera_t", version, 2);
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    // Cameras of version 1 written by release 3.1.4 lack the item; "pi-bug-fix" reads them.
    if (version == 2 || (version == 1 && !opt::pi_bug_fix.value))
        ar & make_nvp("aux_", aux_);
}

// ---- Marlo user ----------------------------------------------------------------------------

node_user_marlo_t::node_user_marlo_t(std::wstring name, doc::device_type_info_t* type)
    : node_addressable_t(std::move(name), type)
{
}

node_user_marlo_t::~node_user_marlo_t() = default;
vertex_data_t* node_user_marlo_t::clone() const { return new node_user_marlo_t(*this); }
void node_user_marlo_t::clear_identifier() { exchange_call_code(std::wstring()); }

void node_user_marlo_t::on_inserted(doc::document_t& document, vertex_handle_t vertex)
{
    const vertex_handle_t parent = find_parent_node(document.plant_, vertex, tree_categories());
    const auto* named = parent ? dynamic_cast<const node_named_t*>(&document.plant_.data(parent)) : nullptr;
    if (named && named->get_type_name() == L"user-ip")
        return;
    assign_call_keys_of_linked_plates(document, vertex);
}

std::wstring node_user_marlo_t::exchange_call_code(std::wstring code)
{
    std::swap(call_code_, code);
    return code;
}

std::wstring node_user_marlo_t::get_short_call_code() const
{
    const std::size_t first = call_code_.find_first_not_of(L'0');
    return first == std::wstring::npos ? call_code_ : call_code_.substr(first);
}

bool operator==(const node_user_marlo_t& a, const node_user_marlo_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.address_ == b.address_ &&
           a.call_code_ == b.call_code_;
}

template <class Archive>
void node_user_marlo_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_user_marlo_t", version, 1);
    ar & make_nvp("node_addressable_t", base_object<node_addressable_t>(*this));
    if (version >= 1)
        ar & make_nvp("call_code_", call_code_);
}

// ---- camera selector -----------------------------------------------------------------------

node_camera_selector_t::node_camera_selector_t(std::wstring name, doc::device_type_info_t* type,
                                               std::wstring identifier)
    : node_physical_t(std::move(name), type, std::move(identifier))
{
}

node_camera_selector_t::~node_camera_selector_t() = default;
vertex_data_t* node_camera_selector_t::clone() const { return new node_camera_selector_t(*this); }
int node_camera_selector_t::address_count() const { return 4; }

int node_camera_selector_t::camera_input_count(const plant_t& plant, vertex_handle_t vertex) const
{
    const vertex_handle_t pad = plant.find_pad(vertex, plimcamera_in_e);
    return pad ? static_cast<int>(plant.get_degree(pad)) - 1 : 0;
}

template <class Archive>
void node_camera_selector_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_camera_selector_t", version, 0);
    ar & make_nvp("node_physical_t", base_object<node_physical_t>(*this));
}

} // namespace plant

LZ_INSTANTIATE_SERIALIZE(plant::node_alias_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_badge_user_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_gsm_code_user_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_gsm_phone_user_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_ip_camera_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_pilka_multi_user_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_camera_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_user_marlo_t)
LZ_INSTANTIATE_SERIALIZE(plant::node_camera_selector_t)
