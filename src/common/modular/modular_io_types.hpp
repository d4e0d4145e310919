#pragma once
// The I/O device types the built-in parts of the modular panels and CAN modules are made of:
// the output and input groups of a module ("gresk3outputs", "gresk3inputs"), its digital
// inputs ("digitalinput"), the aux output of a modular Tarn panel ("plate-mod-relay") and the
// relay event that joins an input to a relay ("relayevent"). Only the relay event can be
// dropped (on a relay's event pad, category 27).
#include <cstdint>
#include <functional>
#include <string>

#include "aspects/io_relay_types.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"

namespace doc {

namespace typeinfo {
inline constexpr wchar_t gresk3outputs[] = L"gresk3outputs";
inline constexpr wchar_t gresk3inputs[] = L"gresk3inputs";
inline constexpr wchar_t digitalinput[] = L"digitalinput";
inline constexpr wchar_t plate_mod_relay[] = L"plate-mod-relay";
inline constexpr wchar_t relayevent[] = L"relayevent";
} // namespace typeinfo

// The relay-event code of an input event.
inline constexpr int relay_event_input_code = 34;

// "gresk3outputs", "gresk3inputs": a plain named node.
template <class DeviceType, const wchar_t* KEY>
class device_type_io_group_t : public device_type_base_t<DeviceType, KEY> {
public:
    using device_type_base_t<DeviceType, KEY>::device_type_base_t;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

class device_type_gresk3outputs_t : public device_type_io_group_t<device_type_gresk3outputs_t, typeinfo::gresk3outputs> {
public:
    device_type_gresk3outputs_t();
    static const device_descriptor_t& descriptor();
};

class device_type_gresk3inputs_t : public device_type_io_group_t<device_type_gresk3inputs_t, typeinfo::gresk3inputs> {
public:
    device_type_gresk3inputs_t();
    static const device_descriptor_t& descriptor();
};

// "digitalinput": a plant::node_input_t named "Input" and the record's name.
class device_type_digitalinput_t : public device_type_base_t<device_type_digitalinput_t, typeinfo::digitalinput> {
public:
    device_type_digitalinput_t();
    static const device_descriptor_t& descriptor();
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
};

// "plate-mod-relay": a panel output whose number is the record's value.
class device_type_plate_mod_relay_t
    : public device_type_plate_mod_inout_t<device_type_plate_mod_relay_t, typeinfo::plate_mod_relay> {
public:
    device_type_plate_mod_relay_t();
    static const device_descriptor_t& descriptor();
};

// ---- shared by the I/O types -------------------------------------------------------------

// The build wizards whose dialogs live in a later layer ("relayevent", "gsm_relayevent",
// "module-ojw16e", "module-tsn08"): that layer installs a factory per type key at start-up.
using io_wizard_factory_t = std::function<build_wizard_t*()>;
// Installs the factory of the key (empty: none); returns the previous one.
io_wizard_factory_t set_io_build_wizard(const std::wstring& key, io_wizard_factory_t factory);
// A new wizard from the installed factory of the key; without one, `fallback`.
build_wizard_t* make_io_build_wizard(const std::wstring& key, build_wizard_t* (*fallback)());

// A drop handler of the type that accepts a target owning a pad of that one category with
// room left.
dragndrop_handler_t* make_single_category_handler(document_t& document, device_type_info_t& type,
                                                  plant::category_t category);

// The class of a relay-event code, tested in this order: 32 or 33, 35 or 36 (door); 34
// (input); 1 to 15 (aux); 17 to 26 (intercom); 48 to 96 (aux). Any other code: none.
enum class relay_event_class_e { none, door, input, aux, intercom };
relay_event_class_e relay_event_class(int code);

// A relay event of `type` made from the record (the class by the record's value, name and
// texts from the record), attachable by category 27 and owning its source pad 28/1; null,
// with nothing added, for a code no class takes.
vertex_handle_t create_relay_event(document_t& document, device_type_info_t& type, const node_init_t& init);

// Relays on numbered pads 0 .. count-1 of `outputs` (named with first_relay + i + 1, the relay
// type's level set to `relay_level` before each) and digital inputs on numbered pads of
// `inputs` (named first_input + i + 1), each pair joined by an input event on the relay's
// event pad whose source pad holds the input.
void add_relay_input_pairs(document_t& document, vertex_handle_t outputs, vertex_handle_t inputs, std::uint32_t count,
                           int relay_level, std::size_t first_relay, std::size_t first_input);

// The two relay-event types ("relayevent" and, in GSM plants, "gsm_relayevent"): the event
// class chosen by the record's value (create_relay_event), hanging by category 27. Their
// wizards are installed by the I/O wizards (set_io_build_wizard); without one a drop creates
// nothing.
template <class DeviceType, const wchar_t* KEY>
class device_type_relay_event_base_t : public type_helper_t<DeviceType, KEY> {
public:
    using type_helper_t<DeviceType, KEY>::type_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override
    {
        return make_single_category_handler(document, *this, plant::plimevent_e);
    }
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override
    {
        return create_relay_event(document, *this, init);
    }
    build_wizard_t* make_build_wizard() override
    {
        return make_io_build_wizard(KEY, [] { return new build_wizard_t(); });
    }
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_owner_t::instance(); }
};

class device_type_relay_event_t : public device_type_relay_event_base_t<device_type_relay_event_t, typeinfo::relayevent> {
public:
    device_type_relay_event_t();
    static const device_descriptor_t& descriptor();
};

// Adds a numbered pad (category 26, degree 1) with the number to the parent, creates a node of
// the registered type named `name` (the type's display name when empty) and hangs it there.
vertex_handle_t insert_numbered_device(document_t& document, const std::wstring& key, vertex_handle_t parent,
                                       std::uint32_t number, const std::wstring& name);

// Links the registrations of modular_io_types.cpp into the program.
void register_modular_io_device_types();

} // namespace doc
