// The export keys of the plant file format, and the registration of the core's own
// exported classes (the pads, the plant root, the plain named, addressable and physical
// nodes, the documents of the plant families). Classes of later layers register themselves
// in their own files (see core/export_key.hpp).
#include "core/export_implement.hpp"

#include <cstring>

#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/nodes.hpp"
#include "core/plant_archive.hpp"
#include "core/pad_value.hpp"
#include "core/root_node.hpp"

LZ_EXPORT_IMPLEMENT(plant::pad_t)
LZ_EXPORT_IMPLEMENT(plant::pad_numbered_t)
LZ_EXPORT_IMPLEMENT(plant::pad_plate_key_t)
LZ_EXPORT_IMPLEMENT(plant::pad_address_t)
LZ_EXPORT_IMPLEMENT(plant::pad_value_signature_t)
LZ_EXPORT_IMPLEMENT(plant::node_root_t)
LZ_EXPORT_IMPLEMENT(plant::node_named_t)
LZ_EXPORT_IMPLEMENT(plant::node_addressable_t)
LZ_EXPORT_IMPLEMENT(plant::node_physical_t)
LZ_EXPORT_IMPLEMENT(doc::document_gsm_t)
LZ_EXPORT_IMPLEMENT(doc::document_plim_t)
LZ_EXPORT_IMPLEMENT(doc::document_plim_mb_t)
LZ_EXPORT_IMPLEMENT(doc::document_tarn_t)
LZ_EXPORT_IMPLEMENT(doc::document_single_plate_tarn_t)

namespace plant {

namespace {

constexpr const char* export_keys[] = {
    "document_gsm_t", "document_ossel_kit_t", "document_ossel_t", "document_plate_serverless_t",
    "document_plim_mb_t", "document_plim_t", "document_sp_tarn_t", "document_tarn_t", "document_wan_t",
    "node_addressable_t", "node_alias_generic_sip_t", "node_alias_t", "node_badge_user_t", "node_bf_t", "node_blockplim_t",
    "node_blocktarn_t", "node_camera_selector_t", "node_camera_t", "node_drassa_sb_t", "node_fastel_module_t",
    "node_gorra_module_t", "node_gresk3plim_t", "node_gsm_code_user_t", "node_gsm_phone_user_t", "node_gsm_t",
    "node_input_code_t", "node_input_rfid_t", "node_input_t", "node_ip_camera_t", "node_kestro_7_master_t",
    "node_kestro_7_slave_t", "node_keyboard_t", "node_modular_audio_lite_tarn_t", "node_modular_can_t",
    "node_modular_display_t", "node_modular_gorra_t", "node_modular_tarn_t", "node_modular_zefra_t",
    "node_module_jw16e_t", "node_module_tsn08_t", "node_named_t", "node_nuvel_t", "node_oqf_wze_t", "node_ossel_t",
    "node_physical_t", "node_pilka_multi_user_t", "node_plate_ip_t", "node_plate_kelvane_t", "node_plate_modular_ip_t",
    "node_plate_plim_t", "node_plate_tarn_t", "node_plate_vrel_t", "node_porter_t", "node_porters_group_t",
    "node_receiver_callprog_t", "node_receiver_ct_t", "node_receiver_halvex_fenn_t",
    "node_receiver_interc_labels_t", "node_receiver_intercom_t", "node_receiver_simple_t", "node_receiver_sip_t",
    "node_receiver_vosk_wifi_t", "node_relay2_t", "node_relay_event_aux_t", "node_relay_event_door_t",
    "node_relay_event_input_t", "node_relay_event_intercom_t", "node_relay_t", "node_rfid_reader_t",
    "node_root_t", "node_server_t", "node_template_t", "node_text_note_t", "node_tradesman_t",
    "node_translation_t", "node_user_marlo_sip_t", "node_user_marlo_t", "node_user_pabx_sip_t",
    "node_voskel_ip_slave_t", "node_voskel_ip_wifi_master_t", "pad_address_t", "pad_numbered_t",
    "pad_plate_key_t", "pad_t", "pad_value_signature_t",
};
// The format's 82 keys, and the plain named, addressable and physical nodes (groups and
// generic devices), which it leaves without a key: without one they could not be saved.
static_assert(std::size(export_keys) == 85);

} // namespace

std::span<const char* const> export_key_table()
{
    return export_keys;
}

bool is_export_key_registered(const char* key)
{
    return boost::serialization::extended_type_info::find(key) != nullptr;
}

void register_core_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

} // namespace plant
