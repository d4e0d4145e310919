// The offered device types of the four IP plant kinds (their palettes and allowed types) and
// the drop handler of every IP device type.
//
// Table rows are {key, level, collapsed}: level 0 rows after the first are not shown (their
// type is only allowed), a row of level n goes under the latest shown row of a lower level,
// and a collapsed row leaves its parent folded. A table is made of the groups of rows the
// families declare for it (core/offered_types.hpp): the IP family's own, here, and those the
// Plim and Tarn plants offer too, declared with their types. Keys of other families (panels,
// Tarn and Plim devices, users) are found in the registry like the IP keys; a key nobody
// registered is passed over by the palette.
#include <initializer_list>

#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_types.hpp"

namespace doc {

namespace {

// The IP panels and their cameras (7 rows).
constexpr type_branch_row_t ip_panel_rows[] = {
    {L"plate_ip_av", 0, false},
    {L"plate_ip_a", 0, false},
    {L"ip_camera", 1, false},
    {L"plate-modip-av", 0, false},
    {L"plate-modip-a", 0, false},
    {L"ip_camera", 1, false},
    {L"plate-kelvane", 0, false},
};

// The IP block: its sub-blocks, the Kestro and Voskel masters with their units and slaves, the
// local call server and the IP user (23 rows).
constexpr type_branch_row_t ip_block_rows[] = {
    {L"block-ip", 0, false},
    {L"sub-ip", 1, false},
    {L"kestro_7_ip_master", 2, false},
    {L"user-kestro", 3, false},
    {L"pilka_multi_user", 4, false},
    {L"user-kestro-eth", 4, false},
    {L"generic-ios", 5, false},
    {L"quib-ip", 5, false},
    {L"tarsk-ip", 5, false},
    {L"kestro_7_ip_slave", 5, false},
    {L"voskel_ip_wifi_master", 2, false},
    {L"user-kestro", 3, false},
    {L"pilka_multi_user", 4, false},
    {L"user-kestro-eth", 4, false},
    {L"voskel_ip_slave", 5, false},
    {L"user-kestro-wifi", 4, false},
    {L"generic-ios", 5, false},
    {L"quib-ip", 5, false},
    {L"tarsk-ip", 5, false},
    {L"kestro_7_ip_slave", 5, false},
    {L"voskel_ip_slave", 5, false},
    {L"brakka-loc", 2, false},
    {L"user-ip", 2, false},
};

// ---- the IP plant types' own rows ---------------------------------------------------------------
// Rows of level n (group level 0, the depth is the level) where a table goes on with rows of its
// own; the other families' groups (blocks, accessory panels, users, receivers, I/O points) are
// declared with their types, at the places between these.

// "Zefra Multi server": the call servers, the IP panels, the areas with their porters, the IP
// block, the IP receivers and the SIP gateways; then the bus blocks at 60 and after.
constexpr type_branch_row_t wan_server_rows[] = {
    {L"server_sip", 1, false},
    {L"brakka-sip", 1, false},
};
constexpr type_branch_row_t wan_area_rows[] = {
    {L"area", 1, false},
    {L"porter_sip", 2, false},
    {L"porter_group", 2, false},
    {L"block_ossel", 1, false},
};
constexpr type_branch_row_t wan_receiver_rows[] = {
    {L"receiver-ip", 4, false},
    {L"generic-sip", 4, false},
    {L"generic-ios", 4, false},
    {L"quib-ip", 4, false},
    {L"alias-generic-and", 4, false},
    {L"tarsk-ip", 4, false},
    {L"kestro_7_ip_slave", 4, false},
    {L"voskel_ip_slave", 4, false},
    {L"wenli_ip", 4, false},
    {L"pilka_multi_user", 4, false},
    {L"sip_ata", 2, false},
    {L"sip_gw_pabx", 2, false},
    {L"sip_gw_dev", 2, false},
    {L"sip_gw_blk", 3, false},
    {L"sip_gw_ext", 4, false},
};
const offered_rows_t offer_wan_servers(wan_server_rows, {{place_wan_e, 10, 0}});
const offered_rows_t offer_ip_panels(ip_panel_rows, {{place_wan_e, 20, 1}, {place_plate_serverless_e, 10, 1}});
const offered_rows_t offer_wan_areas(wan_area_rows, {{place_wan_e, 30, 0}});
const offered_rows_t offer_ip_block(ip_block_rows, {{place_wan_e, 40, 1}, {place_plate_serverless_e, 30, 1}});
const offered_rows_t offer_wan_receivers(wan_receiver_rows, {{place_wan_e, 50, 0}});

// "Plate IP serverless": the IP panels, the areas, the IP block, the IP receivers and an
// accessory panel with every module; then the note at 50, its users and the I/O points.
constexpr type_branch_row_t serverless_area_rows[] = {{L"area", 1, false}};
constexpr type_branch_row_t serverless_rows[] = {
    {L"generic-sip", 4, false},
    {L"generic-ios", 4, false},
    {L"quib-ip", 4, false},
    {L"alias-generic-and", 4, false},
    {L"tarsk-ip", 4, false},
    {L"wenli_ip", 4, false},
    {L"kestro_7_ip_slave", 4, false},
    {L"voskel_ip_slave", 4, false},
    {L"pilka_multi_user", 4, false},
    {L"plate_acc", 1, true},
    {L"plimgresk3", 2, false},
    {L"relayevent", 3, false},
    {L"module-tsn08", 2, true},
    {L"module-ojw16e", 3, true},
    {L"keyboard", 2, true},
    {L"module-combo", 2, true},
    {L"text_transl", 3, true},
    {L"rfid_reader", 2, true},
    {L"gorra_module", 2, true},
    {L"codeinput", 3, true},
    {L"module-tsn08", 2, true},
    {L"module-ojw16e", 3, true},
    {L"plate-can-rfid", 2, true},
    {L"rfid-input", 3, true},
    {L"plate-na-can", 2, true},
    {L"codeinput", 3, true},
    {L"plate-mod-ch", 2, true},
    {L"plate-mod-dy", 2, false},
    {L"plate-mod-kb", 2, true},
    {L"codeinput", 3, true},
    {L"plate-mod-rfid", 2, false},
    {L"rfid-input", 3, true},
    {L"plate-mod-bf", 2, false},
    {L"camera", 2, false},
};
constexpr type_branch_row_t serverless_user_rows[] = {
    {L"users", 1, false},
    {L"user_marlo", 2, false},
    {L"pilka_multi_user", 3, false},
    {L"badge_group", 2, true},
    {L"pilka_multi_user", 3, true},
    {L"badge", 3, true},
};
const offered_rows_t offer_serverless_areas(serverless_area_rows, {{place_plate_serverless_e, 20, 0}});
const offered_rows_t offer_serverless_rows(serverless_rows, {{place_plate_serverless_e, 40, 0}});
const offered_rows_t offer_serverless_users(serverless_user_rows, {{place_plate_serverless_e, 60, 0}});

// "Zefra/LAN plant": the areas and the Ossel block, then the bus blocks at 20 and after, and its
// users at 80.
constexpr type_branch_row_t lan_rows[] = {
    {L"area", 1, false},
    {L"block_ossel", 1, false},
};
constexpr type_branch_row_t lan_user_rows[] = {
    {L"users", 1, false},
    {L"user_marlo", 2, false},
    {L"pilka_multi_user", 3, false},
    {L"badge_group", 2, true},
    {L"pilka_multi_user", 2, false},
    {L"badge", 3, true},
};
const offered_rows_t offer_lan_rows(lan_rows, {{place_ossel_e, 10, 0}});
const offered_rows_t offer_lan_users(lan_user_rows, {{place_ossel_e, 80, 0}});

// "Zefra/Kit plant": the Ossel block with its IP users, then the bus blocks at 20 and after.
constexpr type_branch_row_t kit_rows[] = {
    {L"block_ossel", 1, false},
    {L"user-ip", 2, false},
    {L"pilka_multi_user", 2, false},
    {L"user-kestro", 2, false},
    {L"user-kestro-eth", 2, false},
    {L"user-kestro-wifi", 2, false},
    {L"generic-ios", 3, false},
    {L"alias-generic-and", 4, false},
};
const offered_rows_t offer_kit_rows(kit_rows, {{place_ossel_kit_e, 10, 0}});

enum class handler_e { none, add, add_cond, generic_ios, ossel };

struct handler_row_t {
    const wchar_t* key;
    handler_e kind;
    std::initializer_list<plant::category_t> mask;
};

using namespace plant;

const handler_row_t handler_rows[] = {
    {typeinfo::alias_generic_sip, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::generic_sip, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::wenli_ip, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::rec_tarsk_ip, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::rec_quib_ip, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::receiver_ip, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::voskel_ip_slave, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::kestro_7_ip_slave, handler_e::add_cond, {receiver_ip_e}},
    {typeinfo::generic_ios, handler_e::generic_ios, {receiver_ip_e}},
    {typeinfo::generic_and, handler_e::none, {}},
    {typeinfo::block_ossel, handler_e::ossel, {ipplant_e}},
    {typeinfo::server_sip, handler_e::add, {server_sip_e}},
    {typeinfo::brakka_sip, handler_e::add, {server_sip_e}},
    {typeinfo::brakka_loc, handler_e::add_cond, {tarnsubline_e, tarnupline_e, sub_block_ip}},
    {typeinfo::area, handler_e::add, {ipplant_e}},
    {typeinfo::block_ip, handler_e::add, {block_ip_e}},
    {typeinfo::sub_block_ip, handler_e::add, {sub_block_ip}},
    {typeinfo::voskel_ip_wifi_master, handler_e::add_cond, {receiver_kestro7_master_ip_e}},
    {typeinfo::kestro_7_ip_master, handler_e::add_cond, {receiver_kestro7_master_ip_e}},
    {typeinfo::porter_sip, handler_e::add_cond, {porter_sip_e}},
    {typeinfo::porters_group, handler_e::add_cond, {porters_group_e}},
    {typeinfo::sip_ata, handler_e::add, {user_ip_e, ext_gateway_e}},
    {typeinfo::sip_gw_blk, handler_e::add, {ext_gateway_ip_e}},
    {typeinfo::sip_gw_ext, handler_e::add, {ext_block_e}},
    {typeinfo::sip_gw_dev, handler_e::add, {ext_gateway_e}},
    {typeinfo::sip_gw_pabx, handler_e::add, {ext_gateway_e}},
    {typeinfo::user_ip, handler_e::add, {tarnusers_e, user_ip_e}},
    {typeinfo::user_kestro, handler_e::add, {user_kestro_e}},
    {typeinfo::user_kestro_eth, handler_e::add, {user_kestro_eth_e}},
    {typeinfo::user_kestro_wifi, handler_e::add, {user_kestro_wifi_e}},
};

// At most this many "generic-ios" nodes in a plant kind that offers neither IP panels with
// video nor a call server (the LAN and kit plants).
constexpr unsigned generic_ios_limit = 3;

} // namespace

const device_type_ref_t* ossel_device_types() { return offered_type_table(place_ossel_e); }
const device_type_ref_t* ossel_kit_device_types() { return offered_type_table(place_ossel_kit_e); }
const device_type_ref_t* wan_device_types() { return offered_type_table(place_wan_e); }
const device_type_ref_t* plate_serverless_device_types() { return offered_type_table(place_plate_serverless_e); }

dragndrop_handler_t* make_ip_dragndrop_handler(document_t& document, device_type_info_t& type)
{
    const std::wstring key = type.get_type_key();
    for (const handler_row_t& row : handler_rows) {
        if (key != row.key)
            continue;
        category_mask_t mask;
        for (category_t category : row.mask)
            mask.set(category);
        switch (row.kind) {
        case handler_e::none:
            return nullptr;
        case handler_e::add:
            return new dragndrop_handler_add_t(&document, &type, mask);
        case handler_e::add_cond:
            return new dragndrop_handler_add_cond_t(&document, &type, mask);
        case handler_e::generic_ios:
            if (!is_device_type_allowed(document, L"plate_ip_av") && !is_device_type_allowed(document, typeinfo::server_sip))
                return new dragndrop_handler_limited_t(&document, &type, mask, generic_ios_limit);
            return new dragndrop_handler_add_cond_t(&document, &type, mask);
        case handler_e::ossel:
            return new dragndrop_handler_ossel_t(&document, &type, key == typeinfo::ossel_block_gw);
        }
    }
    return nullptr;
}

} // namespace doc
