#pragma once
// Pad categories and category masks.
//
// Every pad (connection point) of a node carries one category; every graph query picks
// pads by a set of categories, a category mask. The numbers are stored in plant files
// and must never change.
#include <string>

#include "base/bitset.hpp"

namespace plant {

enum category_t : int {
    none_e = 0,
    plimplant_e = 1,
    plimplates_e = 2,
    plimplate_e = 3,
    calls_e = 4,
    callprog_e = 5,
    tarnsubline_e = 6,
    tarnupline_e = 7,
    tarnreceiver_e = 8,
    tarnplates_e = 9,
    tarnplate_e = 10,
    tarnusers_e = 11,
    tarnplant_e = 12,
    tarnintercom_e = 13,
    address_alloc_e = 14,
    inclusion_e = 15,
    user_group_e = 16,
    module_buttons_e = 17,
    user_key_e = 18,
    module_rfid_e = 19,
    ipplant_e = 20,
    selfact_e = 21,
    door_unlock_e = 22,
    badge_group_e = 23,
    badge_reader_e = 24,
    plimaccessories_e = 25,
    numbered_e = 26,
    plimevent_e = 27,
    plimevent_target_e = 28,
    plimplate_camera_e = 29,
    plimcamera_in_e = 30,
    module_gorra_e = 31,
    video_in_e = 32,
    osselchild_e = 33,
    server_sip_e = 34,
    porter_sip_e = 35,
    cvgroup_e = 36,
    porters_group_e = 37,
    area_e = 38,
    user_visible_e = 39,
    porter_call_e = 40,
    code_input_e = 41,
    text_note_e = 42,
    porter_tarn_e = 43,
    porters_tarn_e = 44,
    block_ip_e = 45,
    user_ip_e = 46,
    receiver_ip_e = 47,
    sub_block_ip = 48,
    module_glm4_e = 49,
    module_glm8_e = 50,
    ext_gateway_ip_e = 51,
    ext_block_e = 52,
    ext_gateway_e = 53,
    generic_data_e = 54,
    tradesman_e = 55,
    module_hrn2_e = 56,
    relay_gresk2_e = 57,
    access_ctrl_jw16e_e = 58,
    plate_jw16e_e = 59,
    module_combo_e = 60,
    plateip_e = 61,
    module_ch_e = 62,
    module_dy_e = 63,
    module_kb_e = 64,
    module_rf_e = 65,
    module_bf_e = 66,
    rfid_input_e = 67,
    fastel_transl_e = 68,
    ip_camera_e = 69,
    gsm_code_input_e = 70,
    gsm_badge_group_e = 71,
    receiver_kestro7_master_ip_e = 72,
    user_kestro_eth_e = 73,
    user_kestro_wifi_e = 74,
    user_kestro_e = 75,
    ui_template_e = 76,
    last_category_e = 77,
};

// Number of categories (0 .. 77); a stored category above 77 is corrupt.
inline constexpr int category_count = 78;

// A set of categories: 96 bits in three words, 0 to 77 used.
using category_mask_t = stdext::bitset_t<category_t, 3>;

// The enumerator's name ("none_e", "sub_block_ip", ...); "pad <n>" for any other value.
std::string category_name(int category);

// The categories whose pads form the containment tree of the plant. Built once.
const category_mask_t& tree_categories();

} // namespace plant
