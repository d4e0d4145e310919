#pragma once
// The built-in parts of new entrance panels: the pads for the plug-in modules a panel can
// take, the call-key module of its front, its relay and, on the door modules, the
// push-button module. A panel type's create_node calls one builder once, right after the
// panel's vertex was added; every step is an undoable command of the document.
//
// The module types are looked up by key. A key that is not registered ends the builder
// with a document error naming the key, and the document's open transaction is rolled
// back, so no half-built panel stays behind.
#include <cstdint>
#include <span>

#include "core/categories.hpp"
#include "core/device_type.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// One step of a builder: a pad the panel owns and, when `module_key` is set, the module
// created on it.
struct builtin_part_t {
    category_t category;
    std::uint32_t capacity;
    // A numbered pad (number 1) in place of a plain one.
    bool numbered;
    // The module's device type; null for an empty pad.
    const wchar_t* module_key;
    // The module's name, translated when the panel is created.
    const wchar_t* name;
    // The creation record's number (the keyboard model of the keyboard types).
    std::int32_t number;
    // The level set on the module's type before it creates the module; -1 leaves it.
    std::int32_t level;
};

// Runs the steps in order on the panel (see the file comment).
void add_builtin_parts(doc::document_t& document, vertex_handle_t panel, std::span<const builtin_part_t> parts);

// The parts of each panel family, in creation order.
std::span<const builtin_part_t> push_button_module_parts();
std::span<const builtin_part_t> kelvane_builtin_parts();
std::span<const builtin_part_t> ip_builtin_parts();
std::span<const builtin_part_t> modular_ip_builtin_parts();

// Door modules ("hxt-08", "hxvt-08", "hxt-01", "hxvt-01"): the push-button module.
void add_push_button_module(doc::document_t& document, vertex_handle_t plate);
// "plate-kelvane": keyboard "Layout", the RFID pad, the relay "Aux", keypad "KB", the Fastel pad.
void add_kelvane_keyboard_and_relay(doc::document_t& document, vertex_handle_t panel);
// "plate_ip_a" and "plate_ip_av" (the same parts): keyboard "Module", the RFID, Gorra and
// Fastel pads, the relay "Aux".
void add_ip_a_keyboard_and_relay(doc::document_t& document, vertex_handle_t panel);
void add_ip_av_keyboard_and_relay(doc::document_t& document, vertex_handle_t panel);
// "plate-modip-a" and "plate-modip-av" (the same parts): keyboard "Built-in keys", the
// module pads (12 key modules), the relay "Aux", the Fastel pad.
void add_modip_a_builtin_keys_and_relay(doc::document_t& document, vertex_handle_t panel);
void add_modip_av_builtin_keys_and_relay(doc::document_t& document, vertex_handle_t panel);

} // namespace plant
