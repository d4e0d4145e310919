#include "panels/builtin_parts.hpp"

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"

namespace plant {

namespace {

// The level of the built-in relays: the capacity of their event pads.
constexpr std::int32_t builtin_relay_level = 50;

constexpr builtin_part_t push_button_parts[] = {
    {module_glm4_e, 1, false, L"module-glm4", L"Push button module", 7, -1},
};

constexpr builtin_part_t kelvane_parts[] = {
    {module_buttons_e, 1, false, L"keyboard", L"Layout", 11, -1},
    {module_rf_e, 1, false, nullptr, nullptr, 0, -1},
    {numbered_e, 1, true, L"relay", L"Aux", 0, builtin_relay_level},
    {module_kb_e, 1, false, L"plate-mod-kb", L"KB", 11, -1},
    {module_combo_e, 1, false, nullptr, nullptr, 0, -1},
};

constexpr builtin_part_t ip_parts[] = {
    {module_buttons_e, 1, false, L"keyboard", L"Module", 0, -1},
    {module_rfid_e, 1, false, nullptr, nullptr, 0, -1},
    {module_gorra_e, 1, false, nullptr, nullptr, 0, -1},
    {module_combo_e, 1, false, nullptr, nullptr, 0, -1},
    {numbered_e, 1, true, L"relay", L"Aux", 0, builtin_relay_level},
};

constexpr builtin_part_t modular_ip_parts[] = {
    {module_buttons_e, 1, false, L"keyboard", L"Built-in keys", 9, -1},
    {module_ch_e, 12, false, nullptr, nullptr, 0, -1},
    {module_dy_e, 1, false, nullptr, nullptr, 0, -1},
    {module_kb_e, 1, false, nullptr, nullptr, 0, -1},
    {module_rf_e, 1, false, nullptr, nullptr, 0, -1},
    {module_bf_e, 1, false, nullptr, nullptr, 0, -1},
    {numbered_e, 1, true, L"relay", L"Aux", 0, builtin_relay_level},
    {module_combo_e, 1, false, nullptr, nullptr, 0, -1},
};

// Adds the pad of the step and joins the panel to it.
vertex_handle_t add_builtin_pad(doc::document_t& document, vertex_handle_t panel, const builtin_part_t& part)
{
    boost::shared_ptr<vertex_data_t> data;
    if (part.numbered)
        data = boost::make_shared<pad_numbered_t>(part.category, part.capacity, 1);
    else
        data = boost::make_shared<pad_t>(part.category, part.capacity);
    vertex_handle_t pad = document.add_vertex(data);
    document.add_edge(panel, pad, 0, own_pad_color_e, nullptr);
    return pad;
}

// Creates the module of the step through its device type and hangs it on the pad.
void add_builtin_module(doc::document_t& document, vertex_handle_t pad, const builtin_part_t& part)
{
    doc::device_type_info_t& type = doc::registered_device_type(part.module_key);
    if (part.level >= 0)
        type.set_level(part.level);
    doc::node_init_t init;
    init.name = translate(part.name);
    init.value = part.number;
    if (vertex_handle_t module = type.create_node(document, init))
        document.add_edge(pad, module, 0, attach_color_e, nullptr);
}

} // namespace

void add_builtin_parts(doc::document_t& document, vertex_handle_t panel, std::span<const builtin_part_t> parts)
{
    // Rolls the open transaction back when a step fails (an unregistered module type, a
    // refused creation); the caller's action ends it otherwise.
    doc::transaction_t transaction(document, doc::transaction_t::part_e);
    for (const builtin_part_t& part : parts) {
        vertex_handle_t pad = add_builtin_pad(document, panel, part);
        if (part.module_key)
            add_builtin_module(document, pad, part);
    }
}

std::span<const builtin_part_t> push_button_module_parts() { return push_button_parts; }
std::span<const builtin_part_t> kelvane_builtin_parts() { return kelvane_parts; }
std::span<const builtin_part_t> ip_builtin_parts() { return ip_parts; }
std::span<const builtin_part_t> modular_ip_builtin_parts() { return modular_ip_parts; }

void add_push_button_module(doc::document_t& document, vertex_handle_t plate)
{
    add_builtin_parts(document, plate, push_button_parts);
}

void add_kelvane_keyboard_and_relay(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, kelvane_parts);
}

void add_ip_a_keyboard_and_relay(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, ip_parts);
}

void add_ip_av_keyboard_and_relay(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, ip_parts);
}

void add_modip_a_builtin_keys_and_relay(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, modular_ip_parts);
}

void add_modip_av_builtin_keys_and_relay(doc::document_t& document, vertex_handle_t panel)
{
    add_builtin_parts(document, panel, modular_ip_parts);
}

} // namespace plant
