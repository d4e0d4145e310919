#pragma once
// The 17 device types of the modular entrance panels and their modules:
//
//   type_helper_tarn_t / type_helper_plim_t / type_helper_t   (identifier rule, kind bits)
//     device_type_plate_modular_base_t      the panels: the description-and-count wizard
//       device_type_plate_modra_panel_t        "plate-modra-a", "plate-modra-av"
//       device_type_plate_modra_lite_t         "plate-modra-lite"
//       device_type_plate_pavro_t              "plate-pavroa", "plate-pavrov", "plate-pavrov-plus"
//       device_type_plate_modular_zefra_t      "plate-modzefra-a", "plate-modzefra-av"
//     device_type_mod_can_t                  "plate-na-can", "plate-can-rfid"
//     device_type_modular_item_t             "plate-mod-bf", "-dy", "-kb", "-na", "-rfid"
//     device_type_keyb_helper_t (catalogue)  "plate-mod-ch0", "plate-mod-ch"
//
// (The modular Tarn panels' template is not named device_type_plate_modular_tarn_t: the
// catalogue's single-button door modules use that name.)
//
// Every type is a singleton (create_instance) registered under its key at start-up in the
// order of modular_type_keys(). create_node adds the node, its pads and its built-in parts
// (modular_parts.hpp) as undoable commands and leaves linking it to the build wizard.
#include <span>
#include <string>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "devtypes/buildwizards.hpp"
#include "modular/module_wizards.hpp"
#include "panel_catalogue/panel_types.hpp"
#include "panels/accessory_wizards.hpp"

namespace doc {

namespace typeinfo {
inline constexpr wchar_t plate_modra_a[] = L"plate-modra-a";
inline constexpr wchar_t plate_modra_av[] = L"plate-modra-av";
inline constexpr wchar_t plate_modra_lite[] = L"plate-modra-lite";
inline constexpr wchar_t plate_pavroa[] = L"plate-pavroa";
inline constexpr wchar_t plate_pavrov[] = L"plate-pavrov";
inline constexpr wchar_t plate_pavrov_plus[] = L"plate-pavrov-plus";
inline constexpr wchar_t plate_modzefra_a[] = L"plate-modzefra-a";
inline constexpr wchar_t plate_modzefra_av[] = L"plate-modzefra-av";
inline constexpr wchar_t module_na_can[] = L"plate-na-can";
inline constexpr wchar_t module_rfid_can[] = L"plate-can-rfid";
// plate_mod_bf, plate_mod_dy, plate_mod_kb, plate_mod_na, plate_mod_rfid: panels/accessory_wizards.hpp;
// plate_mod_ch0, plate_mod_ch: modular/module_wizards.hpp.
} // namespace typeinfo

// The 17 keys in registration order.
std::span<const wchar_t* const> modular_type_keys();

// At most three panels per run of a panel wizard.
inline constexpr int modular_panel_wizard_max = 3;

template <template <class, const wchar_t*, class> class Family, class DeviceType, const wchar_t* KEY>
using modular_panel_family_t = Family<DeviceType, KEY, gui::dialog_plate_wizard_t<KEY, modular_panel_wizard_max>>;

// The panels: their wizard is the description-and-count page of at most three panels.
template <template <class, const wchar_t*, class> class Family, class DeviceType, const wchar_t* KEY>
class device_type_plate_modular_base_t : public modular_panel_family_t<Family, DeviceType, KEY> {
public:
    explicit device_type_plate_modular_base_t(const device_descriptor_t& descriptor)
        : modular_panel_family_t<Family, DeviceType, KEY>(descriptor)
    {
    }
};

// "plate-modra-a", "plate-modra-av": dropped through a free pad of 10; a
// plant::node_modular_tarn_t with the standard parts and the built-in "Aux" output.
template <class DeviceType, const wchar_t* KEY>
class device_type_plate_modra_panel_t : public device_type_plate_modular_base_t<type_helper_tarn_t, DeviceType, KEY> {
public:
    using device_type_plate_modular_base_t<type_helper_tarn_t, DeviceType, KEY>::device_type_plate_modular_base_t;
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate-pavroa", "plate-pavrov", "plate-pavrov-plus" (the last with an RFID pad): dropped
// through a free pad of 10; a plant::node_modular_tarn_t with the built-in keypad "Module".
template <class DeviceType, const wchar_t* KEY>
class device_type_plate_pavro_t : public device_type_plate_modular_base_t<type_helper_tarn_t, DeviceType, KEY> {
public:
    using device_type_plate_modular_base_t<type_helper_tarn_t, DeviceType, KEY>::device_type_plate_modular_base_t;
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate-modzefra-a", "plate-modzefra-av": dropped through a free pad of 3 or 33 (the lower
// one); a plant::node_modular_zefra_t.
template <class DeviceType, const wchar_t* KEY>
class device_type_plate_modular_zefra_t : public device_type_plate_modular_base_t<type_helper_plim_t, DeviceType, KEY> {
public:
    using device_type_plate_modular_base_t<type_helper_plim_t, DeviceType, KEY>::device_type_plate_modular_base_t;
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate-na-can", "plate-can-rfid": dropped through a free pad of 25; a
// plant::node_modular_can_t with its relays, inputs and events.
template <class DeviceType, const wchar_t* KEY>
class device_type_mod_can_t : public type_helper_plim_t<DeviceType, KEY, relay_device_build_wizard_t<mod_can_wizard_t<KEY>>> {
public:
    using type_helper_plim_t<DeviceType, KEY, relay_device_build_wizard_t<mod_can_wizard_t<KEY>>>::type_helper_plim_t;
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// The plug-in modules: a Node hanging by CATEGORY, one per drop (no page). Kind bits 3 and 8.
template <class DeviceType, const wchar_t* KEY, class Node, plant::category_t CATEGORY>
class device_type_modular_item_t : public type_helper_t<DeviceType, KEY, gui::plate_accessories_wizard_t<KEY>> {
public:
    using type_helper_t<DeviceType, KEY, gui::plate_accessories_wizard_t<KEY>>::type_helper_t;
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    system_kind_t get_system_kind() const override
    {
        return system_kind_t(kind_independent_e).set(kind_modular_item_e);
    }
    // The last step of create_node: nothing here.
    virtual void after_create(document_t& document, const node_init_t& init, vertex_handle_t vertex);
};

// ---- the final classes ----------------------------------------------------------------------

#define LZ_MODULAR_TYPE_CLASS(name, ...)                                                            \
    class name : public __VA_ARGS__ {                                                                 \
    public:                                                                                           \
        name();                                                                                       \
        ~name() override;                                                                             \
        static const device_descriptor_t& descriptor();                                               \
    };

class device_type_plate_modra_a_t;
class device_type_plate_modra_av_t;
class device_type_plate_modra_lite_t;
class device_type_plate_pavroa_t;
class device_type_plate_pavrov_t;
class device_type_plate_pavrov_plus_t;
class device_type_plate_modzefra_a_t;
class device_type_plate_modzefra_av_t;
class device_type_module_na_can_t;
class device_type_module_rfid_can_t;
class device_type_plate_mod_bf_t;
class device_type_plate_mod_dy_t;
class device_type_plate_mod_kb_t;
class device_type_plate_mod_na_t;
class device_type_plate_mod_rfid_t;

LZ_MODULAR_TYPE_CLASS(device_type_plate_modra_a_t, device_type_plate_modra_panel_t<device_type_plate_modra_a_t, typeinfo::plate_modra_a>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_modra_av_t, device_type_plate_modra_panel_t<device_type_plate_modra_av_t, typeinfo::plate_modra_av>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_pavroa_t, device_type_plate_pavro_t<device_type_plate_pavroa_t, typeinfo::plate_pavroa>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_pavrov_t, device_type_plate_pavro_t<device_type_plate_pavrov_t, typeinfo::plate_pavrov>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_pavrov_plus_t,
                      device_type_plate_pavro_t<device_type_plate_pavrov_plus_t, typeinfo::plate_pavrov_plus>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_modzefra_a_t,
                      device_type_plate_modular_zefra_t<device_type_plate_modzefra_a_t, typeinfo::plate_modzefra_a>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_modzefra_av_t,
                      device_type_plate_modular_zefra_t<device_type_plate_modzefra_av_t, typeinfo::plate_modzefra_av>)
LZ_MODULAR_TYPE_CLASS(device_type_module_na_can_t, device_type_mod_can_t<device_type_module_na_can_t, typeinfo::module_na_can>)
LZ_MODULAR_TYPE_CLASS(device_type_module_rfid_can_t, device_type_mod_can_t<device_type_module_rfid_can_t, typeinfo::module_rfid_can>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_mod_bf_t,
                      device_type_modular_item_t<device_type_plate_mod_bf_t, typeinfo::plate_mod_bf, plant::node_bf_t, plant::module_bf_e>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_mod_dy_t, device_type_modular_item_t<device_type_plate_mod_dy_t, typeinfo::plate_mod_dy,
                                                                            plant::node_modular_display_t, plant::module_dy_e>)
LZ_MODULAR_TYPE_CLASS(device_type_plate_mod_na_t, device_type_modular_item_t<device_type_plate_mod_na_t, typeinfo::plate_mod_na,
                                                                            plant::node_rfid_reader_t, plant::plimaccessories_e>)

// "plate-modra-lite": dropped through a free pad of 10; a plant::node_modular_audio_lite_tarn_t
// with the built-in keys and an empty output pad.
class device_type_plate_modra_lite_t
    : public device_type_plate_modular_base_t<type_helper_tarn_t, device_type_plate_modra_lite_t, typeinfo::plate_modra_lite> {
public:
    device_type_plate_modra_lite_t();
    ~device_type_plate_modra_lite_t() override;
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate-mod-kb": its code-input pad (70/2000 in a GSM block plant, else 41/16).
class device_type_plate_mod_kb_t : public device_type_modular_item_t<device_type_plate_mod_kb_t, typeinfo::plate_mod_kb,
                                                                     plant::node_modular_gorra_t, plant::module_kb_e> {
public:
    device_type_plate_mod_kb_t();
    ~device_type_plate_mod_kb_t() override;
    static const device_descriptor_t& descriptor();
    void after_create(document_t& document, const node_init_t& init, vertex_handle_t vertex) override;
};

// "plate-mod-rfid": its RFID-input pad (67/16).
class device_type_plate_mod_rfid_t
    : public device_type_modular_item_t<device_type_plate_mod_rfid_t, typeinfo::plate_mod_rfid, plant::node_rfid_reader_t,
                                        plant::module_rf_e> {
public:
    device_type_plate_mod_rfid_t();
    ~device_type_plate_mod_rfid_t() override;
    static const device_descriptor_t& descriptor();
    void after_create(document_t& document, const node_init_t& init, vertex_handle_t vertex) override;
};

// The key modules: a plant::node_keyboard_t of the record's model hanging by 62, with the
// key-module wizard of their limit.
class device_type_plate_mod_ch0_t : public device_type_keyb_helper_t<device_type_plate_mod_ch0_t, typeinfo::plate_mod_ch0> {
public:
    device_type_plate_mod_ch0_t();
    ~device_type_plate_mod_ch0_t() override;
    static const device_descriptor_t& descriptor();
    build_wizard_t* make_build_wizard() override;
};

class device_type_plate_mod_ch_t : public device_type_keyb_helper_t<device_type_plate_mod_ch_t, typeinfo::plate_mod_ch> {
public:
    device_type_plate_mod_ch_t();
    ~device_type_plate_mod_ch_t() override;
    static const device_descriptor_t& descriptor();
    build_wizard_t* make_build_wizard() override;
};

#undef LZ_MODULAR_TYPE_CLASS

// Links the 17 registrations of modular_types.cpp into the program.
void register_modular_device_types();

} // namespace doc
