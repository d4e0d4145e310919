#pragma once
// The text translation of a panel: the lines of the translation node that the panel, or
// the nearest of its tree ancestors, holds on its translation pad (category 68), as Tarn
// job words or as programming values.
#include "core/plant.hpp"

#include <string>

namespace net {
class prog_pool_t;
class prog_value_t;
class tarn_programming_data_t;
} // namespace net

namespace plant {

class node_translation_t;

// The translation node found from `start` upwards through the tree: at each vertex the
// first node on its category-68 pads, used when it is a translation node; null when the
// root is passed without one.
const node_translation_t* find_text_translation(const plant_t& plant, vertex_handle_t start);

// For each line i: the word (i, 84), then the line in UTF-8 with a blank added when its
// length is even and its NUL, two bytes a word (the first byte high) with code 77. All on
// the device itself. Nothing without a translation node.
void program_text_translation(const plant_t& plant, vertex_handle_t start, net::tarn_programming_data_t& job);

// The list header 16462, then for each line i the value 78 holding i and the line in
// UTF-8 cut at a character boundary to 23 bytes. Below a modular, Kelvane, GSM or Pavro
// panel every value is handed to the display module instead: value 77 holding 6 and then
// the inner value in item form. Nothing without a translation node.
void program_text_translation_pool(const plant_t& plant, vertex_handle_t start, net::prog_pool_t& pool);

// Value 77 handing a value to the panel's display module: 6, then the value in item form
// (id, low byte first, the length, the bytes).
net::prog_value_t wrap_for_display(const net::prog_value_t& value);

// Adds the bytes of a text and its NUL as words of that code, two bytes a word with the
// first byte high; a text of even length gets a blank first so that the last word ends
// in the NUL.
void add_text_words(net::tarn_programming_data_t& job, std::uint8_t code, std::string text);

} // namespace plant
