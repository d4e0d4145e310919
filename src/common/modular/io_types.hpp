#pragma once
// The I/O device types the built-in parts of the modular panels and CAN modules are made of:
// the output and input groups of a module ("gresk3outputs", "gresk3inputs"), its digital
// inputs ("digitalinput"), the aux output of a modular Tarn panel ("plate-mod-relay") and the
// relay event that joins an input to a relay ("relayevent"). Only the relay event can be
// dropped (on a relay's event pad, category 27).
#include <cstdint>
#include <string>

#include "aspects/io_relay_types.hpp"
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

// "relayevent": the event class chosen by the record's value (32, 33, 35, 36 door; 34 input;
// 1 to 15 and 48 to 96 aux; 17 to 26 intercom; any other value: no node), hanging by
// category 27 and owning its source pad 28/1. Its page wizard comes with the I/O pages; until
// then a drop makes an input event.
class device_type_relay_event_t : public type_helper_t<device_type_relay_event_t, typeinfo::relayevent> {
public:
    device_type_relay_event_t();
    static const device_descriptor_t& descriptor();
    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override;
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_owner_t::instance(); }
};

// Adds a numbered pad (category 26, degree 1) with the number to the parent, creates a node of
// the registered type named `name` (the type's display name when empty) and hangs it there.
vertex_handle_t insert_numbered_device(document_t& document, const std::wstring& key, vertex_handle_t parent,
                                       std::uint32_t number, const std::wstring& name);

// Links the registrations of io_types.cpp into the program.
void register_modular_io_device_types();

} // namespace doc
