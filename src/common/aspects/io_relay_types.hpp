#pragma once
// The device types of the relays and I/O outputs an entrance panel's input/output uses hang
// on the panel: the relays "relay", "relay_doorstatus", "relay_plateactive" and
// "relay_opendoor" (a plant::node_relay_t with an event pad), and the panel outputs
// "plate-mod-io", "plate_mod_io2", "plate_mod_io3" and "plate_mod_ioa" (a
// plant::node_relay2_t carrying its role code). None of them is dropped from the palette:
// the panel code creates them through create_node.
#include <cstdint>

#include "core/categories.hpp"
#include "core/device_type.hpp"

namespace doc {

namespace typeinfo {
inline constexpr wchar_t relay[] = L"relay";
inline constexpr wchar_t relay_doorstatus[] = L"relay_doorstatus";
inline constexpr wchar_t relay_plateactive[] = L"relay_plateactive";
inline constexpr wchar_t relay_opendoor[] = L"relay_opendoor";
inline constexpr wchar_t plate_mod_io[] = L"plate-mod-io";
inline constexpr wchar_t plate_mod_io2[] = L"plate_mod_io2";
inline constexpr wchar_t plate_mod_io3[] = L"plate_mod_io3";
inline constexpr wchar_t plate_mod_ioa[] = L"plate_mod_ioa";
} // namespace typeinfo

// A pad of the category and capacity owned by the node (colour 2): two undoable commands.
vertex_handle_t add_io_pad(document_t& document, vertex_handle_t owner, plant::category_t category,
                           std::uint32_t capacity);

// A type that makes a plain named device: kind bits 3 and 5.
template <class DeviceType, const wchar_t* KEY>
class device_type_base_t : public type_helper_t<DeviceType, KEY> {
public:
    using type_helper_t<DeviceType, KEY>::type_helper_t;

    system_kind_t get_system_kind() const override
    {
        return system_kind_t(kind_independent_e).set(kind_io_point_e);
    }
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_edge_owner_t::instance(); }
};

// A relay: named "Relay" (translated), a blank and the record's name, owning an event pad
// (category 27) whose capacity is the type's level, 10 while the level is unset.
template <class DeviceType, const wchar_t* KEY>
class device_type_base_relay_t : public device_type_base_t<DeviceType, KEY> {
public:
    using device_type_base_t<DeviceType, KEY>::device_type_base_t;

    vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_owner_t::instance(); }
};

// A panel output: a numbered relay whose number is the record's value (its role code: 17 the
// aux output, 18 door status, 19 plate active, 0 the door outputs); the aux output owns an
// event pad of capacity 50, door status and plate active one of capacity 1. Kind bit 3.
// The node of a panel output made by `type` (see device_type_plate_mod_inout_t).
vertex_handle_t build_panel_output(document_t& document, device_type_info_t& type, const node_init_t& init);

template <class DeviceType, const wchar_t* KEY>
class device_type_plate_mod_inout_t : public device_type_base_t<DeviceType, KEY> {
public:
    using device_type_base_t<DeviceType, KEY>::device_type_base_t;

    vertex_handle_t create_node(document_t& document, const node_init_t& init) override
    {
        return build_panel_output(document, *this, init);
    }
    system_kind_t get_system_kind() const override { return system_kind_t(kind_independent_e); }
    update_strategy_t& get_update_strategy() const override { return details::update_strategy_owner_t::instance(); }
};

#define LZ_IO_RELAY_TYPE(name, base)                                                                 \
    class device_type_##name##_t : public base<device_type_##name##_t, typeinfo::name> {             \
    public:                                                                                          \
        using base_t = base<device_type_##name##_t, typeinfo::name>;                                 \
        device_type_##name##_t();                                                                    \
        static const device_descriptor_t& descriptor();                                              \
    };
LZ_IO_RELAY_TYPE(relay, device_type_base_relay_t)
LZ_IO_RELAY_TYPE(relay_doorstatus, device_type_base_relay_t)
LZ_IO_RELAY_TYPE(relay_plateactive, device_type_base_relay_t)
LZ_IO_RELAY_TYPE(relay_opendoor, device_type_base_relay_t)
LZ_IO_RELAY_TYPE(plate_mod_io, device_type_plate_mod_inout_t)
LZ_IO_RELAY_TYPE(plate_mod_io2, device_type_plate_mod_inout_t)
LZ_IO_RELAY_TYPE(plate_mod_io3, device_type_plate_mod_inout_t)
LZ_IO_RELAY_TYPE(plate_mod_ioa, device_type_plate_mod_inout_t)
#undef LZ_IO_RELAY_TYPE

// Registers the eight types in the registry, once (start-up and tests).
void register_io_relay_device_types();

} // namespace doc
