#include "modular/modular_io_types.hpp"

#include <map>

#include <boost/make_shared.hpp>

#include "base/text.hpp"

#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"

namespace doc {

namespace {

std::map<std::wstring, io_wizard_factory_t>& io_wizard_factories()
{
    static std::map<std::wstring, io_wizard_factory_t> factories;
    return factories;
}

} // namespace

io_wizard_factory_t set_io_build_wizard(const std::wstring& key, io_wizard_factory_t factory)
{
    io_wizard_factory_t& slot = io_wizard_factories()[key];
    std::swap(slot, factory);
    return factory;
}

build_wizard_t* make_io_build_wizard(const std::wstring& key, build_wizard_t* (*fallback)())
{
    const auto found = io_wizard_factories().find(key);
    if (found != io_wizard_factories().end() && found->second)
        return found->second();
    return fallback();
}

dragndrop_handler_t* make_single_category_handler(document_t& document, device_type_info_t& type,
                                                  plant::category_t category)
{
    return new dragndrop_handler_add_t(&document, &type, plant::make_mask({category}));
}

relay_event_class_e relay_event_class(int code)
{
    if (code == 32 || code == 33 || code == 35 || code == 36)
        return relay_event_class_e::door;
    if (code == relay_event_input_code)
        return relay_event_class_e::input;
    if (code >= 1 && code <= 15)
        return relay_event_class_e::aux;
    if (code >= 17 && code <= 26)
        return relay_event_class_e::intercom;
    if (code >= 48 && code <= 96)
        return relay_event_class_e::aux;
    return relay_event_class_e::none;
}

namespace {

boost::shared_ptr<plant::node_relay_event_t> make_relay_event(const node_init_t& init, device_type_info_t* type)
{
    const auto code = static_cast<std::uint32_t>(init.value);
    switch (relay_event_class(init.value)) {
    case relay_event_class_e::door:
        return boost::make_shared<plant::node_relay_event_door_t>(init.name, type, code);
    case relay_event_class_e::input:
        return boost::make_shared<plant::node_relay_event_input_t>(init.name, type, code);
    case relay_event_class_e::aux:
        return boost::make_shared<plant::node_relay_event_aux_t>(init.name, type, code);
    case relay_event_class_e::intercom:
        return boost::make_shared<plant::node_relay_event_intercom_t>(init.name, type, code);
    case relay_event_class_e::none:
        break;
    }
    return nullptr;
}

} // namespace

vertex_handle_t create_relay_event(document_t& document, device_type_info_t& type, const node_init_t& init)
{
    boost::shared_ptr<plant::node_relay_event_t> event = make_relay_event(init, &type);
    if (!event)
        return nullptr;
    event->add_attach_category(plant::plimevent_e);
    vertex_handle_t vertex = document.add_vertex(event);
    add_io_pad(document, vertex, plant::plimevent_target_e, 1);
    return vertex;
}

void add_relay_input_pairs(document_t& document, vertex_handle_t outputs, vertex_handle_t inputs, std::uint32_t count,
                           int relay_level, std::size_t first_relay, std::size_t first_input)
{
    plant::plant_t& plant = document.plant_;
    device_type_info_t& relay_type = registered_device_type(typeinfo::relay);
    device_type_info_t& input_type = registered_device_type(typeinfo::digitalinput);
    device_type_info_t& event_type = registered_device_type(typeinfo::relayevent);
    const auto attach = [&](vertex_handle_t pad, vertex_handle_t node) {
        if (pad && node)
            document.add_edge(pad, node, 0, plant::attach_color_e, nullptr);
    };
    const auto numbered_pad = [&](vertex_handle_t owner, std::uint32_t number) {
        vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_numbered_t>(plant::numbered_e, 1, number));
        document.add_edge(owner, pad, 0, plant::own_pad_color_e, nullptr);
        return pad;
    };
    node_init_t event_init;
    event_init.name = translate(L"Input event");
    event_init.value = relay_event_input_code;
    for (std::uint32_t i = 0; i < count; ++i) {
        vertex_handle_t relay_pad = numbered_pad(outputs, i);
        relay_type.set_level(relay_level);
        node_init_t relay_init;
        relay_init.name = std::to_wstring(first_relay + i + 1);
        vertex_handle_t relay = relay_type.create_node(document, relay_init);
        attach(relay_pad, relay);
        vertex_handle_t input_pad = numbered_pad(inputs, i);
        node_init_t input_init;
        input_init.name = std::to_wstring(first_input + i + 1);
        vertex_handle_t input = input_type.create_node(document, input_init);
        attach(input_pad, input);
        vertex_handle_t event = event_type.create_node(document, event_init);
        attach(plant.find_pad(relay, plant::plimevent_e), event);
        attach(plant.find_pad(event, plant::plimevent_target_e), input);
    }
}

template <class DeviceType, const wchar_t* KEY>
vertex_handle_t device_type_io_group_t<DeviceType, KEY>::create_node(document_t& document, const node_init_t& init)
{
    return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
}

vertex_handle_t device_type_digitalinput_t::create_node(document_t& document, const node_init_t& init)
{
    return document.add_vertex(boost::make_shared<plant::node_input_t>(init.name, this));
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
LZ_MODULAR_IO_RECORD(relay_event, device_type_relay_event_base_t, L"relayevent.ico", L"Relay event")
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
