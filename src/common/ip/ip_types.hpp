#pragma once
// The device types of IP plants: the thirty type keys registered at start-up in a fixed
// order, their catalogue records (icon, caption), identifier rules, system kinds and update
// strategies, node creation (ip_create.cpp), the drag-and-drop handlers of the IP part
// (ip_type_tables.cpp, with the four IP plant kinds' tables), the hooks through which the
// catalogue layer installs build wizards and allocation hooks, and small plant queries.
//
//   doc::device_type_info_t& t = doc::registered_device_type(doc::typeinfo::alias_generic_sip);
//   t.get_type_key()                     -> "alias-generic-and"
//   t.create_node(document, init)        -> a receiver-pad child at 0xE70000 (unlinked)
//   doc::get_user_ip_receiver_capacity(document, unit)  -> 64 below a call server
#include <functional>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/device_type.hpp"
#include "core/update_strategy.hpp"
#include "devtypes/dragndrop.hpp"
#include "users/block_type_keys.hpp"

namespace plant {
class plant_t;
class node_ossel_t;
class node_server_t;
class node_voskel_ip_wifi_master_t;
class node_kestro_7_master_t;
class node_voskel_ip_slave_t;
class node_kestro_7_slave_t;
class node_receiver_sip_t;
class node_user_pabx_sip_t;
class node_alias_generic_sip_t;
class node_user_marlo_sip_t;
class node_porter_t;
class node_porters_group_t;
} // namespace plant

namespace doc {

namespace typeinfo {
inline constexpr wchar_t porter_sip[] = L"porter_sip";
inline constexpr wchar_t porters_group[] = L"porter_group";
inline constexpr wchar_t server_sip[] = L"server_sip";
inline constexpr wchar_t block_ossel[] = L"block_ossel";
inline constexpr wchar_t area[] = L"area";
// block_ip ("block-ip") and user_ip ("user-ip") are the users layer's.
inline constexpr wchar_t sub_block_ip[] = L"sub-ip";
inline constexpr wchar_t user_kestro[] = L"user-kestro";
inline constexpr wchar_t user_kestro_eth[] = L"user-kestro-eth";
inline constexpr wchar_t user_kestro_wifi[] = L"user-kestro-wifi";
inline constexpr wchar_t brakka_loc[] = L"brakka-loc";
inline constexpr wchar_t brakka_sip[] = L"brakka-sip";
inline constexpr wchar_t kestro_7_ip_master[] = L"kestro_7_ip_master";
inline constexpr wchar_t kestro_7_ip_slave[] = L"kestro_7_ip_slave";
inline constexpr wchar_t voskel_ip_wifi_master[] = L"voskel_ip_wifi_master";
inline constexpr wchar_t voskel_ip_slave[] = L"voskel_ip_slave";
inline constexpr wchar_t sip_ata[] = L"sip_ata";
inline constexpr wchar_t sip_gw_dev[] = L"sip_gw_dev";
inline constexpr wchar_t sip_gw_pabx[] = L"sip_gw_pabx";
inline constexpr wchar_t sip_gw_blk[] = L"sip_gw_blk";
inline constexpr wchar_t sip_gw_ext[] = L"sip_gw_ext";
inline constexpr wchar_t receiver_ip[] = L"receiver-ip";
inline constexpr wchar_t generic_ios[] = L"generic-ios";
inline constexpr wchar_t generic_and[] = L"generic-and";
inline constexpr wchar_t generic_sip[] = L"generic-sip";
inline constexpr wchar_t alias_generic_sip[] = L"alias-generic-and";
inline constexpr wchar_t rec_quib_ip[] = L"quib-ip";
inline constexpr wchar_t rec_tarsk_ip[] = L"tarsk-ip";
inline constexpr wchar_t wenli_ip[] = L"wenli_ip";
// The third Ossel model's key; it has no device type of its own.
inline constexpr wchar_t ossel_block_gw[] = L"ossel-block-gw";
} // namespace typeinfo

// The thirty IP type keys in their registration order.
const std::vector<std::wstring>& ip_type_keys();

// The system kind of a value (bit n of the value: kind bit n).
system_kind_t make_system_kind(std::uint32_t value);

// ---- hooks the IP device-type catalogue installs ------------------------------------------------
// The build wizards and allocation hooks of the IP types live in a later layer
// (ip_catalogue), which installs them here at start-up, per type key:
//
//   doc::ip_type_hooks(doc::typeinfo::server_sip).make_build_wizard = [] { return new my_wizard_t(); };
//   doc::ip_type_hooks(doc::typeinfo::user_ip).before_allocation = &resize_receiver_pad;
struct ip_type_hooks_t {
    // A new build wizard of the type (owned by the caller). Unset or null: the plain
    // build_wizard_t, which creates one node named with the display name.
    lz::hook_t<build_wizard_t*()> make_build_wizard;
    // Called by the address allocation for every node of the type in the sub-tree it covers
    // (parents first; a vertex deleted meanwhile is skipped by the allocation). Unset: nothing.
    lz::hook_t<void(document_t& document, vertex_handle_t vertex)> before_allocation;
};
// The hooks of the IP type registered under the key (a record per key, made on first use;
// GUI thread). Installing replaces what an earlier install set.
ip_type_hooks_t& ip_type_hooks(const std::wstring& key);

// How an IP type flags devices after a change.
enum class ip_strategy_e { plain, server_only, user_marlo };

// What create_node builds for each IP type (ip_create.cpp): the node of the type's class with
// its address, attach categories, own pads and address pads, entered through the document's
// commands, with the member writes that depend on the plant root. Never links the node,
// never creates children, never shows anything. Null for a key that is not an IP type.
vertex_handle_t create_ip_type_node(document_t& document, device_type_info_t& type, const node_init_t& init);
// The drop handler of an IP type for the document (ip_type_tables.cpp; owned by the caller);
// null for "generic-and".
dragndrop_handler_t* make_ip_dragndrop_handler(document_t& document, device_type_info_t& type);

// The frame of every IP type: the catalogue record (Type::descriptor()), the singleton
// (get_instance, the registry's factory), the system kind (Type::system_kind()), the update
// strategy, create_node and the drop handler of the type's table rows, and the build wizard
// and allocation hook that the catalogue installs (ip_type_hooks).
template <class Type, const wchar_t* KEY, ip_strategy_e Strategy, class Base = type_helper_t<Type, KEY>>
class ip_type_helper_t : public Base {
public:
    ip_type_helper_t() : Base(Type::descriptor()) {}
    static device_type_info_t* get_instance() { return Base::create_instance(); }

    vertex_handle_t create_node(document_t& document, const node_init_t& init) override
    {
        return create_ip_type_node(document, *this, init);
    }
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override
    {
        return make_ip_dragndrop_handler(document, *this);
    }
    build_wizard_t* make_build_wizard() override
    {
        const ip_type_hooks_t& hooks = ip_type_hooks(KEY);
        build_wizard_t* wizard = hooks.make_build_wizard();
        return wizard ? wizard : new build_wizard_t();
    }
    void before_allocation(document_t& document, vertex_handle_t vertex) override
    {
        const ip_type_hooks_t& hooks = ip_type_hooks(KEY);
        hooks.before_allocation(document, vertex);
    }

    system_kind_t get_system_kind() const override { return make_system_kind(Type::system_kind()); }
    update_strategy_t& get_update_strategy() const override
    {
        switch (Strategy) {
        case ip_strategy_e::server_only:
            return details::update_strategy_srv_only_t::instance();
        case ip_strategy_e::user_marlo:
            return details::update_strategy_user_marlo_t::instance();
        default:
            return update_strategy_t::instance();
        }
    }
};

// "std-prog" is set (the Ossel gateway and the call servers then lose the Plim-bus bit).
bool std_prog_option();

// The generic SIP family ("generic-and", "generic-ios", "generic-sip", "wenli_ip", "tarsk-ip",
// "quib-ip", "receiver-ip"): eight hexadecimal digits, kind 0x18, server-only strategy.
template <class Type, const wchar_t* KEY>
class device_type_gen_sip_t : public ip_type_helper_t<Type, KEY, ip_strategy_e::server_only> {
public:
    static std::uint32_t system_kind() { return 0x18; }
};

// The alias of a generic SIP device: as the family.
template <class Type, const wchar_t* KEY>
class device_type_alias_gen_sip_t : public ip_type_helper_t<Type, KEY, ip_strategy_e::server_only> {
public:
    static std::uint32_t system_kind() { return 0x18; }
};

// The call servers: an IPv4 address (validate_ip_address) as identifier, "Enter a valid IP
// address" as hint; kind 0x03, 0x01 with "std-prog".
template <class Type, const wchar_t* KEY>
class device_type_server_base_t : public ip_type_helper_t<Type, KEY, ip_strategy_e::plain> {
public:
    bool is_valid_identifier(const std::wstring& identifier, const document_t*) const override;
    std::wstring get_identifier_hint(const std::wstring&, const document_t*) const override;
    static std::uint32_t system_kind() { return std_prog_option() ? 0x01 : 0x03; }
};

// The Ossel gateway: six hexadecimal digits in the standard range (0x300000-0x33FFFF), in a
// kit plant (the document's table is the kit table) in the kit range (0x380000-0x3BFFFF);
// kind 0x03, 0x01 with "std-prog".
template <class Type, const wchar_t* KEY>
class device_type_block_ossel_base_t
    : public ip_type_helper_t<Type, KEY, ip_strategy_e::plain, type_helper_plim_t<Type, KEY>> {
public:
    static std::uint32_t system_kind() { return std_prog_option() ? 0x01 : 0x03; }
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;
    // The six-digit hint for a text that is not six hexadecimal digits; else the model the
    // plant wants and, on a second line, the model the identifier belongs to.
    std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override;
};

class device_type_block_ossel_t : public device_type_block_ossel_base_t<device_type_block_ossel_t, typeinfo::block_ossel> {
public:
    static const device_descriptor_t& descriptor();
};

#define LZ_IP_TYPE(cls, key, kind, strategy)                                                   \
    class cls : public ip_type_helper_t<cls, typeinfo::key, ip_strategy_e::strategy> {          \
    public:                                                                                     \
        static const device_descriptor_t& descriptor();                                         \
        static std::uint32_t system_kind() { return kind; }                                     \
    };
#define LZ_IP_TEMPLATE_TYPE(cls, key, base)                                                    \
    class cls : public base<cls, typeinfo::key> {                                               \
    public:                                                                                     \
        static const device_descriptor_t& descriptor();                                         \
    };

LZ_IP_TYPE(device_type_porter_t, porter_sip, 0x01, user_marlo)
LZ_IP_TYPE(device_type_porters_group_t, porters_group, 0x01, user_marlo)
LZ_IP_TEMPLATE_TYPE(device_type_server_t, server_sip, device_type_server_base_t)
LZ_IP_TYPE(device_type_area_t, area, 0x08, plain)
LZ_IP_TYPE(device_type_block_ip_t, block_ip, 0x18, server_only)
LZ_IP_TYPE(device_type_sub_block_ip_t, sub_block_ip, 0x18, server_only)
LZ_IP_TYPE(device_type_user_ip_t, user_ip, 0x18, user_marlo)
LZ_IP_TYPE(device_type_user_kestro_t, user_kestro, 0x18, user_marlo)
LZ_IP_TYPE(device_type_user_kestro_eth_t, user_kestro_eth, 0x18, server_only)
LZ_IP_TYPE(device_type_user_kestro_wifi_t, user_kestro_wifi, 0x18, server_only)
LZ_IP_TEMPLATE_TYPE(device_type_brakka_loc_t, brakka_loc, device_type_server_base_t)
LZ_IP_TEMPLATE_TYPE(device_type_brakka_sip_t, brakka_sip, device_type_server_base_t)
LZ_IP_TYPE(device_type_kestro7_ip_master_t, kestro_7_ip_master, 0x1A, server_only)
LZ_IP_TYPE(device_type_kestro7_ip_slave_t, kestro_7_ip_slave, 0x18, server_only)
LZ_IP_TYPE(device_type_voskel_ip_wifi_master_t, voskel_ip_wifi_master, 0x1A, server_only)
LZ_IP_TYPE(device_type_voskel_ip_slave_t, voskel_ip_slave, 0x18, server_only)
LZ_IP_TYPE(device_type_sip_ata_t, sip_ata, 0x18, user_marlo)
LZ_IP_TYPE(device_type_sip_gw_t, sip_gw_dev, 0x18, server_only)
LZ_IP_TYPE(device_type_sip_pabx_t, sip_gw_pabx, 0x18, server_only)
LZ_IP_TYPE(device_type_sip_gw_block_t, sip_gw_blk, 0x18, server_only)
LZ_IP_TYPE(device_type_sip_gw_ext_t, sip_gw_ext, 0x18, user_marlo)
LZ_IP_TEMPLATE_TYPE(device_type_receiver_ip_t, receiver_ip, device_type_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_generic_ios_t, generic_ios, device_type_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_generic_and_t, generic_and, device_type_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_generic_sip_t, generic_sip, device_type_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_alias_generic_sip_t, alias_generic_sip, device_type_alias_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_rec_quib_ip_t, rec_quib_ip, device_type_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_rec_tarsk_ip_t, rec_tarsk_ip, device_type_gen_sip_t)
LZ_IP_TEMPLATE_TYPE(device_type_wenli_ip_t, wenli_ip, device_type_gen_sip_t)

#undef LZ_IP_TYPE
#undef LZ_IP_TEMPLATE_TYPE

// ---- drag-and-drop handlers ------------------------------------------------------------------

// Adds a node below an IP plant pad (category 20). With the gateway flag set (a handler for
// the "ossel-block-gw" model) a target at or below a "brakka-sip" server is refused; the
// first "server_sip" or "brakka-sip" on the way up ends the walk. "block_ossel" makes its
// handler with the flag cleared.
class dragndrop_handler_ossel_t : public dragndrop_handler_add_t {
public:
    dragndrop_handler_ossel_t(document_t* document, device_type_info_t* type, bool flag);
    ~dragndrop_handler_ossel_t() override;
    bool flag() const { return flag_; }

    int accepts(vertex_handle_t target) override;

private:
    bool flag_;
};

// The add with the IP drop rules: after the add's own answer, "receiver-ip", "porter_sip"
// and "porter_group" are refused where the nearest call server at or above the target is
// not a "server_sip"; "alias-generic-and", "receiver-ip", "generic-sip" and
// "pilka_multi_user" are refused on a Kestro unit's side.
class dragndrop_handler_add_cond_t : public dragndrop_handler_add_t {
public:
    using dragndrop_handler_add_t::dragndrop_handler_add_t;
    ~dragndrop_handler_add_cond_t() override;

    int accepts(vertex_handle_t target) override;
    // The type key of the nearest call-server node (plant::node_server_t) among the target
    // and its ancestors in the containment tree; empty when there is none.
    std::wstring get_server_key(vertex_handle_t target) const;
};

// At most `limit` nodes of the handler's type in the whole plant.
class dragndrop_handler_limited_t : public dragndrop_handler_add_cond_t {
public:
    dragndrop_handler_limited_t(document_t* document, device_type_info_t* type,
                                const plant::category_mask_t& categories, unsigned limit);
    ~dragndrop_handler_limited_t() override;

    // 0 when the plant already holds the limit (or more), else the add's acceptance.
    int accepts(vertex_handle_t target) override;
    // The add's drop while remaining() is above 0; otherwise nothing.
    vertex_handle_t drop(vertex_handle_t target) override;
    // How many more nodes of the type the plant may take: limit minus the count, never below 0.
    unsigned int get_capacity(vertex_handle_t target) override;
    unsigned int remaining(vertex_handle_t target) { return get_capacity(target); }

private:
    unsigned limit_;
};

// ---- plant queries -------------------------------------------------------------------------------

// The capacity "user-ip" gives a unit's receiver pad: 64 without a vertex; from the vertex
// upward, the first IP node among the call servers and gateways decides (10 below a
// "brakka-loc" or "brakka-sip" server, 64 below a "server_sip", 4 below an Ossel gateway);
// 4 at the root.
unsigned get_user_ip_receiver_capacity(document_t& document, vertex_handle_t vertex);

// Registers the thirty types (their registrars are static objects; called by install_ip()).
void register_ip_types();

} // namespace doc

namespace plant {
// The root's enable_remote_commands_; false when the root vertex holds no root node.
bool is_remote_commands_enabled(const plant_t& plant);
} // namespace plant
