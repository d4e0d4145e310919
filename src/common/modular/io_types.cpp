#include "modular/io_types.hpp"

#include <boost/make_shared.hpp>

#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"

namespace doc {

namespace {

// The event class of a relay-event code; null for a code no class takes.
boost::shared_ptr<plant::node_relay_event_t> make_relay_event(const node_init_t& init, device_type_info_t* type)
{
    const int code = init.value;
    const auto value = static_cast<std::uint32_t>(code);
    if (code == 32 || code == 33 || code == 35 || code == 36)
        return boost::make_shared<plant::node_relay_event_door_t>(init.name, type, value);
    if (code == relay_event_input_code)
        return boost::make_shared<plant::node_relay_event_input_t>(init.name, type, value);
    if ((code >= 1 && code <= 15) || (code >= 48 && code <= 96))
        return boost::make_shared<plant::node_relay_event_aux_t>(init.name, type, value);
    if (code >= 17 && code <= 26)
        return boost::make_shared<plant::node_relay_event_intercom_t>(init.name, type, value);
    return nullptr;
}

} // namespace

template <class DeviceType, const wchar_t* KEY>
vertex_handle_t device_type_io_group_t<DeviceType, KEY>::create_node(document_t& document, const node_init_t& init)
{
    return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
}

vertex_handle_t device_type_digitalinput_t::create_node(document_t& document, const node_init_t& init)
{
    return document.add_vertex(boost::make_shared<plant::node_input_t>(init.name, this));
}

dragndrop_handler_t* device_type_relay_event_t::make_dragndrop_handler(document_t& document)
{
    return new dragndrop_handler_add_t(&document, this, plant::make_mask({plant::plimevent_e}));
}

vertex_handle_t device_type_relay_event_t::create_node(document_t& document, const node_init_t& init)
{
    boost::shared_ptr<plant::node_relay_event_t> event = make_relay_event(init, this);
    if (!event)
        return nullptr;
    event->add_attach_category(plant::plimevent_e);
    vertex_handle_t vertex = document.add_vertex(event);
    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimevent_target_e, 1));
    document.add_edge(vertex, pad, 0, plant::own_pad_color_e, nullptr);
    return vertex;
}

vertex_handle_t insert_numbered_device(document_t& document, const std::wstring& key, vertex_handle_t parent,
                                       std::uint32_t number, const std::wstring& name)
{
    device_type_info_t& type = registered_device_type(key);
    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_numbered_t>(plant::numbered_e, 1, number));
    document.add_edge(parent, pad, 0, plant::own_pad_color_e, nullptr);
    node_init_t init;
    init.name = name.empty() ? type.get_display_name() : name;
    vertex_handle_t child = type.create_node(document, init);
    if (child)
        document.add_edge(pad, child, 0, plant::attach_color_e, nullptr);
    return child;
}

#define LZ_MODULAR_IO_RECORD(name, base, icon, model)                                               \
    LZ_DEVICE_TYPE_DESCRIPTOR(device_type_##name##_t, icon, model, L"", nullptr, 0)                 \
    device_type_##name##_t::device_type_##name##_t() : base(descriptor()) {}
LZ_MODULAR_IO_RECORD(gresk3outputs, device_type_io_group_t, L"relay.ico", L"Outputs")
LZ_MODULAR_IO_RECORD(gresk3inputs, device_type_io_group_t, L"input.ico", L"Inputs")
LZ_MODULAR_IO_RECORD(digitalinput, device_type_base_t, L"input.ico", L"Digital input")
LZ_MODULAR_IO_RECORD(plate_mod_relay, device_type_plate_mod_inout_t, L"relay.ico", L"Relay S")
LZ_MODULAR_IO_RECORD(relay_event, type_helper_t, L"relayevent.ico", L"Relay event")
#undef LZ_MODULAR_IO_RECORD

namespace {

// In the order of the I/O types' registry.
const device_type_registrar_t register_gresk3outputs(typeinfo::gresk3outputs, &device_type_gresk3outputs_t::create_instance);
const device_type_registrar_t register_gresk3inputs(typeinfo::gresk3inputs, &device_type_gresk3inputs_t::create_instance);
const device_type_registrar_t register_digitalinput(typeinfo::digitalinput, &device_type_digitalinput_t::create_instance);
const device_type_registrar_t register_plate_mod_relay(typeinfo::plate_mod_relay,
                                                       &device_type_plate_mod_relay_t::create_instance);
const device_type_registrar_t register_relayevent(typeinfo::relayevent, &device_type_relay_event_t::create_instance);

} // namespace

void register_modular_io_device_types()
{
    // The registrars are static objects of this file; referencing one links it in.
    (void)&register_gresk3outputs;
}

} // namespace doc
