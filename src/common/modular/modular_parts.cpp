#include "modular/modular_parts.hpp"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "modular/modular_panels.hpp"
#include "base/assert.hpp"
#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "devtypes/dragndrop.hpp"
#include "modular/modular_io_types.hpp"

namespace plant {

namespace {

// The relay functions a built-in relay device is made for (its name and number).
struct relay_function_t {
    const wchar_t* name;
    std::int32_t value;
};
constexpr relay_function_t relay_functions[] = {
    {L"Door open", 0}, {L"Aux", 17}, {L"Door status", 18}, {L"Plate active", 19}, {L"Open door", 0}};

#define LZ_STANDARD_PARTS                                                                            \
    {user_group_e, 64, false, nullptr, nullptr, 0, -1}, {selfact_e, 12, false, nullptr, nullptr, 0, -1},  \
        {badge_reader_e, 64, false, nullptr, nullptr, 0, -1}, {module_dy_e, 1, false, nullptr, nullptr, 0, -1}, \
        {module_kb_e, 1, false, nullptr, nullptr, 0, -1}, {module_rf_e, 1, false, nullptr, nullptr, 0, -1},   \
        {module_bf_e, 1, false, nullptr, nullptr, 0, -1}, {module_ch_e, 1, false, nullptr, nullptr, 0, -1},   \
        {module_buttons_e, 1, false, L"plate-mod-ch0", L"Built-in keys", 9, -1}

#define LZ_AUX_OUTPUT {relay_gresk2_e, 32, false, L"plate-mod-relay", L"Aux", 17, modular_relay_level}
#define LZ_AUX_RELAY {numbered_e, 1, true, L"relay", L"Aux", 17, modular_relay_level}

constexpr builtin_part_t standard_parts[] = {LZ_STANDARD_PARTS};
constexpr builtin_part_t tarn_parts[] = {LZ_STANDARD_PARTS, LZ_AUX_OUTPUT};
constexpr builtin_part_t zefra_audio_parts[] = {{plimevent_target_e, 1, false, nullptr, nullptr, 0, -1},
                                                {plate_jw16e_e, 2, false, nullptr, nullptr, 0, -1},
                                                {plimplate_camera_e, 1, false, nullptr, nullptr, 0, -1},
                                                LZ_STANDARD_PARTS,
                                                LZ_AUX_RELAY};
constexpr builtin_part_t zefra_video_parts[] = {{plimevent_target_e, 1, false, nullptr, nullptr, 0, -1},
                                                {plate_jw16e_e, 2, false, nullptr, nullptr, 0, -1},
                                                LZ_STANDARD_PARTS,
                                                LZ_AUX_RELAY};
#define LZ_PAVRO_PARTS                                                                                 \
    {user_group_e, 64, false, nullptr, nullptr, 0, -1}, {selfact_e, 12, false, nullptr, nullptr, 0, -1},  \
        {badge_reader_e, 64, false, nullptr, nullptr, 0, -1},                                          \
        {module_buttons_e, 1, false, L"keyboard", L"Module", 14, -1}, LZ_AUX_OUTPUT
constexpr builtin_part_t pavro_parts[] = {LZ_PAVRO_PARTS};
constexpr builtin_part_t pavro_plus_parts[] = {LZ_PAVRO_PARTS, {rfid_input_e, 16, false, nullptr, nullptr, 0, -1}};
constexpr builtin_part_t lite_parts[] = {{user_group_e, 64, false, nullptr, nullptr, 0, -1},
                                         {selfact_e, 12, false, nullptr, nullptr, 0, -1},
                                         {module_ch_e, 1, false, nullptr, nullptr, 0, -1},
                                         {module_buttons_e, 1, false, L"plate-mod-ch0", L"Built-in keys", 9, -1},
                                         {relay_gresk2_e, 32, false, nullptr, nullptr, 0, -1}};
#undef LZ_PAVRO_PARTS
#undef LZ_AUX_RELAY
#undef LZ_AUX_OUTPUT
#undef LZ_STANDARD_PARTS

vertex_handle_t add_own_pad(doc::document_t& document, vertex_handle_t owner, boost::shared_ptr<vertex_data_t> pad)
{
    vertex_handle_t vertex = document.add_vertex(std::move(pad));
    document.add_edge(owner, vertex, 0, own_pad_color_e, nullptr);
    return vertex;
}

vertex_handle_t add_own_pad(doc::document_t& document, vertex_handle_t owner, category_t category, std::uint32_t degree)
{
    return add_own_pad(document, owner, boost::make_shared<pad_t>(category, degree));
}

void attach(doc::document_t& document, vertex_handle_t pad, vertex_handle_t device)
{
    if (pad && device)
        document.add_edge(pad, device, 0, attach_color_e, nullptr);
}

vertex_handle_t create(doc::document_t& document, doc::device_type_info_t& type, const std::wstring& name, int value)
{
    doc::node_init_t init;
    init.name = name;
    init.value = value;
    return type.create_node(document, init);
}

} // namespace

std::span<const builtin_part_t> modular_panel_parts() { return standard_parts; }
std::span<const builtin_part_t> modular_tarn_panel_parts() { return tarn_parts; }
std::span<const builtin_part_t> modular_zefra_panel_parts(bool camera_pad)
{
    if (camera_pad)
        return zefra_audio_parts;
    return zefra_video_parts;
}
std::span<const builtin_part_t> pavro_panel_parts(bool rfid_pad)
{
    if (rfid_pad)
        return pavro_plus_parts;
    return pavro_parts;
}
std::span<const builtin_part_t> modular_lite_panel_parts() { return lite_parts; }

void add_modular_panel_parts(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, standard_parts);
}

void add_modular_tarn_panel_parts(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, tarn_parts);
}

void add_modular_zefra_panel_parts(doc::document_t& document, vertex_handle_t panel, bool camera_pad)
{
    add_builtin_parts(document, panel, modular_zefra_panel_parts(camera_pad));
}

vertex_handle_t add_builtin_relay_device(doc::document_t& document, vertex_handle_t pad, const std::wstring& key,
                                         std::size_t index)
{
    LZ_ASSERT(index < std::size(relay_functions));
    doc::device_type_info_t& type = doc::registered_device_type(key);
    type.set_level(modular_relay_level);
    vertex_handle_t device = create(document, type, translate(relay_functions[index].name), relay_functions[index].value);
    attach(document, pad, device);
    return device;
}

void add_can_module_parts(doc::document_t& document, vertex_handle_t module, const std::wstring& key)
{
    plant_t& plant = document.plant_;
    add_own_pad(document, module, plate_jw16e_e, 2);
    vertex_handle_t outputs = doc::insert_numbered_device(document, doc::typeinfo::gresk3outputs, module, 0, L"");
    vertex_handle_t inputs = doc::insert_numbered_device(document, doc::typeinfo::gresk3inputs, module, 5, L"");
    const std::size_t relays = count_nodes_of_type(plant, doc::typeinfo::relay);
    const std::size_t digital_inputs = count_nodes_of_type(plant, doc::typeinfo::digitalinput);
    doc::add_relay_input_pairs(document, outputs, inputs, 2, modular_relay_level, relays, digital_inputs);
    if (key == L"plate-can-rfid") {
        vertex_handle_t rfids =
            doc::insert_numbered_device(document, doc::typeinfo::gresk3inputs, module, 4, translate(L"RFIDs"));
        add_own_pad(document, rfids, rfid_input_e, 16);
    } else if (key == L"plate-na-can") {
        vertex_handle_t codes =
            doc::insert_numbered_device(document, doc::typeinfo::gresk3inputs, module, 4, translate(L"Codes"));
        add_own_pad(document, codes, code_input_e, 16);
    }
    add_own_pad(document, module, badge_reader_e, 64);
}

void add_code_input_pad(doc::document_t& document, const doc::node_init_t&, vertex_handle_t node)
{
    if (document.get_system_title() == translate(L"GSM block Plant"))
        add_own_pad(document, node, gsm_code_input_e, 2000);
    else
        add_own_pad(document, node, code_input_e, 16);
}

void add_rfid_input_pad(doc::document_t& document, const doc::node_init_t&, vertex_handle_t node)
{
    add_own_pad(document, node, rfid_input_e, 16);
}

std::uint32_t get_linked_bus_address(const plant_t& plant, vertex_handle_t vertex)
{
    if (const node_addressable_t* owner = find_linked_addressable(plant, vertex))
        return owner->get_address();
    if (const auto* own = dynamic_cast<const node_addressable_t*>(&plant.data(vertex)))
        return own->get_address();
    return 0;
}

std::size_t count_nodes_of_type(const plant_t& plant, const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(key, factory) || !factory)
        return 0;
    const doc::device_type_info_t* type = factory();
    std::size_t count = 0;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const doc::device_type_info_t* other = plant.data(vertex).get_device_type_info();
        if (other && doc::are_interchangeable_nuvel_types(other, type))
            ++count;
    });
    return count;
}

} // namespace plant
