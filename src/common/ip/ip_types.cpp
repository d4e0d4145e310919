#include "ip/ip_types.hpp"

#include <map>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "core/root_node.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_operations.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"
#include "shell/options.hpp"
#include "views/aspect_ip.hpp"

namespace doc {

system_kind_t make_system_kind(std::uint32_t value)
{
    system_kind_t kind;
    for (unsigned bit = 0; bit < 32; ++bit)
        if (value & (1u << bit))
            kind.set(bit);
    return kind;
}

bool std_prog_option() { return opt::std_prog.get(); }

ip_type_hooks_t& ip_type_hooks(const std::wstring& key)
{
    static std::map<std::wstring, ip_type_hooks_t> hooks;
    return hooks[key];
}

// ---- catalogue records ----------------------------------------------------------------------------

LZ_DEVICE_TYPE_DESCRIPTOR(device_type_porter_t, L"porter.ico", L"Porter", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_porters_group_t, L"porters.ico", L"Porters Group", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_server_t, L"server.ico", L"Server", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_block_ossel_t, L"moduledin.ico", L"Ossel", L"LAN interface for video", L"", 8)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_area_t, L"users.ico", L"Area", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_block_ip_t, L"usersip.ico", L"IP block", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_sub_block_ip_t, L"usersip.ico", L"IP Sub-block", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_user_ip_t, L"userip.ico", L"IP unit", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_user_kestro_t, L"userip.ico", L"Kestro unit", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_user_kestro_eth_t, L"folder.ico", L"Ethernet side", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_user_kestro_wifi_t, L"folder.ico", L"Wifi side", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_brakka_loc_t, L"srvlocal.ico", L"Ossel/brakka/Casel Zefra local", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_brakka_sip_t, L"moduledin.ico", L"Ossel/brakka/Casel Zefra", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_kestro7_ip_master_t, L"morrin.ico", L"Kestro 7 IP Master", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_kestro7_ip_slave_t, L"morrin.ico", L"Kestro IP Slave", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_voskel_ip_wifi_master_t, L"morrin.ico", L"Vosk V IP WIFI Master", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_voskel_ip_slave_t, L"morrin.ico", L"Vosk V IP Slave", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_sip_ata_t, L"sipgw.ico", L"SIP ATA", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_sip_gw_t, L"sipgw.ico", L"SIP Gateway", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_sip_pabx_t, L"sipgw.ico", L"SIP PABX", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_sip_gw_block_t, L"usersext.ico", L"Ext. Block", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_sip_gw_ext_t, L"sipext.ico", L"Extension", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_receiver_ip_t, L"drassaxl.ico", L"IP receiver", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_generic_ios_t, L"ios.ico", L"Mobile App", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_generic_and_t, L"and.ico", L"Android(TM) device", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_generic_sip_t, L"drassaxl.ico", L"Generic SIP", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_alias_generic_sip_t, L"morrin.ico", L"Alias IP", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_rec_quib_ip_t, L"morrin.ico", L"Plenar IP", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_rec_tarsk_ip_t, L"morrin.ico", L"PN 7/10\"", L"", L"", 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_wenli_ip_t, L"wenliip.ico", L"Wenli IP", L"", L"", 0)

// ---- identifier rules ------------------------------------------------------------------------------

template <class Type, const wchar_t* KEY>
bool device_type_server_base_t<Type, KEY>::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return validate_ip_address(identifier).empty();
}

template <class Type, const wchar_t* KEY>
std::wstring device_type_server_base_t<Type, KEY>::get_identifier_hint(const std::wstring&, const document_t*) const
{
    return translate(L"Enter a valid IP address");
}

template class device_type_server_base_t<device_type_server_t, typeinfo::server_sip>;
template class device_type_server_base_t<device_type_brakka_loc_t, typeinfo::brakka_loc>;
template class device_type_server_base_t<device_type_brakka_sip_t, typeinfo::brakka_sip>;

template <class Type, const wchar_t* KEY>
bool device_type_block_ossel_base_t<Type, KEY>::is_valid_identifier(const std::wstring& identifier,
                                                                 const document_t* document) const
{
    if (!is_hex_digits(identifier, 6))
        return false;
    const std::uint32_t value = parse_unsigned(identifier, 16);
    if (document && plant::is_kit_document(*document))
        return value >= 0x380000 && value <= 0x3BFFFF;
    return value >= 0x300000 && value <= 0x33FFFF;
}

template <class Type, const wchar_t* KEY>
std::wstring device_type_block_ossel_base_t<Type, KEY>::get_identifier_hint(const std::wstring& identifier,
                                                                         const document_t* document) const
{
    if (!is_hex_digits(identifier, 6))
        return make_digit_count_hint(6);
    const bool kit = document && plant::is_kit_document(*document);
    const std::wstring wanted = translate(kit ? L"Ossel Kit interface" : L"standard Ossel");
    return std::wstring(translate(L"On this plant you should use a")) + L" " + wanted + L"." + L"\n(You have a " +
           get_ossel_model_caption(identifier) + L")";
}

template class device_type_block_ossel_base_t<device_type_block_ossel_t, typeinfo::block_ossel>;

// ---- registration ----------------------------------------------------------------------------------

namespace {

// The arguments after the key are the type's capabilities.
// clang-format off
#define LZ_REGISTER_IP_TYPE(cls, key, ...)                                                                  \
    const device_type_registrar_t register_##cls(typeinfo::key, &cls::get_instance, {__VA_ARGS__});
// clang-format on

LZ_REGISTER_IP_TYPE(device_type_porter_t, porter_sip)
LZ_REGISTER_IP_TYPE(device_type_porters_group_t, porters_group)
LZ_REGISTER_IP_TYPE(device_type_server_t, server_sip, capability_e::service_account)
LZ_REGISTER_IP_TYPE(device_type_block_ossel_t, block_ossel)
LZ_REGISTER_IP_TYPE(device_type_area_t, area)
LZ_REGISTER_IP_TYPE(device_type_block_ip_t, block_ip)
LZ_REGISTER_IP_TYPE(device_type_sub_block_ip_t, sub_block_ip)
LZ_REGISTER_IP_TYPE(device_type_user_ip_t, user_ip, capability_e::search_contact)
LZ_REGISTER_IP_TYPE(device_type_user_kestro_t, user_kestro, capability_e::search_contact)
LZ_REGISTER_IP_TYPE(device_type_user_kestro_eth_t, user_kestro_eth)
LZ_REGISTER_IP_TYPE(device_type_user_kestro_wifi_t, user_kestro_wifi)
LZ_REGISTER_IP_TYPE(device_type_brakka_loc_t, brakka_loc, capability_e::service_account)
LZ_REGISTER_IP_TYPE(device_type_brakka_sip_t, brakka_sip, capability_e::service_account)
LZ_REGISTER_IP_TYPE(device_type_kestro7_ip_master_t, kestro_7_ip_master)
LZ_REGISTER_IP_TYPE(device_type_kestro7_ip_slave_t, kestro_7_ip_slave)
LZ_REGISTER_IP_TYPE(device_type_voskel_ip_wifi_master_t, voskel_ip_wifi_master)
LZ_REGISTER_IP_TYPE(device_type_voskel_ip_slave_t, voskel_ip_slave)
LZ_REGISTER_IP_TYPE(device_type_sip_ata_t, sip_ata)
LZ_REGISTER_IP_TYPE(device_type_sip_gw_t, sip_gw_dev)
LZ_REGISTER_IP_TYPE(device_type_sip_pabx_t, sip_gw_pabx)
LZ_REGISTER_IP_TYPE(device_type_sip_gw_block_t, sip_gw_blk)
LZ_REGISTER_IP_TYPE(device_type_sip_gw_ext_t, sip_gw_ext)
LZ_REGISTER_IP_TYPE(device_type_receiver_ip_t, receiver_ip)
LZ_REGISTER_IP_TYPE(device_type_generic_ios_t, generic_ios, capability_e::generic_sip)
LZ_REGISTER_IP_TYPE(device_type_generic_and_t, generic_and, capability_e::generic_sip)
LZ_REGISTER_IP_TYPE(device_type_generic_sip_t, generic_sip, capability_e::generic_sip)
LZ_REGISTER_IP_TYPE(device_type_alias_generic_sip_t, alias_generic_sip)
LZ_REGISTER_IP_TYPE(device_type_rec_quib_ip_t, rec_quib_ip)
LZ_REGISTER_IP_TYPE(device_type_rec_tarsk_ip_t, rec_tarsk_ip)
LZ_REGISTER_IP_TYPE(device_type_wenli_ip_t, wenli_ip)

#undef LZ_REGISTER_IP_TYPE

} // namespace

const std::vector<std::wstring>& ip_type_keys()
{
    static const std::vector<std::wstring> keys = {
        typeinfo::porter_sip,         typeinfo::porters_group,     typeinfo::server_sip,
        typeinfo::block_ossel,        typeinfo::area,              typeinfo::block_ip,
        typeinfo::sub_block_ip,       typeinfo::user_ip,           typeinfo::user_kestro,
        typeinfo::user_kestro_eth,    typeinfo::user_kestro_wifi,  typeinfo::brakka_loc,
        typeinfo::brakka_sip,         typeinfo::kestro_7_ip_master, typeinfo::kestro_7_ip_slave,
        typeinfo::voskel_ip_wifi_master, typeinfo::voskel_ip_slave, typeinfo::sip_ata,
        typeinfo::sip_gw_dev,         typeinfo::sip_gw_pabx,       typeinfo::sip_gw_blk,
        typeinfo::sip_gw_ext,         typeinfo::receiver_ip,       typeinfo::generic_ios,
        typeinfo::generic_and,        typeinfo::generic_sip,       typeinfo::alias_generic_sip,
        typeinfo::rec_quib_ip,        typeinfo::rec_tarsk_ip,      typeinfo::wenli_ip,
    };
    return keys;
}

void register_ip_types()
{
    // The registrars above are static objects of this file; referencing this function links them.
}

// ---- drag-and-drop handlers ------------------------------------------------------------------------

namespace {

plant::category_mask_t ipplant_mask()
{
    plant::category_mask_t mask;
    mask.set(plant::ipplant_e);
    return mask;
}

} // namespace

dragndrop_handler_ossel_t::dragndrop_handler_ossel_t(document_t* document, device_type_info_t* type, bool flag)
    : dragndrop_handler_add_t(document, type, ipplant_mask()), flag_(flag)
{
}

dragndrop_handler_ossel_t::~dragndrop_handler_ossel_t() = default;

int dragndrop_handler_ossel_t::accepts(vertex_handle_t target)
{
    const int category = dragndrop_handler_add_t::accepts(target);
    if (category == 0)
        return 0;
    static const wchar_t* const server_keys[] = {typeinfo::server_sip, typeinfo::brakka_sip, nullptr};
    const plant::plant_t& plant = document_->plant_;
    for (vertex_handle_t v = target; v; v = plant::find_parent_node(plant, v, plant::tree_categories())) {
        const std::wstring key = plant::get_type_key(plant, v);
        if (is_key_in_list(server_keys, key))
            return key == typeinfo::brakka_sip && flag_ ? 0 : category;
    }
    return category;
}

dragndrop_handler_add_cond_t::~dragndrop_handler_add_cond_t() = default;

std::wstring dragndrop_handler_add_cond_t::get_server_key(vertex_handle_t target) const
{
    const plant::plant_t& plant = document_->plant_;
    for (vertex_handle_t v = target; v; v = plant::find_parent_node(plant, v, plant::tree_categories()))
        if (const auto* server = dynamic_cast<const plant::node_server_t*>(&plant.data(v)))
            return server->get_type_name();
    return std::wstring();
}

int dragndrop_handler_add_cond_t::accepts(vertex_handle_t target)
{
    const int category = dragndrop_handler_add_t::accepts(target);
    if (category == 0)
        return 0;
    const std::wstring own = device_type_->get_type_key();
    if (own == typeinfo::receiver_ip || own == typeinfo::porter_sip || own == typeinfo::porters_group) {
        const std::wstring server = get_server_key(target);
        if (!server.empty() && server != typeinfo::server_sip)
            return 0;
    }
    if (own == typeinfo::alias_generic_sip || own == typeinfo::receiver_ip || own == typeinfo::generic_sip ||
        own == typeinfo::pilka_multi_user) {
        const std::wstring key = plant::get_type_key(document_->plant_, target);
        if (key == typeinfo::user_kestro_eth || key == typeinfo::user_kestro_wifi)
            return 0;
    }
    return category;
}

dragndrop_handler_limited_t::dragndrop_handler_limited_t(document_t* document, device_type_info_t* type,
                                                         const plant::category_mask_t& categories, unsigned limit)
    : dragndrop_handler_add_cond_t(document, type, categories), limit_(limit)
{
}

dragndrop_handler_limited_t::~dragndrop_handler_limited_t() = default;

unsigned int dragndrop_handler_limited_t::get_capacity(vertex_handle_t)
{
    vertex_list_t found;
    find_vertices_of_type(*document_, device_type_->get_type_key(), found);
    return found.size() > limit_ ? 0u : static_cast<unsigned>(limit_ - found.size());
}

int dragndrop_handler_limited_t::accepts(vertex_handle_t target)
{
    if (get_capacity(target) == 0)
        return 0;
    return dragndrop_handler_add_cond_t::accepts(target);
}

vertex_handle_t dragndrop_handler_limited_t::drop(vertex_handle_t target)
{
    if (get_capacity(target) == 0)
        return nullptr;
    return dragndrop_handler_add_cond_t::drop(target);
}

// ---- plant queries -------------------------------------------------------------------------------------

unsigned get_user_ip_receiver_capacity(document_t& document, vertex_handle_t vertex)
{
    if (!vertex)
        return 64;
    const plant::plant_t& plant = document.plant_;
    const vertex_handle_t root = plant::find_root_node(plant);
    for (vertex_handle_t v = vertex; v && v != root; v = plant::find_parent_node(plant, v, plant::tree_categories())) {
        const plant::vertex_data_t& data = plant.data(v);
        const auto* named = dynamic_cast<const plant::node_named_t*>(&data);
        if (!named || !dynamic_cast<const plant::aspect_ip_t*>(&data))
            continue;
        const std::wstring key = named->get_type_name();
        if (key == typeinfo::brakka_loc || key == typeinfo::brakka_sip)
            return 10;
        if (key == typeinfo::server_sip)
            return 64;
        if (key == typeinfo::block_ossel || key == typeinfo::ossel_block_gw)
            return 4;
    }
    return 4;
}

} // namespace doc

namespace plant {

bool is_remote_commands_enabled(const plant_t& plant)
{
    const vertex_handle_t root = find_root_node(plant);
    const auto* node = root ? dynamic_cast<const node_root_t*>(&plant.data(root)) : nullptr;
    return node && node->enable_remote_commands_;
}

} // namespace plant
