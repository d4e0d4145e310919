#pragma once
// The input and output device types of the plant, 21 in all. Thirteen of them are made by
// the layers below, which build their panels and modules with them (aspects/io_relay_types,
// modular/io_types); this file adds the other eight:
//
//   "codeinput", "rfid-input"          keypad-code and badge inputs (description-and-count page)
//   "gresk2relay"                      the relay of a Gresk/2 module (10 events, 1 code input)
//   "plate-mod-door"                   a panel's door-open output
//   "gsm_relayevent"                   the relay event of GSM plants
//   "plimgresk3"                       the Gresk3 Plim I/O module: 3 relays, 3 inputs, 3 events
//   "module-ojw16e"                    the jw16e input module: 2 relays, 3 inputs
//   "module-tsn08"                     the TSN08 relay module, carrying up to 4 jw16e modules
//
// and puts the 21 keys into their registry order at start-up (register_io_device_types).
#include <functional>
#include <span>
#include <string>

#include "aspects/io_relay_types.hpp"
#include "core/device_type.hpp"
#include "devtypes/buildwizards.hpp"
#include "modular/modular_io_types.hpp"
#include "modular/module_wizards.hpp"

namespace doc {

namespace typeinfo {
inline constexpr wchar_t codeinput[] = L"codeinput";
inline constexpr wchar_t rfidinput[] = L"rfid-input";
inline constexpr wchar_t relay2[] = L"gresk2relay";
inline constexpr wchar_t plate_mod_door[] = L"plate-mod-door";
inline constexpr wchar_t gsm_relayevent[] = L"gsm_relayevent";
inline constexpr wchar_t plimgresk3[] = L"plimgresk3";
inline constexpr wchar_t module_jw16e[] = L"module-ojw16e";
inline constexpr wchar_t module_tsn08[] = L"module-tsn08";
} // namespace typeinfo

// The 21 I/O type keys in registry order.
std::span<const wchar_t* const> io_type_keys();

// The relays' event-pad capacity the jw16e module sets before each of its relays, and the
// Gresk3 module before each of its relays.
inline constexpr int jw16e_relay_level = 10;
inline constexpr int gresk3_relay_level = 25;

// ---- identifier checks ------------------------------------------------------------------------

// The jw16e identifier: only blanks and decimal digits; the digits before the first other
// character (none: 0) read as a number of at most 16777215.
bool is_valid_jw16e_identifier(const std::wstring& identifier);
// A badge input's stored code: 4 to 16 characters once decrypted.
bool is_valid_badge_identifier(const std::wstring& stored);

// ---- the types ------------------------------------------------------------------------------------

// "codeinput": a plant::node_input_code_t hanging by category 41. Kind bits 3 and 6.
class device_type_input_code_t
    : public type_helper_t<device_type_input_code_t, typeinfo::codeinput, gui::dialog_description_value_t<typeinfo::codeinput, 5>> {
public:
    device_type_input_code_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    system_kind_t get_system_kind() const override;
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_owner_t::instance(); }
};

// "rfid-input": a plant::node_input_rfid_t (named by the record's name alone) hanging by
// category 67; its identifier is the badge number as cipher text. Kind bits 3 and 6.
class device_type_input_rfid_t
    : public type_helper_t<device_type_input_rfid_t, typeinfo::rfidinput, gui::dialog_description_value_t<typeinfo::rfidinput, 5>> {
public:
    device_type_input_rfid_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;
    // "RFID must be between 4 and 8 bytes" (translated).
    std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override;
    system_kind_t get_system_kind() const override;
};

// "gresk2relay": a plant::node_relay2_t (time 1, number 0) with an event pad 27/10 and a
// code-input pad 41/1, dropped through category 57. Kind bit 3.
class device_type_relay2_t : public device_type_base_t<device_type_relay2_t, typeinfo::relay2> {
public:
    device_type_relay2_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    system_kind_t get_system_kind() const override { return system_kind_t(kind_independent_e); }
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_owner_t::instance(); }
};

// "plate-mod-door": a panel output (build_panel_output).
class device_type_plate_mod_door_t
    : public device_type_plate_mod_inout_t<device_type_plate_mod_door_t, typeinfo::plate_mod_door> {
public:
    device_type_plate_mod_door_t();
    static const device_descriptor_t& descriptor();
};

// "gsm_relayevent": as "relayevent", with the GSM wizard.
class device_type_gsm_relay_event_t
    : public device_type_relay_event_base_t<device_type_gsm_relay_event_t, typeinfo::gsm_relayevent> {
public:
    device_type_gsm_relay_event_t();
    static const device_descriptor_t& descriptor();
};

// "plimgresk3": the Gresk3 Plim I/O module, dropped through category 25; making its drop
// handler reports the document to the Gresk rules (set_gresk3_handler_hook).
class device_type_plimgresk3_t
    : public type_helper_plim_t<device_type_plimgresk3_t, typeinfo::plimgresk3,
                                relay_device_build_wizard_t<gui::dialog_description_value_t<typeinfo::plimgresk3, 5>>> {
public:
    device_type_plimgresk3_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    update_strategy_t& get_update_strategy() const override
    {
        return details::update_strategy_edge_owner_t::instance_b();
    }
};

// "module-ojw16e": the jw16e input module, dropped through category 58 (a TSN08 module's pad).
// A decimal identifier; kind bits 3 and 7 (not the Plim bit of its template).
class device_type_module_jw16e_t : public type_helper_plim_t<device_type_module_jw16e_t, typeinfo::module_jw16e> {
public:
    device_type_module_jw16e_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;
    // "It should be a decimal value between 0 and 16777215" (not translated).
    std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override;
    system_kind_t get_system_kind() const override;
    update_strategy_t& get_update_strategy() const override
    {
        return details::update_strategy_plates_t::instance_two_levels();
    }
};

// "module-tsn08": the TSN08 relay module, dropped through category 25; its pad 58/4 carries
// the record's value of cameras (its wizard passes 0 and hangs jw16e modules there).
class device_type_module_tsn08_t : public type_helper_plim_t<device_type_module_tsn08_t, typeinfo::module_tsn08> {
public:
    device_type_module_tsn08_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    build_wizard_t* make_build_wizard() override;
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_plates_t::instance(); }
};

// Called with the document each time a "plimgresk3" drop handler is made (the Gresk rules
// keep the last such document); empty: nothing. Returns the previous hook.
using gresk3_handler_hook_t = std::function<void(document_t& document)>;
gresk3_handler_hook_t set_gresk3_handler_hook(gresk3_handler_hook_t hook);

// Links the registrations of this file in and puts the 21 I/O keys into their order in the
// registry (they are registered by three layers, whose static registrars run in link order):
// the slots the keys hold keep their place among the other types. Calling it again changes
// nothing.
void register_io_device_types();

} // namespace doc
