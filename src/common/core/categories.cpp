#include "core/categories.hpp"

namespace plant {

namespace {

const char* const category_names[category_count] = {
    "none_e",
    "plimplant_e",
    "plimplates_e",
    "plimplate_e",
    "calls_e",
    "callprog_e",
    "tarnsubline_e",
    "tarnupline_e",
    "tarnreceiver_e",
    "tarnplates_e",
    "tarnplate_e",
    "tarnusers_e",
    "tarnplant_e",
    "tarnintercom_e",
    "address_alloc_e",
    "inclusion_e",
    "user_group_e",
    "module_buttons_e",
    "user_key_e",
    "module_rfid_e",
    "ipplant_e",
    "selfact_e",
    "door_unlock_e",
    "badge_group_e",
    "badge_reader_e",
    "plimaccessories_e",
    "numbered_e",
    "plimevent_e",
    "plimevent_target_e",
    "plimplate_camera_e",
    "plimcamera_in_e",
    "module_gorra_e",
    "video_in_e",
    "osselchild_e",
    "server_sip_e",
    "porter_sip_e",
    "cvgroup_e",
    "porters_group_e",
    "area_e",
    "user_visible_e",
    "porter_call_e",
    "code_input_e",
    "text_note_e",
    "porter_tarn_e",
    "porters_tarn_e",
    "block_ip_e",
    "user_ip_e",
    "receiver_ip_e",
    "sub_block_ip",
    "module_glm4_e",
    "module_glm8_e",
    "ext_gateway_ip_e",
    "ext_block_e",
    "ext_gateway_e",
    "generic_data_e",
    "tradesman_e",
    "module_hrn2_e",
    "relay_gresk2_e",
    "access_ctrl_jw16e_e",
    "plate_jw16e_e",
    "module_combo_e",
    "plateip_e",
    "module_ch_e",
    "module_dy_e",
    "module_kb_e",
    "module_rf_e",
    "module_bf_e",
    "rfid_input_e",
    "fastel_transl_e",
    "ip_camera_e",
    "gsm_code_input_e",
    "gsm_badge_group_e",
    "receiver_kestro7_master_ip_e",
    "user_kestro_eth_e",
    "user_kestro_wifi_e",
    "user_kestro_e",
    "ui_template_e",
    "last_category_e",
};

category_mask_t make_tree_categories()
{
    category_mask_t mask;
    // The pads that only carry relations between devices are left out:
    // 0, 4, 5, 14, 15, 16, 18, 21, 22, 24, 28, 29, 39, 40, 54, 59, 76 and the end marker 77.
    const int ranges[][2] = {{1, 3},   {6, 13},  {17, 17}, {19, 20}, {23, 23}, {25, 27}, {30, 38},
                             {41, 53}, {55, 58}, {60, 75}};
    for (const auto& range : ranges)
        for (int c = range[0]; c <= range[1]; ++c)
            mask.set(static_cast<unsigned>(c));
    return mask;
}

} // namespace

std::string category_name(int category)
{
    if (category >= 0 && category < category_count)
        return category_names[category];
    return "pad " + std::to_string(category);
}

const category_mask_t& tree_categories()
{
    static const category_mask_t mask = make_tree_categories();
    return mask;
}

} // namespace plant
