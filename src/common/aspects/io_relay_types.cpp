#include "aspects/io_relay_types.hpp"

#include <boost/make_shared.hpp>

#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "core/plant.hpp"
#include "devtypes/io_nodes.hpp"

namespace doc {

vertex_handle_t add_io_pad(document_t& document, vertex_handle_t owner, plant::category_t category,
                           std::uint32_t capacity)
{
    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, capacity));
    document.add_edge(owner, pad, 0, plant::own_pad_color_e, nullptr);
    return pad;
}

template <class DeviceType, const wchar_t* KEY>
vertex_handle_t device_type_base_relay_t<DeviceType, KEY>::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t relay = document.add_vertex(boost::make_shared<plant::node_relay_t>(init.name, this));
    const int level = this->get_level();
    add_io_pad(document, relay, plant::plimevent_e, level < 0 ? 10u : static_cast<std::uint32_t>(level));
    return relay;
}

vertex_handle_t build_panel_output(document_t& document, device_type_info_t& type, const node_init_t& init)
{
    auto output = boost::make_shared<plant::node_relay2_t>(init.name, &type, static_cast<std::uint32_t>(init.value));
    output->time_ = 1;
    vertex_handle_t vertex = document.add_vertex(output);
    if (init.value == 17)
        add_io_pad(document, vertex, plant::plimevent_e, 50);
    else if (init.value == 18 || init.value == 19)
        add_io_pad(document, vertex, plant::plimevent_e, 1);
    return vertex;
}

// The arguments after the model are the type's capabilities.
#define LZ_IO_RELAY_TYPE(name, icon, model, ...) \
    device_type_##name##_t::device_type_##name##_t() : base_t(descriptor()) {} \
    LZ_DEVICE_TYPE_DESCRIPTOR(device_type_##name##_t, icon, model, L"", nullptr, 0) \
    const device_type_registrar_t register_##name(typeinfo::name, &device_type_##name##_t::create_instance, {__VA_ARGS__});

LZ_IO_RELAY_TYPE(relay, L"relay.ico", L"Relay")
LZ_IO_RELAY_TYPE(relay_doorstatus, L"doorstatus.ico", L"Door status")
LZ_IO_RELAY_TYPE(relay_plateactive, L"plateactive.ico", L"Plate active")
LZ_IO_RELAY_TYPE(relay_opendoor, L"opendoor.ico", L"Open door")
LZ_IO_RELAY_TYPE(plate_mod_io, L"doorstatus.ico", L"Door status", capability_e::panel_io_output)
LZ_IO_RELAY_TYPE(plate_mod_io2, L"plateactive.ico", L"Plate active", capability_e::panel_io_output)
LZ_IO_RELAY_TYPE(plate_mod_io3, L"opendoor.ico", L"Open door", capability_e::panel_io_output)
LZ_IO_RELAY_TYPE(plate_mod_ioa, L"aux2.ico", L"Aux 2", capability_e::panel_io_output)
#undef LZ_IO_RELAY_TYPE

namespace {
// The allowed-only I/O points and the IP camera gateway.
constexpr type_branch_row_t io_point_rows[] = {
    {L"relay", allowed_only, false},
    {L"relay_doorstatus", allowed_only, false},
    {L"relay_plateactive", allowed_only, false},
    {L"relay_opendoor", allowed_only, false},
    {L"digitalinput", allowed_only, false},
    {L"gresk3inputs", allowed_only, false},
    {L"gresk3outputs", allowed_only, false},
    {L"pozz-zefra", allowed_only, false},
};
const offered_rows_t offer_io_points(io_point_rows, {{place_gsm_e, 50, 0},
                                                     {place_ossel_e, 100, 0},
                                                     {place_ossel_kit_e, 90, 0},
                                                     {place_wan_e, 140, 0},
                                                     {place_plate_serverless_e, 70, 0},
                                                     {place_plim_e, 100, 0},
                                                     {place_plim_mb_e, 100, 0}});
} // namespace

void register_io_relay_device_types()
{
    // The registrars are static objects of this file; referencing them links it in.
    (void)&register_relay;
    (void)&register_relay_doorstatus;
    (void)&register_relay_plateactive;
    (void)&register_relay_opendoor;
    (void)&register_plate_mod_io;
    (void)&register_plate_mod_io2;
    (void)&register_plate_mod_io3;
    (void)&register_plate_mod_ioa;
}

} // namespace doc
