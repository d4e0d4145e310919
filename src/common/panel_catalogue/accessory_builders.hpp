#pragma once
// The builders of the accessories of the entrance panels: keypads and button modules, the
// Gorra and Fastel modules, the RFID reader, the text translation and the tradesman time
// window. The accessory types' create_node calls them with the creation record of a build
// wizard; the panel builders and the built-in part makers reach the keypad builder through
// the registered "keyboard", "module-glm4" ... types.
//
// A builder creates the node (named after the record, with the creating type's key), adds
// its attach category, adds it to the document, adds its own pads (each joined by an
// ownership edge with extra value 0 and no update strategy) and returns its vertex. It
// neither attaches the node to a parent nor checks one, and it never commits: the wizard
// does both, so one undo removes the accessory with its pads.
#include "core/categories.hpp"
#include "core/device_type.hpp"

namespace doc {
class document_t;
class node_init_t;
} // namespace doc

namespace plant {

// The extra pad (degree 1) a keypad of the model owns besides its key pads: 17 for the
// models 0, 1, 2, 3, 8, 12 and 13 (room for one more chained keypad), 50 for model 6, 62
// for model 10, none_e for every other model.
category_t keypad_extra_pad_category(int model);

// Keypads and button modules ("keyboard", "module-hrn2", "module-glm4", "module-glm8"): a
// node_keyboard_t of model init.value attached at `attach_category`, its extra pad, then one
// key pad (category 18, degree 1) per cell of the model's grid, numbered from 0 in block
// order: block rows top to bottom, block columns left to right, then the rows and columns
// inside the block. The first cell of each block carries the model's key type, the others
// the cover type (3). The model must be one of the keypad model table.
vertex_handle_t build_keypad(doc::document_t& document, doc::device_type_info_t& type, const doc::node_init_t& init,
                             category_t attach_category);

// "gorra_module": a node_gorra_module_t attached at 31, without pads.
vertex_handle_t build_gorra_module(doc::document_t& document, doc::device_type_info_t& type,
                                   const doc::node_init_t& init);
// "module-combo": a node_fastel_module_t (language 9, no message) attached at 60, with one
// pad of category 68 (degree 1) for its text translation.
vertex_handle_t build_fastel_module(doc::document_t& document, doc::device_type_info_t& type,
                                    const doc::node_init_t& init);
// "rfid_reader": a node_rfid_reader_t attached at 19, without pads.
vertex_handle_t build_rfid_reader(doc::document_t& document, doc::device_type_info_t& type,
                                  const doc::node_init_t& init);
// "text_transl": a node_translation_t (no texts, for a Fastel module) attached at 68.
vertex_handle_t build_text_translation(doc::document_t& document, doc::device_type_info_t& type,
                                       const doc::node_init_t& init);
// "tradesman": a node_tradesman_t with 08:00 (28800 s) as start and end of every day, no
// attach category and no pads.
vertex_handle_t build_tradesman(doc::document_t& document, doc::device_type_info_t& type,
                                const doc::node_init_t& init);

} // namespace plant
