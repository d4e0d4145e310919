#pragma once
// The built-in parts of the modular panels and modules, and the queries over what they make.
//
// The panels' parts are part tables run by plant::add_builtin_parts (panels/builtin_parts.hpp):
// each step adds one pad the panel owns and, where named, creates a module on it through its
// registered type. Every step is an undoable command of the document.
#include <cstdint>
#include <span>
#include <string>

#include "core/categories.hpp"
#include "core/plant.hpp"
#include "panels/builtin_parts.hpp"

namespace doc {
class document_t;
class node_init_t;
} // namespace doc

namespace plant {

// The level of the built-in relays: the room of their event pads.
inline constexpr std::int32_t modular_relay_level = 50;

// The part tables, in creation order.
// Standard parts of the modular Tarn and Zefra panels: 16/64, 21/12, 24/64, 63/1 to 66/1,
// 62/1, then 17/1 with the built-in keys ("plate-mod-ch0" "Built-in keys", model 9).
std::span<const builtin_part_t> modular_panel_parts();
// The standard parts, then 57/32 with a "plate-mod-relay" "Aux" (number 17).
std::span<const builtin_part_t> modular_tarn_panel_parts();
// 28/1, 59/2, [29/1 with `camera_pad`], the standard parts, then numbered pad 1 with a
// "relay" "Aux".
std::span<const builtin_part_t> modular_zefra_panel_parts(bool camera_pad);
// 16/64, 21/12, 24/64, 17/1 with the keypad "Module" (model 14), 57/32 with the "Aux"
// output, [67/16 with `rfid_pad`].
std::span<const builtin_part_t> pavro_panel_parts(bool rfid_pad);
// 16/64, 21/12, 62/1, 17/1 with the built-in keys, an empty 57/32.
std::span<const builtin_part_t> modular_lite_panel_parts();

void add_modular_panel_parts(doc::document_t& document, vertex_handle_t panel);
void add_modular_tarn_panel_parts(doc::document_t& document, vertex_handle_t panel);
void add_modular_zefra_panel_parts(doc::document_t& document, vertex_handle_t panel, bool camera_pad);

// Creates one device of the registered type on the pad: named with the translated text of
// entry `index` of relay_function_table, its value as the record's number, after setting the
// type's level to 50.
vertex_handle_t add_builtin_relay_device(doc::document_t& document, vertex_handle_t pad, const std::wstring& key,
                                         std::size_t index);

// The parts of a CAN module of the type key (its own vertex already added): 59/2, the outputs
// on numbered pad 0 and the inputs on numbered pad 5, two relays and two digital inputs
// numbered on from the plant's count, each pair joined by an input event, the RFID inputs
// ("plate-can-rfid", 67/16) or code inputs ("plate-na-can", 41/16) on numbered pad 4, last
// 24/64.
void add_can_module_parts(doc::document_t& document, vertex_handle_t module, const std::wstring& key);

// A keyboard module's code-input pad: 70/2000 in a document whose system title is the
// translated "GSM block Plant", else 41/16.
void add_code_input_pad(doc::document_t& document, const doc::node_init_t& init, vertex_handle_t node);
// An RFID module's pad 67/16.
void add_rfid_input_pad(doc::document_t& document, const doc::node_init_t& init, vertex_handle_t node);

// The bus address of a device: that of the addressable owner of the pad 59 it hangs on, else
// its own when it is addressable, else 0.
std::uint32_t get_linked_bus_address(const plant_t& plant, vertex_handle_t vertex);

// How many vertices hold a node of the type registered under the key (the two Nuvel
// video-distributor types count as one); 0 for a key that is not registered.
std::size_t count_nodes_of_type(const plant_t& plant, const std::wstring& key);

} // namespace plant
