#pragma once
// The device types of the entrance panels and their accessories: the Plim, Vrel and HXT/HXVT
// eight-button bus panels, the IP, modular IP and Kelvane panels, the Tarn, HXT/HXVT
// single-button and Corvane two-wire panels, the keypads and button modules, the Gorra and
// Fastel modules, the RFID reader, the text translation, the tradesman time window and the
// three palette separators.
//
// Every type is a singleton built from a constant catalogue record and a template chain that
// fixes its behaviour per family:
//
//   type_helper_t                         key, name, icon, code-text identifier, product code
//     type_helper_plim_t                  six hex digits, Plim bit
//       device_type_plate_helper_t        audio_only_, the panels' update strategy
//         device_type_plate_plim_t        Plim drop handler, Plim panel node
//           device_type_plate_vrel_t           Vrel panel node
//           device_type_plate_modular_plim_t   eight-button door module node
//         device_type_plate_ip_t / _modular_ip_t / _kel_t   IP drop handler, node, IP bits
//     type_helper_tarn_t                  Tarn bit
//       device_type_plate_tarn_helper_t   the panels' update strategy
//         device_type_plate_tarn_t             Tarn panel (wizard chosen per document)
//         device_type_plate_modular_tarn_t     single-button door module
//         device_type_plate_corvane_t<N>       Corvane panel with a keypad of model N
//     device_type_keyb_helper_t           keypads and button modules
//     the accessories, the translation, the tradesman and the separators
//
// The member bodies live in panel_types.cpp together with every final class's constructor:
// the types are reached through the registry (and create_instance) only.
#include <string>

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "devtypes/buildwizards.hpp"
#include "panel_catalogue/accessory_builders.hpp"
#include "panel_catalogue/drop_rules.hpp"
#include "panels/accessory_wizards.hpp"
#include "panels/panel_wizards.hpp"

namespace doc {

namespace typeinfo {
// The keys not declared with the panel and accessory wizards.
inline constexpr wchar_t tradesman[] = L"tradesman";
inline constexpr wchar_t plate_acc[] = L"plate_acc";
inline constexpr wchar_t plate_mod_acc[] = L"plate-mod-acc";
inline constexpr wchar_t plate_mod[] = L"plate-mod";
// The translation's key under its long name ("text_transl").
inline constexpr const auto& text_translation = text_transl;
} // namespace typeinfo

// The system kind of the IP panel families: bit 0, and bit 1 unless the option "std-prog" is
// set (read at every call).
system_kind_t ip_panel_system_kind();

// ---- Plim and IP families ------------------------------------------------------------------------

// Panels of the Plim and IP families: whether the model has no video, and their update strategy.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_helper_t : public type_helper_plim_t<DeviceType, KEY, Wizard> {
public:
    device_type_plate_helper_t(const device_descriptor_t& descriptor, bool audio_only)
        : type_helper_plim_t<DeviceType, KEY, Wizard>(descriptor), audio_only_(audio_only)
    {
    }

    update_strategy_t& get_update_strategy() const override;

    bool audio_only() const { return audio_only_; }

protected:
    // Fixed by each final class: true for the panels without video.
    const bool audio_only_;
};

// "plate_plim_a", "plate_plim_va": dropped through a free pad of 3 or 33 (the video panels
// also need a free video input, 32); they build a plant::node_plate_plim_t.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_plim_t : public device_type_plate_helper_t<DeviceType, KEY, Wizard> {
public:
    using device_type_plate_helper_t<DeviceType, KEY, Wizard>::device_type_plate_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate_vrel_a", "plate_vrel_av": the Plim drop rule, a plant::node_plate_vrel_t.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_vrel_t : public device_type_plate_plim_t<DeviceType, KEY, Wizard> {
public:
    using device_type_plate_plim_t<DeviceType, KEY, Wizard>::device_type_plate_plim_t;

    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "hxt-08", "hxvt-08": the Plim drop rule, a plant::node_plate_plim_t with a push-button module.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_modular_plim_t : public device_type_plate_plim_t<DeviceType, KEY, Wizard> {
public:
    using device_type_plate_plim_t<DeviceType, KEY, Wizard>::device_type_plate_plim_t;

    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate_ip_a", "plate_ip_av": dropped on a free IP-panel pad (61); plant::node_plate_ip_t.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_ip_t : public device_type_plate_helper_t<DeviceType, KEY, Wizard> {
public:
    using device_type_plate_helper_t<DeviceType, KEY, Wizard>::device_type_plate_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    system_kind_t get_system_kind() const override { return ip_panel_system_kind(); }
};

// "plate-modip-a", "plate-modip-av": as the IP panels; plant::node_plate_modular_ip_t.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_modular_ip_t : public device_type_plate_helper_t<DeviceType, KEY, Wizard> {
public:
    using device_type_plate_helper_t<DeviceType, KEY, Wizard>::device_type_plate_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    system_kind_t get_system_kind() const override { return ip_panel_system_kind(); }
};

// "plate-kelvane": as the IP panels; plant::node_plate_kelvane_t.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_kel_t : public device_type_plate_helper_t<DeviceType, KEY, Wizard> {
public:
    using device_type_plate_helper_t<DeviceType, KEY, Wizard>::device_type_plate_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    system_kind_t get_system_kind() const override { return ip_panel_system_kind(); }
};

// ---- Tarn family -------------------------------------------------------------------------------------

// Panels of the Tarn family: their update strategy.
template <class DeviceType, const wchar_t* KEY, class Wizard>
class device_type_plate_tarn_helper_t : public type_helper_tarn_t<DeviceType, KEY, Wizard> {
public:
    using type_helper_tarn_t<DeviceType, KEY, Wizard>::type_helper_tarn_t;

    update_strategy_t& get_update_strategy() const override;
};

// "plate_tarn_a", "plate_tarn_av": dropped on a free Tarn-panel pad (10); a
// plant::node_plate_tarn_t with its keypad. The wizard is chosen by the document it builds in:
// the description-and-count page where the document offers "block_tarn", else the
// dialog-less single-panel wizard.
template <class DeviceType, const wchar_t* KEY>
class device_type_plate_tarn_t : public device_type_plate_tarn_helper_t<DeviceType, KEY, build_wizard_t> {
public:
    using device_type_plate_tarn_helper_t<DeviceType, KEY, build_wizard_t>::device_type_plate_tarn_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
};

// "hxt-01", "hxvt-01": dropped on a free Tarn-panel pad (10); a plant::node_plate_tarn_t with
// a push-button module.
template <class DeviceType, const wchar_t* KEY>
class device_type_plate_modular_tarn_t
    : public device_type_plate_tarn_helper_t<DeviceType, KEY, gui::dialog_plate_wizard_t<KEY, gui::tarn_panel_wizard_max>> {
public:
    using device_type_plate_tarn_helper_t<DeviceType, KEY,
                                          gui::dialog_plate_wizard_t<KEY, gui::tarn_panel_wizard_max>>::device_type_plate_tarn_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// The Corvane panels: dropped on a free Tarn-panel pad (10); a plant::node_plate_tarn_t with a
// keypad of model N (4 for "corvane-2", 5 for "corvane-a4" and "corvane-4"). Both "corvane-2"
// types share the key constant and so the wizard page of the type the key finds first.
template <class DeviceType, const wchar_t* KEY, int N>
class device_type_plate_corvane_t
    : public device_type_plate_tarn_helper_t<DeviceType, KEY, gui::dialog_plate_wizard_t<KEY, gui::tarn_panel_wizard_max>> {
public:
    using device_type_plate_tarn_helper_t<DeviceType, KEY,
                                          gui::dialog_plate_wizard_t<KEY, gui::tarn_panel_wizard_max>>::device_type_plate_tarn_helper_t;

    static constexpr int keypad_model = N;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// ---- keypads and accessories -------------------------------------------------------------------------

// "keyboard", "module-glm4", "module-glm8", "module-hrn2" (and the modular panels' key modules):
// a plant::node_keyboard_t whose model is the creation record's number, hanging on the pad
// category attach_category_. The final classes make their own keypad wizard. Defined here so
// later layers build their key-module types on it.
template <class DeviceType, const wchar_t* KEY>
class device_type_keyb_helper_t : public type_helper_t<DeviceType, KEY> {
public:
    device_type_keyb_helper_t(const device_descriptor_t& descriptor, plant::category_t attach_category)
        : type_helper_t<DeviceType, KEY>(descriptor), attach_category_(attach_category)
    {
    }

    // The chain-depth rule of dragndrop_handler_keyb_t on the module's category.
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override
    {
        return new dragndrop_handler_keyb_t(&document, this, plant::make_mask({attach_category_}));
    }
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override
    {
        return plant::build_keypad(document, *this, init, attach_category_);
    }
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_edge_owner_t::instance(); }

    plant::category_t attach_category() const { return attach_category_; }

protected:
    // 17 "keyboard", 49 "module-glm4", 50 "module-glm8", 56 "module-hrn2".
    const plant::category_t attach_category_;
};

// ---- the final classes ---------------------------------------------------------------------------------

#define LZ_PANEL_TYPE_CLASS(name, ...)                                                                    \
    class name : public __VA_ARGS__ {                                                                       \
    public:                                                                                                 \
        name();                                                                                             \
        ~name() override;                                                                                   \
        static const device_descriptor_t& descriptor();                                                     \
    };

template <const wchar_t* KEY>
using panel_wizard_64_t = gui::dialog_plate_wizard_t<KEY, gui::panel_wizard_max>;

class device_type_plate_plim_audio_t;
class device_type_plate_plim_video_t;
class device_type_plate_vrel_audio_t;
class device_type_plate_vrel_video_t;
class device_type_hxt08_t;
class device_type_hxvt08_t;
class device_type_plate_ip_a_t;
class device_type_plate_ip_av_t;
class device_type_plate_modip_a_t;
class device_type_plate_modip_av_t;
class device_type_plate_kelvane_t;
class device_type_plate_tarn_audio_t;
class device_type_plate_tarn_video_t;
class device_type_hxt01_t;
class device_type_hxvt01_t;
class device_type_corvane_2_audio_t;
class device_type_corvane_2_video_t;
class device_type_corvane_4_audio_t;
class device_type_corvane_4_video_t;

LZ_PANEL_TYPE_CLASS(device_type_plate_plim_audio_t, device_type_plate_plim_t<device_type_plate_plim_audio_t, typeinfo::plate_plim_a, panel_wizard_64_t<typeinfo::plate_plim_a>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_plim_video_t, device_type_plate_plim_t<device_type_plate_plim_video_t, typeinfo::plate_plim_av, panel_wizard_64_t<typeinfo::plate_plim_av>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_vrel_audio_t, device_type_plate_vrel_t<device_type_plate_vrel_audio_t, typeinfo::plate_vrel_a, panel_wizard_64_t<typeinfo::plate_vrel_a>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_vrel_video_t, device_type_plate_vrel_t<device_type_plate_vrel_video_t, typeinfo::plate_vrel_av, panel_wizard_64_t<typeinfo::plate_vrel_av>>)
LZ_PANEL_TYPE_CLASS(device_type_hxt08_t, device_type_plate_modular_plim_t<device_type_hxt08_t, typeinfo::hxt_08, panel_wizard_64_t<typeinfo::hxt_08>>)
LZ_PANEL_TYPE_CLASS(device_type_hxvt08_t, device_type_plate_modular_plim_t<device_type_hxvt08_t, typeinfo::hxvt_08, panel_wizard_64_t<typeinfo::hxvt_08>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_ip_a_t, device_type_plate_ip_t<device_type_plate_ip_a_t, typeinfo::plate_ip_a, panel_wizard_64_t<typeinfo::plate_ip_a>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_ip_av_t, device_type_plate_ip_t<device_type_plate_ip_av_t, typeinfo::plate_ip_av, panel_wizard_64_t<typeinfo::plate_ip_av>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_modip_a_t, device_type_plate_modular_ip_t<device_type_plate_modip_a_t, typeinfo::plate_modip_a,
                                                    panel_wizard_64_t<typeinfo::plate_modip_a>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_modip_av_t, device_type_plate_modular_ip_t<device_type_plate_modip_av_t, typeinfo::plate_modip_av,
                                                    panel_wizard_64_t<typeinfo::plate_modip_av>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_kelvane_t, device_type_plate_kel_t<device_type_plate_kelvane_t, typeinfo::plate_kelvane, panel_wizard_64_t<typeinfo::plate_kelvane>>)
LZ_PANEL_TYPE_CLASS(device_type_plate_tarn_audio_t, device_type_plate_tarn_t<device_type_plate_tarn_audio_t, typeinfo::plate_tarn_a>)
LZ_PANEL_TYPE_CLASS(device_type_plate_tarn_video_t, device_type_plate_tarn_t<device_type_plate_tarn_video_t, typeinfo::plate_tarn_av>)
LZ_PANEL_TYPE_CLASS(device_type_hxt01_t, device_type_plate_modular_tarn_t<device_type_hxt01_t, typeinfo::hxt_01>)
LZ_PANEL_TYPE_CLASS(device_type_hxvt01_t, device_type_plate_modular_tarn_t<device_type_hxvt01_t, typeinfo::hxvt_01>)
LZ_PANEL_TYPE_CLASS(device_type_corvane_2_audio_t, device_type_plate_corvane_t<device_type_corvane_2_audio_t, typeinfo::corvane_2, 4>)
LZ_PANEL_TYPE_CLASS(device_type_corvane_2_video_t, device_type_plate_corvane_t<device_type_corvane_2_video_t, typeinfo::corvane_2, 4>)

// The four-wire Corvane panels also take the identifier of the two-wire panel of their kind:
// "corvane-a4" the codes C6 and C5, "corvane-4" the codes C4 and C3.
class device_type_corvane_4_audio_t
    : public device_type_plate_corvane_t<device_type_corvane_4_audio_t, typeinfo::corvane_a4, 5> {
public:
    device_type_corvane_4_audio_t();
    ~device_type_corvane_4_audio_t() override;
    static const device_descriptor_t& descriptor();
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;
};

class device_type_corvane_4_video_t
    : public device_type_plate_corvane_t<device_type_corvane_4_video_t, typeinfo::corvane_4, 5> {
public:
    device_type_corvane_4_video_t();
    ~device_type_corvane_4_video_t() override;
    static const device_descriptor_t& descriptor();
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;
};

// The keypad and button-module types: their wizard is the keypad wizard of their limit.
#define LZ_KEYPAD_TYPE_CLASS(name, key)                                                                   \
    class name : public device_type_keyb_helper_t<name, typeinfo::key> {                                        \
    public:                                                                                               \
        name();                                                                                           \
        ~name() override;                                                                                 \
        static const device_descriptor_t& descriptor();                                                   \
        build_wizard_t* make_build_wizard() override;                                                     \
    };
LZ_KEYPAD_TYPE_CLASS(device_type_plate_keyb_t, keyboard)
LZ_KEYPAD_TYPE_CLASS(device_type_plate_keyb_glm4_t, module_glm4)
LZ_KEYPAD_TYPE_CLASS(device_type_plate_keyb_glm8_t, module_glm8)
LZ_KEYPAD_TYPE_CLASS(device_type_plate_keyb_hrn2_t, module_hrn2)
#undef LZ_KEYPAD_TYPE_CLASS

// The accessories of a panel: one of the RFID reader, the Gorra module and the Fastel module
// on a panel (both rules of dragndrop_handler_rfid_gorra_t). Bus-free; the Gorra and Fastel
// modules flag their panel when linked.
#define LZ_ACCESSORY_TYPE_CLASS(name, key)                                                                \
    class name : public type_helper_t<name, typeinfo::key, gui::plate_accessories_wizard_t<typeinfo::key>> {          \
    public:                                                                                               \
        name();                                                                                           \
        ~name() override;                                                                                 \
        static const device_descriptor_t& descriptor();                                                   \
        dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;                       \
        vertex_handle_t create_node(document_t& document, const node_init_t& init) override;              \
        update_strategy_t& get_update_strategy() const override;                                          \
    };
LZ_ACCESSORY_TYPE_CLASS(device_type_rfid_reader_t, rfid_reader)
LZ_ACCESSORY_TYPE_CLASS(device_type_gorra_module_t, gorra_module)
LZ_ACCESSORY_TYPE_CLASS(device_type_module_combo_t, module_combo)
#undef LZ_ACCESSORY_TYPE_CLASS

// The text translation of a Fastel module (its own pad category 68). It carries no identifier:
// every identifier is refused and the hint is empty.
class device_type_text_translation_t
    : public type_helper_t<device_type_text_translation_t, typeinfo::text_translation, translate_build_wizard_t> {
public:
    device_type_text_translation_t();
    ~device_type_text_translation_t() override;
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;
    std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override;
};

// The tradesman time window (hangs on a panel's pad 55).
class device_type_tradesman_t : public type_helper_t<device_type_tradesman_t, typeinfo::tradesman> {
public:
    device_type_tradesman_t();
    ~device_type_tradesman_t() override;
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// The palette separators: no drop handler, no node, no identifier.
#define LZ_SEPARATOR_TYPE_CLASS(name, key)                                                                \
    class name : public type_helper_t<name, typeinfo::key> {                                                    \
    public:                                                                                               \
        name();                                                                                           \
        ~name() override;                                                                                 \
        static const device_descriptor_t& descriptor();                                                   \
        bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override; \
        std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override; \
    };
LZ_SEPARATOR_TYPE_CLASS(device_type_separator_plate_acc_t, plate_acc)
LZ_SEPARATOR_TYPE_CLASS(device_type_separator_plate_mod_acc_t, plate_mod_acc)
LZ_SEPARATOR_TYPE_CLASS(device_type_separator_plate_mod_t, plate_mod)
#undef LZ_SEPARATOR_TYPE_CLASS

#undef LZ_PANEL_TYPE_CLASS

// Links the 31 registrations of panel_types.cpp into the program (they are static objects of
// that file, made before main in the catalogue's order). Called by the catalogue's start-up.
void register_panel_device_types();

} // namespace doc
