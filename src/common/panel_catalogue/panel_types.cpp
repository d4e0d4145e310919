#include "panel_catalogue/panel_types.hpp"

#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "panel_catalogue/accessory_builders.hpp"
#include "panel_catalogue/drop_rules.hpp"
#include "panel_catalogue/keypad_wizards.hpp"
#include "panel_catalogue/panel_builders.hpp"
#include "shell/options.hpp"

namespace doc {

system_kind_t ip_panel_system_kind()
{
    system_kind_t kind(kind_ip_e);
    if (!opt::std_prog.get())
        kind.set(kind_plim_e);
    return kind;
}

namespace {

dragndrop_handler_t* make_add_handler(document_t& document, device_type_info_t& type, plant::category_t category)
{
    return new dragndrop_handler_add_t(&document, &type, plant::make_mask({category}));
}

// Plim-family panels hang on a free pad of 3 or 33; a video panel needs a free video input too.
dragndrop_handler_t* make_plim_panel_handler(document_t& document, device_type_info_t& type, bool audio_only)
{
    const plant::category_mask_t required =
        audio_only ? plant::category_mask_t() : plant::make_mask({plant::video_in_e});
    return new dragndrop_handler_plate_t(&document, &type, plant::make_mask({plant::plimplate_e, plant::osselchild_e}),
                                         required);
}

bool matches_either_code(const std::wstring& identifier, const wchar_t* first, const wchar_t* second)
{
    return is_valid_identifier_for_code(identifier, first) || is_valid_identifier_for_code(identifier, second);
}

} // namespace

// ---- Plim and IP families ------------------------------------------------------------------------

template <class D, const wchar_t* KEY, class W>
update_strategy_t& device_type_plate_helper_t<D, KEY, W>::get_update_strategy() const
{
    return details::update_strategy_plates_t::instance();
}

template <class D, const wchar_t* KEY, class W>
dragndrop_handler_t* device_type_plate_plim_t<D, KEY, W>::make_dragndrop_handler(document_t& document)
{
    return make_plim_panel_handler(document, *this, this->audio_only_);
}

template <class D, const wchar_t* KEY, class W>
vertex_handle_t device_type_plate_plim_t<D, KEY, W>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_plim_panel(document, *this, init, this->audio_only_);
}

template <class D, const wchar_t* KEY, class W>
vertex_handle_t device_type_plate_vrel_t<D, KEY, W>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_vrel_panel(document, *this, init, this->audio_only_);
}

template <class D, const wchar_t* KEY, class W>
vertex_handle_t device_type_plate_modular_plim_t<D, KEY, W>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_door_plim_panel(document, *this, init, this->audio_only_);
}

template <class D, const wchar_t* KEY, class W>
vertex_handle_t device_type_plate_ip_t<D, KEY, W>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_ip_panel(document, *this, init);
}

template <class D, const wchar_t* KEY, class W>
vertex_handle_t device_type_plate_modular_ip_t<D, KEY, W>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_modular_ip_panel(document, *this, init);
}

template <class D, const wchar_t* KEY, class W>
vertex_handle_t device_type_plate_kel_t<D, KEY, W>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_kelvane_panel(document, *this, init);
}

template <class D, const wchar_t* KEY, class W>
dragndrop_handler_t* device_type_plate_ip_t<D, KEY, W>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::plateip_e);
}

template <class D, const wchar_t* KEY, class W>
dragndrop_handler_t* device_type_plate_modular_ip_t<D, KEY, W>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::plateip_e);
}

template <class D, const wchar_t* KEY, class W>
dragndrop_handler_t* device_type_plate_kel_t<D, KEY, W>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::plateip_e);
}

// ---- Tarn family -------------------------------------------------------------------------------------

template <class D, const wchar_t* KEY, class W>
update_strategy_t& device_type_plate_tarn_helper_t<D, KEY, W>::get_update_strategy() const
{
    return details::update_strategy_plates_t::instance();
}

template <class D, const wchar_t* KEY>
dragndrop_handler_t* device_type_plate_tarn_t<D, KEY>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tarnplate_e);
}

template <class D, const wchar_t* KEY>
vertex_handle_t device_type_plate_tarn_t<D, KEY>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_tarn_panel(document, *this, init);
}

template <class D, const wchar_t* KEY>
vertex_handle_t device_type_plate_modular_tarn_t<D, KEY>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_door_tarn_panel(document, *this, init);
}

template <class D, const wchar_t* KEY, int N>
vertex_handle_t device_type_plate_corvane_t<D, KEY, N>::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_corvane_panel(document, *this, init, N);
}

template <class D, const wchar_t* KEY>
build_wizard_t* device_type_plate_tarn_t<D, KEY>::make_build_wizard()
{
    return new tarn_panel_build_wizard_t(KEY);
}

template <class D, const wchar_t* KEY>
dragndrop_handler_t* device_type_plate_modular_tarn_t<D, KEY>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tarnplate_e);
}

template <class D, const wchar_t* KEY, int N>
dragndrop_handler_t* device_type_plate_corvane_t<D, KEY, N>::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tarnplate_e);
}

// ---- catalogue records and final classes --------------------------------------------------------------

#define LZ_PANEL_TYPE_RECORD(name, icon, model, description, code, product)                      \
    LZ_DEVICE_TYPE_DESCRIPTOR(name, icon, model, description, code, product)                      \
    name::~name() = default;

namespace {
constexpr const wchar_t* audio_panel = L"Audio entry panel Zefra with keypad and RFID reader";
constexpr const wchar_t* video_panel = L"Video entry panel Zefra with keypad and RFID reader";
} // namespace

LZ_PANEL_TYPE_RECORD(device_type_plate_plim_audio_t, L"platea.ico", L"Quillet Zefra audio", audio_panel, L"", 3)
LZ_PANEL_TYPE_RECORD(device_type_plate_plim_video_t, L"plate.ico", L"Quillet Zefra A/V", video_panel, L"", 1)
LZ_PANEL_TYPE_RECORD(device_type_plate_vrel_audio_t, L"wwk.ico", L"BRELON audio", audio_panel, L"", 6)
LZ_PANEL_TYPE_RECORD(device_type_plate_vrel_video_t, L"wwrk.ico", L"BRELON A/V", video_panel, L"", 5)
LZ_PANEL_TYPE_RECORD(device_type_hxt08_t, L"hxt.ico", L"HXT/08", L"", L"", 11)
LZ_PANEL_TYPE_RECORD(device_type_hxvt08_t, L"hxvt.ico", L"HXVT/08", L"", L"", 10)
LZ_PANEL_TYPE_RECORD(device_type_plate_ip_a_t, L"platea.ico", L"WK IP", audio_panel, L"", 17)
LZ_PANEL_TYPE_RECORD(device_type_plate_ip_av_t, L"plate.ico", L"WRK IP", video_panel, L"", 16)
LZ_PANEL_TYPE_RECORD(device_type_plate_modip_a_t, L"platea.ico", L"KLDA IP", audio_panel, L"", 19)
LZ_PANEL_TYPE_RECORD(device_type_plate_modip_av_t, L"plate.ico", L"KLDV IP", video_panel, L"", 18)
LZ_PANEL_TYPE_RECORD(device_type_plate_kelvane_t, L"plate.ico", L"Lidra", video_panel, L"", 18)
LZ_PANEL_TYPE_RECORD(device_type_plate_tarn_audio_t, L"platea.ico", L"Quillet Tarn audio", L"Audio entry panel Tarn", L"C1", 0)
LZ_PANEL_TYPE_RECORD(device_type_plate_tarn_video_t, L"plate.ico", L"Quillet Tarn A/V", L"Video entry panel Tarn", L"C2", 0)
LZ_PANEL_TYPE_RECORD(device_type_hxt01_t, L"hxt.ico", L"HXT/01", L"", L"C8", 0)
LZ_PANEL_TYPE_RECORD(device_type_hxvt01_t, L"hxvt.ico", L"HXVT/01", L"", L"C7", 0)
LZ_PANEL_TYPE_RECORD(device_type_corvane_2_audio_t, L"corvanea.ico", L"Corvane audio", L"Audio entry panel", L"C5", 0)
LZ_PANEL_TYPE_RECORD(device_type_corvane_2_video_t, L"corvane.ico", L"Corvane video", L"Color video entry panel", L"C3", 0)
LZ_PANEL_TYPE_RECORD(device_type_corvane_4_audio_t, L"corvanea.ico", L"Corvane audio", L"Audio entry panel", L"C6", 0)
LZ_PANEL_TYPE_RECORD(device_type_corvane_4_video_t, L"corvane.ico", L"Corvane video", L"Color video entry panel", L"C4", 0)
LZ_PANEL_TYPE_RECORD(device_type_plate_keyb_t, L"plateadd.ico", L"Plate module", L"Embedding frame", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_plate_keyb_glm4_t, L"plateadd.ico", L"Push button module", L"", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_plate_keyb_glm8_t, L"plateadd.ico", L"Module GLM", L"", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_plate_keyb_hrn2_t, L"plateadd.ico", L"Brelon buttons", L"", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_rfid_reader_t, L"rfid.ico", L"RFID reader", L"Access control RFID module", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_gorra_module_t, L"gorra.ico", L"Gorra module", L"Access control keypad", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_module_combo_t, L"combo.ico", L"Fastel", L"Display and keyboard module", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_text_translation_t, L"translations.ico", L"Translation", L"", nullptr, -1)
LZ_PANEL_TYPE_RECORD(device_type_tradesman_t, L"tradesman.ico", L"Tradesman", L"", L"", -1)
LZ_PANEL_TYPE_RECORD(device_type_separator_plate_acc_t, L"accessories.ico", L"Plate accessories", L"", nullptr, -1)
LZ_PANEL_TYPE_RECORD(device_type_separator_plate_mod_acc_t, L"accessories.ico", L"Modular plates accessories", L"", nullptr,
                     -1)
LZ_PANEL_TYPE_RECORD(device_type_separator_plate_mod_t, L"accessories.ico", L"Modular plates", L"", nullptr, -1)
#undef LZ_PANEL_TYPE_RECORD

// Constructors: the record, and the family field.
device_type_plate_plim_audio_t::device_type_plate_plim_audio_t() : device_type_plate_plim_t(descriptor(), true) {}
device_type_plate_plim_video_t::device_type_plate_plim_video_t() : device_type_plate_plim_t(descriptor(), false) {}
device_type_plate_vrel_audio_t::device_type_plate_vrel_audio_t() : device_type_plate_vrel_t(descriptor(), true) {}
device_type_plate_vrel_video_t::device_type_plate_vrel_video_t() : device_type_plate_vrel_t(descriptor(), false) {}
device_type_hxt08_t::device_type_hxt08_t() : device_type_plate_modular_plim_t(descriptor(), true) {}
device_type_hxvt08_t::device_type_hxvt08_t() : device_type_plate_modular_plim_t(descriptor(), false) {}
device_type_plate_ip_a_t::device_type_plate_ip_a_t() : device_type_plate_ip_t(descriptor(), true) {}
device_type_plate_ip_av_t::device_type_plate_ip_av_t() : device_type_plate_ip_t(descriptor(), false) {}
device_type_plate_modip_a_t::device_type_plate_modip_a_t() : device_type_plate_modular_ip_t(descriptor(), false) {}
device_type_plate_modip_av_t::device_type_plate_modip_av_t() : device_type_plate_modular_ip_t(descriptor(), false) {}
device_type_plate_kelvane_t::device_type_plate_kelvane_t() : device_type_plate_kel_t(descriptor(), false) {}
device_type_plate_tarn_audio_t::device_type_plate_tarn_audio_t() : device_type_plate_tarn_t(descriptor()) {}
device_type_plate_tarn_video_t::device_type_plate_tarn_video_t() : device_type_plate_tarn_t(descriptor()) {}
device_type_hxt01_t::device_type_hxt01_t() : device_type_plate_modular_tarn_t(descriptor()) {}
device_type_hxvt01_t::device_type_hxvt01_t() : device_type_plate_modular_tarn_t(descriptor()) {}
device_type_corvane_2_audio_t::device_type_corvane_2_audio_t() : device_type_plate_corvane_t(descriptor()) {}
device_type_corvane_2_video_t::device_type_corvane_2_video_t() : device_type_plate_corvane_t(descriptor()) {}
device_type_corvane_4_audio_t::device_type_corvane_4_audio_t() : device_type_plate_corvane_t(descriptor()) {}
device_type_corvane_4_video_t::device_type_corvane_4_video_t() : device_type_plate_corvane_t(descriptor()) {}
device_type_plate_keyb_t::device_type_plate_keyb_t() : device_type_keyb_helper_t(descriptor(), plant::module_buttons_e) {}
device_type_plate_keyb_glm4_t::device_type_plate_keyb_glm4_t() : device_type_keyb_helper_t(descriptor(), plant::module_glm4_e) {}
device_type_plate_keyb_glm8_t::device_type_plate_keyb_glm8_t() : device_type_keyb_helper_t(descriptor(), plant::module_glm8_e) {}
device_type_plate_keyb_hrn2_t::device_type_plate_keyb_hrn2_t() : device_type_keyb_helper_t(descriptor(), plant::module_hrn2_e) {}
device_type_rfid_reader_t::device_type_rfid_reader_t() : type_helper_t(descriptor()) {}
device_type_gorra_module_t::device_type_gorra_module_t() : type_helper_t(descriptor()) {}
device_type_module_combo_t::device_type_module_combo_t() : type_helper_t(descriptor()) {}
device_type_text_translation_t::device_type_text_translation_t() : type_helper_t(descriptor()) {}
device_type_tradesman_t::device_type_tradesman_t() : type_helper_t(descriptor()) {}
device_type_separator_plate_acc_t::device_type_separator_plate_acc_t() : type_helper_t(descriptor()) {}
device_type_separator_plate_mod_acc_t::device_type_separator_plate_mod_acc_t() : type_helper_t(descriptor()) {}
device_type_separator_plate_mod_t::device_type_separator_plate_mod_t() : type_helper_t(descriptor()) {}

bool device_type_corvane_4_audio_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return matches_either_code(identifier, L"C6", L"C5");
}

bool device_type_corvane_4_video_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return matches_either_code(identifier, L"C4", L"C3");
}

// The keypad wizards: "keyboard" up to 10 chained modules, "module-glm8" up to 12, the
// others one.
build_wizard_t* device_type_plate_keyb_t::make_build_wizard() { return new gui::dialog_keyboard_wizard_t(); }
build_wizard_t* device_type_plate_keyb_glm4_t::make_build_wizard() { return new gui::dialog_keyboard_glm4_wizard_t(); }
build_wizard_t* device_type_plate_keyb_glm8_t::make_build_wizard() { return new gui::dialog_keyboard_glm8_wizard_t(); }
build_wizard_t* device_type_plate_keyb_hrn2_t::make_build_wizard() { return new gui::dialog_keyboard_hrn2_wizard_t(); }

// The accessories: one of the three on a panel.
dragndrop_handler_t* device_type_rfid_reader_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_rfid_gorra_t(&document, this, plant::module_rfid_e);
}

dragndrop_handler_t* device_type_gorra_module_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_rfid_gorra_t(&document, this, plant::module_gorra_e);
}

dragndrop_handler_t* device_type_module_combo_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_rfid_gorra_t(&document, this, plant::module_combo_e);
}

update_strategy_t& device_type_rfid_reader_t::get_update_strategy() const { return update_strategy_t::instance(); }

update_strategy_t& device_type_gorra_module_t::get_update_strategy() const
{
    return details::update_strategy_edge_owner_t::instance();
}

update_strategy_t& device_type_module_combo_t::get_update_strategy() const
{
    return details::update_strategy_edge_owner_t::instance();
}

vertex_handle_t device_type_rfid_reader_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_rfid_reader(document, *this, init);
}

vertex_handle_t device_type_gorra_module_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_gorra_module(document, *this, init);
}

vertex_handle_t device_type_module_combo_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_fastel_module(document, *this, init);
}

vertex_handle_t device_type_text_translation_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_text_translation(document, *this, init);
}

vertex_handle_t device_type_tradesman_t::create_node(document_t& document, const node_init_t& init)
{
    return plant::build_tradesman(document, *this, init);
}

dragndrop_handler_t* device_type_text_translation_t::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::fastel_transl_e);
}

dragndrop_handler_t* device_type_tradesman_t::make_dragndrop_handler(document_t& document)
{
    return make_add_handler(document, *this, plant::tradesman_e);
}

// The types whose record has no code text keep the interface's identifier answers.
bool device_type_text_translation_t::is_valid_identifier(const std::wstring& identifier, const document_t* document) const
{
    return device_type_info_t::is_valid_identifier(identifier, document);
}

std::wstring device_type_text_translation_t::get_identifier_hint(const std::wstring& identifier,
                                                                 const document_t* document) const
{
    return device_type_info_t::get_identifier_hint(identifier, document);
}

#define LZ_SEPARATOR_IDENTIFIER(name)                                                                          \
    bool name::is_valid_identifier(const std::wstring& identifier, const document_t* document) const           \
    {                                                                                                          \
        return device_type_info_t::is_valid_identifier(identifier, document);                                  \
    }                                                                                                          \
    std::wstring name::get_identifier_hint(const std::wstring& identifier, const document_t* document) const  \
    {                                                                                                          \
        return device_type_info_t::get_identifier_hint(identifier, document);                                  \
    }
LZ_SEPARATOR_IDENTIFIER(device_type_separator_plate_acc_t)
LZ_SEPARATOR_IDENTIFIER(device_type_separator_plate_mod_acc_t)
LZ_SEPARATOR_IDENTIFIER(device_type_separator_plate_mod_t)
#undef LZ_SEPARATOR_IDENTIFIER

// ---- registrations ---------------------------------------------------------------------------------------

namespace {

// In this order: a key lookup finds the first registration ("corvane-2" the video type), and
// so does the product-code lookup (18 "plate-modip-av", before "plate-kelvane"). The arguments
// after the key are the type's capabilities.
#define LZ_REGISTER_PANEL_TYPE(name, key, ...) \
    const device_type_registrar_t register_##name(typeinfo::key, &device_type_##name##_t::create_instance, {__VA_ARGS__});
LZ_REGISTER_PANEL_TYPE(plate_keyb, keyboard)
LZ_REGISTER_PANEL_TYPE(plate_keyb_glm8, module_glm8)
LZ_REGISTER_PANEL_TYPE(plate_keyb_glm4, module_glm4)
LZ_REGISTER_PANEL_TYPE(plate_keyb_hrn2, module_hrn2)
LZ_REGISTER_PANEL_TYPE(rfid_reader, rfid_reader)
LZ_REGISTER_PANEL_TYPE(gorra_module, gorra_module, capability_e::places_from_wizard)
LZ_REGISTER_PANEL_TYPE(text_translation, text_translation)
LZ_REGISTER_PANEL_TYPE(module_combo, module_combo)
LZ_REGISTER_PANEL_TYPE(plate_plim_audio, plate_plim_a)
LZ_REGISTER_PANEL_TYPE(plate_plim_video, plate_plim_av)
LZ_REGISTER_PANEL_TYPE(plate_vrel_audio, plate_vrel_a, capability_e::vrel_panel)
LZ_REGISTER_PANEL_TYPE(plate_vrel_video, plate_vrel_av, capability_e::vrel_panel)
LZ_REGISTER_PANEL_TYPE(hxvt08, hxvt_08)
LZ_REGISTER_PANEL_TYPE(hxt08, hxt_08)
LZ_REGISTER_PANEL_TYPE(plate_tarn_audio, plate_tarn_a, capability_e::zip_firmware, capability_e::version_before_update)
LZ_REGISTER_PANEL_TYPE(plate_tarn_video, plate_tarn_av, capability_e::zip_firmware, capability_e::video_sensor_panel,
                       capability_e::version_before_update)
LZ_REGISTER_PANEL_TYPE(hxvt01, hxvt_01)
LZ_REGISTER_PANEL_TYPE(hxt01, hxt_01)
LZ_REGISTER_PANEL_TYPE(corvane_2_video, corvane_2, capability_e::corvane_resources)
LZ_REGISTER_PANEL_TYPE(corvane_4_video, corvane_4, capability_e::corvane_resources)
LZ_REGISTER_PANEL_TYPE(corvane_2_audio, corvane_2, capability_e::corvane_resources)
LZ_REGISTER_PANEL_TYPE(corvane_4_audio, corvane_a4)
LZ_REGISTER_PANEL_TYPE(tradesman, tradesman)
LZ_REGISTER_PANEL_TYPE(plate_ip_a, plate_ip_a, capability_e::ip_panel, capability_e::ip_entrance_panel)
LZ_REGISTER_PANEL_TYPE(plate_ip_av, plate_ip_av, capability_e::ip_panel, capability_e::ip_entrance_panel)
LZ_REGISTER_PANEL_TYPE(plate_modip_a, plate_modip_a, capability_e::ip_panel, capability_e::modular_ip_panel, capability_e::ip_entrance_panel,
                       capability_e::vocal_message_panel)
LZ_REGISTER_PANEL_TYPE(plate_modip_av, plate_modip_av, capability_e::ip_panel, capability_e::modular_ip_panel, capability_e::ip_entrance_panel,
                       capability_e::vocal_message_panel)
LZ_REGISTER_PANEL_TYPE(plate_kelvane, plate_kelvane, capability_e::ip_panel, capability_e::modular_ip_panel, capability_e::ip_entrance_panel,
                       capability_e::vocal_message_panel)
LZ_REGISTER_PANEL_TYPE(separator_plate_acc, plate_acc)
LZ_REGISTER_PANEL_TYPE(separator_plate_mod, plate_mod)
LZ_REGISTER_PANEL_TYPE(separator_plate_mod_acc, plate_mod_acc)
#undef LZ_REGISTER_PANEL_TYPE

// ---- the accessory panels in the palettes ---------------------------------------------------------

// The accessory panel with its keyboard, modules and relays.
constexpr type_branch_row_t accessory_rows[] = {
    {L"plate_acc", 0, true},
    {L"keyboard", 1, true},
    {L"module-combo", 1, true},
    {L"text_transl", 2, true},
    {L"rfid_reader", 1, true},
    {L"gorra_module", 1, true},
    {L"codeinput", 2, true},
    {L"tradesman", 1, true},
    {L"module-hrn2", 1, true},
    {L"gresk2relay", 1, true},
    {L"relayevent", 1, true},
    {L"module-glm4", 1, true},
    {L"module-glm8", 1, true},
};
const offered_rows_t offer_accessories(accessory_rows, {{place_plim_e, 20, 1},
                                                        {place_plim_mb_e, 20, 1},
                                                        {place_wan_e, 80, 1},
                                                        {place_ossel_e, 40, 1},
                                                        {place_ossel_kit_e, 30, 1}});

// The Tarn plant's accessory panel: no tradesman button nor ring module.
constexpr type_branch_row_t tarn_accessory_rows[] = {
    {L"plate_acc", 0, true},
    {L"keyboard", 1, true},
    {L"module-combo", 1, true},
    {L"text_transl", 2, true},
    {L"rfid_reader", 1, true},
    {L"gorra_module", 1, true},
    {L"gresk2relay", 1, true},
    {L"relayevent", 1, true},
    {L"codeinput", 2, true},
    {L"module-glm4", 1, true},
    {L"module-glm8", 1, true},
};
const offered_rows_t offer_tarn_accessories(tarn_accessory_rows, {{place_tarn_e, 20, 1}});

// The single-panel Tarn plant's accessory panel: its relays only.
constexpr type_branch_row_t single_plate_accessory_rows[] = {
    {L"plate_acc", 0, true},
    {L"gresk2relay", 1, true},
    {L"relayevent", 1, true},
};
const offered_rows_t offer_single_plate_accessories(single_plate_accessory_rows, {{place_single_plate_tarn_e, 30, 1}});

// The modular accessory panel with its modules.
constexpr type_branch_row_t modular_accessory_rows[] = {
    {L"plate-mod-acc", 0, false},
    {L"plate-mod-dy", 1, false},
    {L"plate-mod-kb", 1, true},
    {L"codeinput", 2, true},
    {L"plate-mod-rfid", 1, false},
    {L"rfid-input", 2, true},
    {L"plate-mod-bf", 1, false},
    {L"camera", 1, false},
    {L"plate-mod-ch", 1, false},
};
const offered_rows_t offer_modular_accessories(modular_accessory_rows, {{place_plim_e, 30, 1},
                                                                        {place_plim_mb_e, 30, 1},
                                                                        {place_tarn_e, 30, 1},
                                                                        {place_single_plate_tarn_e, 20, 1},
                                                                        {place_wan_e, 90, 1},
                                                                        {place_ossel_e, 50, 1},
                                                                        {place_ossel_kit_e, 40, 1}});

// The GSM panel's modular accessories.
constexpr type_branch_row_t gsm_accessory_rows[] = {
    {L"plate-mod-acc", 0, false},
    {L"plate-mod-dy", 1, false},
    {L"text_transl", 1, true},
    {L"plate-mod-kb", 1, true},
    {L"plate-mod-bf", 1, false},
    {L"plate-mod-ch", 1, false},
};
const offered_rows_t offer_gsm_accessories(gsm_accessory_rows, {{place_gsm_e, 20, 1}});

// The single-panel Tarn plant's one modular panel, with the allowed-only panel parts.
constexpr type_branch_row_t single_plate_rows[] = {
    {L"plate-mod", 0, false},
    {L"plate-modra-av", 1, false},
    {L"plate-modra-a", 1, false},
    {L"plate-modra-lite", allowed_only, false},
    {L"plate-mod-door", allowed_only, false},
    {L"plate-mod-io", allowed_only, false},
    {L"plate_mod_ioa", allowed_only, false},
    {L"plate_mod_io2", allowed_only, false},
    {L"plate_mod_io3", allowed_only, false},
    {L"module-combo", 1, true},
    {L"text_transl", 2, true},
};
const offered_rows_t offer_single_plate(single_plate_rows, {{place_single_plate_tarn_e, 10, 1}});

} // namespace

void register_panel_device_types()
{
    // The registrars above are static objects of this file; referencing one links it in.
    (void)&register_plate_keyb;
}

} // namespace doc
