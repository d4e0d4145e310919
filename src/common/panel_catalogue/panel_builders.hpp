#pragma once
// The builders of the entrance panels, one per panel family. A panel type's create_node calls
// one of them with the creation record its build wizard filled in. A builder creates the
// panel node of its family (name and identifier from the record, the creating type's key,
// address 0, marked for programming), adds the pad categories the panel may hang under, adds
// the panel's own pads and its built-in parts in a fixed order, and returns the new vertex.
//
// Every change is an undoable command of the document's open transaction; a builder never
// commits, never attaches the panel to a parent and checks nothing about one: the wizard
// attaches the returned vertex and commits, so one undo removes the panel with its pads, its
// built-in parts and the link. No update strategy is passed to any edge, and every edge
// carries the extra value 0. A failure (an unregistered module type, an allocation) leaves
// through an exception; the part makers roll back what they added.
//
// Families, their node classes and attach categories (in the order they are added):
//   Plim ("plate_plim_a", "plate_plim_va"), node_plate_plim_t: 3, 14, 33, 39, 15 (+32)
//   Vrel ("plate_vrel_a", "plate_vrel_av"), node_plate_vrel_t: 3, 14, 33, 39, 15 (+32)
//   door Plim ("hxt-08", "hxvt-08"), node_plate_plim_t: 3, 14, 33, 39, 15 (+32)
//   Tarn ("plate_tarn_a", "plate_tarn_av"), node_plate_tarn_t: 10, 14, 15
//   Corvane ("corvane-2", "corvane-a4", "corvane-4"), node_plate_tarn_t: 10, 14, 15
//   door Tarn ("hxt-01", "hxvt-01"), node_plate_tarn_t: 10, 14, 15, 39
//   IP ("plate_ip_a", "plate_ip_av"), node_plate_ip_t: 46, 45, 48, 14, 39, 15
//   Kelvane ("plate-kelvane"), node_plate_kelvane_t: 46, 45, 48, 14, 39, 15
//   modular IP ("plate-modip-a", "plate-modip-av"), node_plate_modular_ip_t: 46, 45, 48, 14, 39, 15
// (+32): only a panel with video (audio_only false) may hang under a video input; an
// audio-only panel of those three families gets two more pads instead, 29 and 30 (degree 1
// each), for a separate camera.
//
// The built-in keypad of the Plim, Tarn and Corvane families is a pad of category 17
// (degree 1) holding a "keyboard" keypad made through the registered "keyboard" type, named
// with the translation of "Module", of model 0 (Corvane: the model given).
//
// The IP families' panels start at address 0xE00000, and the first one of a plant that
// offers no "block_ossel" becomes its master (see has_master_ip_panel).
#include <cstdint>
#include <string>

#include "core/device_type.hpp"

namespace doc {
class document_t;
class node_init_t;
} // namespace doc

namespace plant {

class plant_t;

// The address of every new IP, Kelvane and modular IP panel: the start of address
// category 13.
inline constexpr unsigned ip_panel_address_category = 13;

// The keypad models of the Corvane panels' built-in keypads.
inline constexpr int corvane_2_keypad_model = 4;  // "corvane-2" (audio and video)
inline constexpr int corvane_4_keypad_model = 5;  // "corvane-a4", "corvane-4"

// Plim family: 16:64, 21:16, 39:1024, 24:1024, keypad, 19:1, 31:1, 59:2, 60:1, 28:1.
vertex_handle_t build_plim_panel(doc::document_t& document, doc::device_type_info_t& type,
                                 const doc::node_init_t& init, bool audio_only);
// Vrel family: 39:1024, 16:1024, 24:1024, 21:64, 40:1, 19:1, 41:5, 28:1, 59:2, 55:1, 56:1
// (no keypad).
vertex_handle_t build_vrel_panel(doc::document_t& document, doc::device_type_info_t& type,
                                 const doc::node_init_t& init, bool audio_only);
// Door Plim panels: 39:1024, 16:1024, 24:1024, 21:64, 40:1, 19:1, 31:1, 28:1, 59:2, 50:1,
// then the push-button module.
vertex_handle_t build_door_plim_panel(doc::document_t& document, doc::device_type_info_t& type,
                                      const doc::node_init_t& init, bool audio_only);
// Tarn family: 16:64, 21:12, 24:64, keypad, 19:1, 31:1, 57:32, 60:1.
vertex_handle_t build_tarn_panel(doc::document_t& document, doc::device_type_info_t& type,
                                 const doc::node_init_t& init);
// Corvane family: 16:64, 21:12, keypad of the given model.
vertex_handle_t build_corvane_panel(doc::document_t& document, doc::device_type_info_t& type,
                                    const doc::node_init_t& init, int keypad_model);
// Door Tarn panels: 16:64, 21:12, 39:1024, 24:64, the push-button module, 50:1, 19:1, 31:1.
vertex_handle_t build_door_tarn_panel(doc::document_t& document, doc::device_type_info_t& type,
                                      const doc::node_init_t& init);
// IP family: 16:64, 21:16, 39:1024, 24:1024, the IP panels' keypad and relay, 15:1, 25:64,
// 59:2, 28:1.
vertex_handle_t build_ip_panel(doc::document_t& document, doc::device_type_info_t& type,
                               const doc::node_init_t& init);
// Kelvane: 16:64, 21:16, 24:1024, 39:64, the Kelvane keypad and relay, 15:1, 25:64, 59:2, 28:1.
vertex_handle_t build_kelvane_panel(doc::document_t& document, doc::device_type_info_t& type,
                                    const doc::node_init_t& init);
// Modular IP: 16:64, 21:16, 24:1024, 69:1 ("plate-modip-a" only), the built-in keys and
// relay, 15:1, 25:64, 59:2, 28:1.
vertex_handle_t build_modular_ip_panel(doc::document_t& document, doc::device_type_info_t& type,
                                       const doc::node_init_t& init);

// Whether some vertex of the plant holds an IP panel (IP, Kelvane or modular IP) whose
// master_ is set and that is linked to the plant root. The IP builders make a new panel
// master only when this is false and the document offers no "block_ossel".
bool has_master_ip_panel(const plant_t& plant);

} // namespace plant
