#pragma once
// The creation wizards of the non-modular entrance panels: one description-and-count page
// per panel type (gui::dialog_plate_wizard_t of the type's key and page maximum: 3 for the
// Tarn family, 64 for the others), and the creation records of the keyboard modules, whose
// first description and keyboard model the keyboard-module pages start from.
#include <cstdint>
#include <span>
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "devtypes/buildwizards.hpp"

namespace doc::typeinfo {
// The entrance panels.
inline constexpr wchar_t hxt_01[] = L"hxt-01";
inline constexpr wchar_t hxt_08[] = L"hxt-08";
inline constexpr wchar_t hxvt_01[] = L"hxvt-01";
inline constexpr wchar_t hxvt_08[] = L"hxvt-08";
inline constexpr wchar_t corvane_2[] = L"corvane-2";
inline constexpr wchar_t corvane_4[] = L"corvane-4";
inline constexpr wchar_t corvane_a4[] = L"corvane-a4";
inline constexpr wchar_t plate_vrel_a[] = L"plate_vrel_a";
inline constexpr wchar_t plate_vrel_av[] = L"plate_vrel_av";
inline constexpr wchar_t plate_kelvane[] = L"plate-kelvane";
inline constexpr wchar_t plate_ip_a[] = L"plate_ip_a";
inline constexpr wchar_t plate_ip_av[] = L"plate_ip_av";
inline constexpr wchar_t plate_modip_a[] = L"plate-modip-a";
inline constexpr wchar_t plate_modip_av[] = L"plate-modip-av";
inline constexpr wchar_t plate_plim_a[] = L"plate_plim_a";
inline constexpr wchar_t plate_plim_av[] = L"plate_plim_va";
inline constexpr wchar_t plate_tarn_a[] = L"plate_tarn_a";
inline constexpr wchar_t plate_tarn_av[] = L"plate_tarn_av";
// The keyboard modules.
inline constexpr wchar_t module_hrn2[] = L"module-hrn2";
inline constexpr wchar_t module_glm4[] = L"module-glm4";
inline constexpr wchar_t module_glm8[] = L"module-glm8";
inline constexpr wchar_t keyboard[] = L"keyboard";
} // namespace doc::typeinfo

namespace gui {

// Page maxima: how many panels one run may create.
inline constexpr int tarn_panel_wizard_max = 3;
inline constexpr int panel_wizard_max = 64;

using plate_wizard_hxt_01_t = dialog_plate_wizard_t<doc::typeinfo::hxt_01, tarn_panel_wizard_max>;
using plate_wizard_hxt_08_t = dialog_plate_wizard_t<doc::typeinfo::hxt_08, panel_wizard_max>;
using plate_wizard_hxvt_01_t = dialog_plate_wizard_t<doc::typeinfo::hxvt_01, tarn_panel_wizard_max>;
using plate_wizard_hxvt_08_t = dialog_plate_wizard_t<doc::typeinfo::hxvt_08, panel_wizard_max>;
using plate_wizard_corvane_2_t = dialog_plate_wizard_t<doc::typeinfo::corvane_2, tarn_panel_wizard_max>;
using plate_wizard_corvane_4_t = dialog_plate_wizard_t<doc::typeinfo::corvane_4, tarn_panel_wizard_max>;
using plate_wizard_corvane_a4_t = dialog_plate_wizard_t<doc::typeinfo::corvane_a4, tarn_panel_wizard_max>;
using plate_wizard_vrel_a_t = dialog_plate_wizard_t<doc::typeinfo::plate_vrel_a, panel_wizard_max>;
using plate_wizard_vrel_av_t = dialog_plate_wizard_t<doc::typeinfo::plate_vrel_av, panel_wizard_max>;
using plate_wizard_kelvane_t = dialog_plate_wizard_t<doc::typeinfo::plate_kelvane, panel_wizard_max>;
using plate_wizard_ip_a_t = dialog_plate_wizard_t<doc::typeinfo::plate_ip_a, panel_wizard_max>;
using plate_wizard_ip_av_t = dialog_plate_wizard_t<doc::typeinfo::plate_ip_av, panel_wizard_max>;
using plate_wizard_modip_a_t = dialog_plate_wizard_t<doc::typeinfo::plate_modip_a, panel_wizard_max>;
using plate_wizard_modip_av_t = dialog_plate_wizard_t<doc::typeinfo::plate_modip_av, panel_wizard_max>;
using plate_wizard_plim_a_t = dialog_plate_wizard_t<doc::typeinfo::plate_plim_a, panel_wizard_max>;
using plate_wizard_plim_av_t = dialog_plate_wizard_t<doc::typeinfo::plate_plim_av, panel_wizard_max>;
using plate_wizard_tarn_a_t = dialog_plate_wizard_t<doc::typeinfo::plate_tarn_a, tarn_panel_wizard_max>;
using plate_wizard_tarn_av_t = dialog_plate_wizard_t<doc::typeinfo::plate_tarn_av, tarn_panel_wizard_max>;

// One panel wizard: its type key, its page maximum and a maker of a new wizard (which
// needs the key registered).
struct panel_wizard_info_t {
    const wchar_t* key;
    int max_count;
    doc::build_wizard_t* (*make)();
};

// The 18 panel wizards.
std::span<const panel_wizard_info_t> panel_wizards();
// A new panel wizard of the type key; null when the key has none. A key that is not
// registered is a document error naming it.
doc::build_wizard_t* make_panel_wizard(const std::wstring& key);

// The creation record of a keyboard-module page ("module-hrn2", "module-glm4",
// "module-glm8", "keyboard"): made on first use with the module's translated first
// description ("Brelon buttons", "HXT 4 keys c.", "Module GLM", "Additional module") and
// keyboard model (8, 7, 6, 3), then kept for the whole process. Null for any other key.
doc::node_init_t* keyboard_creation_record(const std::wstring& key);

} // namespace gui
