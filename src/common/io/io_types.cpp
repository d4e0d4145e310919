#include "io/io_types.hpp"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"
#include "modular/modular_parts.hpp"
#include "shell/encryption.hpp"

namespace doc {

namespace {

constexpr const wchar_t* io_keys[] = {
    typeinfo::gresk3outputs,  typeinfo::gresk3inputs,      typeinfo::digitalinput,     typeinfo::codeinput,
    typeinfo::rfidinput,      typeinfo::relay,             typeinfo::relay_doorstatus, typeinfo::relay_plateactive,
    typeinfo::relay_opendoor, typeinfo::relay2,            typeinfo::plate_mod_door,   typeinfo::plate_mod_relay,
    typeinfo::plate_mod_io,   typeinfo::plate_mod_io2,     typeinfo::plate_mod_io3,    typeinfo::plate_mod_ioa,
    typeinfo::relayevent,     typeinfo::gsm_relayevent,    typeinfo::plimgresk3,       typeinfo::module_jw16e,
    typeinfo::module_tsn08,
};

constexpr std::uint32_t jw16e_identifier_max = 0xFFFFFF;

gresk3_handler_hook_t& gresk3_handler_hook()
{
    static gresk3_handler_hook_t hook;
    return hook;
}

build_wizard_t* make_plain_wizard() { return new build_wizard_t(); }

build_wizard_t* make_tsn08_plain_wizard() { return new relay_device_build_wizard_t<build_wizard_t>(); }

void attach(document_t& document, vertex_handle_t pad, vertex_handle_t node)
{
    if (pad && node)
        document.add_edge(pad, node, 0, plant::attach_color_e, nullptr);
}

vertex_handle_t add_numbered_pad(document_t& document, vertex_handle_t owner, std::uint32_t number)
{
    vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_numbered_t>(plant::numbered_e, 1, number));
    document.add_edge(owner, pad, 0, plant::own_pad_color_e, nullptr);
    return pad;
}

// A Plim-bus module hangs on accessory pads and takes part in the address allocation.
vertex_handle_t add_plim_module(document_t& document, boost::shared_ptr<plant::node_physical_t> node)
{
    node->add_attach_category(plant::plimaccessories_e);
    node->add_attach_category(plant::address_alloc_e);
    node->add_attach_category(plant::inclusion_e);
    return document.add_vertex(node);
}

vertex_handle_t create_named(document_t& document, device_type_info_t& type, const std::wstring& name)
{
    node_init_t init;
    init.name = name;
    return type.create_node(document, init);
}

} // namespace

std::span<const wchar_t* const> io_type_keys() { return io_keys; }

// ---- identifier checks ------------------------------------------------------------------------

bool is_valid_jw16e_identifier(const std::wstring& identifier)
{
    if (!std::all_of(identifier.begin(), identifier.end(), [](wchar_t c) { return c == L' ' || (c >= L'0' && c <= L'9'); }))
        return false;
    std::uint32_t value = 0;
    for (wchar_t c : identifier) {
        if (c == L' ')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
        // Stop before the value can wrap: anything past the limit is refused however long.
        if (value > jw16e_identifier_max)
            return false;
    }
    return true;
}

bool is_valid_badge_identifier(const std::wstring& stored)
{
    const std::size_t length = vfs::decrypt_text(stored).size();
    return length >= 4 && length <= 16;
}

// ---- "codeinput", "rfid-input" -------------------------------------------------------------

device_type_input_code_t::device_type_input_code_t() : type_helper_t(descriptor()) {}

dragndrop_handler_t* device_type_input_code_t::make_dragndrop_handler(document_t& document)
{
    return make_single_category_handler(document, *this, plant::code_input_e);
}

vertex_handle_t device_type_input_code_t::create_node(document_t& document, const node_init_t& init)
{
    auto input = boost::make_shared<plant::node_input_code_t>(init.name, this);
    input->add_attach_category(plant::code_input_e);
    return document.add_vertex(input);
}

system_kind_t device_type_input_code_t::get_system_kind() const
{
    return system_kind_t(kind_independent_e).set(kind_code_carrier_e);
}

device_type_input_rfid_t::device_type_input_rfid_t() : type_helper_t(descriptor()) {}

dragndrop_handler_t* device_type_input_rfid_t::make_dragndrop_handler(document_t& document)
{
    return make_single_category_handler(document, *this, plant::rfid_input_e);
}

vertex_handle_t device_type_input_rfid_t::create_node(document_t& document, const node_init_t& init)
{
    auto input = boost::make_shared<plant::node_input_rfid_t>(init.name, this);
    input->add_attach_category(plant::rfid_input_e);
    return document.add_vertex(input);
}

bool device_type_input_rfid_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return is_valid_badge_identifier(identifier);
}

std::wstring device_type_input_rfid_t::get_identifier_hint(const std::wstring&, const document_t*) const
{
    return translate(L"RFID must be between 4 and 8 bytes");
}

system_kind_t device_type_input_rfid_t::get_system_kind() const
{
    return system_kind_t(kind_independent_e).set(kind_code_carrier_e);
}

// ---- "gresk2relay", "plate-mod-door" ---------------------------------------------------------

device_type_relay2_t::device_type_relay2_t() : device_type_base_t(descriptor()) {}

dragndrop_handler_t* device_type_relay2_t::make_dragndrop_handler(document_t& document)
{
    return make_single_category_handler(document, *this, plant::relay_gresk2_e);
}

vertex_handle_t device_type_relay2_t::create_node(document_t& document, const node_init_t& init)
{
    auto relay = boost::make_shared<plant::node_relay2_t>(init.name, this, 0);
    relay->time_ = 1;
    vertex_handle_t vertex = document.add_vertex(relay);
    add_io_pad(document, vertex, plant::plimevent_e, 10);
    add_io_pad(document, vertex, plant::code_input_e, 1);
    return vertex;
}

device_type_plate_mod_door_t::device_type_plate_mod_door_t() : device_type_plate_mod_inout_t(descriptor()) {}

// ---- "gsm_relayevent" ------------------------------------------------------------------------

device_type_gsm_relay_event_t::device_type_gsm_relay_event_t() : device_type_relay_event_base_t(descriptor()) {}

// ---- "plimgresk3" ------------------------------------------------------------------------------

device_type_plimgresk3_t::device_type_plimgresk3_t() : type_helper_plim_t(descriptor()) {}

dragndrop_handler_t* device_type_plimgresk3_t::make_dragndrop_handler(document_t& document)
{
    if (gresk3_handler_hook())
        gresk3_handler_hook()(document);
    return make_single_category_handler(document, *this, plant::plimaccessories_e);
}

vertex_handle_t device_type_plimgresk3_t::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t module =
        add_plim_module(document, boost::make_shared<plant::node_gresk3plim_t>(init.name, this, init.identifier));
    vertex_handle_t outputs = insert_numbered_device(document, typeinfo::gresk3outputs, module, 0, L"");
    vertex_handle_t inputs = insert_numbered_device(document, typeinfo::gresk3inputs, module, 1, L"");
    // Relays and inputs both continue from the plant's count of "relay" nodes.
    const std::size_t relays = plant::count_nodes_of_type(document.plant_, typeinfo::relay);
    add_relay_input_pairs(document, outputs, inputs, 3, gresk3_relay_level, relays, relays);
    return module;
}

// ---- "module-ojw16e" ---------------------------------------------------------------------------

device_type_module_jw16e_t::device_type_module_jw16e_t() : type_helper_plim_t(descriptor()) {}

dragndrop_handler_t* device_type_module_jw16e_t::make_dragndrop_handler(document_t& document)
{
    return make_single_category_handler(document, *this, plant::access_ctrl_jw16e_e);
}

vertex_handle_t device_type_module_jw16e_t::create_node(document_t& document, const node_init_t& init)
{
    auto node = boost::make_shared<plant::node_module_jw16e_t>(init.name, this);
    node->add_attach_category(plant::access_ctrl_jw16e_e);
    vertex_handle_t module = document.add_vertex(node);
    vertex_handle_t outputs = insert_numbered_device(document, typeinfo::gresk3outputs, module, 0, L"");
    vertex_handle_t inputs = insert_numbered_device(document, typeinfo::gresk3inputs, module, 1, L"");
    add_io_pad(document, module, plant::plate_jw16e_e, 1);
    device_type_info_t& input_type = registered_device_type(typeinfo::digitalinput);
    device_type_info_t& relay_type = registered_device_type(typeinfo::relay);
    for (std::uint32_t i = 0; i < 2; ++i) {
        vertex_handle_t pad = add_numbered_pad(document, outputs, i);
        relay_type.set_level(jw16e_relay_level);
        attach(document, pad, create_named(document, relay_type, std::to_wstring(i + 1)));
    }
    const wchar_t* const colours[] = {L"Brown", L"Orange", L"Yellow"};
    for (std::uint32_t j = 0; j < std::size(colours); ++j) {
        vertex_handle_t pad = add_numbered_pad(document, inputs, j);
        attach(document, pad, create_named(document, input_type, translate(colours[j])));
    }
    add_io_pad(document, module, plant::badge_reader_e, 64);
    return module;
}

build_wizard_t* device_type_module_jw16e_t::make_build_wizard()
{
    return make_io_build_wizard(typeinfo::module_jw16e, &make_plain_wizard);
}

bool device_type_module_jw16e_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return is_valid_jw16e_identifier(identifier);
}

std::wstring device_type_module_jw16e_t::get_identifier_hint(const std::wstring&, const document_t*) const
{
    return L"It should be a decimal value between 0 and 16777215";
}

system_kind_t device_type_module_jw16e_t::get_system_kind() const
{
    return system_kind_t(kind_independent_e).set(kind_input_module_e);
}

// ---- "module-tsn08" ----------------------------------------------------------------------------

device_type_module_tsn08_t::device_type_module_tsn08_t() : type_helper_plim_t(descriptor()) {}

dragndrop_handler_t* device_type_module_tsn08_t::make_dragndrop_handler(document_t& document)
{
    return make_single_category_handler(document, *this, plant::plimaccessories_e);
}

vertex_handle_t device_type_module_tsn08_t::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t module =
        add_plim_module(document, boost::make_shared<plant::node_module_tsn08_t>(init.name, this, init.identifier));
    device_type_info_t& camera_type = registered_device_type(typeinfo::camera);
    vertex_handle_t pad = add_io_pad(document, module, plant::access_ctrl_jw16e_e, 4);
    // No capacity check: a record asking for more cameras than the pad takes gets them all.
    const auto cameras = static_cast<std::uint32_t>(init.value);
    for (std::uint32_t i = 0; i < cameras; ++i)
        attach(document, pad,
               create_named(document, camera_type, camera_type.get_display_name() + L" " + std::to_wstring(i + 1)));
    return module;
}

build_wizard_t* device_type_module_tsn08_t::make_build_wizard()
{
    return make_io_build_wizard(typeinfo::module_tsn08, &make_tsn08_plain_wizard);
}

// ---- records and registration ---------------------------------------------------------------

LZ_DEVICE_TYPE_DESCRIPTOR(device_type_input_code_t, L"codeinput.ico", L"Relay code", L"", nullptr, 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_input_rfid_t, L"badge.ico", L"Relay badge", L"", nullptr, 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_relay2_t, L"relay.ico", L"Gresk/2 Relay", L"", nullptr, 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_plate_mod_door_t, L"dooropen.ico", L"Door open", L"", nullptr, 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_gsm_relay_event_t, L"relayevent.ico", L"Relay event", L"", nullptr, 0)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_plimgresk3_t, L"moduledin.ico", L"Relay module Gresk/3", L"", L"", 7)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_module_jw16e_t, L"gorra.ico", L"QRTV/08 module", L"", L"", 14)
LZ_DEVICE_TYPE_DESCRIPTOR(device_type_module_tsn08_t, L"wr300.ico", L"TSN/08 module", L"", L"", 13)

namespace {

const device_type_registrar_t register_codeinput(typeinfo::codeinput, &device_type_input_code_t::create_instance);
const device_type_registrar_t register_rfidinput(typeinfo::rfidinput, &device_type_input_rfid_t::create_instance);
const device_type_registrar_t register_relay2(typeinfo::relay2, &device_type_relay2_t::create_instance);
const device_type_registrar_t register_plate_mod_door(typeinfo::plate_mod_door,
                                                      &device_type_plate_mod_door_t::create_instance);
const device_type_registrar_t register_gsm_relayevent(typeinfo::gsm_relayevent,
                                                      &device_type_gsm_relay_event_t::create_instance);
const device_type_registrar_t register_plimgresk3(typeinfo::plimgresk3, &device_type_plimgresk3_t::create_instance);
const device_type_registrar_t register_module_jw16e(typeinfo::module_jw16e, &device_type_module_jw16e_t::create_instance);
const device_type_registrar_t register_module_tsn08(typeinfo::module_tsn08, &device_type_module_tsn08_t::create_instance);

} // namespace

gresk3_handler_hook_t set_gresk3_handler_hook(gresk3_handler_hook_t hook)
{
    std::swap(gresk3_handler_hook(), hook);
    return hook;
}

void register_io_device_types()
{
    // The registrars above are static objects of this file; referencing one links it in.
    (void)&register_codeinput;
    register_io_relay_device_types();
    register_modular_io_device_types();

    std::vector<device_type_entry_t>& registry = device_type_registry();
    const auto rank = [](const std::wstring& key) {
        return static_cast<std::size_t>(std::find_if(std::begin(io_keys), std::end(io_keys),
                                                     [&](const wchar_t* k) { return key == k; }) -
                                        std::begin(io_keys));
    };
    std::vector<std::size_t> slots;
    std::vector<device_type_entry_t> entries;
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (rank(registry[i].key_) < std::size(io_keys)) {
            slots.push_back(i);
            entries.push_back(registry[i]);
        }
    std::stable_sort(entries.begin(), entries.end(), [&](const device_type_entry_t& a, const device_type_entry_t& b) {
        return rank(a.key_) < rank(b.key_);
    });
    for (std::size_t i = 0; i < slots.size(); ++i)
        registry[slots[i]] = entries[i];
}

} // namespace doc
